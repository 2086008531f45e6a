// The title screen: choose any of the 60 stages and start it.
#include "app/app.h"
#include "gameplay/gameplay.h"
#include "platform/platform.h"
#include "state/rules.h"

void SelectStageMedia(Game& game, int stageNumber) {
  const GameAssets& a = game.assets;
  int group = 0;  // background index; music index is the same unless special
  switch (stageNumber) {
    case 1: case 2: case 3: case 4: case 5: group = 0; break;
    case 6: case 7: case 8: case 9: case 10: case 26: group = 1; break;
    case 11: case 12: case 13: case 14: case 15: case 27: group = 2; break;
    case 21: case 22: case 23: case 24: case 25: case 28: case 29: group = 4; break;
    default: group = 3; break;  // 16 to 20 and 30 to 60
  }
  bool special = stageNumber == 9 || stageNumber == 14 || stageNumber == 19 || stageNumber == 24 ||
                 (stageNumber >= 34 && stageNumber <= 59 && stageNumber % 5 == 4);
  game.app.background = a.backgroundImages[group];
  game.app.currentBgm = a.music[special ? 5 : group];
}

std::vector<int> StageSelectKeys(int stageNumber) {
  std::vector<int> frames;
  const int steps = stageNumber - 1;
  auto press = [&](int key) {
    frames.push_back(key);
    frames.push_back(0);  // let go, or the next frame would not count as a press
  };
  for (int i = 0; i < steps / kTitleJump; ++i) press(KEY_DOWN);
  for (int i = 0; i < steps % kTitleJump; ++i) press(KEY_RIGHT);
  frames.push_back(KEY_ENTER);
  return frames;
}

namespace {
// Every title pass: every stage starts with one life, no coins, not cleared.
void ResetAttempt(Game& game) {
  game.play.cleared = 0;
  game.play.coins = 0;
  game.play.lives = 1;
}

// Enter: the chosen stage's picture and music, at the music volume.
void TakeEnter(Game& game) {
  AppState& app = game.app;
  SelectStageMedia(game, app.stageNumber);
  SetSoundVolume(app.bgmVolume, app.currentBgm);
  app.scene = kScenePlay;  // the music starts with the stage
}
}  // namespace

void StartStageAsChosen(Game& game, int stageNumber) {
  ResetAttempt(game);
  game.app.stageNumber = stageNumber;
  TakeEnter(game);
  StartStage(game);
  game.loop = kLoopPlay;
}

void RunTitleFrame(Game& game) {
  AppState& app = game.app;
  const KeyCounters& keys = game.keys;
  ResetAttempt(game);

  // Wrapping modulo the stage count, with 0 standing for the last stage.
  if (RepeatTrigger(keys, KEY_LEFT, kTitleRepeat)) app.stageNumber = (app.stageNumber + kStageCount - 1) % kStageCount;
  if (RepeatTrigger(keys, KEY_RIGHT, kTitleRepeat)) app.stageNumber = (app.stageNumber + 1) % kStageCount;
  if (RepeatTrigger(keys, KEY_UP, kTitleRepeat)) {
    app.stageNumber = (app.stageNumber + kStageCount - kTitleJump) % kStageCount;
  }
  if (RepeatTrigger(keys, KEY_DOWN, kTitleRepeat)) app.stageNumber = (app.stageNumber + kTitleJump) % kStageCount;
  if (app.stageNumber == 0) app.stageNumber = kStageCount;

  if (RepeatTrigger(keys, KEY_ENTER, kTitleRepeat)) TakeEnter(game);

  DrawImageStretched(0, 0, kScreenWidth, kScreenHeight, game.assets.titleImage, 1);
  DrawImageStretched(135, 100, 511, 266, game.assets.titleLogoImage, 1);
  DrawTextAt(500, 270, "ver 1.02", MakeColor(0, 0, 0), 0);
  DrawTextFormat(20, 300, MakeColor(255, 255, 255), "ステージ %d", app.stageNumber);
  DrawTextFormat(20, 350, MakeColor(0, 0, 0), "←→↑↓：ステージ選択　Enterで決定");
}
