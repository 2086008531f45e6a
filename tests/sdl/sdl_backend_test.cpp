// Tests of the SDL backend itself, run on SDL's dummy video and audio drivers.
#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

// Fontconfig 2.14 loses a few blocks while parsing its configuration files;
// that is not ours to fix, and would fail every case in a sanitizer build.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

namespace fs = std::filesystem;

// ---- files the tests write ----

void Put16(std::string& out, uint32_t v) {
  // Writes the low 16 bits of v little-endian, low byte first, so 0x1234 becomes the bytes 0x34
  // then 0x12; higher bits are dropped.
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// Two little-endian halves with the low half first give a full 32-bit little-endian value, which
// is the byte order BMP and WAV headers use.
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  // The ofstream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before any loader opens it; binary mode keeps the bytes unchanged.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A 24-bit bottom-up BMP; pixels are 0xRRGGBB, row by row from the top.
std::string Bmp(int w, int h, const std::vector<uint32_t>& pixels) {
  // BMP rows are padded to a multiple of four bytes: w = 3 gives 9 bytes of pixels, rounded up to
  // 12.
  const int rowBytes = (w * 3 + 3) & ~3;
  std::string out = "BM";
  // File size is the 14-byte file header plus the 40-byte info header (54 in all) plus the padded
  // pixel rows.
  Put32(out, 54 + rowBytes * h);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(w));
  // A positive height marks the image as bottom-up, which is why the rows below are written from
  // the last one upwards.
  Put32(out, static_cast<uint32_t>(h));
  Put16(out, 1);
  Put16(out, 24);
  // No compression, then the pixel data size, then 2835 pixels per metre (about 72 dpi) each way,
  // then zero palette entries.
  Put32(out, 0);
  Put32(out, rowBytes * h);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[y * w + x];
      // Each pixel is stored blue, green, red, the reverse of the 0xRRGGBB order callers use.
      row += static_cast<char>(p & 0xFF);
      row += static_cast<char>((p >> 8) & 0xFF);
      row += static_cast<char>((p >> 16) & 0xFF);
    }
    row.resize(rowBytes, '\0');
    out += row;
  }
  return out;
}

std::string SolidBmp(int w, int h, uint32_t colour) {
  // The pixel count is computed in size_t, so a large w * h is not multiplied in int.
  return Bmp(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, colour));
}

// 16-bit PCM; a quiet square wave so decoders have something to chew.
std::string Wav(int rate, int channels, double seconds) {
  // Frames are truncated: 22050 Hz for 2.0 s gives 44100 frames.
  const uint32_t frames = static_cast<uint32_t>(rate * seconds);
  const uint32_t dataBytes = frames * channels * 2;
  std::string out = "RIFF";
  // The RIFF size counts what follows its own field: 4 bytes of "WAVE", the 24-byte fmt chunk and
  // the 8-byte data header (36 in all), plus the samples.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  // A 16-byte fmt chunk with format 1, uncompressed PCM; byte rate and block align follow from two
  // bytes per sample per channel.
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * channels * 2);
  Put16(out, channels * 2);
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (uint32_t i = 0; i < frames; ++i) {
    // The sign flips every 50 frames, so one period is 100 frames (441 Hz at 44100 Hz); casting
    // -2000 to uint16_t keeps its two's-complement bits, which the player reads back as a signed
    // sample.
    const uint16_t sample = (i / 50) % 2 ? 2000 : static_cast<uint16_t>(-2000);
    for (int c = 0; c < channels; ++c) Put16(out, sample);
  }
  return out;
}

