// Arithmetic of the SDL backend that needs no SDL: key codes, the keyboard and
// gamepad snapshot, volume, pacing and its display judgement, geometry.
#include "platform/sdl/sdl_pure.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sdlpure {
namespace {

struct KeyPair {
  int sdl;  // SDL scancode number (USB HID usage)
  int dik;  // DirectInput scan code
};

// SDL numbers follow the USB HID usage table, DirectInput numbers the PC/AT
// set-1 make codes (0xE0-prefixed keys with bit 7 set).
constexpr KeyPair kKeyPairs[] = {
    // Letters A..Z are SDL 4..29.
    {4, 0x1E}, {5, 0x30}, {6, 0x2E}, {7, 0x20}, {8, 0x12}, {9, 0x21}, {10, 0x22},
    {11, 0x23}, {12, 0x17}, {13, 0x24}, {14, 0x25}, {15, 0x26}, {16, 0x32},
    {17, 0x31}, {18, 0x18}, {19, 0x19}, {20, 0x10}, {21, 0x13}, {22, 0x1F},
    {23, 0x14}, {24, 0x16}, {25, 0x2F}, {26, 0x11}, {27, 0x2D}, {28, 0x15},
    {29, 0x2C},
    // Digits 1..9, 0.
    {30, 0x02}, {31, 0x03}, {32, 0x04}, {33, 0x05}, {34, 0x06}, {35, 0x07},
    {36, 0x08}, {37, 0x09}, {38, 0x0A}, {39, 0x0B},
    {40, 0x1C},  // Return
    {41, 0x01},  // Escape
    {42, 0x0E},  // Backspace
    {43, 0x0F},  // Tab
    {44, 0x39},  // Space
    {45, 0x0C},  // -
    {46, 0x0D},  // =
    {47, 0x1A},  // [
    {48, 0x1B},  // ]
    {49, 0x2B},  // backslash
    {50, 0x2B},  // ISO key beside Return: same place as the US backslash
    {51, 0x27},  // ;
    {52, 0x28},  // '
    {53, 0x29},  // `
    {54, 0x33},  // ,
    {55, 0x34},  // .
    {56, 0x35},  // /
    {57, 0x3A},  // Caps Lock
    // F1..F12.
    {58, 0x3B}, {59, 0x3C}, {60, 0x3D}, {61, 0x3E}, {62, 0x3F}, {63, 0x40},
    {64, 0x41}, {65, 0x42}, {66, 0x43}, {67, 0x44}, {68, 0x57}, {69, 0x58},
    {70, 0xB7},  // Print Screen
    {71, 0x46},  // Scroll Lock
    {72, 0xC5},  // Pause
    {73, 0xD2},  // Insert
    {74, 0xC7},  // Home
    {75, 0xC9},  // Page Up
    {76, 0xD3},  // Delete
    {77, 0xCF},  // End
    {78, 0xD1},  // Page Down
    {79, 0xCD},  // Right
    {80, 0xCB},  // Left
    {81, 0xD0},  // Down
    {82, 0xC8},  // Up
    {83, 0x45},  // Num Lock
    {84, 0xB5},  // keypad /
    {85, 0x37},  // keypad *
    {86, 0x4A},  // keypad -
    {87, 0x4E},  // keypad +
    {88, 0x9C},  // keypad Enter
    // Keypad 1..9, 0, decimal point.
    {89, 0x4F}, {90, 0x50}, {91, 0x51}, {92, 0x4B}, {93, 0x4C}, {94, 0x4D},
    {95, 0x47}, {96, 0x48}, {97, 0x49}, {98, 0x52}, {99, 0x53},
    {100, 0x56},  // ISO key beside left Shift
    {101, 0xDD},  // Application (menu)
    {103, 0x8D},  // keypad =
    {104, 0x64}, {105, 0x65}, {106, 0x66},  // F13..F15
    {133, 0xB3},  // keypad ,
    // Japanese keyboard: Ro, Kana, Yen, Henkan, Muhenkan.
    {135, 0x73}, {136, 0x70}, {137, 0x7D}, {138, 0x79}, {139, 0x7B},
    {224, 0x1D},  // left Ctrl
    {225, 0x2A},  // left Shift
    {226, 0x38},  // left Alt
    {227, 0xDB},  // left Windows
    {228, 0x9D},  // right Ctrl
    {229, 0x36},  // right Shift
    {230, 0xB8},  // right Alt
    {231, 0xDC},  // right Windows
};

constexpr int kTableSize = 256;

constexpr std::array<int16_t, kTableSize> BuildKeyTable() {
  std::array<int16_t, kTableSize> table{};
  for (auto& entry : table) entry = -1;
  for (const KeyPair& pair : kKeyPairs) table[pair.sdl] = static_cast<int16_t>(pair.dik);
  return table;
}

constexpr std::array<int16_t, kTableSize> kKeyTable = BuildKeyTable();

}  // namespace

int DirectInputScanCode(int sdlScancode) {
  if (sdlScancode < 0 || sdlScancode >= kTableSize) return -1;
  return kKeyTable[sdlScancode];
}

