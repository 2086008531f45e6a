// Tests of the SDL backend's arithmetic: key codes, the keyboard and gamepad
// snapshot, heavy text, volume, frame pacing and the vsync judgement, letterbox,
// stretch clipping.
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

using sdlpure::DirectInputScanCode;

// SDL numbers letters A..Z as 4..29 and the digits 1..9, 0 as 30..39.
int SdlLetter(char c) { return 4 + (c - 'A'); }
int SdlDigit(char c) { return c == '0' ? 39 : 30 + (c - '1'); }

TEST(DirectInputScanCode, KeysTheGameReads) {
  struct Case {
    const char* name;
    int sdl;
    int dik;
  };
  const Case cases[] = {
      {"Left", 80, 203}, {"Right", 79, 205}, {"Up", 82, 200}, {"Down", 81, 208},
      {"Enter", 40, 28}, {"R", SdlLetter('R'), 19}, {"U", SdlLetter('U'), 22},
      {"I", SdlLetter('I'), 23}, {"O", SdlLetter('O'), 24}, {"P", SdlLetter('P'), 25},
      {"G", SdlLetter('G'), 34}, {"K", SdlLetter('K'), 37},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectInputScanCode(c.sdl), c.dik) << c.name;
}

TEST(DirectInputScanCode, MainBlockRowsRunInOrder) {
  struct Row {
    std::string keys;
    int firstDik;
    bool digits;
  };
  const Row rows[] = {
      {"1234567890", 2, true}, {"QWERTYUIOP", 16, false}, {"ASDFGHJKL", 30, false}, {"ZXCVBNM", 44, false}};
  for (const Row& row : rows) {
    for (size_t i = 0; i < row.keys.size(); ++i) {
      const int sdl = row.digits ? SdlDigit(row.keys[i]) : SdlLetter(row.keys[i]);
      EXPECT_EQ(DirectInputScanCode(sdl), row.firstDik + static_cast<int>(i)) << row.keys[i];
    }
  }
  for (int f = 0; f < 10; ++f) EXPECT_EQ(DirectInputScanCode(58 + f), 59 + f) << "F" << f + 1;
}

TEST(DirectInputScanCode, OtherKeys) {
  struct Case {
    const char* name;
    int sdl;
    int dik;
  };
  const Case cases[] = {
      {"Escape", 41, 1},       {"minus", 45, 12},       {"equals", 46, 13},     {"Backspace", 42, 14},
      {"Tab", 43, 15},         {"[", 47, 26},           {"]", 48, 27},          {"LCtrl", 224, 29},
      {";", 51, 39},           {"'", 52, 40},           {"`", 53, 41},          {"LShift", 225, 42},
      {"backslash", 49, 43},   {",", 54, 51},           {".", 55, 52},          {"/", 56, 53},
      {"RShift", 229, 54},     {"keypad *", 85, 55},    {"LAlt", 226, 56},      {"Space", 44, 57},
      {"CapsLock", 57, 58},    {"F11", 68, 87},         {"F12", 69, 88},        {"keypad Enter", 88, 156},
      {"RCtrl", 228, 157},     {"RAlt", 230, 184},      {"Home", 74, 199},      {"PageUp", 75, 201},
      {"End", 77, 207},        {"PageDown", 78, 209},   {"Insert", 73, 210},    {"Delete", 76, 211},
      {"keypad 7", 95, 71},    {"keypad 8", 96, 72},    {"keypad 9", 97, 73},   {"keypad 4", 92, 75},
      {"keypad 5", 93, 76},    {"keypad 6", 94, 77},    {"keypad 1", 89, 79},   {"keypad 2", 90, 80},
      {"keypad 3", 91, 81},    {"keypad 0", 98, 82},    {"keypad .", 99, 83},   {"keypad -", 86, 74},
      {"keypad +", 87, 78},    {"keypad /", 84, 181},   {"NumLock", 83, 69},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectInputScanCode(c.sdl), c.dik) << c.name;
}

TEST(DirectInputScanCode, UnmappedAndOutOfRangeGiveMinusOne) {
  const int unmapped[] = {0, 1, 2, 3, 102 /* power */, 127 /* mute */, 232, 255, 256, 511, 512,
                          -1, 100000, INT_MIN, INT_MAX};
  for (int sdl : unmapped) EXPECT_EQ(DirectInputScanCode(sdl), -1) << sdl;
}

