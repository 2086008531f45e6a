// The SDL backend's frame pacing: a fixed schedule of kFramesPerSecond on a
// monotonic clock, and the judgement of whether the display's vsync may pace
// the frames instead.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace pacing {

// Fixed 60 Hz schedule on a monotonic nanosecond clock. Deadlines are
// origin + frame * 1e9 / 60 in exact integers, so they never drift.
constexpr int64_t kNsPerSecond = 1000000000;
// Further behind than this (a pause, a stall) and the schedule restarts
// rather than rushing frames to catch up.
constexpr int64_t kResyncNs = 100000000;

struct PaceState {
  int64_t originNs = 0;
  int64_t frame = 0;
  bool started = false;
};

// Advances the schedule by one frame and returns the time the frame should
// be shown at; a time not after `nowNs` means "show it now".
int64_t PaceNextDeadline(PaceState& state, int64_t nowNs);

// Vsync is used only where presents really wait for a display near 60 Hz.
// Each present is measured: the time since the previous one returned, and
// how long the present itself blocked.
struct PresentSample {
  int64_t intervalNs = 0;
  int64_t waitNs = 0;
};
constexpr int kJudgedPresents = kFramesPerSecond;  // judged a second at a time

// Whether these presents came from a display near 60 Hz that held each one
// until its refresh: intervals near 1/60 s, steady, and presents that block.
bool PresentsFollowA60HzDisplay(const PresentSample* samples, int count);

enum class PaceMode {
  Clock,  // the game's own 60 Hz schedule
  Trial,  // vsync on, being judged
  Vsync,  // vsync on and found good; still judged
};

struct VsyncWatch {
  PresentSample samples[kJudgedPresents];
  int count = 0;
};

// Records one present and gives the mode for the next frames: a trial that
// passes a second becomes vsync, any judged second that fails is the clock.
// A gap (a pause, a window change) starts the second anew. Going back to
// the clock restarts the schedule a frame after this present was handed
// over (`handedOverNs`), so frames a slower display held back are not rushed
// through to catch up.
PaceMode WatchPresent(VsyncWatch& watch, PaceState& pace, PaceMode mode, PresentSample sample,
                      int64_t handedOverNs);

// With vsync the frame is still handed over on the 60 Hz schedule, so the
// game never runs faster than 60 passes a second whatever the display does,
// and the present then waits for the refresh. A present that hardly waited
// was handed over just before a refresh, or does not wait at all: the
// schedule moves a little later for good, which puts a real display's
// refresh ahead of it and leaves a present that never waits looking as it
// is. Advances the schedule like PaceNextDeadline and gives the deadline.
int64_t VsyncPresentAt(PaceState& state, int64_t nowNs, int64_t lastWaitNs);

}  // namespace pacing
