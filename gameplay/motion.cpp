// Running, jumping, falling and landing of the player's 32 x 32 box.
#include "gameplay/gameplay.h"
#include "platform/platform.h"
#include "state/rules.h"

namespace {

int32_t Offset(int32_t v, int32_t d) { return Saturate32(static_cast<int64_t>(v) + d); }

// A box already overlapping something solid moves whatever lies ahead, so a
// player caught by a block or a flip can always get out.
bool CanStep(const Stage& stage, int32_t x, int32_t y, int32_t dx) {
  return IsBlocked(stage, Offset(x, dx), y) == 0 || IsBlocked(stage, x, y) == 1;
}

// Floors and ceilings only count for a box that is free where it is.
bool MeetsSolid(const Stage& stage, int32_t x, int32_t y, int32_t dy) {
  return IsBlocked(stage, x, y) == 0 && IsBlocked(stage, x, Offset(y, dy)) == 1;
}
}  // namespace

void MovePlayerHorizontally(Game& game) {
  PlayState& play = game.play;
  if (KeyHeld(game.keys, KEY_LEFT) && CanStep(game.stage, play.x, play.y, -kRunStep)) {
    play.x = Offset(play.x, -kRunStep);
  }
  if (KeyHeld(game.keys, KEY_RIGHT) && CanStep(game.stage, play.x, play.y, kRunStep)) {
    play.x = Offset(play.x, kRunStep);
  }
}

void HandleJumpKey(Game& game) {
  PlayState& play = game.play;
  if (!KeyPressed(game.keys, KEY_UP)) return;
  if (play.jumpsUsed == 1) {
    play.jumpsUsed = 2;
    play.jumpPhase = kSecondJumpPhase;
    StartSound(game.assets.doubleJumpSound, kPlayOnce, 1);
  } else if (play.jumpsUsed == 0) {
    play.jumpsUsed = 1;
    play.jumpPhase = kFirstJumpPhase;
    StartSound(game.assets.jumpSound, kPlayOnce, 1);
  }
}

namespace {
// jumpPhase selects a band (see state/rules.h). The bands are tried from the
// fall up on the current phase; each that acts lowers it out of the later
// bands, except that a landing goes on into the slow fall.
void MoveThroughBands(const Stage& stage, PlayState& play) {
  const int32_t x = play.x;
  int32_t& p = play.jumpPhase;
  bool landed = false;
  if (p <= kFastFallHigh) {
    if (MeetsSolid(stage, x, play.y, kFastStep)) {
      play.jumpsUsed = 0;
      p = kStandingPhase;
      landed = true;
    } else if (IsRunning(play)) {  // the dead and the cleared hang in the air
      play.y = Offset(play.y, kFastStep);
      if (p > INT32_MIN) p -= 1;  // no floor to the phase, but no overflow
    }
  }
  if (landed || (p >= kSlowFallLow && p <= kStandingPhase)) {
    if (MeetsSolid(stage, x, play.y, kSlowStep)) {
      p = kStandingPhase;
      play.jumpsUsed = 0;
      return;
    }
    play.y = Offset(play.y, kSlowStep);
    p -= 1;
  }
  if (p >= kHoverLow && p <= kCeilingPhase) p -= 1;
  if (p >= kSlowRiseLow && p < kFastRiseLow) {
    if (MeetsSolid(stage, x, play.y, -kSlowStep)) {
      p = kCeilingPhase;
      return;
    }
    play.y = Offset(play.y, -kSlowStep);
    p -= 1;
  }
  if (p >= kFastRiseLow && p <= kFirstJumpPhase) {
    if (MeetsSolid(stage, x, play.y, -kFastStep)) {
      p = kCeilingPhase;
      return;
    }
    play.y = Offset(play.y, -kFastStep);
    p -= 1;
  }
}
}  // namespace

void MovePlayerVertically(Game& game) {
  PlayState& play = game.play;
  MoveThroughBands(game.stage, play);
  // Fall-out: the box stays just below the stage, since the dead do not fall.
  if (play.y > static_cast<int64_t>(game.stage.header.height) * kTileSize && IsRunning(play)) {
    play.lives = 0;
    StartSound(game.assets.deathSound, kPlayOnce, 1);
  }
}
