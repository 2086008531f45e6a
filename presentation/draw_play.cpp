// Drawing of the play screen: background, visible tiles, apples, player and
// the heads-up display.
#include "platform/platform.h"
#include "presentation/presentation.h"
#include "stagemodel/tiles.h"
#include "state/rules.h"

namespace {
// Screen coordinates of stage positions; only absurd stages leave int range.
int ScreenCoord(int64_t v) { return Saturate32(v); }

void DrawBox(int64_t sx, int64_t sy, int32_t image) {
  DrawImageStretched(ScreenCoord(sx), ScreenCoord(sy), ScreenCoord(sx + kTileSize), ScreenCoord(sy + kTileSize),
                     image, 1);
}

// Only the last decimal digit is drawn, so callers pass value/100, value/10 and value for
// hundreds, tens and ones: 347 coins give 3, 34 % 10 = 4 and 7, in 30-pixel cells on the band from
// y 20 to 80.
void DrawDigit(const GameAssets& a, int64_t digit, int x) {
  DrawImageStretched(x, 20, x + 30, 80, a.digitImages[digit % 10], 1);
}
}  // namespace

// Returns a pointer to a GameAssets member, so the caller picks the image from whatever asset set
// it holds; the fake floor, goal and blue-off tiles share the real ones' images and look the same,
// and codes with no image give null and are skipped.
TileImageField ImageFieldOfTile(int32_t code) {
  switch (code) {
    case TILE_FLOOR: case TILE_FAKE_FLOOR: return &GameAssets::floorImage;
    case TILE_ARROW_DOWN: return &GameAssets::arrowDownImage;
    case TILE_COIN: return &GameAssets::coinImage;
    case TILE_GOAL: case TILE_FAKE_GOAL: return &GameAssets::goalImage;
    case TILE_LIFE_UP: return &GameAssets::lifeUpImage;
    case TILE_APPLE: return &GameAssets::appleImage;
    case TILE_SPIKE_UP: return &GameAssets::spikeUpImage;
    case TILE_SPIKE_DOWN: return &GameAssets::spikeDownImage;
    case TILE_CHECKPOINT: return &GameAssets::checkpointImage;
    case TILE_CHECKPOINT_TAKEN: return &GameAssets::checkpointTakenImage;
    case TILE_REVEALED_BLOCK: return &GameAssets::hiddenBlockImage;
    case TILE_TIMER: return &GameAssets::timerImage;
    case TILE_FLIP: return &GameAssets::flipImage;
    case TILE_RED_OFF: return &GameAssets::redOffImage;
    case TILE_RED_ON: return &GameAssets::redOnImage;
    case TILE_BLUE_OFF: case TILE_FAKE_BLUE_OFF: return &GameAssets::blueOffImage;
    case TILE_BLUE_ON: return &GameAssets::blueOnImage;
    default: return nullptr;  // not drawn
  }
}

void DrawStageView(const Game& game) {
  const PlayState& play = game.play;
  const GameAssets& a = game.assets;
  const int64_t camX = play.cameraX, camY = play.cameraY;
  const int64_t firstRow = camY / kTileSize, firstCol = camX / kTileSize;
  // One row and one column past the view's count, because a camera not on a tile boundary shows
  // part of an extra tile at the far edges; InGrid drops cells past the grid.
  for (int64_t row = firstRow; row <= firstRow + kViewRows; ++row) {
    for (int64_t col = firstCol; col <= firstCol + kViewCols; ++col) {
      if (!InGrid(row, col)) continue;
      int32_t code = game.stage.grid.cells[row * kGridCols + col];
      if (TileImageField field = ImageFieldOfTile(code)) {
        DrawBox(col * kTileSize - camX, row * kTileSize - camY, a.*field);
      }
    }
  }
  // Moving apples come from the hazard slots in stage pixels, drawn after the tiles; the player is
  // drawn last, on top of both.
  for (const HazardEntry& e : game.stage.hazards.slots) {
    if (IsMovingApple(e.type)) DrawBox(e.x - camX, e.y - camY, a.appleImage);
  }
  DrawBox(play.x - camX, play.y - camY, a.playerImage);
}

void SoundTimerBeep(const Game& game) {
  const PlayState& play = game.play;
  // Once a second over the last ten, as the counter turns to 10, 9, ..., 1.
  if (play.timeLeft % kFramesPerSecond == 0 && play.timeLeft >= kFramesPerSecond &&
      play.timeLeft <= kTimerBeepSeconds * kFramesPerSecond && IsRunning(play)) {
    StartSound(game.assets.timerBeepSound, kPlayOnce, 1);
  }
}

void DrawPlayScreen(const Game& game) {
  const PlayState& play = game.play;
  const GameAssets& a = game.assets;
  // Background first, then the stage, then the heads-up pieces, each over what came before.
  DrawImageStretched(0, 0, kScreenWidth, kScreenHeight, game.app.background, 1);
  DrawStageView(game);
  if (play.lives <= 0) DrawImageStretched(120, 100, 520, 400, a.gameOverImage, 1);
  // Two life icons from two lives on, a third from three.
  if (play.lives >= 2) {
    DrawImageStretched(510, 10, 590, 90, a.lifeIcon1, 1);
    DrawImageStretched(490, 10, 570, 90, a.lifeIcon2, 1);
  }
  if (play.lives >= 3) DrawImageStretched(470, 10, 550, 90, a.lifeIcon3, 1);
  if (play.cleared == 1) DrawImageStretched(170, 200, 470, 400, a.clearImage, play.cleared);
  if (play.coins >= 1) {
    DrawDigit(a, play.coins / 100, 50);
    DrawDigit(a, play.coins / 10, 80);
    DrawDigit(a, play.coins, 110);
  }
  // A count of 61 frames at 60 a second shows (61 + 59) / 60 = 2 seconds, 60 shows 1, and 0 shows
  // 0.
  if (play.timeLeft >= 0) {
    // Whole seconds left, rounded up.
    const int64_t seconds = (int64_t{play.timeLeft} + kFramesPerSecond - 1) / kFramesPerSecond;
    DrawDigit(a, seconds / 100, 300);
    DrawDigit(a, seconds / 10, 330);
    DrawDigit(a, seconds, 360);
  }
  // The volume lines stay while volumeShowTimer is positive, in black at the bottom left.
  if (play.volumeShowTimer >= 1) {
    DrawTextFormat(0, 420, MakeColor(0, 0, 0), "BGM音量：%d", game.app.bgmVolume);
    DrawTextFormat(0, 440, MakeColor(0, 0, 0), "効果音音量：%d", game.app.seVolume);
  }
}
