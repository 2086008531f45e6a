// The SDL backend's frame pacing: the 60 Hz schedule, and the vsync
// judgement on simulated displays.
#include "platform/sdl/pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr int64_t kPeriodFloor = pacing::kNsPerSecond / kFramesPerSecond;  // 16666666

TEST(PaceNextDeadline, FirstFrameShowsAtOnce) {
  pacing::PaceState state;
  EXPECT_EQ(pacing::PaceNextDeadline(state, 5000), 5000);
  EXPECT_EQ(pacing::PaceNextDeadline(state, 5000), 5000 + kPeriodFloor);
}

TEST(PaceNextDeadline, SteadyScheduleDoesNotDrift) {
  pacing::PaceState state;
  const int64_t origin = 1234567890123;
  int64_t now = origin;
  int64_t deadline = pacing::PaceNextDeadline(state, now);
  for (int frame = 1; frame <= 60 * 1000; ++frame) {
    now = deadline + 3000000;  // 3 ms of work after each wake-up
    const int64_t next = pacing::PaceNextDeadline(state, now);
    const int64_t interval = next - deadline;
    ASSERT_TRUE(interval == kPeriodFloor || interval == kPeriodFloor + 1) << frame << ": " << interval;
    deadline = next;
    if (frame % 60 == 0) {
      ASSERT_EQ(deadline, origin + (frame / 60) * pacing::kNsPerSecond) << frame;
    }
  }
}

TEST(PaceNextDeadline, SlightlyLateFrameKeepsTheSchedule) {
  pacing::PaceState state;
  pacing::PaceNextDeadline(state, 0);
  const int64_t first = pacing::PaceNextDeadline(state, 0);
  // This frame's work ran 40 ms over: the deadline is already past, no resync.
  const int64_t late = pacing::PaceNextDeadline(state, first + 40000000);
  EXPECT_EQ(late, 2 * pacing::kNsPerSecond / 60);
  EXPECT_LT(late, first + 40000000);
  EXPECT_EQ(pacing::PaceNextDeadline(state, first + 41000000), 3 * pacing::kNsPerSecond / 60);
}

TEST(PaceNextDeadline, StallRestartsTheScheduleFromNow) {
  pacing::PaceState state;
  pacing::PaceNextDeadline(state, 0);
  const int64_t d1 = pacing::PaceNextDeadline(state, 0);
  const int64_t wake = d1 + 2 * pacing::kNsPerSecond;  // a two-second pause
  EXPECT_EQ(pacing::PaceNextDeadline(state, wake), wake);
  EXPECT_EQ(pacing::PaceNextDeadline(state, wake + 1000), wake + kPeriodFloor);
}

TEST(PaceNextDeadline, ResyncOnlyPastTheLimit) {
  for (int64_t lateBy : {pacing::kResyncNs, pacing::kResyncNs + 1}) {
    pacing::PaceState state;
    pacing::PaceNextDeadline(state, 0);
    const int64_t now = kPeriodFloor + lateBy;
    const int64_t deadline = pacing::PaceNextDeadline(state, now);
    if (lateBy > pacing::kResyncNs) {
      EXPECT_EQ(deadline, now);
    } else {
      EXPECT_EQ(deadline, kPeriodFloor);
    }
  }
}

TEST(PaceNextDeadline, LargeClockValues) {
  pacing::PaceState state;
  const int64_t start = INT64_MAX / 2;
  pacing::PaceNextDeadline(state, start);
  int64_t deadline = start;
  for (int i = 0; i < 600; ++i) deadline = pacing::PaceNextDeadline(state, deadline);
  EXPECT_EQ(deadline, start + 10 * pacing::kNsPerSecond);
}

// ---- the vsync judgement ----

// A display as the game's presents meet it.
struct Display {
  const char* what;
  double hz;        // refresh rate; 0: presents never wait
  bool jittery;     // a compositor that holds presents for a random while instead
  pacing::PaceMode expected;
};

struct PacedRun {
  pacing::PaceMode mode = pacing::PaceMode::Trial;
  int passesAhead = 0;  // passes that came sooner than 60 a second from the first would allow
  std::vector<pacing::PresentSample> samples;
};

// The backend's pacing against a display model for five seconds: the work
// of a frame, the schedule, the sleep, the present and its wait, as
// PresentFrame does them.
PacedRun Simulate(const Display& d, int64_t phase) {
  const int64_t ns = pacing::kNsPerSecond;
  const int64_t period = d.hz > 0 ? static_cast<int64_t>(ns / d.hz) : 0;
  uint64_t random = 12345;
  auto next = [&random] { return (random = random * 6364136223846793005u + 1442695040888963407u) >> 33; };
  PacedRun run;
  pacing::PaceState pace;
  pacing::VsyncWatch watch;
  int64_t now = 1000 * ns, lastReturn = -1, lastWait = 0;
  std::vector<int64_t> passes;
  for (int frame = 0; frame < 5 * 60; ++frame) {
    now += 1000000;  // the frame's work
    const bool vsync = run.mode != pacing::PaceMode::Clock;
    now = std::max(now, vsync ? pacing::VsyncPresentAt(pace, now, lastWait) : pacing::PaceNextDeadline(pace, now));
    const int64_t handedOver = now;
    passes.push_back(handedOver);
    if (vsync && d.jittery) {
      now += static_cast<int64_t>(next() % 16000000);
    } else if (vsync && period > 0) {
      now = ((now - phase) / period + 1) * period + phase;  // the next refresh
    } else {
      now += 100000;  // a present that does not wait still costs a little
    }
    if (vsync && lastReturn >= 0) {
      const pacing::PresentSample sample{now - lastReturn, now - handedOver};
      run.samples.push_back(sample);
      run.mode = pacing::WatchPresent(watch, pace, run.mode, sample, handedOver);
    }
    lastReturn = now;
    lastWait = now - handedOver;
  }
  for (size_t k = 0; k < passes.size(); ++k) {
    run.passesAhead += passes[k] - passes[0] < static_cast<int64_t>(k) * ns / 60;
  }
  return run;
}

