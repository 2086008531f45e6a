// The numbers the rules of play are tuned by, in one place: the game applies
// them, and the tools, benchmarks and tests that reason about play use these
// names instead of their own copies.
#pragma once

#include <cstdint>

// The screen (kScreenWidth x kScreenHeight pixels) and the frame rate
// (kFramesPerSecond) are the game library's.
#include "platform/platform.h"

// Running: pixels a frame.
constexpr int kRunStep = 4;

// The jump phase: one counter drives rise, hover and fall, lowered by one a
// frame. Bands: fast rise kFastRiseLow..kFirstJumpPhase (8 px up), slow rise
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
constexpr int kFastStep = 8;
constexpr int kSlowStep = 4;

// After damage, no more for this many frames.
constexpr int kMercyFrames = 60;
// A timer item adds this many frames.
constexpr int kTimerBonus = 600;
// The clock shows three digits of seconds: no stage may need more.
constexpr int32_t kClockCeiling = 999 * kFramesPerSecond;
// Purple coins that clear a stage.
constexpr int kCoinsToClear = 100;
// Red and blue blocks toggle every this many running frames.
constexpr int kColourPeriod = 240;
// Lives of an attempt: at most this many.
constexpr int kMaxLives = 3;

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
  int32_t x, yLow, yHigh;
  int32_t row, col;
};
struct ScriptedLift {
  int32_t x, yLow, yHigh;
  int32_t toX, toY;
};
constexpr ScriptedSpike kScriptedSpikes[2] = {{608, 768, 768, 26, 19}, {448, 768, 864, 26, 14}};
constexpr ScriptedLift kScriptedLift = {704, 960, 992, 1440, 448};
