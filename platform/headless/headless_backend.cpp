// The headless backend: decodes nothing and opens nothing but the files it
// is asked to load, so every frame of the game runs the same without a
// window or a sound device.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

namespace {

struct Headless {
  std::vector<std::string> imagePaths;
  std::vector<std::string> soundPaths;
  std::vector<HeadlessKeyRun> script;
  size_t runIndex = 0;     // the run that holds frame runStart
  int64_t runStart = 0;
  std::function<void(int64_t)> presentHook;
  int64_t presented = 0;
  bool recordAudio = true;
  bool recordDraws = true;
  std::vector<std::string> audio;
  std::vector<HeadlessDraw> draws;
};

// The backend's whole state, like a device's: one per process.
Headless g;

bool FileExists(const char* path) {
  if (std::FILE* f = std::fopen(path, "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}

const std::string* ImagePath(int handle) {
  const auto& paths = g.imagePaths;
  return handle >= 0 && static_cast<size_t>(handle) < paths.size() ? &paths[handle] : nullptr;
}

const std::string* SoundPath(int handle) {
  const auto& paths = g.soundPaths;
  return handle >= 0 && static_cast<size_t>(handle) < paths.size() ? &paths[handle] : nullptr;
}

void RecordAudio(const std::string& call) {
  if (g.recordAudio) g.audio.push_back(call);
}

// The keys of the frame after `presented` frames, or nullptr past the script.
// Frames only move forward, so the search resumes where it last stopped.
const HeadlessKeyRun* RunAt(int64_t presented) {
  if (presented < g.runStart) {
    g.runIndex = 0;
    g.runStart = 0;
  }
  while (g.runIndex < g.script.size() && presented >= g.runStart + g.script[g.runIndex].frames) {
    g.runStart += g.script[g.runIndex].frames;
    g.runIndex += 1;
  }
  return g.runIndex < g.script.size() ? &g.script[g.runIndex] : nullptr;
}

}  // namespace

void HeadlessReset() { g = Headless{}; }
void HeadlessSetScript(std::vector<HeadlessKeyRun> script) {
  g.script = std::move(script);
  g.runIndex = 0;
  g.runStart = 0;
}
void HeadlessSetPresentHook(std::function<void(int64_t)> hook) { g.presentHook = std::move(hook); }
void HeadlessSetRecording(bool audio, bool draws) {
  g.recordAudio = audio;
  g.recordDraws = draws;
}
int64_t HeadlessPresentedFrames() { return g.presented; }

std::vector<std::string> HeadlessTakeAudio() {
  std::vector<std::string> out;
  out.swap(g.audio);
  return out;
}

std::vector<HeadlessDraw> HeadlessTakeDraws() {
  std::vector<HeadlessDraw> out;
  out.swap(g.draws);
  return out;
}

int ChangeWindowMode(int) { return 0; }
int InitLibrary() { return 0; }
int EndLibrary() { return 0; }
int SelectBackBuffer(int) { return 0; }
int SetWindowTitle(const char*) { return 0; }
int SetWindowResizable(int, int) { return 0; }

int LoadImage(const char* path, int) {
  if (!FileExists(path)) return -1;
  g.imagePaths.push_back(path);
  return static_cast<int>(g.imagePaths.size() - 1);
}

int LoadImageStrip(const char* path, int count, int, int, int, int, int* handles, int) {
  bool ok = FileExists(path);
  for (int k = 0; k < count; ++k) {
    if (!ok) {
      handles[k] = -1;
      continue;
    }
    g.imagePaths.push_back(std::string(path) + "#" + std::to_string(k));
    handles[k] = static_cast<int>(g.imagePaths.size() - 1);
  }
  return ok ? 0 : -1;
}

int LoadSound(const char* path, int, int) {
  if (!FileExists(path)) return -1;
  g.soundPaths.push_back(path);
  return static_cast<int>(g.soundPaths.size() - 1);
}

int SetSoundVolume(int volume, int handle) {
  if (const std::string* path = SoundPath(handle)) RecordAudio("volume " + *path + " " + std::to_string(volume));
  return 0;
}

int StartSound(int handle, int mode, int) {
  if (const std::string* path = SoundPath(handle)) RecordAudio((mode == kPlayLoop ? "loop " : "play ") + *path);
  return 0;
}

int StopSound(int handle) {
  if (const std::string* path = SoundPath(handle)) RecordAudio("stop " + *path);
  return 0;
}

int ReadKeyboard(uint8_t keys[256]) {
  std::fill(keys, keys + 256, 0);
  if (const HeadlessKeyRun* run = RunAt(g.presented)) {
    for (int k : run->keys) {
      if (k >= 0 && k < 256) keys[k] = 1;
    }
  }
  return 0;
}

int ProcessMessages() { return RunAt(g.presented) ? 0 : -1; }

int ClearScreen(int) { return 0; }

int DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int transparent) {
  const std::string* path = ImagePath(handle);
  if (path && g.recordDraws) g.draws.push_back({false, *path, x1, y1, x2, y2, transparent, 0, 0, 0});
  return 0;
}

int DrawTextAt(int x, int y, const char* text, uint32_t colour, uint32_t) {
  if (g.recordDraws) {
    g.draws.push_back(
        {true, text, x, y, 0, 0, 0, ColorRed(colour), ColorGreen(colour), ColorBlue(colour)});
  }
  return 0;
}

int PresentFrame() {
  g.presented += 1;
  if (g.presentHook) g.presentHook(g.presented);
  return 0;
}