void SeeQueuedPresses(uint8_t keys[256], const QueuedKey* queued, int count) {
  if (!keys || !queued) return;
  for (int i = 0; i < count; ++i) {
    const QueuedKey& key = queued[i];
    if (key.down && !key.repeat && key.code > 0 && key.code < 256) keys[key.code] = 1;
  }
}

namespace {

constexpr uint8_t kKeyUp = 0xC8, kKeyDown = 0xD0, kKeyLeft = 0xCB, kKeyRight = 0xCD;

// By SDL_GameControllerButton number: A, B, X, Y, Back, Guide, Start, the
// stick clicks, the shoulders, then the D-pad up, down, left, right.
constexpr int kPadButtonKeys[] = {
    kKeyUp, -1, 0x13 /* R */, -1, 0x22 /* G */, -1, 0x1C /* Enter */, -1, -1, -1, -1,
    kKeyUp, kKeyDown, kKeyLeft, kKeyRight,
};

}  // namespace

int PadButtonKey(int sdlButton) {
  constexpr int kButtons = static_cast<int>(sizeof kPadButtonKeys / sizeof kPadButtonKeys[0]);
  return sdlButton >= 0 && sdlButton < kButtons ? kPadButtonKeys[sdlButton] : -1;
}

void StickKeys(int x, int y, uint8_t keys[256]) {
  if (!keys) return;
  if (x < -kStickDeadZone) keys[kKeyLeft] = 1;
  if (x > kStickDeadZone) keys[kKeyRight] = 1;
  if (y < -kStickDeadZone) keys[kKeyUp] = 1;
  if (y > kStickDeadZone) keys[kKeyDown] = 1;
}

void EmboldenGlyphRow(const uint8_t* glyph, int width, uint8_t* heavy) {
  if (!glyph || !heavy || width < 0) return;
  auto ink = [&](int x) { return x >= 0 && x < width && glyph[x] != 0; };
  for (int x = 0; x <= width; ++x) heavy[x] = ink(x) || (ink(x - 1) && !ink(x + 1)) ? 1 : 0;
}

int MixerVolume(int volume) {
  if (volume <= 0) return 0;
  if (volume >= 255) return 128;
  // -10*log10 dB is a power ratio, so the amplitude is its square root. Rounding
  // keeps every audible level audible: v = 1 is already 8 of 128.
  return static_cast<int>(std::lround(128.0 * std::sqrt(volume / 255.0)));
}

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

Rect Letterbox(int windowW, int windowH, int logicalW, int logicalH) {
  if (windowW <= 0 || windowH <= 0 || logicalW <= 0 || logicalH <= 0) return Rect{};
  int64_t ww = windowW, wh = windowH, lw = logicalW, lh = logicalH;
  int64_t w, h;
  if (ww * lh <= wh * lw) {  // the window is relatively tall: full width
    w = ww;
    h = std::max<int64_t>(1, (ww * lh * 2 + lw) / (lw * 2));
  } else {
    h = wh;
    w = std::max<int64_t>(1, (wh * lw * 2 + lh) / (lh * 2));
  }
  return Rect{static_cast<int>((ww - w) / 2), static_cast<int>((wh - h) / 2),
              static_cast<int>(w), static_cast<int>(h)};
}

Span ClipStretchAxis(int a1, int a2, int srcLen, int screen) {
  // Beyond this the products below could leave int64; no image is that big.
  constexpr int kMaxSource = 1 << 24;
  if (srcLen <= 0 || srcLen > kMaxSource || screen <= 0) return Span{};
  const int64_t begin = a1, end = a2;
  if (end <= begin) return Span{};
  const int64_t c1 = std::max<int64_t>(begin, 0), c2 = std::min<int64_t>(end, screen);
  if (c1 >= c2) return Span{};
  if (begin >= 0 && end <= screen) {
    return Span{true, 0, srcLen, a1, a2 - a1};
  }
  const int64_t len = end - begin, n = srcLen;
  // Source pixels touching the visible part, then where they land, rounded:
  // the landing run always covers [c1, c2).
  const int64_t s1 = (c1 - begin) * n / len;
  const int64_t s2 = ((c2 - begin) * n + len - 1) / len;
  int64_t d1 = begin + (s1 * len + n / 2) / n;
  int64_t d2 = begin + (s2 * len + n / 2) / n;
  if (len > n * screen) {
    // One source pixel is wider than the screen, so at most two show. Keep
    // their meeting point and give each one screen width: same picture,
    // bounded numbers.
    if (s2 - s1 == 1) {
      d1 = c1;
      d2 = c2;
    } else {
      const int64_t meet = begin + ((s1 + 1) * len + n / 2) / n;
      d1 = meet - screen;
      d2 = meet + screen;
    }
  }
  return Span{true, static_cast<int>(s1), static_cast<int>(s2 - s1), static_cast<int>(d1),
              static_cast<int>(d2 - d1)};
}

}  // namespace sdlpure
