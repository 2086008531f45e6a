// Test helpers shared by the game's tests.
#include "tests/support.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/app.h"
#include "platform/headless.h"
#include "presentation/presentation.h"
#include "tools/headless/runner.h"

namespace fs = std::filesystem;

namespace {

// Finds `"field":` at the top level of a flat trace line.
size_t FieldStart(const std::string& line, const std::string& field) {
  std::string key = "\"" + field + "\":";
  size_t at = line.find(key);
  return at == std::string::npos ? at : at + key.size();
}
}  // namespace

DataDir::DataDir(bool withAssets) {
  char pattern[] = "/tmp/sorakake-test-XXXXXX";
  path = mkdtemp(pattern);
  fs::create_directories(path + "/stage");
  if (!withAssets) return;
  for (const char* image : ImageFilePaths()) WriteFile(image, "");
  for (const char* sound : kSoundPaths) WriteFile(sound, "");
}

DataDir::~DataDir() {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

void DataDir::WriteStage(int number, const std::string& text) const {
  WriteFile("stage/stage" + std::to_string(number) + ".txt", text);
}

void DataDir::WriteFile(const std::string& relative, const std::string& text) const {
  fs::path full = fs::path(path) / fs::u8path(relative);
  fs::create_directories(full.parent_path());
  std::ofstream(full, std::ios::binary) << text;
}

InDataDir::InDataDir(const DataDir& data) : previous(fs::current_path().string()) {
  fs::current_path(data.path);
}

InDataDir::~InDataDir() { fs::current_path(previous); }

std::unique_ptr<Game> GameWithAssets(const DataDir& data) {
  InDataDir inside(data);
  HeadlessReset();
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  LoadAssets(game->assets);
  SetStartValues(*game);
  return game;
}

int64_t TraceFrame::operator[](const std::string& field) const {
  size_t at = FieldStart(line, field);
  if (at == std::string::npos) throw std::runtime_error("no field " + field + " in " + line);
  return std::strtoll(line.c_str() + at, nullptr, 10);
}

bool TraceFrame::Has(const std::string& field) const { return FieldStart(line, field) != std::string::npos; }

std::vector<std::string> TraceFrame::Strings(const std::string& field) const {
  std::vector<std::string> out;
  size_t at = FieldStart(line, field);
  if (at == std::string::npos || line[at] != '[') return out;
  size_t i = at + 1;
  while (i < line.size() && line[i] == '"') {
    std::string s;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\') ++i;
      s += line[i];
    }
    out.push_back(s);
    i += 1;  // closing quote
    if (line[i] == ',') ++i;
  }
  return out;
}

std::vector<int64_t> TraceFrame::Numbers(const std::string& field) const {
  std::vector<int64_t> out;
  size_t at = FieldStart(line, field);
  if (at == std::string::npos) return out;
  size_t close = line.find(']', at);
  std::string body = line.substr(at, close - at);
  for (char& c : body) {
    if (c == '[' || c == ',') c = ' ';
  }
  std::istringstream in(body);
  int64_t v;
  while (in >> v) out.push_back(v);
  return out;
}

int64_t Trace::FirstWhere(const std::string& field, int64_t value, int64_t from) const {
  for (size_t i = static_cast<size_t>(from - 1); i < frames.size(); ++i) {
    if (frames[i][field] == value) return static_cast<int64_t>(i + 1);
  }
  return 0;
}

Trace RunTrace(const DataDir& data, const std::string& script, const std::vector<std::string>& extraArgs) {
  std::string scriptPath = data.path + "/script.txt";
  std::ofstream(scriptPath, std::ios::binary) << script;
  std::vector<std::string> args = {"sorakake-headless", "--script", scriptPath, "--data", data.path};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  fs::path cwd = fs::current_path();
  CapturedRun run = RunCaptured(RunHeadless, args);
  fs::current_path(cwd);
  Trace trace;
  trace.exitStatus = run.status;
  trace.errors = run.err;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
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
  size_t width = rows.empty() ? 0 : rows[0].size();
  out << width << "," << rows.size() << "," << timeLimit << "\n";
  for (const std::string& row : rows) {
    for (char c : row) {
      int code = 255;
      if (auto it = legend.find(c); it != legend.end()) {
        code = it->second;
      } else if (c == '#') {
        code = 1;
      } else if (c == 'S') {
        code = 128;
      } else if (c != '.') {
        throw std::runtime_error(std::string("no code for tile '") + c + "'");
      }
      out << code << ",";
    }
    out << "\n";
  }
  return out.str();
}

std::string SelectStageScript(int stageNumber) {
  std::string script;
  for (int n = 1; n < stageNumber; ++n) script += "1 Right\n1\n";
  return script + "1 Enter\n";
}

void LoadStageText(Game& game, const std::string& text) {
  ResetGame(game);
  game.app.stageNumber = 1;
  game.play.lives = 1;
  LoadStageFromBytes(game.stage, text.data(), text.size());
}

std::vector<std::pair<int, std::string>> NumberedStageFiles(const std::string& folder, const std::string& suffix) {
  std::vector<std::pair<int, std::string>> out;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    std::string name = e.path().filename().string();
    if (name.rfind("stage", 0) != 0 || name.size() <= 5 + suffix.size() ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
      continue;
    }
    std::string digits = name.substr(5, name.size() - 5 - suffix.size());
    if (digits.empty() || digits.size() > 3 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    out.push_back({std::stoi(digits), e.path().string()});
  }
  std::sort(out.begin(), out.end());
  return out;
}
