// Fitting pictures in: the letterbox and the clipped stretch.
#include "platform/common/screen_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

TEST(Letterbox, Windows) {
  struct Case {
    int w, h;
    screenfit::Rect want;
  };
  // Worked cases: at 1280x720 the height limits, so the width is 960 and x is (1280 - 960) / 2 =
  // 160. At 300x1000 the width limits, so the height is 225 and y is 387, rounded down from 387.5.
  // At 100000x3 the width is 4 and x is 49998. Any zero or negative side gives an empty rect.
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
    const screenfit::Rect r = screenfit::Letterbox(c.w, c.h, 640, 480);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h;
  }
}

TEST(Letterbox, AlwaysInsideCentredAndFourByThree) {
  for (int w = 1; w <= 2000; w += 37) {
    for (int h = 1; h <= 2000; h += 41) {
      const screenfit::Rect r = screenfit::Letterbox(w, h, 640, 480);
      ASSERT_GE(r.x, 0);
      ASSERT_GE(r.y, 0);
      ASSERT_LE(r.x + r.w, w);
      ASSERT_LE(r.y + r.h, h);
      ASSERT_TRUE(r.w == w || r.h == h) << w << "x" << h;   // fills one way
      // An odd amount of spare room splits unevenly, so the two margins may differ by one pixel.
      ASSERT_LE(std::abs(r.x - (w - r.x - r.w)), 1);        // centred
      ASSERT_LE(std::abs(r.y - (h - r.y - r.h)), 1);
      // Holding w*3 within 2 of h*4 allows one side to be rounded.
      ASSERT_LE(std::abs(r.w * 3.0 - r.h * 4.0), 2.0) << w << "x" << h;
    }
  }
}

struct StretchCase {
  int a1, a2, srcLen;
  screenfit::Span want;
};

TEST(ClipStretchAxis, Cases) {
  // Worked case: 30 source pixels over -11 to 49 are doubled. Screen pixel 0 samples (0.5 + 11) *
  // 30 / 60 = 5.75, which is source 5, so the draw keeps source 5 to 29 (25 pixels) at 50 screen
  // pixels from -1. Two pixels over -700 to 1300 are 1000 wide each and meet at 300. The result
  // rescales them to -340 plus 2 * 640, which keeps that meeting point.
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
    const screenfit::Span s = screenfit::ClipStretchAxis(c.a1, c.a2, c.srcLen, 640);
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
int SampledPixel(const screenfit::Span& s, int x) {
  return s.srcStart + static_cast<int>(std::floor((x + 0.5 - s.dstStart) * s.srcLen / s.dstLen));
}
int WantedPixel(int64_t a1, int64_t a2, int n, int x) {
  // The whole unclipped span is worked out in 64 bits and doubles, so a2 - a1 cannot overflow int
  // even for the widest spans.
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
        // Spans whose end would not fit in an int are skipped, since ClipStretchAxis takes int
        // coordinates.
        if (a2 > INT_MAX) continue;
        const screenfit::Span s = screenfit::ClipStretchAxis(static_cast<int>(a1), static_cast<int>(a2), n, 640);
        // A span is visible exactly when it overlaps screen pixels 0 to 639.
        const bool onScreen = a2 > 0 && a1 < 640;
        ASSERT_EQ(s.visible, onScreen) << a1 << " " << n << "x" << scale;
        if (!onScreen) continue;
        ASSERT_GE(s.srcStart, 0);
        ASSERT_LE(s.srcStart + s.srcLen, n);
        // The destination must stay within one screen width on either side of the screen, even for
        // spans like 300 source pixels at scale 1000.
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
    const screenfit::Span s = screenfit::ClipStretchAxis(a1, a1 + 100, 300, 640);
    ASSERT_TRUE(s.visible);
    ASSERT_LE(s.dstStart, std::max(a1, 0));
    ASSERT_GE(s.dstStart + s.dstLen, std::min(a1 + 100, 640));
    for (int x = std::max(a1, 0); x < std::min(a1 + 100, 640); ++x) {
      // At a 3:1 shrink one screen pixel covers three source pixels, so a shift of up to 3 source
      // pixels is at most one screen pixel.
      ASSERT_LE(std::abs(SampledPixel(s, x) - WantedPixel(a1, a1 + 100, 300, x)), 3) << a1 << " at " << x;
    }
  }
}

}  // namespace
