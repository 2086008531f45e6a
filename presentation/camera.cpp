// The camera: follows the player within the stage edges, unless a camera
// anchor near the player fixes it.
#include <algorithm>

#include "presentation/presentation.h"
#include "stagemodel/tiles.h"
#include "state/rules.h"

void UpdateCamera(Game& game) {
  const Stage& stage = game.stage;
  PlayState& play = game.play;
  int64_t cx = int64_t{play.x} - kCameraFocus;
  int64_t cy = int64_t{play.y} - kCameraFocus;
  if (cx < 0) cx = 0;
  if (cy < 0) cy = 0;
  // For a stage smaller than the screen these limits are negative and win.
  int64_t rightLimit = (int64_t{stage.header.width} - kViewCols) * kTileSize;
  int64_t bottomLimit = (int64_t{stage.header.height} - kViewRows) * kTileSize;
  if (cx > rightLimit) cx = rightLimit;
  if (cy > bottomLimit) cy = bottomLimit;

  // The window reaches far to the left and little to the right; the last
  // anchor in row-major order wins. Cells outside the grid are skipped.
  const int64_t playerRow = play.y / kTileSize;
  const int64_t playerCol = play.x / kTileSize;
  int64_t anchorRow = -1, anchorCol = -1;
  const int64_t firstRow = std::max<int64_t>(playerRow - kAnchorRowsAbove, 0);
  const int64_t lastRow = std::min<int64_t>(playerRow + kAnchorRowsBelow, kGridRows - 1);
  const int64_t firstCol = std::max<int64_t>(playerCol - kAnchorColsLeft, 0);
  const int64_t lastCol = std::min<int64_t>(playerCol + kAnchorColsRight, kGridCols - 1);
  for (int64_t row = firstRow; row <= lastRow; ++row) {
    for (int64_t col = firstCol; col <= lastCol; ++col) {
      if (stage.grid.cells[row * kGridCols + col] == TILE_CAMERA_ANCHOR) {
        anchorRow = row;
        anchorCol = col;
      }
    }
  }
  if (anchorRow >= 0) {
    cx = (anchorCol - kAnchorScreenCol) * kTileSize;
    cy = (anchorRow - kAnchorScreenRow) * kTileSize;
  }
  play.cameraX = Saturate32(cx);
  play.cameraY = Saturate32(cy);
}
