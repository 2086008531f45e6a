// The stage source format (stages/*.map): legend, parser and the writer of the game's stage file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stagemodel/stage.h"
#include "state/rules.h"

// One built-in character of the grid.
struct LegendEntry {
  char ch;
  int32_t code;
  const char* name;
};
extern const LegendEntry kLegend[29];

// A cell named by an "idea:" header line: one of the cells the stage's idea is
// made of, which every route through the stage must pass.
struct IdeaCell {
  int32_t row;
  int32_t col;
  bool operator==(const IdeaCell&) const = default;
};

struct StageSource {
  std::string name;
  int32_t timeLimit = 0;  // frames
  int32_t width = 0;
  int32_t height = 0;
  std::vector<int32_t> cells;  // row-major, width * height
  std::vector<IdeaCell> ideas;  // in the order the header names them; the game's file does not keep them
  int32_t CellAt(int row, int col) const { return cells[static_cast<size_t>(row) * width + col]; }
};

// Where and why a source was refused; line and column count from 1, the
// column in characters.
struct SourceError {
  int line = 0;
  int col = 0;
  std::string message;
};

// Parses a whole source. On refusal returns false and fills `error`.
bool ParseStageSource(std::string_view text, StageSource& out, SourceError& error);

// The stage file the game reads: "width,height,timeLimit" and one line per row.
std::string StageFileText(const StageSource& source);

// "PATH:LINE:COL: message"
std::string FormatSourceError(const std::string& path, const SourceError& error);

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);