TEST(DirectInputScanCode, NoTwoKeysShareACodeButTheTwoBackslashes) {
  std::map<int, int> seen;  // DirectInput code -> SDL scancode
  for (int sdl = 0; sdl < 512; ++sdl) {
    const int dik = DirectInputScanCode(sdl);
    if (dik == -1) continue;
    EXPECT_GE(dik, 1) << sdl;
    EXPECT_LE(dik, 255) << sdl;
    auto [it, fresh] = seen.emplace(dik, sdl);
    // The ISO key beside Return (50) sits where the US backslash (49) is.
    if (!fresh) {
      EXPECT_TRUE(it->second == 49 && sdl == 50) << sdl << " repeats code " << dik;
    }
  }
}

// The snapshot's byte for one key, from the key's state now and the events
// about it still queued.
TEST(SeeQueuedPresses, ReleasedKeysAndTaps) {
  using Q = sdlpure::QueuedKey;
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
    sdlpure::SeeQueuedPresses(keys, c.queued.data(), static_cast<int>(c.queued.size()));
    EXPECT_EQ(keys[kRight], c.expected) << c.what;
  }
  // Codes the snapshot has no place for are passed over.
  uint8_t keys[256] = {};
  const Q odd[] = {{0, true, false}, {-1, true, false}, {256, true, false}, {100000, true, false}};
  sdlpure::SeeQueuedPresses(keys, odd, 4);
  EXPECT_EQ(std::count(std::begin(keys), std::end(keys), 0), 256);
}

TEST(Gamepad, ButtonsAndStickAsKeys) {
  struct Button {
    int sdl;  // SDL_GameControllerButton
    int dik;
  };
  const Button buttons[] = {
      {0 /* A */, 200},  {1 /* B */, -1},      {2 /* X */, 19},       {3 /* Y */, -1},
      {4 /* Back */, 34}, {5 /* Guide */, -1}, {6 /* Start */, 28},   {9 /* left shoulder */, -1},
      {11 /* up */, 200}, {12 /* down */, 208}, {13 /* left */, 203}, {14 /* right */, 205},
      {15, -1},           {-1, -1},            {INT_MAX, -1},         {INT_MIN, -1},
  };
  for (const Button& b : buttons) EXPECT_EQ(sdlpure::PadButtonKey(b.sdl), b.dik) << b.sdl;

  struct Stick {
    int x, y;
    std::vector<int> keys;
  };
  const int edge = sdlpure::kStickDeadZone;
  const Stick sticks[] = {
      {0, 0, {}},          {edge, -edge, {}},         {-edge - 1, 0, {203}},    {edge + 1, 0, {205}},
      {0, -32768, {200}},  {0, 32767, {208}},         {-32768, 32767, {203, 208}}, {30000, -30000, {205, 200}},
  };
  for (const Stick& s : sticks) {
    uint8_t keys[256] = {};
    sdlpure::StickKeys(s.x, s.y, keys);
    EXPECT_EQ(std::count(std::begin(keys), std::end(keys), 1), static_cast<long>(s.keys.size())) << s.x << "," << s.y;
    for (int k : s.keys) EXPECT_EQ(keys[k], 1) << s.x << "," << s.y << " key " << k;
  }
}

// Rows of one-bit glyphs as text: '#' ink, '.' background.
std::string Embolden(const std::string& row) {
  std::vector<uint8_t> glyph(row.size()), heavy(row.size() + 1);
  for (size_t i = 0; i < row.size(); ++i) glyph[i] = row[i] == '#' ? 1 : 0;
  sdlpure::EmboldenGlyphRow(glyph.data(), static_cast<int>(row.size()), heavy.data());
  std::string out;
  for (uint8_t p : heavy) out += p ? '#' : '.';
  return out;
}

