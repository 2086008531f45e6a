// Start-up, the scene loop one pass at a time, and shutdown.
#include "app/app.h"
#include "gameplay/gameplay.h"
#include "platform/platform.h"
#include "presentation/presentation.h"

bool UpdatePlayFrame(Game& game) {
  UpdatePlayTimers(game);
  if (IsRunning(game.play)) {
    MovePlayerHorizontally(game);
    HandleJumpKey(game);
    HandleLoseLifeKey(game);
    HandleVolumeKeys(game);
  }
  if (!HandleAttemptKeys(game)) return false;
  MovePlayerVertically(game);
  UpdateCamera(game);
  if (IsRunning(game.play)) {
    // Once begun, the block runs to its end even if it ends the running state.
    ApplyTileInteractions(game);
    UpdateMovingApples(game);
    RunStageEvents(game);
  }
  return true;
}

bool RunPlayFrame(Game& game) {
  if (!UpdatePlayFrame(game)) return false;
  DrawPlayScreen(game);
  SoundTimerBeep(game);
  PresentFrame();
  return true;
}

void StartUp(Game& game, const char* dataRoot) {
  SetDataRoot(dataRoot);
  SetSingleInstance("sorakake", "Sorakake is already running");
  ChangeWindowMode(1);
  InitLibrary();
  SelectBackBuffer(-2);
  SetWindowTitle("Sorakake　ver1.02");
  SetWindowResizable(1, 1);
  LoadAssets(game.assets);
  SetStartValues(game);
  SetSoundVolume(game.app.bgmVolume, game.assets.music[0]);
  ApplyEffectVolume(game);
}

namespace {

// A pass of the play loop. The frame that leaves Play is not shown: the
// title frame that follows it in the same pass is.
bool RunPlayPass(Game& game) {
  if (UpdateKeyCounters(game.keys, game.app.scene) != 0) return false;
  if (game.app.scene != kScenePlay) return false;
  ClearScreen(0);
  if (ProcessMessages() != 0) return false;
  if (RunPlayFrame(game)) return true;
  game.loop = kLoopTitle;
  return RunScenePass(game);
}

}  // namespace

bool RunScenePass(Game& game) {
  if (game.loop == kLoopPlay) return RunPlayPass(game);
  if (UpdateKeyCounters(game.keys, game.app.scene) != 0) return false;
  if (game.app.scene == kSceneTitle) {
    ClearScreen(0);
    if (ProcessMessages() != 0) return false;
    RunTitleFrame(game);
    PresentFrame();
    return true;
  }
  // The title chose a stage: the keys are read again at the head of the first
  // play pass, so a key first seen now already counts 2 there.
  if (game.app.scene == kScenePlay) StartStage(game);
  game.loop = kLoopPlay;
  return RunPlayPass(game);
}

int ShutDown(Game&) {
  EndLibrary();
  return 0;
}

int StartGame(Game& game, const char* dataRoot) {
  StartUp(game, dataRoot);
  while (RunScenePass(game)) {
  }
  return ShutDown(game);
}
