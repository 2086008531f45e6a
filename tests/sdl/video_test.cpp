// The SDL backend's picture on the dummy drivers: pictures, drawing, text,
// presenting, and what a paused window shows.
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <thread>

#include "tests/sdl/sdl_test_support.h"

namespace sdltest {
namespace {

// Fixture over BackendTest that adds Shown, which reads the window surface itself. The
// paused-window test uses it to see what the window displays, while the other tests read pixels
// through Screen and At.
class Video : public BackendTest {
 protected:
  // What the window shows: the dummy display's window surface, as 0xRRGGBB.
  static std::vector<uint32_t> Shown(int& w, int& h) {
    // If the window has no surface, or the conversion below fails, an empty vector comes back and
    // w and h keep the caller's values, so callers check for emptiness before trusting the size.
    SDL_Surface* surface = SDL_GetWindowSurface(Window());
    std::vector<uint32_t> pixels;
    if (!surface) return pixels;
    // Converting to ARGB8888 gives one 32-bit word per pixel with red in bits 16 to 23, whatever
    // format the dummy driver chose. The converted copy is a new surface that is freed below; the
    // window's own surface is left alone.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return pixels;
    w = argb->w;
    h = argb->h;
    pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      // Rows are stepped by pitch in bytes rather than by w, because a surface row may be padded
      // past w * 4 bytes.
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
      // Masking off the alpha byte turns opaque red 0xFFFF0000 into 0xFF0000, which matches the
      // 0xRRGGBB constants the tests compare against.
      for (int x = 0; x < w; ++x) pixels[static_cast<size_t>(y) * w + x] = row[x] & 0x00FFFFFFu;
    }
    SDL_FreeSurface(argb);
    return pixels;
  }
};

TEST_F(Video, LoadsBmpAndRejectsBadFiles) {
  EXPECT_GE(Image("ok.bmp", SolidBmp(3, 2, 0x123456)), 0);

  // A header announcing 4000x4000 pixels, cut to its first 200 bytes, so the headers are intact
  // but nearly all pixel data is absent.
  std::string truncated = SolidBmp(4000, 4000, 0x010203).substr(0, 200);
  struct Bad {
    const char* name;
    std::string bytes;
  };
  const Bad bad[] = {{"empty.bmp", ""}, {"text.bmp", "not a picture at all"},
                     {"header-only.bmp", truncated}, {"fake.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "junk"}};
  for (const Bad& b : bad) EXPECT_EQ(Image(b.name, b.bytes), -1) << b.name;
  EXPECT_EQ(LoadImage("no-such-file.bmp", 0), -1);
  EXPECT_EQ(LoadImage(nullptr, 0), -1);
  EXPECT_NE(Log().find("cannot load no-such-file.bmp: missing"), std::string::npos) << Log();
}

// Files that would make a decoder allocate gigabytes or wait forever load as
// missing ones, and the log says why.
TEST_F(Video, HostilePicturesLoadAsMissing) {
  // Starting from a valid 2x2 file and patching only the two size fields leaves everything else
  // well-formed, so only the claimed size can make the load fail.
  std::string hugeBmp = SolidBmp(2, 2, 0xFFFFFF);
  for (int at : {18, 22}) {  // width and height: 20000
    // Each field is little-endian: 20000 is 0x4E20, so 0x20 goes in the field's first byte and
    // 0x4E in the next, while its two upper bytes stay 0 from the original size of 2.
    hugeBmp[at] = static_cast<char>(20000 & 0xFF);
    hugeBmp[at + 1] = static_cast<char>(20000 >> 8);
  }
  // A JPEG's start and frame header (SOF0) claiming 20000 x 20000, then junk.
  const std::string hugeJpeg = std::string("\xFF\xD8\xFF\xC0\x00\x11\x08\x4E\x20\x4E\x20\x03", 12) + std::string(400, '\x55');
  WriteFile(Path("huge.bmp"), hugeBmp);
  WriteFile(Path("huge.jpg"), hugeJpeg);
  // A named pipe with no writer: opening it for reading blocks, and the test expects -1 rather
  // than a hang.
  ASSERT_EQ(mkfifo(Path("pipe.bmp").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", Path("zero.bmp"));
  // Both loaders are tried on each file; each must fail and log a line naming the full path.
  for (const char* name : {"huge.bmp", "huge.jpg", "pipe.bmp", "zero.bmp"}) {
    EXPECT_EQ(LoadImage(Path(name).c_str(), 0), -1) << name;
    int handles[2] = {0, 0};
    EXPECT_EQ(LoadImageStrip(Path(name).c_str(), 2, 2, 1, 1, 1, handles, 0), -1) << name;
    EXPECT_EQ(handles[0], -1) << name;
    EXPECT_NE(Log().find("cannot load " + Path(name).string() + ": "), std::string::npos) << name << "\n" << Log();
  }
  EXPECT_NE(Log().find("larger than any picture"), std::string::npos) << Log();
  EXPECT_NE(Log().find("not a regular file"), std::string::npos) << Log();
}

TEST_F(Video, LoadsJpeg) {
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick convert is not installed";
  WriteFile(Path("src.bmp"), SolidBmp(16, 8, 0x3366CC));
  const std::string command = "convert " + Path("src.bmp").string() + " " + Path("pic.jpg").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const int handle = LoadImage(Path("pic.jpg").c_str(), 0);
  ASSERT_GE(handle, 0);
  ClearScreen(0);
  DrawImageStretched(0, 0, 16, 8, handle, 1);
  const uint32_t p = At(Screen(), 8, 4);
  // JPEG is lossy, so each channel of the centre pixel only has to be within 3 of the source
  // colour.
  EXPECT_NEAR(static_cast<int>(p >> 16), 0x33, 3);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x66, 3);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xCC, 3);
}

TEST_F(Video, OnlyExactBlackIsTransparent) {
  // Left pixel pure black, right pixel the darkest red: JPEG noise near black stays.
  const int pair = Image("pair.bmp", Bmp(2, 1, {0x000000, 0x010000}));
  ASSERT_GE(pair, 0);
  struct Case {
    int transparent;
    uint32_t left, right;
  };
  // With transparency on, the black pixel is skipped and the white screen shows through while
  // 0x010000 is still drawn; with it off, black is drawn as black.
  for (const Case c : {Case{1, 0xFFFFFF, 0x010000}, Case{0, 0x000000, 0x010000}}) {
    WhiteScreen();
    // Stretching the 2x1 picture to 40x20 at (100, 100) makes each source pixel a 20x20 block: x
    // 100 to 119 is the left pixel, 120 to 139 the right.
    DrawImageStretched(100, 100, 140, 120, pair, c.transparent);
    const std::vector<uint32_t> screen = Screen();
    // Each block is checked at its first and last pixel. Column 140 and row 120 must stay white,
    // so x2 and y2 are exclusive.
    EXPECT_EQ(At(screen, 100, 100), c.left) << "transparent=" << c.transparent;
    EXPECT_EQ(At(screen, 119, 119), c.left) << "transparent=" << c.transparent;
    EXPECT_EQ(At(screen, 120, 100), c.right) << "transparent=" << c.transparent;
    EXPECT_EQ(At(screen, 139, 119), c.right) << "transparent=" << c.transparent;
    EXPECT_EQ(At(screen, 140, 100), 0xFFFFFFu) << "nothing drawn past x2";
    EXPECT_EQ(At(screen, 100, 120), 0xFFFFFFu) << "nothing drawn past y2";
  }
}

TEST_F(Video, StretchClipsAtTheScreenEdges) {
  // 2x2 quadrants, drawn 40x40 from (-10, -10): each source pixel is 20 wide.
  const uint32_t tl = 0xFF0000, tr = 0x00FF00, bl = 0x0000FF, br = 0xFFFF00;
  const int quad = Image("quad.bmp", Bmp(2, 2, {tl, tr, bl, br}));
  ASSERT_GE(quad, 0);
  ClearScreen(0);
  // The picture spans -10 to 29 on each axis, so top-left covers screen 0 to 9, the other
  // quadrants start at 10, and (30, 30) stays black.
  DrawImageStretched(-10, -10, 30, 30, quad, 0);
  // This copy is cut by the right and bottom edges: only x 620 to 639 and y 470 to 479 remain, all
  // within its first 20 columns and rows, which belong to the top-left quadrant.
  DrawImageStretched(620, 470, 660, 510, quad, 0);
  std::vector<uint32_t> s = Screen();
  EXPECT_EQ(At(s, 0, 0), tl);
  EXPECT_EQ(At(s, 9, 9), tl);
  EXPECT_EQ(At(s, 10, 0), tr);
  EXPECT_EQ(At(s, 0, 10), bl);
  EXPECT_EQ(At(s, 29, 29), br);
  EXPECT_EQ(At(s, 30, 30), 0u);
  EXPECT_EQ(At(s, 639, 479), tl) << "only the top-left fifth shows at the far corner";

  // Absurd coordinates must neither misbehave nor stall.
  ClearScreen(0);
  // The middle of INT_MIN..INT_MAX lies at -0.5, so every on-screen x and y is at or past it; that
  // is why the bottom-right colour is expected at both screen corners.
  DrawImageStretched(INT_MIN, INT_MIN, INT_MAX, INT_MAX, quad, 0);
  s = Screen();
  EXPECT_EQ(At(s, 0, 0), br);
  EXPECT_EQ(At(s, 639, 479), br);
  ClearScreen(0);
  // Each rectangle shows nothing. The first two have x1 > x2 and are not mirrored; the third lies
  // right of the screen, the fourth far above with a height of 5, and the last is one pixel at
  // INT_MAX.
  const int offScreen[][4] = {{INT_MAX, 0, INT_MIN, 10}, {30, 30, 10, 10}, {700, 0, 900, 480},
                              {0, INT_MIN, 640, INT_MIN + 5}, {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}};
  for (const auto& r : offScreen) DrawImageStretched(r[0], r[1], r[2], r[3], quad, 1);
  s = Screen();
  EXPECT_EQ(std::count(s.begin(), s.end(), 0u), static_cast<long>(s.size())) << "nothing was visible";
}

TEST_F(Video, StripCutsPiecesInReadingOrder) {
  struct Layout {
    int across, down, w, h;
  };
  for (const Layout l : {Layout{10, 1, 30, 60}, Layout{5, 2, 8, 6}, Layout{1, 10, 4, 3}}) {
    // Piece k is filled with colour 0x10 * (k + 1) in red.
    const int imageW = l.across * l.w, imageH = l.down * l.h;
    std::vector<uint32_t> pixels(static_cast<size_t>(imageW) * imageH);
    for (int y = 0; y < imageH; ++y) {
      for (int x = 0; x < imageW; ++x) {
        // Pieces are numbered row by row. With 5 across and 8x6 pieces, pixel (17, 7) is in piece
        // (7 / 6) * 5 + 17 / 8 = 7 and is filled 0x800000; k + 1 keeps piece 0 from being black.
        const int k = (y / l.h) * l.across + x / l.w;
        pixels[y * imageW + x] = static_cast<uint32_t>(0x10 * (k + 1)) << 16;
      }
    }
    WriteFile(Path("strip.bmp"), Bmp(imageW, imageH, pixels));
    int handles[10];
    ASSERT_EQ(LoadImageStrip(Path("strip.bmp").c_str(), 10, l.across, l.down, l.w, l.h, handles, 0), 0);
    for (int k = 0; k < 10; ++k) {
      ASSERT_GE(handles[k], 0);
      ClearScreen(0);
      // Every piece, whatever its size, is stretched to 30x30 so the same two corners can be
      // sampled, and handle k must show piece k's colour.
      DrawImageStretched(0, 0, 30, 30, handles[k], 0);
      const std::vector<uint32_t> s = Screen();
      EXPECT_EQ(At(s, 0, 0), static_cast<uint32_t>(0x10 * (k + 1)) << 16) << l.across << "x" << l.down << " piece " << k;
      EXPECT_EQ(At(s, 29, 29), static_cast<uint32_t>(0x10 * (k + 1)) << 16) << l.across << "x" << l.down << " piece " << k;
    }
  }
}

TEST_F(Video, StripFailureFillsMinusOne) {
  // 300x60 holds exactly ten 30x60 pieces in one row, so each case below breaks one condition of
  // an otherwise valid call.
  WriteFile(Path("digits.bmp"), SolidBmp(300, 60, 0x808080));
  struct Case {
    const char* what;
    const char* file;
    int across, down, w, h;
  };
  const Case cases[] = {
      {"missing file", "none.bmp", 10, 1, 30, 60},
      {"pieces wider than the image", "digits.bmp", 10, 1, 31, 60},
      {"pieces taller than the image", "digits.bmp", 10, 1, 30, 61},
      {"too few cells for the count", "digits.bmp", 5, 1, 30, 60},
      {"zero width", "digits.bmp", 10, 1, 0, 60},
      {"negative across", "digits.bmp", -10, 1, 30, 60},
  };
  for (const Case& c : cases) {
    // Prefilling with 7 shows that a failure writes -1 into all ten slots, not just the first.
    int handles[10] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(LoadImageStrip(Path(c.file).c_str(), 10, c.across, c.down, c.w, c.h, handles, 0), -1) << c.what;
    for (int h : handles) EXPECT_EQ(h, -1) << c.what;
  }
  EXPECT_EQ(LoadImageStrip(Path("digits.bmp").c_str(), 10, 10, 1, 30, 60, nullptr, 0), -1);
}

TEST_F(Video, BadImageHandlesDrawNothing) {
  const int image = WhiteScreen();
  // image + 1 is just past the handle WhiteScreen returned. Both transparency settings are tried
  // for each bad handle.
  for (int bad : {-1, 12345, INT_MIN, INT_MAX, image + 1}) {
    EXPECT_EQ(DrawImageStretched(0, 0, 640, 480, bad, 1), -1) << bad;
    EXPECT_EQ(DrawImageStretched(0, 0, 640, 480, bad, 0), -1) << bad;
  }
  const std::vector<uint32_t> s = Screen();
  EXPECT_EQ(std::count(s.begin(), s.end(), 0xFFFFFFu), static_cast<long>(s.size()));
}

TEST_F(Video, TextIsOneBitInTheGivenColour) {
  ClearScreen(0);
  const uint32_t colour = MakeColor(255, 128, 0);
  // DrawTextAt returning -1 for the Japanese text is treated as a missing font, and the test
  // skips.
  const int drawn = DrawTextAt(20, 30, "ステージ 1", colour, MakeColor(0, 0, 0));
  if (drawn == -1) GTEST_SKIP() << "no Japanese font on this machine";
  ASSERT_EQ(drawn, 0);
  EXPECT_EQ(DrawTextFormat(20, 60, colour, "BGM音量：%d", 5), 0);
  const std::vector<uint32_t> s = Screen();
  long lit = 0;
  for (uint32_t p : s) {
    // Every pixel must be exactly the text colour or the black background, with no blended edge
    // shades.
    ASSERT_TRUE(p == 0 || p == colour) << std::hex << p << " is neither the colour nor the background";
    lit += p == colour;
  }
  EXPECT_GT(lit, 200);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (At(s, x, y) != colour) continue;
      // Lit pixels must lie in x 20 to 219 and y 30 to 83. The second line starts at y 60 and is
      // taken to be under 24 pixels tall.
      ASSERT_GE(x, 20);
      ASSERT_LT(x, 20 + 200);
      ASSERT_GE(y, 30);
      ASSERT_LT(y, 60 + 24);
    }
  }
}

// The heavy text must keep narrow letters open: the "M" of "BGM", the "m" and
// "w", each still shows its inner strokes, and is heavier than a plain stroke.
TEST_F(Video, BoldLettersStayOpen) {
  struct Case {
    const char* text;
    int gapsPerRow;  // background runs between lit runs, in the letter's middle row
  };
  for (const Case c : {Case{"M", 1}, Case{"m", 2}, Case{"W", 2}}) {
    ClearScreen(0);
    if (DrawTextAt(10, 10, c.text, 0xFFFFFF, 0) == -1) GTEST_SKIP() << "no Japanese font on this machine";
    const std::vector<uint32_t> s = Screen();
    int top = 480, bottom = -1, left = 640, right = -1, lit = 0;
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 60; ++x) {
        if (At(s, x, y) == 0) continue;
        ++lit;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    ASSERT_GE(bottom, top) << c.text << " drew nothing";
    // The middle row of the letter crosses every stroke once.
    const int row = (top + bottom) / 2;
    int gaps = 0;
    // A gap is counted at each lit-to-dark step along the middle row inside the box. The last
    // stroke ends at right and adds no gap, so the three strokes of an m give 2.
    for (int x = left + 1; x <= right; ++x) gaps += At(s, x - 1, row) != 0 && At(s, x, row) == 0;
    EXPECT_GE(gaps, c.gapsPerRow) << c.text << ": strokes run together in row " << row;
    const int area = (bottom - top + 1) * (right - left + 1);
    // Lit pixels must cover under 80% of the box: a 20x24 box has an area of 480, so 384 or more
    // lit pixels fails.
    EXPECT_LT(lit * 10, area * 8) << c.text << " is nearly a solid block";
  }
}

TEST_F(Video, TextEdgeCases) {
  ClearScreen(0);
  EXPECT_EQ(DrawTextAt(0, 0, nullptr, 0xFFFFFF, 0), -1);
  EXPECT_EQ(DrawTextAt(0, 0, "", 0xFFFFFF, 0), 0);
  const int far[][2] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {-1000, 10}, {640, 0}, {0, 480}};
  // Off-screen and extreme positions, and a 5000-letter line, only need to return without
  // crashing; their results are not checked.
  for (const auto& at : far) DrawTextAt(at[0], at[1], "ステージ 1", 0xFFFFFF, 0);
  const std::string longText(5000, 'A');
  DrawTextAt(0, 0, longText.c_str(), 0xFFFFFF, 0);
  ClearScreen(0);
  // More distinct texts than the cache holds, then an old one again.
  for (int i = 0; i < 100; ++i) DrawTextFormat(0, 0, 0xFFFFFF, "%d", i);
  DrawTextFormat(0, 0, 0xFFFFFF, "%d", 0);
  DrawTextFormat(0, 0, 0x00FF00, "%d", 0);
  PresentFrame();
}

