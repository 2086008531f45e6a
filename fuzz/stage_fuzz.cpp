// The body shared by the libFuzzer target and the corpus replay test.
#include "fuzz/stage_fuzz.h"

#include <memory>

#include "app/app.h"
#include "gameplay/gameplay.h"
#include "platform/headless.h"

void FuzzStageOnce(const uint8_t* data, size_t size) {
  // Kept between inputs: a header field the file cannot set keeps the last one.
  static std::unique_ptr<Game> game = [] {
    auto g = std::make_unique<Game>();
    ResetGame(*g);
    SetStartValues(*g);
    HeadlessSetRecording(false, false);
    return g;
  }();
  LoadStageFromBytes(game->stage, reinterpret_cast<const char*>(data), size);

  // Place the player as a stage start would, then play a few frames with
  // keys from the input, on every stage number that has special rules.
  game->app.stageNumber = size > 0 ? 1 + data[0] % 60 : 12;
  game->play.lives = 1;
  game->play.cleared = 0;
  game->play.timeLeft = game->stage.header.timeLimit;
  int32_t startRow = 0, startCol = 0;
  FindStartCell(game->stage, startRow, startCol);
  game->play.x = Saturate32(int64_t{startCol} * kTileSize);
  game->play.y = Saturate32(int64_t{startRow} * kTileSize);
  for (size_t frame = 0; frame < 64; ++frame) {
    uint8_t bits = static_cast<uint8_t>(frame);
    if (size > 0) bits ^= data[frame % size];
    const int keys[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_K, KEY_R, KEY_U, KEY_P};
    for (int k = 0; k < 7; ++k) AdvanceKeyCounter(game->keys.count[keys[k]], (bits >> k) & 1);
    game->keys.count[KEY_R] = 0;  // a retry would read a stage file from disk
    if (!UpdatePlayFrame(*game)) break;
    IsBlocked(game->stage, game->play.x, game->play.y);
  }
  FlipStage(game->stage);
  ToggleColorBlocks(game->stage);
}