bool HaveTool(const char* name) {
  // Runs through the shell; `command -v` exits 0 only when the tool is on PATH, and all output is
  // discarded.
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  // A missing or unreadable file gives an empty string, so a find on the log then reports npos
  // instead of crashing.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---- a private folder per test process: lock file, Log.txt, assets ----

struct Scratch {
  fs::path dir;
  fs::path oldCwd;
  Scratch() {
    // mkdtemp rewrites the X's in place, so the template has to be a writable array, not a string
    // literal.
    char name[] = "/tmp/sorakake-sdl-test-XXXXXX";
    dir = mkdtemp(name);
    oldCwd = fs::current_path();
    // With the working directory inside the folder, relative names such as "a.bmp" and the
    // backend's Log.txt land there too.
    fs::current_path(dir);
  }
  ~Scratch() {
    // The old directory is restored before the folder is removed; the error_code overload keeps a
    // failed removal from throwing out of a destructor.
    fs::current_path(oldCwd);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

void UseDummyDrivers(const fs::path& runtimeDir) {
  // The third argument 1 overwrites values already set; pointing XDG_RUNTIME_DIR at the scratch
  // folder puts the single-instance lock file there as well.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
}

// scratch_ is a member, so it is built before SetUp and destroyed after TearDown; EndLibrary
// therefore still runs inside the test's own folder.
class Backend : public ::testing::Test {
 protected:
  void SetUp() override {
    UseDummyDrivers(scratch_.dir);
    ChangeWindowMode(1);
    InitLibrary();
    SelectBackBuffer(-2);
    SetWindowTitle("Sorakake\u3000ver1.02");
    SetWindowResizable(1, 1);
    // A failed ASSERT in SetUp stops the test before its body runs.
    ASSERT_NE(Renderer(), nullptr) << "the backend did not open on the dummy driver";
  }
  void TearDown() override { EndLibrary(); }

  static SDL_Window* Window() {
    // The backend hands out no window pointer, so this returns the first window SDL knows among
    // ids 1 to 63, or null.
    for (Uint32 id = 1; id < 64; ++id) {
      if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    }
    return nullptr;
  }
  static SDL_Renderer* Renderer() {
    SDL_Window* window = Window();
    return window ? SDL_GetRenderer(window) : nullptr;
  }

  // The back buffer as 0xRRGGBB; drawing goes there between frames.
  static std::vector<uint32_t> Screen() {
    // The readback assumes a 640x480 back buffer; the pitch is 640 pixels of 4 bytes each.
    std::vector<uint32_t> pixels(640 * 480);
    EXPECT_EQ(SDL_RenderReadPixels(Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 640 * 4), 0)
        << SDL_GetError();
    // The alpha byte is masked off so results compare directly with the 0xRRGGBB colours written
    // into the BMPs.
    for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
    return pixels;
  }
  // Row-major lookup with no bounds check; callers keep 0 <= x < 640 and 0 <= y < 480.
  static uint32_t At(const std::vector<uint32_t>& screen, int x, int y) { return screen[y * 640 + x]; }

  std::string Log() const { return ReadText(scratch_.dir / "Log.txt"); }

  fs::path Path(const char* name) const { return scratch_.dir / name; }
  // Writes the bytes to the scratch folder and loads them by absolute path, returning the handle,
  // or -1 on failure.
  int Image(const char* name, const std::string& bytes) const {
    WriteFile(Path(name), bytes);
    return LoadImage(Path(name).c_str(), 0);
  }
  // A 4x4 white image stretched over the whole 640x480 screen makes every pixel white, and its
  // handle is returned so callers hold a handle that is known to be valid.
  int WhiteScreen() const {
    ClearScreen(0);
    const int white = Image("white.bmp", SolidBmp(4, 4, 0xFFFFFF));
    DrawImageStretched(0, 0, 640, 480, white, 0);
    return white;
  }

  Scratch scratch_;
};

TEST_F(Backend, LogsStartUpFacts) {
  const std::string log = Log();
  EXPECT_NE(log.find("video driver: dummy"), std::string::npos) << log;
  EXPECT_NE(log.find("audio driver: dummy"), std::string::npos) << log;
  EXPECT_NE(log.find("renderer: software"), std::string::npos) << log;
  EXPECT_NE(log.find("mixer: 44100 Hz, 16-bit signed, 2 channels"), std::string::npos) << log;
  EXPECT_NE(log.find("font: "), std::string::npos) << log;
  EXPECT_STREQ(SDL_GetWindowTitle(Window()), "Sorakake\u3000ver1.02");
}

TEST_F(Backend, LoadsBmpAndRejectsBadFiles) {
  EXPECT_GE(Image("ok.bmp", SolidBmp(3, 2, 0x123456)), 0);

  // The header claims a 4000x4000 image (about 48 MB of pixels), but only 200 bytes are kept: the
  // 54-byte header and 146 bytes of pixels.
  std::string truncated = SolidBmp(4000, 4000, 0x010203).substr(0, 200);
  struct Bad {
    const char* name;
    std::string bytes;
  };
  const Bad bad[] = {{"empty.bmp", ""}, {"text.bmp", "not a picture at all"},
                     {"header-only.bmp", truncated}, {"fake.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "junk"}};
  // Each malformed file, whether empty, text, cut short, or a .jpg name over junk, must load as
  // -1.
  for (const Bad& b : bad) EXPECT_EQ(Image(b.name, b.bytes), -1) << b.name;
  EXPECT_EQ(LoadImage("no-such-file.bmp", 0), -1);
  EXPECT_EQ(LoadImage(nullptr, 0), -1);
  // The log must name the file that failed to load.
  EXPECT_NE(Log().find("no-such-file.bmp"), std::string::npos) << "failed loads are logged";
}

TEST_F(Backend, LoadsJpeg) {
  if (!HaveTool("convert")) GTEST_SKIP() << "ImageMagick convert is not installed";
  WriteFile(Path("src.bmp"), SolidBmp(16, 8, 0x3366CC));
  const std::string command = "convert " + Path("src.bmp").string() + " " + Path("pic.jpg").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  const int handle = LoadImage(Path("pic.jpg").c_str(), 0);
  ASSERT_GE(handle, 0);
  ClearScreen(0);
  DrawImageStretched(0, 0, 16, 8, handle, 1);
  const uint32_t p = At(Screen(), 8, 4);
  // JPEG is lossy, so each channel may be off by up to 3; the probe at (8, 4) is the middle of the
  // 16x8 area drawn.
  EXPECT_NEAR(static_cast<int>(p >> 16), 0x33, 3);
  EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 0x66, 3);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 0xCC, 3);
}

TEST_F(Backend, OnlyExactBlackIsTransparent) {
  // Left pixel pure black, right pixel the darkest red: JPEG noise near black stays.
  const int pair = Image("pair.bmp", Bmp(2, 1, {0x000000, 0x010000}));
  ASSERT_GE(pair, 0);
  struct Case {
    int transparent;
    uint32_t left, right;
  };
  // With transparent = 1 the pure black pixel shows the white screen beneath it; with 0 it is
  // drawn black. The 0x010000 pixel is drawn either way.
  for (const Case c : {Case{1, 0xFFFFFF, 0x010000}, Case{0, 0x000000, 0x010000}}) {
    WhiteScreen();
    DrawImageStretched(100, 100, 140, 120, pair, c.transparent);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_EQ(At(screen, 100, 100), c.left) << "transparent=" << c.transparent;
    EXPECT_EQ(At(screen, 119, 119), c.left) << "transparent=" << c.transparent;
    EXPECT_EQ(At(screen, 120, 100), c.right) << "transparent=" << c.transparent;
    EXPECT_EQ(At(screen, 139, 119), c.right) << "transparent=" << c.transparent;
    EXPECT_EQ(At(screen, 140, 100), 0xFFFFFFu) << "nothing drawn past x2";
    EXPECT_EQ(At(screen, 100, 120), 0xFFFFFFu) << "nothing drawn past y2";
  }
}

TEST_F(Backend, StretchClipsAtTheScreenEdges) {
  // 2x2 quadrants, drawn 40x40 from (-10, -10): each source pixel is 20 wide.
  const uint32_t tl = 0xFF0000, tr = 0x00FF00, bl = 0x0000FF, br = 0xFFFF00;
  const int quad = Image("quad.bmp", Bmp(2, 2, {tl, tr, bl, br}));
  ASSERT_GE(quad, 0);
  ClearScreen(0);
  // A 40x40 draw from (-10, -10) puts tl over x -10 to 9, so only columns 0 to 9 of it remain on
  // screen.
  DrawImageStretched(-10, -10, 30, 30, quad, 0);
  // The second draw starts at (620, 470), so tl covers 620 to 639 by 470 to 489 and fills the
  // bottom-right screen pixel.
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
  // The span is 2^32 - 1 wide, so each half is about 2^31 wide and the midpoint falls near -0.5;
  // screen pixel 0 therefore lies in the right and lower halves, which is why both corners are
  // expected to be br.
  DrawImageStretched(INT_MIN, INT_MIN, INT_MAX, INT_MAX, quad, 0);
  s = Screen();
  EXPECT_EQ(At(s, 0, 0), br);
  EXPECT_EQ(At(s, 639, 479), br);
  ClearScreen(0);
  // Reversed corners, zero-size rectangles, areas wholly off screen and ones near INT_MAX must all
  // draw nothing.
  const int offScreen[][4] = {{INT_MAX, 0, INT_MIN, 10}, {30, 30, 10, 10}, {700, 0, 900, 480},
                              {0, INT_MIN, 640, INT_MIN + 5}, {INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX}};
  for (const auto& r : offScreen) DrawImageStretched(r[0], r[1], r[2], r[3], quad, 1);
  s = Screen();
  EXPECT_EQ(std::count(s.begin(), s.end(), 0u), static_cast<long>(s.size())) << "nothing was visible";
}

TEST_F(Backend, StripCutsPiecesInReadingOrder) {
  struct Layout {
    int across, down, w, h;
  };
  for (const Layout l : {Layout{10, 1, 30, 60}, Layout{5, 2, 8, 6}, Layout{1, 10, 4, 3}}) {
    // Piece k is filled with colour 0x10 * (k + 1) in red.
    const int imageW = l.across * l.w, imageH = l.down * l.h;
    std::vector<uint32_t> pixels(static_cast<size_t>(imageW) * imageH);
    for (int y = 0; y < imageH; ++y) {
      for (int x = 0; x < imageW; ++x) {
        // Piece index in reading order: with 5x2 pieces of 8x6, pixel (17, 7) is in row 1, column
        // 2, so k = 1 * 5 + 2 = 7 and its red is 0x80.
        const int k = (y / l.h) * l.across + x / l.w;
        // k is at most 9, so the red value 0x10 * 10 = 0xA0 still fits in one byte.
        pixels[y * imageW + x] = static_cast<uint32_t>(0x10 * (k + 1)) << 16;
      }
    }
    WriteFile(Path("strip.bmp"), Bmp(imageW, imageH, pixels));
    int handles[10];
    // Each layout asks for exactly 10 pieces, matching its across * down cells.
    ASSERT_EQ(LoadImageStrip(Path("strip.bmp").c_str(), 10, l.across, l.down, l.w, l.h, handles, 0), 0);
    for (int k = 0; k < 10; ++k) {
      ASSERT_GE(handles[k], 0);
      ClearScreen(0);
      // Each piece is drawn at 30x30 and checked at two opposite corners, so a piece cut from the
      // wrong cell shows the wrong red.
      DrawImageStretched(0, 0, 30, 30, handles[k], 0);
      const std::vector<uint32_t> s = Screen();
      EXPECT_EQ(At(s, 0, 0), static_cast<uint32_t>(0x10 * (k + 1)) << 16) << l.across << "x" << l.down << " piece " << k;
      EXPECT_EQ(At(s, 29, 29), static_cast<uint32_t>(0x10 * (k + 1)) << 16) << l.across << "x" << l.down << " piece " << k;
    }
  }
}

TEST_F(Backend, StripFailureFillsMinusOne) {
  WriteFile(Path("digits.bmp"), SolidBmp(300, 60, 0x808080));
  struct Case {
    const char* what;
    const char* file;
    int across, down, w, h;
  };
  // digits.bmp is 300x60, so 10 pieces of 30x60 fit exactly; each case breaks one bound, and 5
  // across by 1 down gives only 5 cells for 10 pieces.
  const Case cases[] = {
      {"missing file", "none.bmp", 10, 1, 30, 60},
      {"pieces wider than the image", "digits.bmp", 10, 1, 31, 60},
      {"pieces taller than the image", "digits.bmp", 10, 1, 30, 61},
      {"too few cells for the count", "digits.bmp", 5, 1, 30, 60},
      {"zero width", "digits.bmp", 10, 1, 0, 60},
      {"negative across", "digits.bmp", -10, 1, 30, 60},
  };
  for (const Case& c : cases) {
    // The array starts filled with 7 so the check proves every slot is overwritten with -1 on
    // failure, not left as it was.
    int handles[10] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(LoadImageStrip(Path(c.file).c_str(), 10, c.across, c.down, c.w, c.h, handles, 0), -1) << c.what;
    for (int h : handles) EXPECT_EQ(h, -1) << c.what;
  }
  EXPECT_EQ(LoadImageStrip(Path("digits.bmp").c_str(), 10, 10, 1, 30, 60, nullptr, 0), -1);
}

TEST_F(Backend, BadHandlesDoNothing) {
  const int image = WhiteScreen();
  WriteFile(Path("beep.wav"), Wav(44100, 2, 0.1));
  const int sound = LoadSound(Path("beep.wav").c_str(), 3, -1);
  ASSERT_GE(sound, 0);
  // image + 1 is the handle after the last one given out, so it has not been issued yet.
  for (int bad : {-1, 12345, INT_MIN, INT_MAX, image + 1}) {
    EXPECT_EQ(DrawImageStretched(0, 0, 640, 480, bad, 1), -1) << bad;
    EXPECT_EQ(DrawImageStretched(0, 0, 640, 480, bad, 0), -1) << bad;
  }
  for (int bad : {-1, 12345, INT_MIN, INT_MAX, sound + 1}) {
    EXPECT_EQ(StartSound(bad, kPlayLoop, 1), -1) << bad;
    EXPECT_EQ(SetSoundVolume(128, bad), -1) << bad;
    EXPECT_EQ(StopSound(bad), -1) << bad;
  }
  // None of the bad StartSound calls may have started a channel.
  EXPECT_EQ(Mix_Playing(-1), 0);
  const std::vector<uint32_t> s = Screen();
  // The screen must still be all white from WhiteScreen: no bad handle drew anything.
  EXPECT_EQ(std::count(s.begin(), s.end(), 0xFFFFFFu), static_cast<long>(s.size()));
}

// Polls until the condition holds or the (generous) limit passes.
template <typename Condition>
bool Eventually(Condition condition) {
  // Polls every 5 ms; returns true at once if the condition already holds, and false once 5 s pass
  // without it.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST_F(Backend, ShortSoundPlaysThreeCopiesInTurn) {
  WriteFile(Path("jump.wav"), Wav(22050, 1, 2.0));
  const int jump = LoadSound(Path("jump.wav").c_str(), 3, -1);
  ASSERT_GE(jump, 0);
  EXPECT_EQ(Mix_Playing(-1), 0);
  for (int plays = 1; plays <= 5; ++plays) {
    EXPECT_EQ(StartSound(jump, kPlayOnce, 1), 0);
    // Each start takes another channel until all three are busy; the fourth and fifth starts add
    // none.
    EXPECT_EQ(Mix_Playing(-1), std::min(plays, 3)) << "after " << plays << " starts";
  }
  // A two-second effect is played on channels, unlike the six-second file in LongWavStreams, which
  // streams.
  EXPECT_EQ(Mix_PlayingMusic(), 0) << "a two-second effect is not streamed";
  EXPECT_EQ(StopSound(jump), 0);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(Backend, VolumeAppliesToEveryCopyAndLaterPlays) {
  WriteFile(Path("coin.wav"), Wav(44100, 2, 0.5));
  const int coin = LoadSound(Path("coin.wav").c_str(), 3, -1);
  ASSERT_GE(coin, 0);
  // Mix_Volume(-1, -1) returns the average level of all channels; 128 is SDL_mixer's maximum.
  EXPECT_EQ(Mix_Volume(-1, -1), 128) << "full level until told otherwise";
  struct Case {
    int volume, mixer;
  };
  // Inputs are clamped to 0 to 255, and the expected pairs match 128 * sqrt(v / 255) rounded: 5
  // gives 17.9, so 18, and 128 gives 90.7, so 91.
  for (const Case c : {Case{5, 18}, Case{0, 0}, Case{-3, 0}, Case{1000, 128}, Case{128, 91}}) {
    EXPECT_EQ(SetSoundVolume(c.volume, coin), 0);
    EXPECT_EQ(StartSound(coin, kPlayOnce, 1), 0);
    // All three channels get the new level, not only the one the start just used.
    for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(Mix_Volume(channel, -1), c.mixer) << c.volume;
  }
}

TEST_F(Backend, PlayOnceEndsAndLoopGoesOn) {
  WriteFile(Path("tick.wav"), Wav(44100, 2, 0.05));
  WriteFile(Path("hum.wav"), Wav(44100, 2, 0.05));
  const int tick = LoadSound(Path("tick.wav").c_str(), 3, -1);
  const int hum = LoadSound(Path("hum.wav").c_str(), 3, -1);
  ASSERT_GE(tick, 0);
  ASSERT_GE(hum, 0);
  StartSound(hum, kPlayLoop, 1);
  StartSound(tick, kPlayOnce, 1);
  EXPECT_EQ(Mix_Playing(-1), 2);
  EXPECT_TRUE(Eventually([] { return Mix_Playing(-1) == 1; })) << "the single play never ended";
  // 200 ms is four lengths of the 0.05 s hum, so a loop that ended after one play would show here.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // several more loops of hum
  EXPECT_EQ(Mix_Playing(-1), 1);
  StopSound(tick);
  EXPECT_EQ(Mix_Playing(-1), 1) << "stopping one sound leaves the other";
  StopSound(hum);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

// ASSERT failures here return only from this helper; the calling test goes on and reports the
// failure.
void CheckStreamedSound(const fs::path& file) {
  const int music = LoadSound(file.c_str(), 3, -1);
  ASSERT_GE(music, 0);
  WriteFile(file.parent_path() / "blip.wav", Wav(44100, 2, 0.3));
  const int blip = LoadSound((file.parent_path() / "blip.wav").c_str(), 3, -1);
  ASSERT_GE(blip, 0);

  SetSoundVolume(64, music);
  EXPECT_EQ(StartSound(music, kPlayLoop, 1), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 1) << "long sounds stream";
  EXPECT_EQ(Mix_Playing(-1), 0) << "and take no effect channel";
  // 64 on the 0 to 255 scale maps to 64 of 128, consistent with the effect levels above.
  EXPECT_EQ(Mix_VolumeMusic(-1), 64);
  SetSoundVolume(255, music);
  EXPECT_EQ(Mix_VolumeMusic(-1), 128) << "volume changes reach the playing stream";

  StartSound(blip, kPlayOnce, 1);
  SetSoundVolume(10, blip);
  StopSound(blip);
  EXPECT_EQ(Mix_PlayingMusic(), 1) << "another sound's calls leave the music alone";
  EXPECT_EQ(Mix_VolumeMusic(-1), 128);

  // Starting the music again while it loops must still succeed and leave one stream playing.
  EXPECT_EQ(StartSound(music, kPlayOnce, 1), 0) << "restarting takes the next copy";
  EXPECT_EQ(Mix_PlayingMusic(), 1);
  EXPECT_EQ(StopSound(music), 0);
  EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(Backend, LongWavStreams) {
  // 6 s of 8000 Hz mono is 48000 frames, about 96 KB.
  WriteFile(Path("stage.wav"), Wav(8000, 1, 6.0));  // longer than an effect, yet small
  CheckStreamedSound(Path("stage.wav"));
}

TEST_F(Backend, LongMp3Streams) {
  if (!HaveTool("lame")) GTEST_SKIP() << "lame is not installed";
  WriteFile(Path("stage.wav"), Wav(44100, 2, 8.0));
  const std::string command =
      "lame --quiet -b 64 " + Path("stage.wav").string() + " " + Path("stage.mp3").string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  CheckStreamedSound(Path("stage.mp3"));
}

TEST_F(Backend, BadSoundFilesGiveMinusOne) {
  WriteFile(Path("empty.wav"), "");
  WriteFile(Path("junk.mp3"), std::string(5000, 'x'));
  // 30 bytes end inside the 44-byte WAV header.
  WriteFile(Path("cut.wav"), Wav(44100, 2, 1.0).substr(0, 30));
  for (const char* name : {"empty.wav", "junk.mp3", "cut.wav", "missing.wav"}) {
    EXPECT_EQ(LoadSound(Path(name).c_str(), 3, -1), -1) << name;
  }
  EXPECT_EQ(LoadSound(nullptr, 3, -1), -1);
  EXPECT_NE(Log().find("missing.wav"), std::string::npos);
}

TEST_F(Backend, TextIsOneBitInTheGivenColour) {
  ClearScreen(0);
  const uint32_t colour = MakeColor(255, 128, 0);
  const int drawn = DrawTextAt(20, 30, "ステージ 1", colour, MakeColor(0, 0, 0));
  // -1 from the first draw is read as "no usable font", so the test skips instead of failing.
  if (drawn == -1) GTEST_SKIP() << "no Japanese font on this machine";
  ASSERT_EQ(drawn, 0);
  EXPECT_EQ(DrawTextFormat(20, 60, colour, "BGM音量：%d", 5), 0);
  const std::vector<uint32_t> s = Screen();
  long lit = 0;
  for (uint32_t p : s) {
    // One-bit text means no anti-aliased shades: every pixel is either the black background or
    // exactly the colour, which relies on MakeColor giving the same 0xRRGGBB layout Screen
    // returns.
    ASSERT_TRUE(p == 0 || p == colour) << std::hex << p << " is neither the colour nor the background";
    lit += p == colour;
  }
  EXPECT_GT(lit, 200);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (At(s, x, y) != colour) continue;
      // Lit pixels must stay in the box from (20, 30) up to 200 px wide and down to 24 px below
      // the second line's top at y = 60.
      ASSERT_GE(x, 20);
      ASSERT_LT(x, 20 + 200);
      ASSERT_GE(y, 30);
      ASSERT_LT(y, 60 + 24);
    }
  }
}

TEST_F(Backend, TextEdgeCases) {
  ClearScreen(0);
  EXPECT_EQ(DrawTextAt(0, 0, nullptr, 0xFFFFFF, 0), -1);
  // A null string is an error, while an empty string is a successful draw of nothing.
  EXPECT_EQ(DrawTextAt(0, 0, "", 0xFFFFFF, 0), 0);
  const int far[][2] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {-1000, 10}, {640, 0}, {0, 480}};
  // Text positioned far off screen, including extreme coordinates, must neither crash nor hang;
  // return values are not checked.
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

TEST_F(Backend, DrawingSurvivesPresent) {
  const int red = Image("red.bmp", SolidBmp(1, 1, 0xFF0000));
  for (int frame = 0; frame < 3; ++frame) {
    ClearScreen(0);
    // The red square moves 10 px each frame, so leftovers of an earlier frame would show at x 10
    // or 20.
    DrawImageStretched(10 * frame, 0, 10 * frame + 10, 10, red, 0);
    EXPECT_EQ(PresentFrame(), 0);
  }
  // Drawing after a present lands in the back buffer again.
  ClearScreen(0);
  DrawImageStretched(5, 5, 6, 6, red, 0);
  const std::vector<uint32_t> s = Screen();
  EXPECT_EQ(At(s, 5, 5), 0xFF0000u);
  // Only the latest drawing is in the back buffer; (25, 5) stays black.
  EXPECT_EQ(At(s, 25, 5), 0u);
}

TEST_F(Backend, KeyboardReadsNothingPressed) {
  uint8_t keys[256];
  // Filling with 7 shows that every one of the 256 entries is written, not just the pressed ones.
  std::fill(std::begin(keys), std::end(keys), 7);
  EXPECT_EQ(ReadKeyboard(keys), 0);
  EXPECT_EQ(std::count(std::begin(keys), std::end(keys), 0), 256);
  EXPECT_EQ(ReadKeyboard(nullptr), -1);
}

// A key pressed and released between two frames is seen down in exactly
// one snapshot: the one taken before the frame's messages are handled.
TEST_F(Backend, ATapBetweenFramesIsSeenOnce) {
  // Both events are queued before the snapshot, as if the key were tapped between frames.
  SDL_Event down{};
  down.type = SDL_KEYDOWN;
  down.key.keysym.scancode = SDL_SCANCODE_RETURN;
  SDL_Event up = down;
  up.type = SDL_KEYUP;
  SDL_PushEvent(&down);
  SDL_PushEvent(&up);
  uint8_t keys[256];
  ReadKeyboard(keys);
  // The pushed Return press must show at index 28; index 200 is another key that must stay 0.
  EXPECT_EQ(keys[28], 1);
  EXPECT_EQ(keys[200], 0);
  // Handling the messages drains the queue, so the next snapshot no longer sees the tap.
  EXPECT_EQ(ProcessMessages(), 0);
  ReadKeyboard(keys);
  EXPECT_EQ(keys[28], 0);
}

void PushWindowEvent(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  SDL_PushEvent(&event);
}

TEST_F(Backend, MessagesRunUntilQuit) {
  EXPECT_EQ(ProcessMessages(), 0);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(ProcessMessages(), -1);
  // Once quit has been seen, later calls keep returning -1 with nothing new queued.
  EXPECT_EQ(ProcessMessages(), -1) << "closed stays closed";
}

TEST_F(Backend, WindowCloseEndsTheGame) {
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(ProcessMessages(), -1);
}

TEST_F(Backend, InactiveWindowWaitsUntilActiveAgain) {
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  // SDL_PushEvent may be called from another thread; the focus-gained event is pushed 100 ms later
  // to end the wait.
  std::thread later([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ProcessMessages(), 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  later.join();
  // The lower bound of 90 ms rather than 100 allows for timer slack.
  EXPECT_GE(waited, std::chrono::milliseconds(90)) << "returned before the window was active";
}

TEST_F(Backend, CloseDuringPauseEndsTheWait) {
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  std::thread later([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  });
  EXPECT_EQ(ProcessMessages(), -1);
  later.join();
}

TEST_F(Backend, RestartsAfterEndLibrary) {
  EndLibrary();
  InitLibrary();
  SelectBackBuffer(-2);
  EXPECT_EQ(ProcessMessages(), 0);
  const int red = Image("red.bmp", SolidBmp(1, 1, 0xFF0000));
  ASSERT_GE(red, 0);
  ClearScreen(0);
  DrawImageStretched(0, 0, 1, 1, red, 0);
  EXPECT_EQ(At(Screen(), 0, 0), 0xFF0000u);
}

// ---- without a display, and the single-instance lock ----

TEST(BackendWithoutDisplay, EverythingIsAHarmlessNoOp) {
  Scratch scratch;
  UseDummyDrivers(scratch.dir);
  // Set after UseDummyDrivers so it overrides the dummy video driver and InitLibrary fails.
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  ChangeWindowMode(1);
  EXPECT_EQ(InitLibrary(), -1);
  SelectBackBuffer(-2);
  SetWindowTitle("Sorakake");
  SetWindowResizable(1, 1);
  EXPECT_EQ(ProcessMessages(), -1);
  WriteFile(scratch.dir / "a.bmp", SolidBmp(2, 2, 0xFFFFFF));
  WriteFile(scratch.dir / "a.wav", Wav(44100, 2, 0.1));
  EXPECT_EQ(LoadImage("a.bmp", 0), -1);
  int handles[3] = {0, 0, 0};
  // Even on failure, the handles are filled with -1.
  EXPECT_EQ(LoadImageStrip("a.bmp", 3, 3, 1, 1, 1, handles, 0), -1);
  EXPECT_EQ(handles[0], -1);
  EXPECT_EQ(LoadSound("a.wav", 3, -1), -1);
  uint8_t keys[256];
  ReadKeyboard(keys);
  EXPECT_EQ(std::count(std::begin(keys), std::end(keys), 0), 256);
  ClearScreen(0);
  DrawImageStretched(0, 0, 10, 10, 0, 1);
  DrawTextAt(0, 0, "text", 0xFFFFFF, 0);
  StartSound(0, kPlayLoop, 1);
  SetSoundVolume(100, 0);
  StopSound(0);
  PresentFrame();
  EXPECT_EQ(ProcessMessages(), -1);
  EndLibrary();
  // EndLibrary runs first, and the log must then say that there was no display.
  EXPECT_NE(ReadText(scratch.dir / "Log.txt").find("no display"), std::string::npos);
  // Removes the override from the process environment for later tests.
  unsetenv("SDL_VIDEODRIVER");
}

// Holds a lock file the way a running copy of the game would.
struct HeldLock {
  int fd = -1;
  explicit HeldLock(const fs::path& path) {
    // Opens or creates the file readable only by its owner, then tries a non-blocking exclusive
    // flock every 20 ms for up to 10 s.
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (std::chrono::steady_clock::now() > limit) {
        // On timeout the descriptor is closed and fd set to -1, which callers treat as "lock not
        // held"; a failed open also leaves fd negative.
        close(fd);
        fd = -1;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  ~HeldLock() {
    // Closing the descriptor drops the flock.
    if (fd >= 0) close(fd);
  }
};

TEST(SingleInstanceDeathTest, SecondCopyEndsAtOnceWithStatusZero) {
  Scratch scratch;
  UseDummyDrivers(scratch.dir);
  SetSingleInstance("sorakake", "Sorakake is already running");
  HeldLock running(scratch.dir / "sorakake.lock");
  ASSERT_GE(running.fd, 0);
  // The death test runs InitLibrary in a child process; it must exit with status 0 and print text
  // matching "already running".
  EXPECT_EXIT(InitLibrary(), ::testing::ExitedWithCode(0), "already running");
  // No Log.txt in the folder shows the second copy stopped before opening a log.
  EXPECT_FALSE(fs::exists(scratch.dir / "Log.txt")) << "the running copy's log must survive";
}

TEST(SharedLockDeathTest, FallsBackToTmpWithoutAUsableRuntimeDir) {
  Scratch scratch;
  UseDummyDrivers(scratch.dir);
  SetSingleInstance("sorakake", "Sorakake is already running");
  // The fallback lock is per user: /tmp/sorakake-<uid>.lock.
  HeldLock running("/tmp/sorakake-" + std::to_string(getuid()) + ".lock");
  if (running.fd < 0) GTEST_SKIP() << "a copy of the game holds the shared lock";
  // An empty, relative or missing runtime directory must each fall back to the shared /tmp lock,
  // which this test holds.
  for (const char* runtimeDir : {"", "relative/dir", "/no/such/dir"}) {
    setenv("XDG_RUNTIME_DIR", runtimeDir, 1);
    EXPECT_EXIT(InitLibrary(), ::testing::ExitedWithCode(0), "already running") << runtimeDir;
  }
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EXIT(InitLibrary(), ::testing::ExitedWithCode(0), "already running") << "unset";
}

TEST(SingleInstance, EndLibraryReleasesTheLock) {
  Scratch scratch;
  UseDummyDrivers(scratch.dir);
  SetSingleInstance("sorakake", "Sorakake is already running");
  ASSERT_EQ(InitLibrary(), 0);
  {
    // Opening without O_CREAT succeeds only if InitLibrary created the lock file in the scratch
    // runtime directory.
    const int fd = open((scratch.dir / "sorakake.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << "the lock lives in XDG_RUNTIME_DIR";
    // flock locks belong to each open file description, so this second open in the same process
    // still conflicts with the game's lock.
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0) << "held while the game runs";
    close(fd);
  }
  EndLibrary();
  // HeldLock retries for up to 10 s, so a negative fd means the lock stayed taken after
  // EndLibrary.
  HeldLock after(scratch.dir / "sorakake.lock");
  EXPECT_GE(after.fd, 0) << "free once the game has ended";
}

}  // namespace
