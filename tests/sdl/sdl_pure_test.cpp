// Tests of the SDL backend's arithmetic: presses still queued when the
// snapshots are taken, frame pacing and the vsync judgement.
#include "platform/sdl/sdl_pure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// The snapshot's byte for one key, from the key's state now and the events
// about it still queued.
TEST(SeeQueuedPresses, ReleasedKeysAndTaps) {
  using Q = sdlpure::QueuedPress;
  constexpr int kRight = 0xCD;
  struct Case {
    const char* what;
    bool downNow;
    std::vector<Q> queued;
    uint8_t expected;
  };
  const Case cases[] = {
      {"tap: pressed and released between two snapshots", false, {{kRight, true, false}, {kRight, false, false}}, 1},
      {"autorepeat, then the release", false, {{kRight, true, true}, {kRight, false, false}}, 0},
      {"the release alone", false, {{kRight, false, false}}, 0},
      {"a press", true, {{kRight, true, false}}, 1},
      {"held, autorepeating", true, {{kRight, true, true}, {kRight, true, true}}, 1},
      {"held, nothing queued", true, {}, 1},
      {"released, then tapped again", false, {{kRight, false, false}, {kRight, true, false}, {kRight, false, false}}, 1},
      {"another key's tap", false, {{0xCB, true, false}, {0xCB, false, false}}, 0},
  };
  for (const Case& c : cases) {
    uint8_t keys[256] = {};
    keys[kRight] = c.downNow ? 1 : 0;
    sdlpure::SeeQueuedPresses(keys, 256, c.queued.data(), static_cast<int>(c.queued.size()));
    EXPECT_EQ(keys[kRight], c.expected) << c.what;
  }
  // Places the snapshot does not have are passed over.
  uint8_t buttons[kPadButtonCount] = {};
  const Q odd[] = {{-1, true, false}, {kPadButtonCount, true, false}, {256, true, false}, {INT_MIN, true, false}};
  sdlpure::SeeQueuedPresses(buttons, kPadButtonCount, odd, 4);
  EXPECT_EQ(std::count(std::begin(buttons), std::end(buttons), 0), kPadButtonCount);
  const Q first{0, true, false};
  sdlpure::SeeQueuedPresses(buttons, kPadButtonCount, &first, 1);
  EXPECT_EQ(buttons[0], 1) << "the first place is a place";
}

constexpr int64_t kPeriodFloor = sdlpure::kNsPerSecond / kFramesPerSecond;  // 16666666

TEST(PaceNextDeadline, FirstFrameShowsAtOnce) {
  sdlpure::PaceState state;
  EXPECT_EQ(sdlpure::PaceNextDeadline(state, 5000), 5000);
  EXPECT_EQ(sdlpure::PaceNextDeadline(state, 5000), 5000 + kPeriodFloor);
}

TEST(PaceNextDeadline, SteadyScheduleDoesNotDrift) {
  sdlpure::PaceState state;
  const int64_t origin = 1234567890123;
  int64_t now = origin;
  int64_t deadline = sdlpure::PaceNextDeadline(state, now);
  for (int frame = 1; frame <= 60 * 1000; ++frame) {
    now = deadline + 3000000;  // 3 ms of work after each wake-up
    const int64_t next = sdlpure::PaceNextDeadline(state, now);
    const int64_t interval = next - deadline;
    ASSERT_TRUE(interval == kPeriodFloor || interval == kPeriodFloor + 1) << frame << ": " << interval;
    deadline = next;
    if (frame % 60 == 0) {
      ASSERT_EQ(deadline, origin + (frame / 60) * sdlpure::kNsPerSecond) << frame;
    }
  }
}

TEST(PaceNextDeadline, SlightlyLateFrameKeepsTheSchedule) {
  sdlpure::PaceState state;
  sdlpure::PaceNextDeadline(state, 0);
  const int64_t first = sdlpure::PaceNextDeadline(state, 0);
  // This frame's work ran 40 ms over: the deadline is already past, no resync.
  const int64_t late = sdlpure::PaceNextDeadline(state, first + 40000000);
  EXPECT_EQ(late, 2 * sdlpure::kNsPerSecond / 60);
  EXPECT_LT(late, first + 40000000);
  EXPECT_EQ(sdlpure::PaceNextDeadline(state, first + 41000000), 3 * sdlpure::kNsPerSecond / 60);
}

