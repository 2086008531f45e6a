// The route finder's command line, and the replay that proves a route.
#include "tools/route/route.h"

#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/headless/runner.h"
#include "tools/route/route_search.h"

namespace {

// Printed after a bad or missing argument. Only the DIR default is set in this file; the other
// values stay as RouteSearchOptions starts them unless a flag is given.
const char* const kUsage =
    "usage: sorakake-route N [--data DIR] [--max-states K] [--seconds S] [--weight W] [--hold F,F...]\n"
    "  N        the stage, 1 to 60\n"
    "  DIR      the data folder (default data)\n"
    "  K        states kept in memory at most, about 160 bytes each (default 3000000)\n"
    "  S        seconds of search at most (default 120)\n"
    "  W        how much the distance to the goal counts against frames used (default 24; 4 is A*)\n"
    "  F,F...   one pass holding each action for these frame counts (default: 2,6 then 1)\n";

// Accepts the whole text as one base-10 integer in [low, high]. Empty text, trailing characters
// such as "5s", or an out-of-range value give false and leave out unchanged. The 12-character cap
// keeps strtoll far from overflow, so the range check sees the real value; strtoll still accepts
// leading spaces and a sign, so "+7" passes.
bool ParseInteger(const char* text, int64_t low, int64_t high, int64_t& out) {
  if (*text == '\0' || std::strlen(text) > 12) return false;
  char* end = nullptr;
  long long v = std::strtoll(text, &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  out = v;
  return true;
}

// A numeric field of a flat trace line, or `missing`.
int64_t Field(const std::string& line, const char* name, int64_t missing) {
  // Finds the first "name": anywhere in the line and reads the number after it; for
  // {"frame":90,"lives":2}, Field(line, "lives", -1) gives 2. A name absent from the line gives
  // missing, and text after the colon that is not a number gives 0.
  std::string key = std::string("\"") + name + "\":";
  size_t at = line.find(key);
  if (at == std::string::npos) return missing;
  return std::strtoll(line.c_str() + at + key.size(), nullptr, 10);
}

// The process's current folder, or "." when getcwd fails, for instance when the path does not fit
// in 4096 bytes.
std::string CurrentFolder() {
  std::vector<char> buf(4096);
  return getcwd(buf.data(), buf.size()) ? std::string(buf.data()) : std::string(".");
}

}  // namespace

// Writes the script to a fresh temporary file, runs the trace runner in this process with the
// current folder as data folder, and judges the run by its last frame line. Any failure leaves a
// one-line reason in report and returns false; once the file exists, it is removed on every path.
bool ReplayClears(const std::string& script, int stage, std::string& report) {
  // mkstemp replaces the X's in place, so path then names the file it created.
  char path[] = "/tmp/sorakake-route-XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) {
    report = "cannot write a temporary script";
    return false;
  }
  // A short write counts as failure, since the runner would replay a cut-off script.
  bool written = write(fd, script.data(), script.size()) == static_cast<ssize_t>(script.size());
  close(fd);
  if (!written) {
    unlink(path);
    report = "cannot write a temporary script";
    return false;
  }
  std::string folder = CurrentFolder();
  // RunRoute has already entered the data folder, so the current folder is the data root passed
  // on.
  CapturedRun run = RunCaptured(RunHeadless, {"sorakake-headless", "--script", path, "--data", folder});
  int status = run.status;
  std::string trace = std::move(run.out), errors = std::move(run.err);
  unlink(path);
  // Puts the process back in the folder noted before the run, so RunRoute's later return home
  // starts from the same place; not getting back fails the replay.
  if (chdir(folder.c_str()) != 0) {
    report = "cannot return to " + folder;
    return false;
  }
  if (status != 0) {
    report = "the trace runner refused the script: " + errors;
    return false;
  }
  std::string last;
  // Keeps only the last line starting with {"frame":, the per-frame state lines, and skips all
  // other output. With no such line, last stays empty and every field below reads -1.
  for (size_t at = 0; at < trace.size();) {
    size_t end = trace.find('\n', at);
    if (end == std::string::npos) end = trace.size();
    if (trace.compare(at, 9, "{\"frame\":") == 0) last = trace.substr(at, end - at);
    at = end + 1;
  }
  int64_t cleared = Field(last, "cleared", -1), lives = Field(last, "lives", -1), shown = Field(last, "stage", -1);
  // A clear only counts if a life is left and the trace still shows the requested stage; for stage
  // 7, a last line with cleared 1 and lives 0 fails.
  if (cleared == 1 && lives >= 1 && shown == stage) return true;
  report = "the replay ended with cleared " + std::to_string(cleared) + ", lives " + std::to_string(lives) +
           " on stage " + std::to_string(shown) + " at frame " + std::to_string(Field(last, "frame", -1));
  return false;
}

