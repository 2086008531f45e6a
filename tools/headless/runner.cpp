// The trace runner: argument and script parsing, and the JSON trace.
#include "tools/headless/runner.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <utility>

#include "app/app.h"
#include "platform/common/data_files.h"

namespace {

// Upper bound of one run's frame count. ParseCount also caps counts at ten digits, so they never
// overflow int64.
constexpr int64_t kMaxRunFrames = 1000000000;
// A script of a billion frames is far shorter than this.
constexpr int64_t kMaxScriptBytes = int64_t{16} << 20;

// Bad input is quoted in messages, but never more than this of it.
std::string Quote(const std::string& text) {
  // Long input is cut to 40 characters plus "...", and control bytes become '?', so a stray
  // newline or escape in bad input cannot break the one-line message.
  constexpr size_t kMax = 40;
  std::string shown = text.size() > kMax ? text.substr(0, kMax) + "..." : text;
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return "'" + shown + "'";
}

// A sign, a space, "0" or more than ten digits is rejected. Ten digits are at most 9,999,999,999,
// which int64 holds, so the range check runs on an exact value. out is written even when this
// returns false.
bool ParseCount(const std::string& word, int64_t& out) {
  if (word.empty() || word.size() > 10) return false;
  out = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return out >= 1 && out <= kMaxRunFrames;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The watched cells keep the order they were given in, and a cell given twice is reported twice.
struct Options {
  std::string scriptPath;
  std::string dataDir;
  bool draws = false;
  bool apples = false;
  std::vector<std::pair<int, int>> watch;
};

// Accepts exactly "ROW,COL" inside the grid, such as "3,12". Input like "3", ",4" or "3,12x" fails
// the end-pointer checks, and a negative number fails the range check.
bool ParseWatch(const char* arg, std::pair<int, int>& cell) {
  char* end = nullptr;
  long row = std::strtol(arg, &end, 10);
  if (end == arg || *end != ',') return false;
  const char* colStart = end + 1;
  long col = std::strtol(colStart, &end, 10);
  if (end == colStart || *end != '\0') return false;
  if (row < 0 || row >= kGridRows || col < 0 || col >= kGridCols) return false;
  cell = {static_cast<int>(row), static_cast<int>(col)};
  return true;
}

const char* const kUsage =
    "usage: sorakake-headless --script FILE [--data DIR] [--draws] [--apples] [--watch ROW,COL]...\n";

bool ParseArgs(int argc, char** argv, Options& o, std::FILE* err) {
  bool haveScript = false, haveData = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const bool takesValue = a == "--script" || a == "--data" || a == "--watch";
    if (takesValue) {
      // An option right after one that wants a value is a missing value, not the value.
      if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
        std::fprintf(err, "sorakake-headless: %s wants a value\n%s", a.c_str(), kUsage);
        return false;
      }
      const std::string value = argv[++i];
      if (value.empty()) {
        std::fprintf(err, "sorakake-headless: %s wants a value, not an empty one\n", a.c_str());
        return false;
      }
      // For --watch this binds to haveData, but it is read only for the other two options, because
      // --watch may be repeated.
      bool& seen = a == "--script" ? haveScript : haveData;
      if (a != "--watch" && seen) {
        std::fprintf(err, "sorakake-headless: %s given twice\n", a.c_str());
        return false;
      }
      if (a == "--script") {
        o.scriptPath = value;
        haveScript = true;
      } else if (a == "--data") {
        o.dataDir = value;
        haveData = true;
      } else {
        std::pair<int, int> cell;
        if (!ParseWatch(value.c_str(), cell)) {
          std::fprintf(err, "sorakake-headless: --watch %s: not a cell of the %d x %d grid (ROW,COL)\n",
                       Quote(value).c_str(), kGridRows, kGridCols);
          return false;
        }
        o.watch.push_back(cell);
      }
    } else if (a == "--draws") {
      o.draws = true;
    } else if (a == "--apples") {
      o.apples = true;
    } else {
      std::fprintf(err, "sorakake-headless: unexpected argument %s\n%s", Quote(a).c_str(), kUsage);
      return false;
    }
  }
  // --data may be left out, and RunHeadless then uses the current folder.
  if (!haveScript) {
    std::fprintf(err, "sorakake-headless: --script is required\n%s", kUsage);
    return false;
  }
  return true;
}