TEST(PaceNextDeadline, StallRestartsTheScheduleFromNow) {
  sdlpure::PaceState state;
  sdlpure::PaceNextDeadline(state, 0);
  const int64_t d1 = sdlpure::PaceNextDeadline(state, 0);
  const int64_t wake = d1 + 2 * sdlpure::kNsPerSecond;  // a two-second pause
  EXPECT_EQ(sdlpure::PaceNextDeadline(state, wake), wake);
  EXPECT_EQ(sdlpure::PaceNextDeadline(state, wake + 1000), wake + kPeriodFloor);
}

TEST(PaceNextDeadline, ResyncOnlyPastTheLimit) {
  for (int64_t lateBy : {sdlpure::kResyncNs, sdlpure::kResyncNs + 1}) {
    sdlpure::PaceState state;
    sdlpure::PaceNextDeadline(state, 0);
    const int64_t now = kPeriodFloor + lateBy;
    const int64_t deadline = sdlpure::PaceNextDeadline(state, now);
    if (lateBy > sdlpure::kResyncNs) {
      EXPECT_EQ(deadline, now);
    } else {
      EXPECT_EQ(deadline, kPeriodFloor);
    }
  }
}

TEST(PaceNextDeadline, LargeClockValues) {
  sdlpure::PaceState state;
  const int64_t start = INT64_MAX / 2;
  sdlpure::PaceNextDeadline(state, start);
  int64_t deadline = start;
  for (int i = 0; i < 600; ++i) deadline = sdlpure::PaceNextDeadline(state, deadline);
  EXPECT_EQ(deadline, start + 10 * sdlpure::kNsPerSecond);
}

// ---- the vsync judgement ----

// A display as the game's presents meet it.
struct Display {
  const char* what;
  double hz;        // refresh rate; 0: presents never wait
  bool jittery;     // a compositor that holds presents for a random while instead
  sdlpure::PaceMode expected;
};

struct PacedRun {
  sdlpure::PaceMode mode = sdlpure::PaceMode::Trial;
  int passesAhead = 0;  // passes that came sooner than 60 a second from the first would allow
  std::vector<sdlpure::PresentSample> samples;
};

