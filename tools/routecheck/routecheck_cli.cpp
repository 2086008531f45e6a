// The route checker's command line and report.
#include "tools/routecheck/routecheck_cli.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/routecheck/route_check.h"

namespace {

// Printed after the message for a bad argument or a missing stage and script, so each refusal also
// shows the full command line.
const char* const kUsage =
    "usage: sorakake-routecheck N SCRIPT [--data DIR] [--map SOURCE] [--no-margin]\n"
    "       sorakake-routecheck N SCRIPT --humanize [--seconds S] [--data DIR]\n"
    "  N        the stage, 1 to 60\n"
    "  SCRIPT   a route script (stages/routes/stageN.keys)\n"
    "  DIR      the data folder (default: the current folder)\n"
    "  SOURCE   the stage's source, whose idea cells the route must pass (stages/stageN.map)\n"
    "  --no-margin  skips moving each press a frame (the slow part)\n"
    "  --humanize   reworks the route until every press may move a frame, for S seconds at most\n"
    "               (default 300), and prints it\n";

// What ParseArgs fills. Anything not given keeps these defaults: data from the current folder, no
// map (so no idea cells to pass), the margin check on, no humanizing, and a 300-second budget.
struct Options {
  int stage = 0;
  std::string script;
  std::string dataDir = ".";
  std::string map;
  bool margin = true;
  bool humanize = false;
  int64_t seconds = 300;
};

// Accepts only whole decimal text of at most three characters naming 1 to 60. "7" and "060" pass,
// while "7x", "" and "61" fail. On failure `out` keeps its old value.
bool ParseStage(const char* text, int& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || std::strlen(text) > 3 || v < 1 || v > 60) return false;
  out = static_cast<int>(v);
  return true;
}

// Same shape as ParseStage: whole decimal text of at most six characters, from 1 to 86400. On
// failure `out` keeps its old value.
bool ParseSeconds(const char* text, int64_t& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || std::strlen(text) > 6 || v < 1 || v > 86400) return false;
  out = v;
  return true;
}

// Flags may appear anywhere. The first argument that parses as a stage becomes the stage, and the
// next one not starting with '-' becomes the script. A flag whose value does not parse, such as
// "--seconds 0" or "--data" given last, falls through both of those checks and is reported as a
// bad argument.
bool ParseArgs(int argc, char** argv, Options& o, std::FILE* err) {
  bool haveStage = false, haveScript = false, haveData = false, haveMap = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if ((a == "--data" || a == "--map") && hasValue) {
      bool& seen = a == "--data" ? haveData : haveMap;
      // A second --data or --map, or an empty value, is refused instead of replacing the first
      // one.
      if (seen || argv[i + 1][0] == '\0') {
        std::fprintf(err, "sorakake-routecheck: %s given twice or empty\n", a.c_str());
        return false;
      }
      seen = true;
      (a == "--data" ? o.dataDir : o.map) = argv[++i];
    } else if (a == "--no-margin") {
      o.margin = false;
    } else if (a == "--humanize") {
      o.humanize = true;
    } else if (a == "--seconds" && hasValue && ParseSeconds(argv[i + 1], o.seconds)) {
      ++i;
    } else if (!haveStage && ParseStage(argv[i], o.stage)) {
      haveStage = true;
    } else if (haveStage && !haveScript && !a.empty() && a[0] != '-') {
      o.script = a;
      haveScript = true;
    } else {
      std::fprintf(err, "sorakake-routecheck: bad argument '%s'\n%s", argv[i], kUsage);
      return false;
    }
  }
  // Checking the script alone is enough, because a script is only taken after a stage has been
  // set.
  if (!haveScript) {
    std::fprintf(err, "sorakake-routecheck: which stage and script?\n%s", kUsage);
    return false;
  }
  return true;
}

// Shown as row,col, the way idea and checkpoint lines print a cell.
std::string Cell(const IdeaCell& c) { return std::to_string(c.row) + "," + std::to_string(c.col); }

// A play frame of 0 marks a cell that was never reached; the holds checks below test for the same
// 0.
std::string When(int64_t playFrame) {
  return playFrame == 0 ? "never" : "play frame " + std::to_string(playFrame);
}

}  // namespace

