// The browser's pass clock on the animation frames of real displays.
#include "platform/web/pass_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using passclock::kMaxPassesPerTick;
using passclock::PaceClock;
using passclock::PacePause;
using passclock::PaceTick;

// Animation frame timestamps as the browser gives them (ms since the page
// began), turned into microseconds as the page's entry turns them.
int64_t Micro(double ms) { return std::llround(ms * 1000.0); }

// Timestamps of a display at `hz` for `seconds`, each off by a repeating
// jitter pattern (as vsync times reported by a busy compositor are). The
// pattern's odd length puts early and late stamps on every phase of a
// harmonic rate's passes.
std::vector<double> Display(double hz, double seconds, double jitterMs, double startMs = 1000.0) {
  const double pattern[] = {0.0, 0.7, -0.4, 0.3, -0.8};
  std::vector<double> out;
  const int frames = static_cast<int>(hz * seconds);
  for (int i = 0; i <= frames; ++i) out.push_back(startMs + i * 1000.0 / hz + jitterMs * pattern[i % 5]);
  return out;
}

struct Ticks {
  std::vector<int> perTick;
  int total = 0;
};

// The passes of every tick; and checks that no prefix ran faster than 60 a
// second (plus the pass that starts the clock and the time in hand).
Ticks Play(PaceClock& clock, const std::vector<double>& stamps) {
  Ticks run;
  for (double t : stamps) {
    const int n = PaceTick(clock, Micro(t));
    run.perTick.push_back(n);
    run.total += n;
    const double elapsed = (t - stamps.front()) / 1000.0;
    EXPECT_LE(run.total, elapsed * 60.0 + 2.0) << "ahead of 60 a second at " << t << " ms";
  }
  return run;
}

TEST(PaceTick, SixtyPassesASecondOnEveryDisplay) {
  struct Case {
    double hz;
    double jitterMs;
    int mostPerTick;   // passes in any one frame
    int leastPerTick;  // after the first frame
  };
  const Case cases[] = {
      {60.0, 0.0, 1, 1},   {60.0, 1.0, 1, 1},  {75.0, 0.5, 1, 0},  {90.0, 0.5, 1, 0},
      {120.0, 0.5, 1, 0},  {144.0, 1.0, 1, 0}, {240.0, 0.3, 1, 0}, {30.0, 1.0, 2, 2},
      {50.0, 0.0, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hz << " Hz, jitter " << c.jitterMs << " ms");
    PaceClock clock;
    const Ticks run = Play(clock, Display(c.hz, 10.0, c.jitterMs));
    EXPECT_NEAR(run.total, 600, 1);
    EXPECT_EQ(run.perTick.front(), 1) << "the first frame shows the game at once";
    EXPECT_EQ(*std::max_element(run.perTick.begin(), run.perTick.end()), c.mostPerTick);
    EXPECT_EQ(*std::min_element(run.perTick.begin() + 1, run.perTick.end()), c.leastPerTick);
  }
}

TEST(PaceTick, FastDisplaysSpreadPassesEvenly) {
  // At 120 Hz every other frame runs a pass; at 144 Hz never two frames
  // running pass and never three in a row stand still.
  PaceClock clock;
  const Ticks at120 = Play(clock, Display(120.0, 2.0, 0.5));
  for (size_t i = 2; i < at120.perTick.size(); ++i) EXPECT_EQ(at120.perTick[i] + at120.perTick[i - 1], 1) << i;

  PaceClock clock144;
  const Ticks at144 = Play(clock144, Display(144.0, 2.0, 0.5));
  for (size_t i = 2; i < at144.perTick.size(); ++i) {
    EXPECT_LE(at144.perTick[i] + at144.perTick[i - 1], 1) << i;
    if (i >= 3) {
      EXPECT_GE(at144.perTick[i] + at144.perTick[i - 1] + at144.perTick[i - 2], 1) << i;
    }
  }
}

TEST(PaceTick, AStallRunsAFewPassesAndForgetsTheRest) {
  for (double stallMs : {100.0, 2000.0, 3.6e6}) {
    SCOPED_TRACE(testing::Message() << "stall of " << stallMs << " ms");
    PaceClock clock;
    std::vector<double> stamps = Display(60.0, 1.0, 0.0);
    const double resume = stamps.back() + stallMs;
    const Ticks before = Play(clock, stamps);
    const int catchUp = PaceTick(clock, Micro(resume));
    EXPECT_EQ(catchUp, std::min(kMaxPassesPerTick, static_cast<int>(stallMs / (1000.0 / 60.0))));
    // Then straight back to one pass a frame, not a race through the gap.
    const Ticks after = Play(clock, Display(60.0, 1.0, 0.0, resume + 1000.0 / 60.0));
    EXPECT_NEAR(after.total, 61, 1);
    EXPECT_EQ(*std::max_element(after.perTick.begin(), after.perTick.end()), 1);
    EXPECT_EQ(before.total, 61);
  }
}

TEST(PaceTick, NoTimeCountsWhilePaused) {
  PaceClock clock;
  Play(clock, Display(60.0, 1.0, 0.0));
  PacePause(clock);
  // Back after ten minutes away: one pass, as at the start, then 60 a second.
  const double back = 1000.0 + 600000.0;
  EXPECT_EQ(PaceTick(clock, Micro(back)), 1);
  const Ticks after = Play(clock, Display(60.0, 1.0, 0.0, back + 1000.0 / 60.0));
  EXPECT_NEAR(after.total, 60, 1);
}

TEST(PaceTick, TimestampsThatRepeatOrGoBackRunNothing) {
  PaceClock clock;
  EXPECT_EQ(PaceTick(clock, Micro(5000.0)), 1);
  EXPECT_EQ(PaceTick(clock, Micro(5000.0)), 0);
  EXPECT_EQ(PaceTick(clock, Micro(4000.0)), 0);
  // Measured from the latest stamp, not the largest seen.
  EXPECT_EQ(PaceTick(clock, Micro(4000.0 + 2 * 1000.0 / 60.0)), 2);
}

TEST(PaceTick, ExtremeTimestampsNeitherOverflowNorRace) {
  const int64_t stamps[][2] = {
      {INT64_MIN, INT64_MAX}, {INT64_MAX, INT64_MIN}, {0, INT64_MAX}, {INT64_MIN, 0}, {-1, INT64_MAX},
  };
  for (const auto& pair : stamps) {
    PaceClock clock;
    EXPECT_EQ(PaceTick(clock, pair[0]), 1);
    const int n = PaceTick(clock, pair[1]);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, kMaxPassesPerTick);
  }
}

}  // namespace
