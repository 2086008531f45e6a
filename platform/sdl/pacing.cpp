// The SDL backend's frame pacing and its display judgement.
#include "platform/sdl/pacing.h"

#include <algorithm>

namespace pacing {

int64_t PaceNextDeadline(PaceState& state, int64_t nowNs) {
  if (!state.started) {
    state = PaceState{nowNs, 0, true};
    return nowNs;
  }
  ++state.frame;
  // Sixty frames are exactly one second, so fold whole seconds into the
  // origin and keep frame * 1e9 small.
  if (state.frame >= kFramesPerSecond) {
    state.originNs += kNsPerSecond;
    state.frame -= kFramesPerSecond;
  }
  int64_t deadline = state.originNs + state.frame * kNsPerSecond / kFramesPerSecond;
  if (nowNs - deadline > kResyncNs) {
    state = PaceState{nowNs, 0, true};
    return nowNs;
  }
  return deadline;
}

namespace {

constexpr int64_t kFrameNs = kNsPerSecond / kFramesPerSecond;
// A 59.94 Hz display is 0.1 % off; 1 % still counts as 60.
constexpr int64_t kNearFrameNs = kFrameNs / 100;
// Most presents of a judged second land this close to the usual interval.
constexpr int64_t kSteadyNs = 1500000;
constexpr int kSteadyShare = 90;  // percent
// A present that waits for the display waits this long or more, typically.
constexpr int64_t kBlockingNs = 1000000;
constexpr int64_t kNudgeNs = 2000000;

int64_t Median(int64_t* values, int count) {
  std::sort(values, values + count);
  return values[count / 2];
}

}  // namespace

bool PresentsFollowA60HzDisplay(const PresentSample* samples, int count) {
  if (!samples || count < kJudgedPresents) return false;
  // The latest second is what counts.
  samples += count - kJudgedPresents;
  int64_t intervals[kJudgedPresents], waits[kJudgedPresents];
  for (int i = 0; i < kJudgedPresents; ++i) {
    intervals[i] = samples[i].intervalNs;
    waits[i] = samples[i].waitNs;
  }
  const int64_t interval = Median(intervals, kJudgedPresents);
  if (interval < kFrameNs - kNearFrameNs || interval > kFrameNs + kNearFrameNs) return false;
  int steady = 0;
  for (int i = 0; i < kJudgedPresents; ++i) {
    if (intervals[i] >= interval - kSteadyNs && intervals[i] <= interval + kSteadyNs) ++steady;
  }
  if (steady * 100 < kSteadyShare * kJudgedPresents) return false;
  return Median(waits, kJudgedPresents) >= kBlockingNs;
}

PaceMode WatchPresent(VsyncWatch& watch, PaceState& pace, PaceMode mode, PresentSample sample,
                      int64_t handedOverNs) {
  if (mode == PaceMode::Clock) return mode;
  if (sample.intervalNs <= 0 || sample.intervalNs > kResyncNs) {
    watch.count = 0;
    return mode;
  }
  if (watch.count >= kJudgedPresents) watch.count = 0;
  watch.samples[watch.count++] = sample;
  if (watch.count < kJudgedPresents) return mode;
  const PaceMode judged = PresentsFollowA60HzDisplay(watch.samples, watch.count) ? PaceMode::Vsync : PaceMode::Clock;
  watch.count = 0;
  if (judged == PaceMode::Clock && mode != PaceMode::Clock) pace = PaceState{handedOverNs, 0, true};
  return judged;
}

int64_t VsyncPresentAt(PaceState& state, int64_t nowNs, int64_t lastWaitNs) {
  if (state.started && lastWaitNs < kBlockingNs) state.originNs += kNudgeNs;
  return PaceNextDeadline(state, nowNs);
}

}  // namespace pacing
