// The loaded stage: tile grid, header and the table of moving apples, plus
// the operations that read and rewrite them. Pure data and arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kGridRows = 100;
constexpr int kGridCols = 300;
constexpr int kGridCells = kGridRows * kGridCols;
constexpr int kTileSize = 32;
constexpr int kHazardSlots = 100;

// Cell (row, col) is cells[row * kGridCols + col].
struct StageGrid {
  int32_t cells[kGridCells];
};

// width and height are never above kGridCols and kGridRows (the loader clamps
// them), but may be zero or negative when a stage file says so.
struct StageHeader {
  int32_t width;
  int32_t height;
  int32_t timeLimit;
};

struct HazardEntry {
  int32_t type;  // a moving-apple code, or 0 in a free slot
  int32_t x;
  int32_t y;
  int32_t countdown;
};

struct HazardTable {
  HazardEntry slots[kHazardSlots];
};

struct Stage {
  StageGrid grid;
  StageHeader header;
  HazardTable hazards;
};

constexpr int kStageCount = 60;

// The file of stage n, "stage/stage<n>.txt" relative to the data root, into
// `out`; returns its length, or 0 for a number outside 1..kStageCount (which
// has no file). Used by the stage load and by every tool that names a stage.
int StagePath(int stageNumber, char* out, size_t size);

// Called by the stage load (start and retry) with the bytes of a stage file,
// and by tools, tests and fuzzers: empties the stage, reads the file and
// enters every moving apple in the hazard table, in the grid's row-major
// order. Reading stops once the grid is full; the rest is never looked at.
void LoadStageFromBytes(Stage& stage, const char* data, size_t size);
// The empty grid and hazard table that every load starts from, and all that
// is left of a stage whose file cannot be read (the header keeps its previous
// values); also tools' scratch stages.
void ClearStage(Stage& stage);

// Called by a stage start: where the player starts, the first start tile in
// row-major order within the used area; without one, the scan ends one past
// it (row height, column width), or at 0 for a size below 1.
void FindStartCell(const Stage& stage, int32_t& row, int32_t& col);

// Cell access for every rule that reads a cell a position gives: everything
// outside the grid is open space.
inline bool InGrid(int64_t row, int64_t col) {
  return row >= 0 && row < kGridRows && col >= 0 && col < kGridCols;
}
int32_t CellAt(const StageGrid& grid, int64_t row, int64_t col);
// Writes are dropped outside the grid.
void SetCell(StageGrid& grid, int64_t row, int64_t col, int32_t code);

// The four cells of a 32 x 32 box at (x, y), in the order every rule tests
// them: top-left, bottom-left, top-right, bottom-right. Division truncates
// toward zero, so x = 0 also probes column 1 and y = 0 also probes row 1.
// Used by the solidity probe and the tile interactions, so both always agree.
struct ProbeCells {
  int64_t row[4];
  int64_t col[4];
};
ProbeCells ProbeCellsOf(int32_t x, int32_t y);
inline int64_t TopRowOf(int32_t y) { return y / kTileSize; }
inline int64_t BottomRowOf(int32_t y) { return (static_cast<int64_t>(y) - 1) / kTileSize + 1; }
inline int64_t LeftColOf(int32_t x) { return x / kTileSize; }
inline int64_t RightColOf(int32_t x) { return (static_cast<int64_t>(x) - 1) / kTileSize + 1; }

// Called by player motion for every step it tries: 1 when the 32 x 32 box at
// (x, y) overlaps a solid tile or lies partly left of, right of or above the
// used area; 0 otherwise.
int IsBlocked(const Stage& stage, int32_t x, int32_t y);

// Called by the play timers every 240 running frames: swaps red and blue
// blocks between on and off within the used area.
void ToggleColorBlocks(Stage& stage);
// Called by the tile interactions for a flip tile and by a retry from a
// checkpoint taken upside down: turns the used rows upside down, swapping the
// spike directions in the rows it moves, and mirrors the y of every hazard slot.
void FlipStage(Stage& stage);
// The y that a 32 x 32 box at y takes when the stage is turned upside down
// (the player's, after a flip).
int32_t MirrorY(const StageHeader& header, int32_t y);

// Saturating conversion for arithmetic done in 64 bits.
inline int32_t Saturate32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}