// Exits with 2 on bad arguments, unreadable or unparsable files, or a replay error. Exits with 1
// when humanizing or the margin check reports an error, or when any check fails.
int RunRouteCheck(int argc, char** argv, std::FILE* out, std::FILE* err) {
  Options o;
  if (!ParseArgs(argc, argv, o, err)) return 2;
  std::string text;
  if (!ReadWholeFile(o.script, text)) {
    std::fprintf(err, "sorakake-routecheck: cannot read %s\n", o.script.c_str());
    return 2;
  }
  std::vector<FrameKeys> frames;
  std::string error;
  if (!ParseRouteFrames(text, frames, error)) {
    std::fprintf(err, "sorakake-routecheck: %s: %s\n", o.script.c_str(), error.c_str());
    return 2;
  }
  StageSource source;
  // Without --map the source stays empty, so ReplayRoute is given an empty list of idea cells.
  if (!o.map.empty()) {
    std::string mapText;
    SourceError sourceError;
    if (!ReadWholeFile(o.map, mapText)) {
      std::fprintf(err, "sorakake-routecheck: cannot read %s\n", o.map.c_str());
      return 2;
    }
    if (!ParseStageSource(mapText, source, sourceError)) {
      std::fprintf(err, "%s\n", FormatSourceError(o.map, sourceError).c_str());
      return 2;
    }
  }
  RouteTarget target{o.stage, o.dataDir, ""};
  if (o.humanize) {
    // Progress lines go to `err`, which keeps `out` for the reworked script alone.
    HumanizeResult result = HumanizeRoute(target, frames, static_cast<double>(o.seconds), err);
    if (!result.report.error.empty()) {
      std::fprintf(err, "sorakake-routecheck: %s\n", result.report.error.c_str());
      return 1;
    }
    // The script is written even when presses still fail; the exit code then says whether every
    // press now keeps its margin.
    const std::string script = RouteFramesScript(result.frames);
    std::fwrite(script.data(), 1, script.size(), out);
    std::fflush(out);
    std::fprintf(err, "sorakake-routecheck: %lld changes kept of %lld routes tried; %zu presses still fail\n",
                 static_cast<long long>(result.changes), static_cast<long long>(result.tries),
                 result.report.failures.size());
    for (const PressFailure& f : result.report.failures) {
      std::fprintf(err, "fails: %s\n", DescribeFailure(f, result.report.run.firstPlay).c_str());
    }
    return result.report.failures.empty() ? 0 : 1;
  }
  RouteRun run = ReplayRoute(target, frames, source.ideas);
  if (!run.error.empty()) {
    std::fprintf(err, "sorakake-routecheck: %s\n", run.error.c_str());
    return 2;
  }
  // Starts from whether the run clears and is ANDed with each later check, so every report line is
  // still printed after one check has failed.
  bool holds = run.clears;
  if (run.clears) {
    std::fprintf(out, "clears: play frame %lld\n", static_cast<long long>(run.clearFrame));
  } else {
    std::fprintf(out, "clears: no (ends at x %d, y %d with %d lives after %lld play frames)\n", run.endX, run.endY,
                 run.endLives, static_cast<long long>(run.playFrames));
  }
  for (const CellVisit& v : run.checkpoints) {
    std::fprintf(out, "checkpoint %s: %s\n", Cell(v.cell).c_str(), When(v.playFrame).c_str());
    holds &= v.playFrame != 0;
  }
  // The stretch limit is only measured on a run that clears.
  if (run.clears) {
    Stretch s = LongestStretch(run);
    std::fprintf(out, "longest stretch: %lld play frames (%.1f s), from play frame %lld to %lld%s\n",
                 static_cast<long long>(s.frames), static_cast<double>(s.frames) / kFramesPerSecond,
                 static_cast<long long>(s.fromFrame), static_cast<long long>(s.toFrame),
                 s.frames > kMaxStretchFrames ? ", too long" : "");
    holds &= s.frames <= kMaxStretchFrames;
  }
  for (const CellVisit& v : run.ideas) {
    std::fprintf(out, "idea %s: %s\n", Cell(v.cell).c_str(), When(v.playFrame).c_str());
    holds &= v.playFrame != 0;
  }
  // The margin check moves each press by a frame and replays the route, which is the slow part. It
  // runs only on a clearing run, and --no-margin skips it.
  if (o.margin && run.clears) {
    MarginReport margin = CheckMargin(target, frames);
    if (!margin.error.empty()) {
      std::fprintf(err, "sorakake-routecheck: %s\n", margin.error.c_str());
      return 1;
    }
    std::fprintf(out, "margin: %lld presses moved a frame, %zu fail\n", static_cast<long long>(margin.variants),
                 margin.failures.size());
    for (const PressFailure& f : margin.failures) {
      std::fprintf(out, "fails: %s\n", DescribeFailure(f, margin.run.firstPlay).c_str());
    }
    holds &= margin.failures.empty();
  }
  std::fflush(out);
  return holds ? 0 : 1;
}
