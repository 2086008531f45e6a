// The camera: follows the player within the stage edges, unless a camera
// anchor near the player fixes it.
#include <algorithm>

#include "presentation/presentation.h"
#include "stagemodel/tiles.h"
#include "state/rules.h"

namespace {
constexpr int kFocus = 304;  // the player's box is drawn here when free
}  // namespace

void UpdateCamera(Game& game) {
  const Stage& stage = game.stage;
  PlayState& play = game.play;
  int64_t cx = int64_t{play.x} - kFocus;
  int64_t cy = int64_t{play.y} - kFocus;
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
  for (int64_t row = std::max<int64_t>(playerRow - 8, 0); row <= std::min<int64_t>(playerRow + 8, kGridRows - 1); ++row) {
    for (int64_t col = std::max<int64_t>(playerCol - 19, 0); col <= std::min<int64_t>(playerCol + 2, kGridCols - 1); ++col) {
      if (stage.grid.cells[row * kGridCols + col] == TILE_CAMERA_ANCHOR) {
        anchorRow = row;
        anchorCol = col;
      }
    }
  }
  if (anchorRow >= 0) {
    cx = (anchorCol - 1) * kTileSize;
    cy = (anchorRow - 7) * kTileSize;
  }
  play.cameraX = Saturate32(cx);
  play.cameraY = Saturate32(cy);
}
