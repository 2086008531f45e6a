// What the tiles under the player do: damage, items, checkpoints, the goal,
// flips and hidden blocks, in a fixed order of steps.
#include "gameplay/gameplay.h"
#include "platform/platform.h"
#include "stagemodel/tiles.h"
#include "state/rules.h"

namespace {

enum Probe { kTopLeft, kBottomLeft, kTopRight, kBottomRight };

// The probe's row taken from the current y; columns never change here.
int64_t ProbeRow(int probe, int32_t y) {
  return probe == kTopLeft || probe == kTopRight ? TopRowOf(y) : BottomRowOf(y);
}
int64_t ProbeCol(int probe, int32_t x) {
  return probe == kTopLeft || probe == kBottomLeft ? LeftColOf(x) : RightColOf(x);
}

void Play(int handle) { StartSound(handle, kPlayOnce, 1); }

void Flip(Game& game) {
  FlipStage(game.stage);
  game.play.y = MirrorY(game.stage.header, game.play.y);
  game.play.flipCount += 1;
}

void RevealHiddenBlock(Game& game, int64_t row, int64_t col) {
  PlayState& play = game.play;
  SetCell(game.stage.grid, row, col, TILE_REVEALED_BLOCK);
  play.jumpPhase = kFastFallHigh;  // fast fall from the next frame on
  play.jumpsUsed = 2;
  play.y = Saturate32((row + 1) * kTileSize);
  Play(game.assets.blockRevealSound);
}
}  // namespace

void TakeDamage(Game& game) {
  PlayState& play = game.play;
  if (play.mercyTimer != 0) return;
  play.lives -= 1;
  play.mercyTimer = kMercyFrames;
  Play(game.assets.damageSound);
}

void ApplyTileInteractions(Game& game) {
  PlayState& play = game.play;
  StageGrid& grid = game.stage.grid;
  const GameAssets& a = game.assets;
  // Each cell is read from the grid as it is at its test, so a tile an
  // earlier test took is not found again.
  auto cell = [&](int probe) { return CellAt(grid, ProbeRow(probe, play.y), ProbeCol(probe, play.x)); };
  auto set = [&](int probe, int32_t code) { SetCell(grid, ProbeRow(probe, play.y), ProbeCol(probe, play.x), code); };

  for (int q = 0; q < 4; ++q) {
    if (cell(q) == TILE_APPLE) TakeDamage(game);
  }
  for (int q = 0; q < 4; ++q) {
    if (cell(q) != TILE_LIFE_UP) continue;
    if (play.lives < kMaxLives) play.lives += 1;
    set(q, TILE_EMPTY);
    Play(a.lifeUpSound);
  }
  for (int q = 0; q < 4; ++q) {
    if (cell(q) != TILE_CHECKPOINT) continue;
    play.checkpointRow = static_cast<int32_t>(ProbeRow(q, play.y));
    play.checkpointCol = static_cast<int32_t>(ProbeCol(q, play.x));
    play.checkpointFlipCount = play.flipCount;
    set(q, TILE_CHECKPOINT_TAKEN);
    Play(a.checkpointSound);
  }
  for (int q = 0; q < 4; ++q) {
    if (cell(q) != TILE_TIMER) continue;
    play.timeLeft = Saturate32(static_cast<int64_t>(play.timeLeft) + kTimerBonus);
    set(q, TILE_EMPTY);
    Play(a.timeItemSound);
  }
  for (int q = 0; q < 4; ++q) {
    if (cell(q) != TILE_COIN) continue;
    play.coins += 1;
    set(q, TILE_EMPTY);
    Play(a.coinSound);
  }
  if (play.coins >= kCoinsToClear) {
    play.cleared = 1;
    Play(a.clearSound);
  }
  for (int q = 0; q < 4; ++q) {
    if (cell(q) != TILE_GOAL) continue;  // the goal stays: every probe on it counts
    play.cleared = 1;
    Play(a.clearSound);
  }
  // A flip mirrors y, so each later probe looks at the mirrored box.
  for (int q = 0; q < 4; ++q) {
    if (cell(q) != TILE_FLIP) continue;
    set(q, TILE_EMPTY);  // before the flip, so the emptied cell moves with its row
    Flip(game);
  }
  for (int q = 0; q < 4; ++q) {
    if (cell(q) == TILE_HIDDEN_BLOCK && play.jumpPhase >= kSlowRiseLow) {
      RevealHiddenBlock(game, ProbeRow(q, play.y), ProbeCol(q, play.x));
    }
  }
  // Upward spikes hurt through the top cells, downward ones through the bottom.
  if (cell(kTopLeft) == TILE_SPIKE_UP) TakeDamage(game);
  if (cell(kTopRight) == TILE_SPIKE_UP) TakeDamage(game);
  if (cell(kBottomLeft) == TILE_SPIKE_DOWN) TakeDamage(game);
  if (cell(kBottomRight) == TILE_SPIKE_DOWN) TakeDamage(game);
}