// Parses the arguments, enters the data folder so the stage path is relative to it, searches, and
// prints the script only after a replay proves it. Exit status is 2 for bad arguments or an
// unreadable stage, 1 when no route is found or the replay does not clear, and 0 otherwise.
int RunRoute(int argc, char** argv, std::FILE* out, std::FILE* err) {
  RouteSearchOptions options;
  std::string dataDir = "data";
  bool haveStage = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    int64_t v = 0;
    // A flag whose value is missing or out of range is not consumed here. It falls through to the
    // stage test and is reported as a bad argument, so "--seconds 0" fails on "--seconds".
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
      // Replaces every pass with one pass of the listed holds: "2,6" gives {{2,6}}, while "1,,2"
      // and "1," exit with 2.
      options.passes.assign(1, {});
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

  // Noted before the chdir so every later exit can come back.
  std::string home = CurrentFolder();
  if (chdir(dataDir.c_str()) != 0) {
    std::fprintf(err, "sorakake-route: cannot enter data folder '%s'\n", dataDir.c_str());
    return 2;
  }
  std::string stagePath = "stage/stage" + std::to_string(options.stageNumber) + ".txt";
  if (access(stagePath.c_str(), R_OK) != 0) {
    std::fprintf(err, "sorakake-route: cannot read %s/%s\n", dataDir.c_str(), stagePath.c_str());
    int back = chdir(home.c_str());
    (void)back;  // nothing is left to do there
    return 2;
  }

  // Search progress goes to the message stream, leaving out for the script alone.
  options.progress = err;
  RouteSearchResult result = FindRoute(options);
  int status = 1;
  if (!result.found) {
    std::fprintf(err, "sorakake-route: stage %d: no route found: %s (%lld states explored, %lld frames simulated, %.1f s)\n",
                 options.stageNumber, result.report.c_str(), static_cast<long long>(result.statesExplored),
                 static_cast<long long>(result.framesSimulated), result.seconds);
  } else {
    // The script is replayed before it is printed, so out gets a script only when the replay
    // clears.
    std::string script = RouteScript(result.title, result.play);
    std::string report;
    if (!ReplayClears(script, options.stageNumber, report)) {
      std::fprintf(err, "sorakake-route: stage %d: the route found does not clear the stage in the replay: %s\n",
                   options.stageNumber, report.c_str());
    } else {
      std::fwrite(script.data(), 1, script.size(), out);
      std::fflush(out);
      // Play time is counted at 60 frames a second, and the rate is 0 when the search took no
      // measurable time.
      std::fprintf(err,
                   "sorakake-route: stage %d: route of %zu play frames (%.1f s of play), %lld states explored, "
                   "%lld frames simulated, %.1f s (%.0f frames/s)\n",
                   options.stageNumber, result.play.size(), static_cast<double>(result.play.size()) / 60,
                   static_cast<long long>(result.statesExplored), static_cast<long long>(result.framesSimulated),
                   result.seconds, result.seconds > 0 ? static_cast<double>(result.framesSimulated) / result.seconds : 0.0);
      status = 0;
    }
  }
  // Goes back to the starting folder whatever the outcome; a failure here is printed but does not
  // change the status.
  if (chdir(home.c_str()) != 0) std::fprintf(err, "sorakake-route: cannot return to %s\n", home.c_str());
  return status;
}
