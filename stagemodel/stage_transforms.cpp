// The two operations that rewrite the loaded stage while it is played.
#include <utility>

#include "stagemodel/stage.h"
#include "stagemodel/tiles.h"

// Only rows below the header height and columns below its width are walked, so a zero or negative
// size toggles nothing. Each cell is rewritten at most once per call, so two calls restore the
// grid, and every other code is left as it is.
void ToggleColorBlocks(Stage& stage) {
  for (int32_t row = 0; row < stage.header.height; ++row) {
    int32_t* cells = &stage.grid.cells[row * kGridCols];
    for (int32_t col = 0; col < stage.header.width; ++col) {
      switch (cells[col]) {
        case TILE_RED_OFF: cells[col] = TILE_RED_ON; break;
        case TILE_RED_ON: cells[col] = TILE_RED_OFF; break;
        case TILE_BLUE_OFF: cells[col] = TILE_BLUE_ON; break;
        case TILE_BLUE_ON: cells[col] = TILE_BLUE_OFF; break;
        default: break;
      }
    }
  }
}

// With height 10: 320 - y - 32, so y = 0 gives 288 and y = 288 gives 0. The sum is taken in 64
// bits and saturated.
int32_t MirrorY(const StageHeader& header, int32_t y) {
  return Saturate32(static_cast<int64_t>(header.height) * kTileSize - y - kTileSize);
}

namespace {
int32_t SwapSpike(int32_t code) {
  if (code == TILE_SPIKE_UP) return TILE_SPIKE_DOWN;
  if (code == TILE_SPIKE_DOWN) return TILE_SPIKE_UP;
  return code;
}
}  // namespace

void FlipStage(Stage& stage) {
  const int32_t height = stage.header.height;
  // An odd middle row is not moved, so its spikes keep their direction.
  for (int32_t p = 0; p < height / 2; ++p) {
    int32_t* top = &stage.grid.cells[p * kGridCols];
    // With height 5, p runs 0 and 1, pairing rows 0 with 4 and 1 with 3.
    int32_t* bottom = &stage.grid.cells[(height - 1 - p) * kGridCols];
    for (int32_t col = 0; col < stage.header.width; ++col) {
      std::swap(top[col], bottom[col]);
      // Spikes are swapped after the exchange, so each moved cell is converted exactly once.
      top[col] = SwapSpike(top[col]);
      bottom[col] = SwapSpike(bottom[col]);
    }
  }
  // All 100 slots, free ones included, take the same mirror as the player.
  for (HazardEntry& e : stage.hazards.slots) e.y = MirrorY(stage.header, e.y);
}
