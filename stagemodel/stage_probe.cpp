// The solidity probe shared by player motion and the tile interactions.
#include "stagemodel/stage.h"
#include "stagemodel/tiles.h"

ProbeCells ProbeCellsOf(int32_t x, int32_t y) {
  int64_t top = TopRowOf(y), bottom = BottomRowOf(y);
  int64_t left = LeftColOf(x), right = RightColOf(x);
  return {{top, bottom, top, bottom}, {left, left, right, right}};
}

int IsBlocked(const Stage& stage, int32_t x, int32_t y) {
  int64_t rightmost = static_cast<int64_t>(stage.header.width) * kTileSize - kTileSize;
  if (x < 0 || y < 0 || x > rightmost) return 1;
  // Rows past the grid (a player falling out of a 100-row stage) read as
  // open space, like the unused rows of smaller stages.
  ProbeCells cells = ProbeCellsOf(x, y);
  for (int i = 0; i < 4; ++i) {
    if (IsSolidTile(CellAt(stage.grid, cells.row[i], cells.col[i]))) return 1;
  }
  return 0;
}
