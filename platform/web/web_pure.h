// Arithmetic of the web backend that needs no browser: the pass clock, the
// key names of KeyboardEvent.code and the key latch, so native tests reach them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace webpure {

// ---- the pass clock ----

// requestAnimationFrame fires at the display's rate (60, 75, 120, 144 Hz or
// anything else); the game counts its time in passes of exactly 1/60 s. Time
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

// ---- keys ----

// The USB HID usage (the numbering SDL scancodes use) of a KeyboardEvent.code
// value such as "ArrowLeft" or "KeyR", or -1 for a key the game's keyboard
// table has no place for.
int HidUsageOfCode(const char* code);

// Keys the browser must not act on while the game has them: those that would
// scroll the page or move the focus. Shortcuts with Ctrl, Alt or Meta, and the
// function keys, stay the browser's.
bool KeepFromBrowser(int hidUsage, bool withCtrlAltOrMeta);

// The keyboard as the game sees it: a key pressed and released between two
// snapshots is still down in the next one.
struct KeyLatch {
  uint8_t down[256] = {};
  uint8_t pressed[256] = {};  // went down since the last snapshot
};
void LatchPress(KeyLatch& latch, int code);
void LatchRelease(KeyLatch& latch, int code);
// The window lost the keyboard: nothing is down any more.
void LatchReleaseAll(KeyLatch& latch);
// Byte k is 1 while key k is down or went down since the last snapshot.
void LatchSnapshot(KeyLatch& latch, uint8_t keys[256]);

}  // namespace webpure