TEST_F(Video, DrawingSurvivesPresent) {
  const int red = Image("red.bmp", SolidBmp(1, 1, 0xFF0000));
  for (int frame = 0; frame < 3; ++frame) {
    ClearScreen(0);
    DrawImageStretched(10 * frame, 0, 10 * frame + 10, 10, red, 0);
    EXPECT_EQ(PresentFrame(), 0);
  }
  // Drawing after a present lands in the back buffer again.
  ClearScreen(0);
  // A 1x1 target from (5, 5) to (6, 6) colours one pixel. (25, 5) was red in the last presented
  // frame (x 20 to 29) and must now be black.
  DrawImageStretched(5, 5, 6, 6, red, 0);
  const std::vector<uint32_t> s = Screen();
  EXPECT_EQ(At(s, 5, 5), 0xFF0000u);
  EXPECT_EQ(At(s, 25, 5), 0u);
}

// A pass clears the back buffer before it handles the window's messages; a
// paused window that must be drawn again (uncovered, resized) shows the last
// presented frame, letterboxed, not that cleared buffer.
TEST_F(Video, PausedWindowShowsTheLastFrameWhenDrawnAgain) {
  const int red = Image("red.bmp", SolidBmp(1, 1, 0xFF0000));
  ASSERT_GE(red, 0);
  struct Case {
    const char* what;
    int w, h;  // the window's size while paused; 0: unchanged, uncovered instead
  };
  for (const Case c : {Case{"uncovered", 0, 0}, Case{"resized", 1280, 720}}) {
    EXPECT_EQ(ProcessMessages(), 0);  // the frame before
    ClearScreen(0);
    DrawImageStretched(0, 0, 640, 480, red, 0);
    PresentFrame();
    ClearScreen(0);  // the next pass has begun
    // The window's old content is gone, as when another window covered it.
    SDL_FillRect(SDL_GetWindowSurface(Window()), nullptr, 0x00FF00);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    if (c.w) SDL_SetWindowSize(Window(), c.w, c.h);
    // The events come from another thread because ProcessMessages is expected to wait while
    // paused: an exposed event after 50 ms (uncovered case only), then focus returns after another
    // 50 ms.
    std::thread later([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (!c.w) PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    });
    EXPECT_EQ(ProcessMessages(), 0) << c.what;
    later.join();
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = Shown(w, h);
    ASSERT_FALSE(shown.empty()) << c.what;
    const int expectW = c.w ? c.w : 640, expectH = c.h ? c.h : 480;
    ASSERT_EQ(w, expectW) << c.what;
    ASSERT_EQ(h, expectH) << c.what;
    // The picture keeps 4:3 inside the window. At 1280x720 it is 720 * 4 / 3 = 960 wide, leaving
    // bars of 160 on each side; at 640x480 barW is 0 and the bar checks are skipped.
    const int barW = (w - h * 4 / 3) / 2;  // 160 at 1280 x 720
    for (int y : {0, h / 2, h - 1}) {
      // The picture's first and last columns and its centre must be red on the top, middle and
      // bottom rows.
      for (int x : {barW, w / 2, w - barW - 1}) EXPECT_EQ(shown[y * w + x], 0xFF0000u) << c.what << " at " << x << "," << y;
      if (barW > 0) {
        EXPECT_EQ(shown[y * w], 0u) << c.what << ": bar at 0," << y;
        EXPECT_EQ(shown[y * w + w - 1], 0u) << c.what << ": bar at right," << y;
      }
    }
  }
}

}  // namespace
}  // namespace sdltest
