// What the SDL backend's tests share: files they write, a private folder per
// test process, and a backend opened on SDL's dummy video and audio drivers.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tools/scratch/scratch_folder.h"

namespace sdltest {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes);
std::string ReadText(const fs::path& path);
bool HaveTool(const char* name);

// A 24-bit bottom-up BMP; pixels are 0xRRGGBB, row by row from the top.
std::string Bmp(int w, int h, const std::vector<uint32_t>& pixels);
std::string SolidBmp(int w, int h, uint32_t colour);
// 16-bit PCM, a quiet square wave so decoders have something to chew; the
// header says `channels` whatever it is.
std::string Wav(int rate, int channels, double seconds);

// A private folder, the data root and the log folder while it lives: lock
// file, Log.txt, assets.
struct Scratch {
  ScratchFolder folder{"sdl-test"};
  fs::path dir = folder.path;
  Scratch();
  ~Scratch();
};

void UseDummyDrivers(const fs::path& runtimeDir);

// Polls until the condition holds or the (generous) limit passes.
template <typename Condition>
bool Eventually(Condition condition) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void PushWindowEvent(Uint8 what);
void PushKey(Uint32 type, SDL_Scancode scancode, bool repeat = false, Uint16 mod = KMOD_NONE);

// The backend opened as the game opens it, in a private folder.
class BackendTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static SDL_Window* Window();
  static SDL_Renderer* Renderer();
  // The back buffer as 0xRRGGBB; drawing goes there between frames.
  static std::vector<uint32_t> Screen();
  static uint32_t At(const std::vector<uint32_t>& screen, int x, int y) { return screen[y * 640 + x]; }

  std::string Log() const { return ReadText(scratch_.dir / "Log.txt"); }
  fs::path Path(const char* name) const { return scratch_.dir / name; }
  // Writes a picture into the folder and loads it.
  int Image(const char* name, const std::string& bytes) const;
  // A white back buffer; gives the white picture's handle.
  int WhiteScreen() const;

  Scratch scratch_;
};

}  // namespace sdltest
