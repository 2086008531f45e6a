// The body shared by the libFuzzer target and the corpus replay test.
#include "fuzz/stage_fuzz.h"

#include <memory>
#include <string>

#include "app/app.h"
#include "gameplay/gameplay.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

void FuzzStageOnce(const uint8_t* data, size_t size) {
  // Kept between inputs: a header field the file cannot set keeps the last one.
  static std::unique_ptr<Game> game = [] {
    auto g = std::make_unique<Game>();
    ResetGame(*g);
    SetStartValues(*g);
    HeadlessSetRecording(false, false);
    return g;
  }();
  // Start it as the title's Enter would, on every stage number that has
  // special rules, then play a few frames with keys from the input.
  game->app.stageNumber = size > 0 ? 1 + data[0] % kStageCount : 12;
  game->play.lives = 1;
  game->play.cleared = 0;
  const char* bytes = reinterpret_cast<const char*>(data);
  StartStageFromBytes(*game, bytes, size);
  // A retry reads the stage's file again: let it read this one.
  char path[32];
  if (StagePath(game->app.stageNumber, path, sizeof path) > 0) HeadlessServeFile(path, std::string(bytes, size));
  for (size_t frame = 0; frame < 64; ++frame) {
    uint8_t bits = static_cast<uint8_t>(frame);
    if (size > 0) bits ^= data[frame % size];
    const int keys[] = {KEY_LEFT, KEY_RIGHT, KEY_UP, KEY_K, KEY_R, KEY_U, KEY_P};
    for (int k = 0; k < 7; ++k) AdvanceKeyCounter(game->keys.count[keys[k]], (bits >> k) & 1);
    if (!UpdatePlayFrame(*game)) break;
    IsBlocked(game->stage, game->play.x, game->play.y);
  }
  FlipStage(game->stage);
  ToggleColorBlocks(game->stage);
}