TEST(EmboldenGlyphRow, HeavierWithoutClosingGaps) {
  struct Case {
    const char* what;
    const char* row;
    const char* heavy;
  };
  const Case cases[] = {
      {"the top of an M", "##..##", "###.###"},
      {"the middle of an M: every gap one pixel", "#.##.#", "#.##.##"},
      {"the legs of an m", "#.#.#", "#.#.##"},
      {"a lone stroke", "..#..", "..##.."},
      {"wide gaps", "#...#...", "##..##..."},
      {"a full row", "####", "#####"},
      {"an empty row", "....", "....."},
      {"ink at the right edge", "...#", "...##"},
  };
  for (const Case& c : cases) EXPECT_EQ(Embolden(c.row), c.heavy) << c.what;
}

TEST(MixerVolume, Levels) {
  struct Case {
    int volume;
    int mixer;
  };
  const Case cases[] = {{INT_MIN, 0}, {-5, 0}, {0, 0},      {1, 8},      {5, 18},      {10, 25},
                        {128, 91},    {254, 128}, {255, 128}, {256, 128}, {1000, 128}, {INT_MAX, 128}};
  for (const Case& c : cases) EXPECT_EQ(sdlpure::MixerVolume(c.volume), c.mixer) << c.volume;
}

TEST(MixerVolume, FollowsAmplitudeCurveAndRises) {
  int previous = 0;
  for (int v = 1; v <= 255; ++v) {
    const int mixer = sdlpure::MixerVolume(v);
    const double ideal = 128.0 * std::sqrt(v / 255.0);
    EXPECT_LE(std::abs(mixer - ideal), 0.5) << v;
    EXPECT_GE(mixer, previous) << v;
    EXPECT_GT(mixer, 0) << v;
    previous = mixer;
  }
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

TEST(Letterbox, Windows) {
  struct Case {
    int w, h;
    sdlpure::Rect want;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},      {1280, 720, {160, 0, 960, 720}},
      {800, 600, {0, 0, 800, 600}},      {1920, 1080, {240, 0, 1440, 1080}},
      {640, 960, {0, 240, 640, 480}},    {300, 1000, {0, 387, 300, 225}},
      {641, 480, {0, 0, 640, 480}},      {1, 1, {0, 0, 1, 1}},
      {0, 0, {0, 0, 0, 0}},              {0, 480, {0, 0, 0, 0}},
      {640, 0, {0, 0, 0, 0}},            {-640, 480, {0, 0, 0, 0}},
      {100000, 3, {49998, 0, 4, 3}},
  };
  for (const Case& c : cases) {
    const sdlpure::Rect r = sdlpure::Letterbox(c.w, c.h, 640, 480);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
  }
}

TEST(Letterbox, AlwaysInsideCentredAndFourByThree) {
  for (int w = 1; w <= 2000; w += 37) {
    for (int h = 1; h <= 2000; h += 41) {
      const sdlpure::Rect r = sdlpure::Letterbox(w, h, 640, 480);
      ASSERT_GE(r.x, 0);
      ASSERT_GE(r.y, 0);
      ASSERT_LE(r.x + r.w, w);
      ASSERT_LE(r.y + r.h, h);
      ASSERT_TRUE(r.w == w || r.h == h) << w << "x" << h;   // fills one way
      ASSERT_LE(std::abs(r.x - (w - r.x - r.w)), 1);        // centred
      ASSERT_LE(std::abs(r.y - (h - r.y - r.h)), 1);
      ASSERT_LE(std::abs(r.w * 3.0 - r.h * 4.0), 2.0) << w << "x" << h;
    }
  }
}

struct StretchCase {
  int a1, a2, srcLen;
  sdlpure::Span want;
};

