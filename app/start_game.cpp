// Start-up, the scene loop and shutdown.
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
  return true;
}

int StartGame(Game& game) {
  ChangeWindowMode(1);
  InitLibrary();
  SelectBackBuffer(-2);
  SetWindowTitle("Sorakake　ver1.02");
  SetWindowResizable(1, 1);
  LoadAssets(game.assets);
  SetStartValues(game);
  SetSoundVolume(game.app.bgmVolume, game.assets.music[0]);
  ApplyEffectVolume(game);

  for (;;) {
    for (;;) {
      if (UpdateKeyCounters(game.keys) != 0) goto shutdown;
      if (game.app.scene != kSceneTitle) break;
      ClearScreen(0);
      if (ProcessMessages() != 0) goto shutdown;
      RunTitleFrame(game);
      PresentFrame();
    }
    if (game.app.scene == kScenePlay) StartStage(game);
    for (;;) {
      if (UpdateKeyCounters(game.keys) != 0) goto shutdown;
      if (game.app.scene != kScenePlay) goto shutdown;
      ClearScreen(0);
      if (ProcessMessages() != 0) goto shutdown;
      if (!RunPlayFrame(game)) break;  // left Play: straight to a title pass
    }
  }
shutdown:
  EndLibrary();
  return 0;
}
