// The route finder's command line, and the replay that proves a route.
#include "tools/route/route_cli.h"

#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/headless/runner.h"
#include "tools/headless/trace_line.h"
#include "tools/route/route_search.h"

namespace {

// Shown with every argument error. DIR defaults to "." as set in RunRoute; the other values stay
// as RouteSearchOptions starts them unless given.
const char* const kUsage =
    "usage: sorakake-route N [--data DIR] [--max-states K] [--seconds S] [--weight W] [--hold F,F...]\n"
    "  N        the stage, 1 to 60\n"
    "  DIR      the data folder (default: the current folder)\n"
    "  K        states kept in memory at most, about 230 bytes each (default 20000000)\n"
    "  S        seconds of search at most (default 600)\n"
    "  W        how much the distance to the goal counts against frames used (default 24; 4 is A*)\n"
    "  F,F...   one pass holding each action for these frame counts (default: 2,6 then 1)\n";

// Whole-text base-10 parse into [low, high]. The 12-character cap keeps strtoll from overflowing,
// and any trailing text or out-of-range value returns false with out untouched.
bool ParseInteger(const char* text, int64_t low, int64_t high, int64_t& out) {
  if (*text == '\0' || std::strlen(text) > 12) return false;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

}  // namespace

// The runner reads the data folder from its --data argument, so the current folder is left alone.
// The temporary file exists only from mkstemp to the unlink after the run.
bool ReplayClears(const std::string& script, int stage, const std::string& dataRoot, std::string& report) {
  char path[] = "/tmp/sorakake-route-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) {
    report = "cannot write a temporary script";
    return false;
  }
  // All bytes must go out in one write; a partial script would replay different keys.
  bool written = write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
  close(fd);
  if (!written) {
    unlink(path);
    report = "cannot write a temporary script";
    return false;
  }
  // The runner's output and messages come back as strings, and its exit status decides whether the
  // script was accepted at all.
  CapturedRun run = RunCaptured(RunHeadless, {"sorakake-headless", "--script", path, "--data", dataRoot});
  unlink(path);
  if (run.status != 0) {
    report = "the trace runner refused the script: " + run.err;
    return false;
  }
  // Scans line by line for the last per-frame line, the one that starts with {"frame":. If none
  // exists, every field read below comes back -1, and the report shows those values.
  std::string last;
  for (size_t at = 0; at < run.out.size();) {
    size_t end = run.out.find('\n', at);
    if (end == std::string::npos) end = run.out.size();
    if (run.out.compare(at, 9, "{\"frame\":") == 0) last = run.out.substr(at, end - at);
    at = end + 1;
  }
  int64_t cleared = TraceNumber(last, "cleared", -1), lives = TraceNumber(last, "lives", -1),
          shown = TraceNumber(last, "stage", -1);
  // Passing needs all three conditions. For stage 12, cleared 1 with lives 1 on stage 12 passes,
  // while the same on stage 13 or with lives 0 does not.
  if (cleared == 1 && lives >= 1 && shown == stage) return true;
  report = "the replay ended with cleared " + std::to_string(cleared) + ", lives " + std::to_string(lives) +
           " on stage " + std::to_string(shown) + " at frame " + std::to_string(TraceNumber(last, "frame", -1));
  return false;
}