TEST(ClipStretchAxis, Cases) {
  const StretchCase cases[] = {
      {0, 640, 640, {true, 0, 640, 0, 640}},           // whole screen, unscaled
      {100, 160, 30, {true, 0, 30, 100, 60}},           // inside: untouched
      {-10, 20, 30, {true, 10, 20, 0, 20}},             // clipped left, unscaled
      {630, 660, 30, {true, 0, 10, 630, 10}},           // clipped right, unscaled
      {-11, 49, 30, {true, 5, 25, -1, 50}},             // doubled, half a pixel off
      {-30, 0, 30, {false, 0, 0, 0, 0}},                // just left of the screen
      {640, 700, 30, {false, 0, 0, 0, 0}},              // just right
      {10, 10, 30, {false, 0, 0, 0, 0}},                // empty
      {20, 10, 30, {false, 0, 0, 0, 0}},                // reversed
      {0, 640, 0, {false, 0, 0, 0, 0}},                 // no source
      {INT_MIN, INT_MAX, 1, {true, 0, 1, 0, 640}},      // one pixel over everything
      {INT_MIN, INT_MAX, 2, {true, 1, 1, 0, 640}},      // its right half only
      {-700, 1300, 2, {true, 0, 2, -340, 1280}},        // two huge pixels meet at 300
      {INT_MIN, -1, 30, {false, 0, 0, 0, 0}},
      {INT_MAX - 1, INT_MAX, 30, {false, 0, 0, 0, 0}},
  };
  for (const StretchCase& c : cases) {
    const sdlpure::Span s = sdlpure::ClipStretchAxis(c.a1, c.a2, c.srcLen, 640);
    const std::string where = std::to_string(c.a1) + ".." + std::to_string(c.a2) + " of " + std::to_string(c.srcLen);
    EXPECT_EQ(s.visible, c.want.visible) << where;
    if (!c.want.visible) continue;
    EXPECT_EQ(s.srcStart, c.want.srcStart) << where;
    EXPECT_EQ(s.srcLen, c.want.srcLen) << where;
    EXPECT_EQ(s.dstStart, c.want.dstStart) << where;
    EXPECT_EQ(s.dstLen, c.want.dstLen) << where;
  }
}

// The renderer samples source pixel srcStart + floor((x + 0.5 - dstStart) * srcLen / dstLen)
// at screen pixel x. The clipped draw must pick what the whole draw would.
int SampledPixel(const sdlpure::Span& s, int x) {
  return s.srcStart + static_cast<int>(std::floor((x + 0.5 - s.dstStart) * s.srcLen / s.dstLen));
}
int WantedPixel(int64_t a1, int64_t a2, int n, int x) {
  return static_cast<int>(std::floor((x + 0.5 - a1) * n / static_cast<double>(a2 - a1)));
}

TEST(ClipStretchAxis, SamplesLikeTheUnclippedDraw) {
  const int sources[] = {1, 2, 3, 30, 300};
  const int64_t starts[] = {-100000, -3001, -640, -61, -7, -1, 0, 5, 633};
  const int scales[] = {1, 2, 3, 7, 50, 1000};
  for (int n : sources) {
    for (int64_t a1 : starts) {
      for (int scale : scales) {
        const int64_t a2 = a1 + static_cast<int64_t>(n) * scale;
        if (a2 > INT_MAX) continue;
        const sdlpure::Span s = sdlpure::ClipStretchAxis(static_cast<int>(a1), static_cast<int>(a2), n, 640);
        const bool onScreen = a2 > 0 && a1 < 640;
        ASSERT_EQ(s.visible, onScreen) << a1 << " " << n << "x" << scale;
        if (!onScreen) continue;
        ASSERT_GE(s.srcStart, 0);
        ASSERT_LE(s.srcStart + s.srcLen, n);
        ASSERT_GE(s.dstStart, -640);
        ASSERT_LE(s.dstStart + s.dstLen, 2 * 640);
        for (int x = std::max<int64_t>(a1, 0); x < std::min<int64_t>(a2, 640); ++x) {
          ASSERT_EQ(SampledPixel(s, x), WantedPixel(a1, a2, n, x)) << a1 << " " << n << "x" << scale << " at " << x;
        }
      }
    }
  }
}

TEST(ClipStretchAxis, ShrunkDrawsCoverTheVisibleRunWithinAPixel) {
  // 300 source pixels squeezed into 100: the clipped edge may shift by one
  // pixel but never leaves a gap.
  for (int a1 = -99; a1 <= 639; a1 += 7) {
    const sdlpure::Span s = sdlpure::ClipStretchAxis(a1, a1 + 100, 300, 640);
    ASSERT_TRUE(s.visible);
    ASSERT_LE(s.dstStart, std::max(a1, 0));
    ASSERT_GE(s.dstStart + s.dstLen, std::min(a1 + 100, 640));
    for (int x = std::max(a1, 0); x < std::min(a1 + 100, 640); ++x) {
      ASSERT_LE(std::abs(SampledPixel(s, x) - WantedPixel(a1, a1 + 100, 300, x)), 3) << a1 << " at " << x;
    }
  }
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
