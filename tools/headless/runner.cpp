// The trace runner: argument and script parsing, and the JSON trace.
#include "tools/headless/runner.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "app/app.h"

namespace {

constexpr int64_t kMaxRunFrames = 1000000000;

struct KeyName {
  const char* name;
  int code;
};
constexpr KeyName kKeyNames[] = {
    {"Left", KEY_LEFT}, {"Right", KEY_RIGHT}, {"Up", KEY_UP}, {"Down", KEY_DOWN},
    {"Enter", KEY_ENTER}, {"R", KEY_R}, {"U", KEY_U}, {"I", KEY_I},
    {"O", KEY_O}, {"P", KEY_P}, {"G", KEY_G}, {"K", KEY_K},
};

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

struct Options {
  std::string scriptPath;
  std::string dataDir;
  bool draws = false;
  bool apples = false;
  std::vector<std::pair<int, int>> watch;
};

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
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--script" && hasValue) {
      o.scriptPath = argv[++i];
    } else if (a == "--data" && hasValue) {
      o.dataDir = argv[++i];
    } else if (a == "--draws") {
      o.draws = true;
    } else if (a == "--apples") {
      o.apples = true;
    } else if (a == "--watch" && hasValue) {
      std::pair<int, int> cell;
      if (!ParseWatch(argv[++i], cell)) {
        std::fprintf(err, "sorakake-headless: --watch %s: not a cell of the 100 x 300 grid (ROW,COL)\n", argv[i]);
        return false;
      }
      o.watch.push_back(cell);
    } else {
      std::fprintf(err, "sorakake-headless: unexpected argument '%s'\n%s", a.c_str(), kUsage);
      return false;
    }
  }
  if (o.scriptPath.empty()) {
    std::fprintf(err, "sorakake-headless: --script is required\n%s", kUsage);
    return false;
  }
  return true;
}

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
              std::to_string(kMaxRunFrames) + " or 'close', got '" + first + "'";
      return false;
    }
    std::string name;
    while (words >> name) {
      const KeyName* key = nullptr;
      for (const KeyName& k : kKeyNames) {
        if (name == k.name) key = &k;
      }
      if (!key) {
        error = "line " + std::to_string(lineNumber) + ": unknown key '" + name +
                "' (keys: Left Right Up Down Enter R U I O P G K)";
        return false;
      }
      run.keys.push_back(key->code);
    }
    script.push_back(std::move(run));
  }
  return true;
}

int RunHeadless(int argc, char** argv, std::FILE* out, std::FILE* err) {
  Options options;
  if (!ParseArgs(argc, argv, options, err)) return 2;

  std::ifstream file(options.scriptPath, std::ios::binary);
  if (!file) {
    std::fprintf(err, "sorakake-headless: cannot read script '%s'\n", options.scriptPath.c_str());
    return 2;
  }
  std::stringstream text;
  text << file.rdbuf();
  std::vector<HeadlessKeyRun> script;
  std::string error;
  if (!ParseKeyScript(text.str(), script, error)) {
    std::fprintf(err, "sorakake-headless: %s: %s\n", options.scriptPath.c_str(), error.c_str());
    return 2;
  }
  if (!options.dataDir.empty() && chdir(options.dataDir.c_str()) != 0) {
    std::fprintf(err, "sorakake-headless: cannot enter data folder '%s'\n", options.dataDir.c_str());
    return 2;
  }

  auto game = std::make_unique<Game>();
  ResetGame(*game);
  HeadlessReset();
  HeadlessSetScript(std::move(script));
  HeadlessSetRecording(true, options.draws);
  const Game& g = *game;
  HeadlessSetPresentHook([&](int64_t frame) {
    std::string line = TraceLine(frame, g, options);
    std::fwrite(line.data(), 1, line.size(), out);
  });
  int result = StartGame(*game);
  std::fprintf(out, "{\"exit\":%d,\"frames\":%lld}\n", result, static_cast<long long>(HeadlessPresentedFrames()));
  std::fflush(out);
  HeadlessReset();
  return result;
}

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
