// The browser's pass clock: passes at kFramesPerSecond from animation
// frames at whatever rate the display has.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace passclock {

// requestAnimationFrame fires at the display's rate (60, 75, 120, 144 Hz or
// anything else); the game counts its time in passes of exactly
// 1/kFramesPerSecond s. Time
// is kept in units of 1/kFramesPerSecond microsecond, so one pass is a whole
// number of them (a million) and the count never drifts.
constexpr int64_t kUnitsPerMicrosecond = kFramesPerSecond;
constexpr int64_t kUnitsPerPass = 1000000;
// After a stall (a busy machine, a debugger) the game goes on at once with
// at most this many passes, instead of racing through the time it missed.
constexpr int kMaxPassesPerTick = 4;
// Any longer gap counts as this much: it only matters that it is a stall,
// and the product with kUnitsPerMicrosecond stays small.
constexpr int64_t kMaxGapMicroseconds = 1000000;

struct PaceClock {
  bool started = false;
  int64_t lastMicroseconds = 0;
  int64_t units = 0;  // time owed to the game, in units
};

// The number of passes to run in the animation frame at `nowMicroseconds`.
// The first frame (and the first after a pause) runs one pass at once.
int PaceTick(PaceClock& clock, int64_t nowMicroseconds);
// While paused no time is counted; the next tick starts the clock anew.
void PacePause(PaceClock& clock);

}  // namespace passclock
