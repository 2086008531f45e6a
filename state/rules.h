// The numbers the rules of play are tuned by, in one place: the game applies
// them, and the tools, benchmarks and tests that reason about play use these
// names instead of their own copies.
#pragma once

#include <cstdint>

#include "stagemodel/stage.h"
#include "stagemodel/tiles.h"

// The screen (kScreenWidth x kScreenHeight pixels) and the frame rate
// (kFramesPerSecond) are the game library's.
#include "platform/platform.h"

// Running: pixels a frame.
constexpr int kRunStep = 4;

// The jump phase: one counter drives rise, hover and fall, lowered by one a
// frame; these are values it takes. Bands: fast rise
// kFastRiseLow..kFirstJumpPhase (8 px up), slow rise
// kSlowRiseLow..kFastRiseLow-1 (4 px up), hover kHoverLow..kSlowRiseLow-1,
// slow fall kSlowFallLow..kStandingPhase (4 px down), fast fall at and below
// kFastFallHigh (8 px down).
constexpr int32_t kFirstJumpPhase = 100;
constexpr int32_t kSecondJumpPhase = 96;
constexpr int32_t kFastRiseLow = 87;
constexpr int32_t kSlowRiseLow = 83;
constexpr int32_t kCeilingPhase = 82;   // a head that meets a ceiling hovers
constexpr int32_t kHoverLow = 79;
constexpr int32_t kStandingPhase = 78;  // landed, or the top of the slow fall
constexpr int32_t kSlowFallLow = 75;
constexpr int32_t kFastFallHigh = 74;   // also where a struck hidden block sends the player
constexpr int kFastStep = 8;  // pixels a frame in the fast bands
constexpr int kSlowStep = 4;  // pixels a frame in the slow bands

// After damage, no more for this many frames.
constexpr int kMercyFrames = 60;
// A timer item adds this many frames.
constexpr int kTimerBonus = 600;
// The clock shows three digits of seconds: no stage may need more (frames).
constexpr int32_t kClockCeiling = 999 * kFramesPerSecond;
// Purple coins that clear a stage (coins).
constexpr int kCoinsToClear = 100;
// Red and blue blocks toggle every this many running frames.
constexpr int kColourPeriod = 240;
// The warning beep sounds this many frames before each toggle, on the stages
// that have warning beeps.
constexpr int kWarningLeads[3] = {90, 60, 30};
constexpr bool StageHasWarningBeeps(int stageNumber) {
  return stageNumber >= 21 && stageNumber != 26 && stageNumber != 27;
}
// The timer beeps once a second over this many last seconds.
constexpr int kTimerBeepSeconds = 10;
// Lives of an attempt: this many at its start (and at a retry), at most
// kMaxLives (lives).
constexpr int kStartLives = 1;
constexpr int kMaxLives = 3;

// Moving apples. dx and dy are the player's x and y minus the apple's, in
// pixels: an apple starts (or starts again) while both lie in its window,
// bounds included, and moves its step every frame until kAppleRunFrames
// frames have passed since the window last held.
struct AppleKind {
  int32_t code;           // tile code
  int32_t dxLow, dxHigh;  // pixels
  int32_t dyLow, dyHigh;  // pixels
  int32_t stepX, stepY;   // pixels a frame
};
constexpr AppleKind kAppleKinds[4] = {
    {TILE_DROP_APPLE, -31, 31, 32, 160, 0, 9},
    {TILE_RISE_APPLE, -31, 31, -160, -32, 0, -9},
    {TILE_DASH_APPLE, 0, 160, -31, 31, 9, 0},
    {TILE_SLOW_DASH_APPLE, 0, 224, -31, 31, 5, 0},
};
// The kind of a moving apple's tile code, or nullptr for any other code.
constexpr const AppleKind* AppleKindOf(int32_t code) {
  for (const AppleKind& kind : kAppleKinds) {
    if (kind.code == code) return &kind;
  }
  return nullptr;
}
constexpr int32_t kAppleRunFrames = 1000;
// Two 32-pixel boxes overlap while both offsets lie within this, either way
// (pixels): how apples hit.
constexpr int32_t kBoxOverlap = kTileSize - 1;

// The camera. Without anchors the player's box is drawn at (kCameraFocus,
// kCameraFocus) on screen (pixels). An anchor counts when it lies within the
// window around the player's cell (rows above and below, columns to the left
// and right, in cells); the anchor cell is then drawn in screen cell
// (kAnchorScreenCol, kAnchorScreenRow) (cells).
constexpr int kCameraFocus = 304;
constexpr int kAnchorRowsAbove = 8;
constexpr int kAnchorRowsBelow = 8;
constexpr int kAnchorColsLeft = 19;
constexpr int kAnchorColsRight = 2;
constexpr int kAnchorScreenCol = 1;
constexpr int kAnchorScreenRow = 7;

// The title: a held key repeats every this many frames; Up and Down step by
// kTitleJump stages.
constexpr int kTitleRepeat = 12;
constexpr int kTitleJump = 5;

// Volumes, 0 (silence) to kMaxVolume (full) on the library's scale: their
// start values, the step of one volume key (on that scale), the repeat of a
// held volume key (frames) and how long the volume texts stay up after a
// change (frames).
constexpr int kMaxVolume = 255;
constexpr int kStartMusicVolume = 5;
constexpr int kStartEffectVolume = 10;
constexpr int kVolumeStep = 1;
constexpr int kVolumeRepeat = 6;
constexpr int kVolumeShowFrames = 180;

// The play screen shows this many 32-pixel cells.
constexpr int kViewCols = 20;
constexpr int kViewRows = 15;

// The fixed traps of stages kFirstTrapStage to kLastTrapStage: standing at
// exactly x, with y within [yLow, yHigh], writes an up spike into a fixed
// cell, or carries the player to (toX, toY). At most one rule acts a frame:
// the first whose x matches.
constexpr int kFirstTrapStage = 11;
constexpr int kLastTrapStage = 13;
struct ScriptedSpike {
  int32_t x, yLow, yHigh;  // pixels
  int32_t row, col;        // cells
};
struct ScriptedLift {
  int32_t x, yLow, yHigh;  // pixels
  int32_t toX, toY;        // pixels
};
constexpr ScriptedSpike kScriptedSpikes[2] = {{608, 768, 768, 26, 19}, {448, 768, 864, 26, 14}};
constexpr ScriptedLift kScriptedLift = {704, 960, 992, 1440, 448};