// A text draw becomes ["text",x,y,"string",r,g,b] and an image becomes
// ["image","name",x1,y1,x2,y2,transparent]. The string is appended on its own, so its length is
// not bounded by buf, which holds only the numbers.
void AppendDraw(std::string& line, const HeadlessDraw& d) {
  char buf[96];
  if (d.isText) {
    std::snprintf(buf, sizeof buf, "[\"text\",%d,%d,", d.x1, d.y1);
    line += buf;
    line += JsonString(d.text);
    std::snprintf(buf, sizeof buf, ",%d,%d,%d]", d.r, d.g, d.b);
  } else {
    line += "[\"image\"," + JsonString(d.text);
    std::snprintf(buf, sizeof buf, ",%d,%d,%d,%d,%d]", d.x1, d.y1, d.x2, d.y2, d.transparent);
  }
  line += buf;
}

// Builds one JSON object per presented frame, ending in a newline. "cells", "apples" and "draws"
// appear only when asked for. The cell index row * kGridCols + col stays in range because
// ParseWatch bounded both parts.
std::string TraceLine(int64_t frame, const Game& g, const Options& o) {
  const PlayState& p = g.play;
  const StageHeader& h = g.stage.header;
  char buf[1024];
  std::snprintf(buf, sizeof buf,
                "{\"frame\":%lld,\"scene\":%d,\"stage\":%d,\"x\":%d,\"y\":%d,\"jumpPhase\":%d,\"jumpsUsed\":%d,"
                "\"lives\":%d,\"cleared\":%d,\"timeLeft\":%d,\"coins\":%d,\"flipCount\":%d,"
                "\"checkpointFlipCount\":%d,\"checkpointRow\":%d,\"checkpointCol\":%d,\"mercyTimer\":%d,"
                "\"frameCounter\":%d,\"cameraX\":%d,\"cameraY\":%d,\"volumeShowTimer\":%d,\"bgmVolume\":%d,"
                "\"seVolume\":%d,\"width\":%d,\"height\":%d,\"timeLimit\":%d,\"audio\":[",
                static_cast<long long>(frame), g.app.scene, g.app.stageNumber, p.x, p.y, p.jumpPhase, p.jumpsUsed,
                p.lives, p.cleared, p.timeLeft, p.coins, p.flipCount, p.checkpointFlipCount, p.checkpointRow,
                p.checkpointCol, p.mercyTimer, p.frameCounter, p.cameraX, p.cameraY, p.volumeShowTimer,
                g.app.bgmVolume, g.app.seVolume, h.width, h.height, h.timeLimit);
  std::string line = buf;
  const char* sep = "";
  for (const std::string& call : HeadlessTakeAudio()) {
    line += sep;
    line += JsonString(call);
    sep = ",";
  }
  line += "]";
  if (!o.watch.empty()) {
    line += ",\"cells\":[";
    sep = "";
    for (auto [row, col] : o.watch) {
      line += sep;
      line += std::to_string(g.stage.grid.cells[row * kGridCols + col]);
      sep = ",";
    }
    line += "]";
  }
  if (o.apples) {
    line += ",\"apples\":[";
    sep = "";
    for (const HazardEntry& e : g.stage.hazards.slots) {
      // A slot whose type is 0 is skipped, so only occupied slots are listed.
      if (e.type == 0) continue;
      std::snprintf(buf, sizeof buf, "%s[%d,%d,%d,%d]", sep, e.type, e.x, e.y, e.countdown);
      line += buf;
      sep = ",";
    }
    line += "]";
  }
  if (o.draws) {
    line += ",\"draws\":[";
    sep = "";
    for (const HeadlessDraw& d : HeadlessTakeDraws()) {
      line += sep;
      AppendDraw(line, d);
      sep = ",";
    }
    line += "]";
  }
  return line + "}\n";
}

}  // namespace

