// Arithmetic of the SDL backend that needs no SDL: key codes, volume, pacing, geometry.
#pragma once

#include <cstdint>

namespace sdlpure {

// DirectInput scan code (1..255) of the key with this SDL scancode number, or
// -1 when the game's keyboard table has no place for it.
int DirectInputScanCode(int sdlScancode);

// Game volume (255 full, 0 or less silent, gain 10*log10(v/255) dB) to
// SDL_mixer's linear 0..128.
int MixerVolume(int volume);

// Fixed 60 Hz schedule on a monotonic nanosecond clock. Deadlines are
// origin + frame * 1e9 / 60 in exact integers, so they never drift.
constexpr int64_t kNsPerSecond = 1000000000;
constexpr int kFramesPerSecond = 60;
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

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where a logicalW x logicalH picture goes in a window, kept in shape and centred.
Rect Letterbox(int windowW, int windowH, int logicalW, int logicalH);

// One axis of a stretched draw: source pixels [0, srcLen) spread over
// [a1, a2) on a screen of `screen` pixels. Gives the source run and the
// destination run to hand to the renderer so that only a bounded area near
// the screen is touched, whatever the coordinates.
struct Span {
  bool visible = false;
  int srcStart = 0, srcLen = 0;
  int dstStart = 0, dstLen = 0;
};
Span ClipStretchAxis(int a1, int a2, int srcLen, int screen);

}  // namespace sdlpure