// Parses the arguments, checks that the stage file can be read, and searches with dataRoot set. It
// then replays the route and writes it to out only if the replay clears.
int RunRoute(int argc, char** argv, std::FILE* out, std::FILE* err) {
  RouteSearchOptions options;
  std::string dataDir = ".";
  bool haveStage = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    int64_t v = 0;
    // Flags take the next argument. A flag with a missing or unparsable value is left to the stage
    // test below and then reported as bad, so "--weight x" fails on "--weight".
    if (a == "--data" && hasValue) {
      dataDir = argv[++i];
    } else if (a == "--max-states" && hasValue && ParseInteger(argv[i + 1], 1, 1000000000, v)) {
      options.maxStates = v;
      ++i;
    } else if (a == "--seconds" && hasValue && ParseInteger(argv[i + 1], 1, 86400, v)) {
      options.seconds = static_cast<double>(v);
      ++i;
    } else if (a == "--weight" && hasValue && ParseInteger(argv[i + 1], 0, 1000, v)) {
      options.weight = static_cast<int>(v);
      ++i;
    } else if (a == "--hold" && hasValue) {
      options.passes.assign(1, {});
      // Each item must be 1 to 255 followed by a comma or the end. "2,6" gives one pass {2,6},
      // while "2,", "2,,6" and "2x" exit with 2; a later --hold replaces an earlier one.
      for (const char* p = argv[++i]; *p;) {
        char* end = nullptr;
        long n = std::strtol(p, &end, 10);
        if (end == p || n < 1 || n > 255) {
          std::fprintf(err, "sorakake-route: --hold wants frame counts from 1 to 255, like 1,4\n");
          return 2;
        }
        options.passes[0].push_back(static_cast<int>(n));
        p = *end == ',' ? end + 1 : end;
        if ((*end != ',' && *end != '\0') || (*end == ',' && *p == '\0')) {
          std::fprintf(err, "sorakake-route: --hold wants frame counts from 1 to 255, like 1,4\n");
          return 2;
        }
      }
    } else if (!haveStage && ParseInteger(argv[i], 1, 60, v)) {
      options.stageNumber = static_cast<int>(v);
      haveStage = true;
    } else {
      std::fprintf(err, "sorakake-route: bad argument '%s'\n%s", argv[i], kUsage);
      return 2;
    }
  }
  if (!haveStage) {
    std::fprintf(err, "sorakake-route: which stage?\n%s", kUsage);
    return 2;
  }

  char stagePath[32];
  // StagePath writes the stage file's path relative to the data folder, and the check reads it
  // through dataDir without changing the current folder.
  StagePath(options.stageNumber, stagePath, sizeof stagePath);
  if (access((dataDir + "/" + stagePath).c_str(), R_OK) != 0) {
    std::fprintf(err, "sorakake-route: cannot read %s/%s\n", dataDir.c_str(), stagePath);
    return 2;
  }
  options.dataRoot = dataDir;
  options.progress = err;
  // The search reads the stage through options.dataRoot and writes its progress to err.
  RouteSearchResult result = FindRoute(options);
  int status = 1;
  if (!result.found) {
    std::fprintf(err, "sorakake-route: stage %d: no route found: %s (%lld states explored, %lld frames simulated, %.1f s)\n",
                 options.stageNumber, result.report.c_str(), static_cast<long long>(result.statesExplored),
                 static_cast<long long>(result.framesSimulated), result.seconds);
  } else {
    // The route is printed only after ReplayClears confirms it on the same data folder.
    std::string script = RouteScript(result.title, result.play);
    std::string report;
    if (!ReplayClears(script, options.stageNumber, dataDir, report)) {
      std::fprintf(err, "sorakake-route: stage %d: the route found does not clear the stage in the replay: %s\n",
                   options.stageNumber, report.c_str());
    } else {
      std::fwrite(script.data(), 1, script.size(), out);
      std::fflush(out);
      // Play seconds are counted at 60 frames a second, and the simulated-frames rate is 0 when
      // seconds is 0.
      std::fprintf(err,
                   "sorakake-route: stage %d: route of %zu play frames (%.1f s of play), %lld states explored, "
                   "%lld frames simulated, %.1f s (%.0f frames/s)\n",
                   options.stageNumber, result.play.size(), static_cast<double>(result.play.size()) / 60,
                   static_cast<long long>(result.statesExplored), static_cast<long long>(result.framesSimulated),
                   result.seconds, result.seconds > 0 ? static_cast<double>(result.framesSimulated) / result.seconds : 0.0);
      status = 0;
    }
  }
  return status;
}
