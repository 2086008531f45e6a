// Test helpers: stage fixtures in a temporary data folder, and runs of the
// trace runner whose JSON lines are read back into fields.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "state/game_state.h"
#include "tools/scratch/scratch_folder.h"

// A temporary data folder with empty placeholder files at every asset path
// (the headless backend only checks that they exist), removed at the end.
struct DataDir {
  ScratchFolder folder{"test"};
  std::string path = folder.path.string();
  explicit DataDir(bool withAssets = true);
  void WriteStage(int number, const std::string& text) const;
  void WriteFile(const std::string& relative, const std::string& text) const { folder.Write(relative, text); }
};

// Stage n's file, relative to the data root ("stage/stage<n>.txt").
std::string StageFile(int n);

// A game with the start values of a run and every asset loaded from the
// data folder (now the data root) through the headless backend, which it
// resets first.
std::unique_ptr<Game> GameWithAssets(const DataDir& data);

// One line of the trace.
struct TraceFrame {
  std::string line;
  int64_t operator[](const std::string& field) const;  // a numeric field
  std::vector<std::string> Strings(const std::string& field) const;  // "audio"
  std::vector<int64_t> Numbers(const std::string& field) const;      // "cells"
  bool Has(const std::string& field) const;
};

struct Trace {
  int exitStatus = 0;
  std::vector<TraceFrame> frames;  // frames[i] is frame i + 1
  std::string end;                 // the {"exit":..} line
  std::string errors;
  const TraceFrame& Frame(int64_t n) const { return frames.at(static_cast<size_t>(n - 1)); }
  // The first frame (1-based, from `from` on) whose field equals value, or 0.
  int64_t FirstWhere(const std::string& field, int64_t value, int64_t from = 1) const;
};

// Runs sorakake-headless in-process on a script, in the given data folder.
Trace RunTrace(const DataDir& data, const std::string& script, const std::vector<std::string>& extraArgs = {});

// A stage file from rows of tile characters: the stage source legend ('.'
// empty, '#' floor, 'S' start, ...), with `legend` taking precedence. Width
// and height come from the rows.
std::string StageText(const std::vector<std::string>& rows, int timeLimit,
                      const std::map<char, int>& legend = {});

// The title frames that choose stage n from stage 1 and start it, as script lines.
std::string SelectStageScript(int stageNumber);

// The files "stageN<suffix>" in a folder, by N (1 to 999), sorted.
std::vector<std::pair<int, std::string>> NumberedStageFiles(const std::string& folder, const std::string& suffix);

// A stage loaded into a fresh game, for tests that call the rules directly.
void LoadStageText(Game& game, const std::string& text);
