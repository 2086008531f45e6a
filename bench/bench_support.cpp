// Helpers the benchmark programs share: the shipped stages and data, a played state.
#include "bench/bench_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/app.h"
#include "gameplay/gameplay.h"
#include "platform/platform.h"
#include "presentation/presentation.h"
#include "stagemodel/tiles.h"
#include "state/rules.h"

namespace fs = std::filesystem;

// A set but empty SORAKAKE_DATA counts as unset; the path is resolved against the working folder
// at each call.
std::string DataFolder() {
  const char* env = std::getenv("SORAKAKE_DATA");
  return fs::absolute(env && env[0] ? env : SORAKAKE_SOURCE_DATA).string();
}

std::vector<ShippedStage> ShippedStages() {
  std::vector<ShippedStage> out;
  // One Stage, on the heap, reused for every file read.
  auto stage = std::make_unique<Stage>();
  for (int n = 1; n <= kStageCount; ++n) {
    char path[32];
    StagePath(n, path, sizeof path);
    std::ifstream in(fs::path(DataFolder()) / path, std::ios::binary);
    // A missing stage file is skipped, so the list can be shorter than kStageCount and have gaps
    // in its numbers.
    if (!in) continue;
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    LoadStageFromBytes(*stage, bytes.data(), bytes.size());
    ShippedStage s;
    s.number = n;
    for (int32_t code : stage->grid.cells) {
      // Both TILE_EMPTY and 0 count as empty cells.
      if (code != TILE_EMPTY && code != 0) ++s.cells;
      if (IsMovingApple(code)) ++s.apples;
    }
    out.push_back(s);
  }
  return out;
}

ShippedStage BusiestStage(const std::vector<ShippedStage>& stages) {
  // Starts at number 0 with no cells; only a strictly better stage replaces it, so on an exact tie
  // the earlier stage stays and an all-empty list returns number 0.
  ShippedStage best;
  for (const ShippedStage& s : stages) {
    if (s.cells > best.cells || (s.cells == best.cells && s.apples > best.apples)) best = s;
  }
  return best;
}

ShippedStage MostApplesStage(const std::vector<ShippedStage>& stages) {
  ShippedStage best;
  for (const ShippedStage& s : stages) {
    if (s.apples > best.apples) best = s;
  }
  return best;
}

void UseShippedData(const ScratchFolder& logs) {
  SetDataRoot(DataFolder().c_str());
  SetLogFolder(logs.path.c_str());
}

void SetPlayerKeys(KeyCounters& keys, int frame) {
  // Left replaces right for 20 of every 300 frames (280 to 299); up is held for frames 0 to 7 of
  // each 24, so its counter restarts at 1 once per cycle, a fresh jump press.
  const bool back = frame % 300 >= 280;
  const bool up = frame % 24 < 8;
  AdvanceKeyCounter(keys.count[KEY_RIGHT], !back);
  AdvanceKeyCounter(keys.count[KEY_LEFT], back);
  AdvanceKeyCounter(keys.count[KEY_UP], up);
}

int VisibleTiles(const Game& game) {
  int count = 0;
  const int64_t firstRow = game.play.cameraY / kTileSize, firstCol = game.play.cameraX / kTileSize;
  // Inclusive bounds take one extra row and column, which show partly when the camera is not on a
  // tile edge; InGrid drops cells past the stage.
  for (int64_t row = firstRow; row <= firstRow + kViewRows; ++row) {
    for (int64_t col = firstCol; col <= firstCol + kViewCols; ++col) {
      if (InGrid(row, col) && ImageFieldOfTile(game.stage.grid.cells[row * kGridCols + col])) ++count;
    }
  }
  return count;
}

int ShowBusiestView(Game& game, const std::vector<ShippedStage>& stages) {
  // bestTiles starts at -1 so even a view with no tiles is taken, leaving bestStage nonzero
  // whenever any stage was given.
  int bestStage = 0, bestX = 0, bestY = 0, bestTiles = -1;
  for (const ShippedStage& s : stages) {
    StartStageAsChosen(game, s.number);
    // The largest camera position that keeps the screen inside the stage; a stage smaller than the
    // screen gives 0, one position.
    const int maxX = std::max(0, game.stage.header.width * kTileSize - kScreenWidth);
    const int maxY = std::max(0, game.stage.header.height * kTileSize - kScreenHeight);
    for (int y = 0; y <= maxY; y += kTileSize) {
      for (int x = 0; x <= maxX; x += kTileSize) {
        game.play.cameraX = x;
        game.play.cameraY = y;
        if (int tiles = VisibleTiles(game); tiles > bestTiles) {
          bestTiles = tiles;
          bestStage = s.number;
          bestX = x;
          bestY = y;
        }
      }
    }
  }
  if (bestStage == 0) return 0;
  // The scan left the last stage loaded, so the winner is started again before its camera is set.
  StartStageAsChosen(game, bestStage);
  game.play.cameraX = bestX;
  game.play.cameraY = bestY;
  game.play.x = bestX + kScreenWidth / 2;
  game.play.y = bestY + kScreenHeight / 2;
  return bestTiles;
}
