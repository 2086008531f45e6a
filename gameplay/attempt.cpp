// The attempt: stage start, the timers at the head of every play frame, and
// the keys that lose a life, retry and give up.
#include "gameplay/gameplay.h"
#include "platform/platform.h"
#include "stagemodel/tiles.h"
#include "state/rules.h"

namespace {
constexpr int kToggleFrames = kColourPeriod;

// The adapter's handle points at the int file handle opened by LoadStage.
int ReadStageBytes(void* handle, char* buffer, int size) {
  return ReadDataFile(*static_cast<int*>(handle), buffer, size);
}

// Before each of the two toggles of a colour cycle.
bool IsWarningFrame(int frameCounter) {
  for (int lead : kWarningLeads) {
    // With a lead of L, the beep falls at kToggleFrames - L and at 2 * kToggleFrames - L.
    if (frameCounter == kToggleFrames - lead || frameCounter == 2 * kToggleFrames - lead) return true;
  }
  return false;
}
}  // namespace

void LoadStage(Stage& stage, int stageNumber) {
  char path[32];
  // A path that cannot be built and a failed open both give -1.
  int handle = StagePath(stageNumber, path, sizeof path) > 0 ? OpenDataFile(path) : -1;
  if (handle < 0) {
    LoadStageFromSource(stage, nullptr);
    return;
  }
  const StageByteSource source{&handle, ReadStageBytes};
  LoadStageFromSource(stage, &source);
  // Closed only on the path where it was opened.
  CloseDataFile(handle);
}

void PlacePlayerAtStart(Game& game) {
  PlayState& play = game.play;
  int32_t startRow = 0, startCol = 0;
  FindStartCell(game.stage, startRow, startCol);
  // Multiplied in 64 bits and saturated, so a large row cannot overflow.
  play.y = Saturate32(int64_t{startRow} * kTileSize);
  play.checkpointRow = startRow;
  play.x = Saturate32(int64_t{startCol} * kTileSize);
  play.checkpointCol = startCol;
}

namespace {
// Everything of a stage start after the stage is loaded.
void BeginFirstAttempt(Game& game) {
  PlayState& play = game.play;
  play.frameCounter = 0;
  PlacePlayerAtStart(game);
  play.timeLeft = game.stage.header.timeLimit;
  play.coins = 0;
  play.flipCount = 0;
  play.checkpointFlipCount = 0;
  StartSound(game.app.currentBgm, kPlayLoop, 1);
}
}  // namespace

void StartStage(Game& game) {
  LoadStage(game.stage, game.app.stageNumber);
  BeginFirstAttempt(game);
}

void StartStageFromBytes(Game& game, const char* data, size_t size) {
  LoadStageFromBytes(game.stage, data, size);
  BeginFirstAttempt(game);
}

void UpdatePlayTimers(Game& game) {
  PlayState& play = game.play;
  if (play.mercyTimer >= 1) play.mercyTimer -= 1;
  // Time counts down only while running, and stops at 0.
  if (play.timeLeft >= 1 && IsRunning(play)) play.timeLeft -= 1;
  if (play.timeLeft == 0) {
    // The death sound plays only while the player is still alive, so it sounds once.
    if (IsAlive(play)) {
      StartSound(game.assets.deathSound, kPlayOnce, 1);
      play.lives = 0;
    }
  } else if (IsRunning(play)) {
    play.frameCounter += 1;
  }
  // Tested every frame: play that halts at 240 toggles on every frame after.
  if (play.frameCounter == kToggleFrames || play.frameCounter == 2 * kToggleFrames) {
    // The modulo leaves kToggleFrames as it is and sends 2 * kToggleFrames back to 0, so the cycle
    // runs from 0 to 2 * kToggleFrames - 1.
    play.frameCounter %= 2 * kToggleFrames;
    ToggleColorBlocks(game.stage);
  }
  if (IsWarningFrame(play.frameCounter) && IsRunning(play) && StageHasWarningBeeps(game.app.stageNumber)) {
    StartSound(game.assets.warningSound, kPlayOnce, 1);
  }
  if (play.volumeShowTimer >= 1) play.volumeShowTimer -= 1;
}

void HandleLoseLifeKey(Game& game) {
  if (!KeyPressed(game.keys, KEY_K)) return;
  game.play.lives -= 1;  // no invulnerability from this
  StartSound(game.assets.outSound, kPlayOnce, 1);
}

bool HandleAttemptKeys(Game& game) {
  if (KeyPressed(game.keys, KEY_R)) {
    // R retries before a clear and leaves after one.
    if (game.play.cleared == 0) {
      RetryFromCheckpoint(game);
    } else {
      LeavePlay(game);
      // False tells the caller that nothing more of this frame may run.
      return false;
    }
  }
  if (KeyPressed(game.keys, KEY_G) && game.play.cleared == 0) {
    LeavePlay(game);
    return false;
  }
  return true;
}

void RetryFromCheckpoint(Game& game) {
  PlayState& play = game.play;
  // Reloading from the file drops every change made to the stage during the attempt; the flip
  // below is then applied again.
  LoadStage(game.stage, game.app.stageNumber);
  play.x = Saturate32(static_cast<int64_t>(play.checkpointCol) * kTileSize);
  play.y = Saturate32(static_cast<int64_t>(play.checkpointRow) * kTileSize);
  play.frameCounter = 0;
  // Only the parity matters: one flip restores an upside-down checkpoint.
  if (play.checkpointFlipCount % 2 != 0) FlipStage(game.stage);
  play.flipCount = play.checkpointFlipCount;
  // A retry always starts with one life.
  play.lives = 1;
  play.timeLeft = game.stage.header.timeLimit;
  play.coins = 0;
  StartSound(game.assets.retrySound, kPlayOnce, 1);
}

void LeavePlay(Game& game) {
  StopSound(game.app.currentBgm);
  // The scene loop acts on the new scene.
  game.app.scene = kSceneTitle;
}
