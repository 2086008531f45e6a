// What the SDL backend's tests share.
#include "tests/sdl/sdl_test_support.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>

// Fontconfig 2.14 loses a few blocks while parsing its configuration files;
// that is not ours to fix, and would fail every case in a sanitizer build.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace sdltest {

namespace {

// Appends the low byte and then the high byte, the little-endian order that BMP and WAV headers
// use; 0x1234 becomes the bytes 0x34, 0x12.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// Two Put16 calls, low half first, so the four bytes come out least significant first.
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

}  // namespace

// The stream is a temporary, flushed and closed at the end of the statement; binary mode keeps the
// bytes unchanged, and a failed open or write is not reported.
void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Reads the whole file; a file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Asks the shell whether the command exists; std::system gives 0 only when `command -v` found it.
bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Each row of 3-byte pixels is padded to a multiple of 4 bytes, so w = 2 gives 6 bytes rounded to
// 8; 54 is the 14-byte file header plus the 40-byte info header, where the pixels begin.
std::string Bmp(int w, int h, const std::vector<uint32_t>& pixels) {
  const int rowBytes = (w * 3 + 3) & ~3;
  std::string out = "BM";
  Put32(out, 54 + rowBytes * h);
  Put32(out, 0);
  Put32(out, 54);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(w));
  Put32(out, static_cast<uint32_t>(h));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, rowBytes * h);
  Put32(out, 2835);
  Put32(out, 2835);
  Put32(out, 0);
  Put32(out, 0);
  // A positive height means bottom-up, so the bottom row is written first.
  for (int y = h - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
      // Pixels are stored blue, green, red.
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
  return Bmp(w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, colour));
}

// frames = rate * seconds, truncated; with 44100, 2 channels and 0.1 s that is 4410 frames and
// 17640 data bytes. The RIFF size counts the 36 header bytes after it plus the data.
std::string Wav(int rate, int channels, double seconds) {
  const uint32_t frames = static_cast<uint32_t>(rate * seconds);
  const uint32_t dataBytes = frames * channels * 2;
  std::string out = "RIFF";
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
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
    // The sign flips every 50 frames, a square wave with a period of 100 frames; -2000 is stored
    // as its two's-complement bit pattern.
    const uint16_t sample = (i / 50) % 2 ? 2000 : static_cast<uint16_t>(-2000);
    for (int c = 0; c < channels; ++c) Put16(out, sample);
  }
  return out;
}

// `folder` is declared before `dir`, so the folder exists before this points the data root and the
// log folder into it.
Scratch::Scratch() {
  SetDataRoot(dir.c_str());
  SetLogFolder(dir.c_str());
}

// Puts the data root back to "." and the log folder back to unset, so the next test does not write
// into a removed folder.
Scratch::~Scratch() {
  SetDataRoot(".");
  SetLogFolder(nullptr);
}

// Overwrites any value already set. The single-instance lock lives in XDG_RUNTIME_DIR, so each
// test gets its own lock.
void UseDummyDrivers(const fs::path& runtimeDir) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
}

void PushWindowEvent(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  SDL_PushEvent(&event);
}

void PushKey(Uint32 type, SDL_Scancode scancode, bool repeat, Uint16 mod) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  event.key.repeat = repeat ? 1 : 0;
  SDL_PushEvent(&event);
}

// The drivers must be chosen before InitLibrary opens SDL; the failing ASSERT stops the test
// before its body runs.
void BackendTest::SetUp() {
  UseDummyDrivers(scratch_.dir);
  ChangeWindowMode(1);
  InitLibrary();
  SelectBackBuffer(-2);
  SetWindowTitle("Sorakake\u3000ver1.02");
  SetWindowResizable(1, 1);
  ASSERT_NE(Renderer(), nullptr) << "the backend did not open on the dummy driver";
}

void BackendTest::TearDown() { EndLibrary(); }

// Takes the first window SDL knows among IDs 1 to 63.
SDL_Window* BackendTest::Window() {
  for (Uint32 id = 1; id < 64; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  }
  return nullptr;
}

SDL_Renderer* BackendTest::Renderer() {
  SDL_Window* window = Window();
  return window ? SDL_GetRenderer(window) : nullptr;
}

// The back buffer is read as 640 by 480, with a row pitch of 640 * 4 bytes; the alpha byte is
// masked off to leave 0xRRGGBB.
std::vector<uint32_t> BackendTest::Screen() {
  std::vector<uint32_t> pixels(640 * 480);
  EXPECT_EQ(SDL_RenderReadPixels(Renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), 640 * 4), 0)
      << SDL_GetError();
  for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
  return pixels;
}

int BackendTest::Image(const char* name, const std::string& bytes) const {
  WriteFile(Path(name), bytes);
  return LoadImage(Path(name).c_str(), 0);
}

// The 4 by 4 picture is stretched over the whole 640 by 480 buffer.
int BackendTest::WhiteScreen() const {
  ClearScreen(0);
  const int white = Image("white.bmp", SolidBmp(4, 4, 0xFFFFFF));
  DrawImageStretched(0, 0, 640, 480, white, 0);
  return white;
}

}  // namespace sdltest