TEST(Vsync, UsedOnlyWherePresentsWaitForADisplayNear60Hz) {
  using pacing::PaceMode;
  const Display displays[] = {
      {"60 Hz", 60.0, false, PaceMode::Vsync},       {"59.94 Hz", 59.94, false, PaceMode::Vsync},
      {"75 Hz", 75.0, false, PaceMode::Clock},       {"144 Hz", 144.0, false, PaceMode::Clock},
      {"no wait", 0.0, false, PaceMode::Clock},      {"jittery", 0.0, true, PaceMode::Clock},
      {"50 Hz", 50.0, false, PaceMode::Clock},
  };
  // Where the refreshes fall against the game's clock: just after the
  // first present, a while after, just before the next.
  for (const int64_t phase : {1100000, 100000, 3700000, 16600000}) {
    for (const Display& d : displays) {
      const PacedRun run = Simulate(d, phase);
      EXPECT_EQ(run.mode, d.expected) << d.what << ", refresh phase " << phase;
      EXPECT_EQ(run.passesAhead, 0) << d.what << ", refresh phase " << phase << ": faster than 60 passes a second";
    }
  }
}

TEST(Vsync, JudgedOnTheLatestSecondOfPresents) {
  const int64_t frame = pacing::kNsPerSecond / 60;
  std::vector<pacing::PresentSample> good(60, {frame, 4000000});
  EXPECT_TRUE(pacing::PresentsFollowA60HzDisplay(good.data(), 60));
  EXPECT_FALSE(pacing::PresentsFollowA60HzDisplay(good.data(), 59)) << "less than a second";
  EXPECT_FALSE(pacing::PresentsFollowA60HzDisplay(nullptr, 60));
  // A refresh missed now and then (a slow frame) is no reason to give up.
  for (int i = 0; i < 60; i += 12) good[i].intervalNs = 2 * frame;
  EXPECT_TRUE(pacing::PresentsFollowA60HzDisplay(good.data(), 60));
  struct Case {
    const char* what;
    int64_t interval, wait;
  };
  const Case bad[] = {{"presents that do not block", frame, 50000},
                      {"a display 2 % fast", frame * 100 / 102, 4000000},
                      {"a display 2 % slow", frame * 102 / 100, 4000000}};
  for (const Case& c : bad) {
    const std::vector<pacing::PresentSample> samples(60, {c.interval, c.wait});
    EXPECT_FALSE(pacing::PresentsFollowA60HzDisplay(samples.data(), 60)) << c.what;
  }
}

TEST(Vsync, WatchKeepsJudgingAndStartsAgainAfterAGap) {
  using pacing::PaceMode;
  const int64_t frame = pacing::kNsPerSecond / 60;
  pacing::VsyncWatch watch;
  pacing::PaceState pace;
  pacing::PaceNextDeadline(pace, 7000000000);
  PaceMode mode = PaceMode::Trial;
  for (int i = 0; i < 59; ++i) mode = pacing::WatchPresent(watch, pace, mode, {frame, 4000000}, 9000000000);
  EXPECT_EQ(mode, PaceMode::Trial) << "judged before a second was measured";
  mode = pacing::WatchPresent(watch, pace, mode, {pacing::kResyncNs + 1, 4000000}, 9000000000);  // a pause
  for (int i = 0; i < 59; ++i) mode = pacing::WatchPresent(watch, pace, mode, {frame, 4000000}, 9000000000);
  EXPECT_EQ(mode, PaceMode::Trial) << "the pause did not start the second anew";
  mode = pacing::WatchPresent(watch, pace, mode, {frame, 4000000}, 9000000000);
  EXPECT_EQ(mode, PaceMode::Vsync);
  EXPECT_TRUE(pace.started) << "the schedule restarted although nothing was held back";
  // Later the compositor stops waiting: back to the clock, for good, on a
  // schedule that starts again a frame after the last present.
  for (int i = 0; i < 60; ++i) mode = pacing::WatchPresent(watch, pace, mode, {frame, 20000}, 9000000000);
  EXPECT_EQ(mode, PaceMode::Clock);
  EXPECT_EQ(pacing::PaceNextDeadline(pace, 9000000000), 9000000000 + frame);
  for (int i = 0; i < 120; ++i) mode = pacing::WatchPresent(watch, pace, mode, {frame, 4000000}, 9000000000);
  EXPECT_EQ(mode, PaceMode::Clock);
}

TEST(Vsync, ScheduleMovesLaterForGoodWhenAPresentHardlyWaited) {
  const int64_t start = 5000000000;
  auto frames = [](int64_t n) { return n * pacing::kNsPerSecond / 60; };
  pacing::PaceState pace;
  EXPECT_EQ(pacing::VsyncPresentAt(pace, start, 0), start) << "the first frame shows at once";
  EXPECT_EQ(pacing::VsyncPresentAt(pace, start, 4000000), start + frames(1));
  EXPECT_EQ(pacing::VsyncPresentAt(pace, start, 1000000), start + frames(2));
  const int64_t nudged = pacing::VsyncPresentAt(pace, start, 999999);
  EXPECT_GT(nudged, start + frames(3));
  EXPECT_EQ(pacing::VsyncPresentAt(pace, start, 4000000) - nudged, frames(4) - frames(3))
      << "the schedule kept its new place";
}

}  // namespace