// Each line "N key key ..." holds those keys for N frames, and a count with no keys holds none.
// '#' starts a comment running to the end of the line, and blank lines are skipped. For example,
// "30 right jump # run" gives 30 frames with both key codes. Runs are appended to script, so on an
// error the runs before the bad line are already in it.
bool ParseKeyScript(const std::string& text, std::vector<HeadlessKeyRun>& script, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int lineNumber = 0;
  while (std::getline(in, raw)) {
    ++lineNumber;
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream words(line);
    std::string first;
    if (!(words >> first)) continue;
    if (first == "close") {
      std::string extra;
      if (words >> extra) {
        error = "line " + std::to_string(lineNumber) + ": 'close' takes nothing after it";
        return false;
      }
      return true;  // the window closes here; nothing after it is reached
    }
    HeadlessKeyRun run;
    if (!ParseCount(first, run.frames)) {
      error = "line " + std::to_string(lineNumber) + ": expected a frame count from 1 to " +
              std::to_string(kMaxRunFrames) + " or 'close', got " + Quote(first);
      return false;
    }
    std::string name;
    while (words >> name) {
      const int code = KeyCodeOfName(name);
      if (code < 0) {
        error = "line " + std::to_string(lineNumber) + ": unknown key " + Quote(name) + " (keys:";
        for (const KeyName& k : kKeyNames) error.append(" ").append(k.name);
        error += ")";
        return false;
      }
      run.keys.push_back(code);
    }
    script.push_back(std::move(run));
  }
  return true;
}

// Returns 2 for bad arguments, an unreadable or malformed script, or a missing data folder. It
// returns 1 when the trace could not be fully written, and otherwise returns ShutDown's result.
int RunHeadless(int argc, char** argv, std::FILE* out, std::FILE* err) {
  Options options;
  if (!ParseArgs(argc, argv, options, err)) return 2;

  std::vector<uint8_t> bytes;
  datafiles::Refusal refusal;
  if (!datafiles::ReadWholeAt(options.scriptPath, bytes, refusal, kMaxScriptBytes)) {
    std::fprintf(err, "sorakake-headless: cannot read script %s: %s\n", Quote(options.scriptPath).c_str(),
                 refusal.why);
    return 2;
  }
  std::vector<HeadlessKeyRun> script;
  std::string error;
  if (!ParseKeyScript(std::string(bytes.begin(), bytes.end()), script, error)) {
    std::fprintf(err, "sorakake-headless: %s: %s\n", Quote(options.scriptPath).c_str(), error.c_str());
    return 2;
  }
  const std::string dataRoot = options.dataDir.empty() ? "." : options.dataDir;
  struct stat info;
  if (stat(dataRoot.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    std::fprintf(err, "sorakake-headless: no data folder %s\n", Quote(dataRoot).c_str());
    return 2;
  }

  // Headless state is reset and the script and recording are set before StartUp, so recording is
  // already on when StartUp runs. Draws are recorded only with --draws.
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  HeadlessReset();
  HeadlessSetScript(std::move(script));
  HeadlessSetRecording(true, options.draws);
  StartUp(*game, dataRoot.c_str());
  bool written = true;
  // Once a write fails, no further lines are written, but the game is still shut down. The closing
  // exit line is written only when every frame line was.
  while (written && RunScenePass(*game)) {
    const std::string line = TraceLine(HeadlessPresentedFrames(), *game, options);
    written = std::fwrite(line.data(), 1, line.size(), out) == line.size();
  }
  int result = ShutDown(*game);
  if (written) {
    std::fprintf(out, "{\"exit\":%d,\"frames\":%lld}\n", result,
                 static_cast<long long>(HeadlessPresentedFrames()));
  }
  // The flush catches failures still held in the stream's buffer. The reset afterwards leaves no
  // state behind for a later run in the same process.
  const bool lost = std::fflush(out) != 0 || std::ferror(out) || !written;
  HeadlessReset();
  if (lost) {
    std::fprintf(err, "sorakake-headless: the trace could not be written\n");
    return 1;
  }
  return result;
}

// Runs an entry point in-process with its output and errors sent to memory streams; args must
// include the program name. argv points into args, which lives until this returns, and ends with
// the null pointer main expects. The stream buffers are complete only after fclose, so they are
// copied and freed after that.
CapturedRun RunCaptured(const ProgramEntry& entry, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  char* outText = nullptr;
  size_t outSize = 0;
  char* errText = nullptr;
  size_t errSize = 0;
  std::FILE* out = open_memstream(&outText, &outSize);
  std::FILE* err = open_memstream(&errText, &errSize);
  CapturedRun run;
  run.status = entry(static_cast<int>(args.size()), argv.data(), out, err);
  std::fclose(out);
  std::fclose(err);
  run.out.assign(outText, outSize);
  run.err.assign(errText, errSize);
  std::free(outText);
  std::free(errText);
  return run;
}
