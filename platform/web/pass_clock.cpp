// The browser's pass clock.
#include "platform/web/pass_clock.h"

namespace passclock {

int PaceTick(PaceClock& clock, int64_t nowMicroseconds) {
  // Some time in hand: animation frames jitter around the display period,
  // and a frame a little early must neither skip a pass nor run two. With
  // 3/8 of a pass, frames at 30, 60, 120 and 240 Hz all land at least 1/8 of
  // a pass (2 ms) away from the moment a pass falls due.
  constexpr int64_t kSlack = kUnitsPerPass * 3 / 8;
  if (!clock.started) {
    clock = PaceClock{true, nowMicroseconds, kSlack};
    return 1;
  }
  int64_t gap = 0;
  if (nowMicroseconds > clock.lastMicroseconds) {
    // In unsigned arithmetic the difference of any two int64 values fits.
    const uint64_t diff = static_cast<uint64_t>(nowMicroseconds) - static_cast<uint64_t>(clock.lastMicroseconds);
    gap = diff > static_cast<uint64_t>(kMaxGapMicroseconds) ? kMaxGapMicroseconds : static_cast<int64_t>(diff);
  }
  clock.lastMicroseconds = nowMicroseconds;
  clock.units += gap * kUnitsPerMicrosecond;
  int64_t passes = clock.units / kUnitsPerPass;
  clock.units -= passes * kUnitsPerPass;
  if (passes > kMaxPassesPerTick) {
    passes = kMaxPassesPerTick;
    clock.units = kSlack;  // the rest of the stall is forgotten
  }
  return static_cast<int>(passes);
}

void PacePause(PaceClock& clock) { clock = PaceClock{}; }

}  // namespace passclock