// The backend's pacing against a display model for five seconds: the work
// of a frame, the schedule, the sleep, the present and its wait, as
// PresentFrame does them.
PacedRun Simulate(const Display& d, int64_t phase) {
  const int64_t ns = sdlpure::kNsPerSecond;
  const int64_t period = d.hz > 0 ? static_cast<int64_t>(ns / d.hz) : 0;
  uint64_t random = 12345;
  auto next = [&random] { return (random = random * 6364136223846793005u + 1442695040888963407u) >> 33; };
  PacedRun run;
  sdlpure::PaceState pace;
  sdlpure::VsyncWatch watch;
  int64_t now = 1000 * ns, lastReturn = -1, lastWait = 0;
  std::vector<int64_t> passes;
  for (int frame = 0; frame < 5 * 60; ++frame) {
    now += 1000000;  // the frame's work
    const bool vsync = run.mode != sdlpure::PaceMode::Clock;
    now = std::max(now, vsync ? sdlpure::VsyncPresentAt(pace, now, lastWait) : sdlpure::PaceNextDeadline(pace, now));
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
      const sdlpure::PresentSample sample{now - lastReturn, now - handedOver};
      run.samples.push_back(sample);
      run.mode = sdlpure::WatchPresent(watch, pace, run.mode, sample, handedOver);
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
  using sdlpure::PaceMode;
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
  const int64_t frame = sdlpure::kNsPerSecond / 60;
  std::vector<sdlpure::PresentSample> good(60, {frame, 4000000});
  EXPECT_TRUE(sdlpure::PresentsFollowA60HzDisplay(good.data(), 60));
  EXPECT_FALSE(sdlpure::PresentsFollowA60HzDisplay(good.data(), 59)) << "less than a second";
  EXPECT_FALSE(sdlpure::PresentsFollowA60HzDisplay(nullptr, 60));
  // A refresh missed now and then (a slow frame) is no reason to give up.
  for (int i = 0; i < 60; i += 12) good[i].intervalNs = 2 * frame;
  EXPECT_TRUE(sdlpure::PresentsFollowA60HzDisplay(good.data(), 60));
  struct Case {
    const char* what;
    int64_t interval, wait;
  };
  const Case bad[] = {{"presents that do not block", frame, 50000},
                      {"a display 2 % fast", frame * 100 / 102, 4000000},
                      {"a display 2 % slow", frame * 102 / 100, 4000000}};
  for (const Case& c : bad) {
    const std::vector<sdlpure::PresentSample> samples(60, {c.interval, c.wait});
    EXPECT_FALSE(sdlpure::PresentsFollowA60HzDisplay(samples.data(), 60)) << c.what;
  }
}

TEST(Vsync, WatchKeepsJudgingAndStartsAgainAfterAGap) {
  using sdlpure::PaceMode;
  const int64_t frame = sdlpure::kNsPerSecond / 60;
  sdlpure::VsyncWatch watch;
  sdlpure::PaceState pace;
  sdlpure::PaceNextDeadline(pace, 7000000000);
  PaceMode mode = PaceMode::Trial;
  for (int i = 0; i < 59; ++i) mode = sdlpure::WatchPresent(watch, pace, mode, {frame, 4000000}, 9000000000);
  EXPECT_EQ(mode, PaceMode::Trial) << "judged before a second was measured";
  mode = sdlpure::WatchPresent(watch, pace, mode, {sdlpure::kResyncNs + 1, 4000000}, 9000000000);  // a pause
  for (int i = 0; i < 59; ++i) mode = sdlpure::WatchPresent(watch, pace, mode, {frame, 4000000}, 9000000000);
  EXPECT_EQ(mode, PaceMode::Trial) << "the pause did not start the second anew";
  mode = sdlpure::WatchPresent(watch, pace, mode, {frame, 4000000}, 9000000000);
  EXPECT_EQ(mode, PaceMode::Vsync);
  EXPECT_TRUE(pace.started) << "the schedule restarted although nothing was held back";
  // Later the compositor stops waiting: back to the clock, for good, on a
  // schedule that starts again a frame after the last present.
  for (int i = 0; i < 60; ++i) mode = sdlpure::WatchPresent(watch, pace, mode, {frame, 20000}, 9000000000);
  EXPECT_EQ(mode, PaceMode::Clock);
  EXPECT_EQ(sdlpure::PaceNextDeadline(pace, 9000000000), 9000000000 + frame);
  for (int i = 0; i < 120; ++i) mode = sdlpure::WatchPresent(watch, pace, mode, {frame, 4000000}, 9000000000);
  EXPECT_EQ(mode, PaceMode::Clock);
}

TEST(Vsync, ScheduleMovesLaterForGoodWhenAPresentHardlyWaited) {
  const int64_t start = 5000000000;
  auto frames = [](int64_t n) { return n * sdlpure::kNsPerSecond / 60; };
  sdlpure::PaceState pace;
  EXPECT_EQ(sdlpure::VsyncPresentAt(pace, start, 0), start) << "the first frame shows at once";
  EXPECT_EQ(sdlpure::VsyncPresentAt(pace, start, 4000000), start + frames(1));
  EXPECT_EQ(sdlpure::VsyncPresentAt(pace, start, 1000000), start + frames(2));
  const int64_t nudged = sdlpure::VsyncPresentAt(pace, start, 999999);
  EXPECT_GT(nudged, start + frames(3));
  EXPECT_EQ(sdlpure::VsyncPresentAt(pace, start, 4000000) - nudged, frames(4) - frames(3))
      << "the schedule kept its new place";
}

}  // namespace
