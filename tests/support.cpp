// Test helpers shared by the game's tests.
#include "tests/support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "presentation/presentation.h"
#include "tools/headless/runner.h"
#include "tools/headless/trace_line.h"
#include "tools/stagesrc/stage_source.h"

namespace fs = std::filesystem;

// Creates the stage folder before anything else, so WriteStage has a folder to write into even
// when withAssets is false; with assets, every image and sound path gets an empty file, since
// existence is all these fixtures provide.
DataDir::DataDir(bool withAssets) {
  fs::create_directories(folder.At("stage"));
  if (!withAssets) return;
  for (const char* image : ImageFilePaths()) WriteFile(image, "");
  for (const char* sound : kSoundPaths) WriteFile(sound, "");
}

// StagePath fills a 32-char buffer and returns 0 when stage n has no file; that case throws
// instead of returning an empty path, so callers never write or read a nameless file.
std::string StageFile(int n) {
  char path[32];
  if (StagePath(n, path, sizeof path) == 0) throw std::runtime_error("stage " + std::to_string(n) + " has no file");
  return path;
}

void DataDir::WriteStage(int number, const std::string& text) const { WriteFile(StageFile(number), text); }

// The order matters: the headless backend is reset and the data root pointed at the fixture folder
// before LoadAssets reads any file, and SetStartValues runs last so the reset and loading cannot
// overwrite it.
std::unique_ptr<Game> GameWithAssets(const DataDir& data) {
  HeadlessReset();
  SetDataRoot(data.path.c_str());
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  LoadAssets(game->assets);
  SetStartValues(*game);
  return game;
}

// Throws on a missing field rather than passing TraceNumber's 0 default through, so a misspelt
// field fails loudly instead of comparing as zero.
int64_t TraceFrame::operator[](const std::string& field) const {
  if (!TraceHas(line, field)) throw std::runtime_error("no field " + field + " in " + line);
  return TraceNumber(line, field, 0);
}

bool TraceFrame::Has(const std::string& field) const { return TraceHas(line, field); }

std::vector<std::string> TraceFrame::Strings(const std::string& field) const { return TraceStrings(line, field); }

std::vector<int64_t> TraceFrame::Numbers(const std::string& field) const { return TraceNumbers(line, field); }

// `from` is 1-based and must be at least 1: from 3 starts at frames[2], and a match at index 4
// returns 5. A frame lacking `field` throws through operator[].
int64_t Trace::FirstWhere(const std::string& field, int64_t value, int64_t from) const {
  for (size_t i = static_cast<size_t>(from - 1); i < frames.size(); ++i) {
    if (frames[i][field] == value) return static_cast<int64_t>(i + 1);
  }
  return 0;
}

Trace RunTrace(const DataDir& data, const std::string& script, const std::vector<std::string>& extraArgs) {
  std::string scriptPath = data.path + "/script.txt";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes
  // script.txt before the runner reads it; each call overwrites the previous script.
  std::ofstream(scriptPath, std::ios::binary) << script;
  // extraArgs go after the fixed arguments, so they follow --data on the command line.
  std::vector<std::string> args = {"sorakake-headless", "--script", scriptPath, "--data", data.path};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  CapturedRun run = RunCaptured(RunHeadless, args);
  Trace trace;
  trace.exitStatus = run.status;
  trace.errors = run.err;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    // Only a line beginning with {"exit" becomes `end`, and a later one replaces an earlier one;
    // every other line, JSON or not, is kept as a frame in output order.
    if (line.rfind("{\"exit\"", 0) == 0) {
      trace.end = line;
    } else {
      trace.frames.push_back({line});
    }
  }
  return trace;
}

std::string StageText(const std::vector<std::string>& rows, int timeLimit, const std::map<char, int>& legend) {
  std::ostringstream out;
  // The header is width,height,timeLimit with the width taken from the first row: rows {"S#","##"}
  // with limit 600 give "2,2,600\n", then each code followed by a comma and a newline per row. No
  // rows give "0,0,<limit>\n".
  size_t width = rows.empty() ? 0 : rows[0].size();
  out << width << "," << rows.size() << "," << timeLimit << "\n";
  for (const std::string& row : rows) {
    for (char c : row) {
      int64_t code = -1;
      if (auto it = legend.find(c); it != legend.end()) {
        code = it->second;
      } else {
        // The whole built-in legend is scanned, so if a character appears twice the later entry's
        // code wins.
        for (const LegendEntry& e : kLegend) {
          if (e.ch == c) code = e.code;
        }
      }
      // -1 marks an unmapped character; a negative code given in `legend` also lands here.
      if (code < 0) throw std::runtime_error(std::string("no code for tile '") + c + "'");
      out << code << ",";
    }
    out << "\n";
  }
  return out.str();
}

std::string SelectStageScript(int stageNumber) {
  std::string script;
  for (int key : StageSelectKeys(stageNumber)) {
    const char* name = KeyNameOfCode(key);
    // Each key takes one frame, "1 <name>"; a key with no name yields a bare "1", one frame with
    // nothing held.
    script += std::string("1") + (name ? std::string(" ") + name : "") + "\n";
  }
  return script;
}

// Stage number and lives are set after ResetGame so the reset cannot clear them, and the stage
// comes from the text in memory, not from a file.
void LoadStageText(Game& game, const std::string& text) {
  ResetGame(game);
  game.app.stageNumber = 1;
  game.play.lives = 1;
  LoadStageFromBytes(game.stage, text.data(), text.size());
}

std::vector<std::pair<int, std::string>> NumberedStageFiles(const std::string& folder, const std::string& suffix) {
  std::vector<std::pair<int, std::string>> out;
  std::error_code ec;
  // With `ec`, a missing or unreadable folder yields no entries instead of throwing.
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind("stage", 0) != 0 || name.size() <= 5 + suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    std::string digits = name.substr(5, name.size() - 5 - suffix.size());
    // Accepts 1 to 3 digits with no leading zero: "stage12.map" with ".map" gives 12, while
    // "stage07.map" and "stagex.map" are skipped. The sort orders by number, then by path.
    if (digits.empty() || digits.size() > 3 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    out.push_back({std::stoi(digits), e.path().string()});
  }
  std::sort(out.begin(), out.end());
  return out;
}
