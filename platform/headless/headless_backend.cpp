// The headless backend: decodes nothing and opens nothing but the files it
// is asked to load, so every frame of the game runs the same without a
// window or a sound device.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/common/asset_checks.h"
#include "platform/common/data_files.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

// Enough of a file to find a picture's size or a sound's format.
constexpr size_t kHeaderBytes = 64 * 1024;

// A stage file served from memory, being read.
struct ServedRead {
  const std::string* bytes = nullptr;
  size_t at = 0;
};

struct Headless {
  std::vector<std::string> imagePaths;
  std::vector<std::string> soundPaths;
  std::vector<HeadlessKeyRun> script;
  std::vector<int> padButtons;
  size_t runIndex = 0;     // the run that holds frame runStart
  int64_t runStart = 0;
  int64_t presented = 0;
  bool recordAudio = true;
  bool recordDraws = true;
  std::vector<std::string> audio;
  std::vector<HeadlessDraw> draws;
  std::map<std::string, std::string> served;
  std::vector<ServedRead> servedReads;  // handles from kServedHandles on
};

// The backend's whole state, like a device's: one per process.
Headless g;

// Handles of served files sit above those of files on disk.
constexpr int kServedHandles = 1 << 20;

// The real game loads a file only if it can read it and its header passes;
// a header this backend cannot judge is taken as the decoder would take a
// good one, so placeholder files in test folders load.
bool Loadable(const char* path, bool picture) {
  std::vector<uint8_t> head;
  if (auto it = g.served.find(path); it != g.served.end()) {
    head.assign(it->second.begin(), it->second.begin() + std::min(it->second.size(), kHeaderBytes));
  } else {
    datafiles::Refusal refusal;
    if (!datafiles::ReadStart(path, head, kHeaderBytes, refusal)) return false;
  }
  assetchecks::Check check = picture ? assetchecks::CheckPicture(head.data(), head.size())
                                     : assetchecks::CheckSound(head.data(), head.size());
  return check.verdict != assetchecks::Verdict::Refused;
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
void HeadlessServeFile(const std::string& path, std::string bytes) { g.served[path] = std::move(bytes); }
void HeadlessSetScript(std::vector<HeadlessKeyRun> script) {
  g.script = std::move(script);
  g.runIndex = 0;
  g.runStart = 0;
}
void HeadlessSetRecording(bool audio, bool draws) {
  g.recordAudio = audio;
  g.recordDraws = draws;
}
void HeadlessHoldPadButtons(std::vector<int> buttons) { g.padButtons = std::move(buttons); }
int64_t HeadlessPresentedFrames() { return g.presented; }

const std::string* HeadlessImagePath(int handle) {
  const auto& paths = g.imagePaths;
  return handle >= 0 && static_cast<size_t>(handle) < paths.size() ? &paths[handle] : nullptr;
}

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

int SetDataRoot(const char* folder) {
  datafiles::SetRoot(folder);
  return 0;
}
int SetSingleInstance(const char*, const char*) { return 0; }
int SetLogFolder(const char*) { return 0; }
int ChangeWindowMode(int) { return 0; }
int InitLibrary() { return 0; }
int EndLibrary() { return 0; }
int SelectBackBuffer(int) { return 0; }
int SetWindowTitle(const char*) { return 0; }
int SetWindowResizable(int, int) { return 0; }

int LoadImage(const char* path, int) {
  if (!path || !Loadable(path, true)) return -1;
  g.imagePaths.push_back(path);
  return static_cast<int>(g.imagePaths.size() - 1);
}

int LoadImageStrip(const char* path, int count, int, int, int, int, int* handles, int) {
  if (!handles || count <= 0) return -1;
  bool ok = path && Loadable(path, true);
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
  if (!path || !Loadable(path, false)) return -1;
  g.soundPaths.push_back(path);
  return static_cast<int>(g.soundPaths.size() - 1);
}

int OpenDataFile(const char* path) {
  if (!path) return -1;
  if (auto it = g.served.find(path); it != g.served.end()) {
    g.servedReads.push_back({&it->second, 0});
    return kServedHandles + static_cast<int>(g.servedReads.size() - 1);
  }
  datafiles::Refusal refusal;
  return datafiles::OpenHandle(path, refusal);
}

int ReadDataFile(int handle, char* buffer, int size) {
  if (handle < kServedHandles) return datafiles::ReadHandle(handle, buffer, size);
  const size_t i = static_cast<size_t>(handle - kServedHandles);
  if (i >= g.servedReads.size() || !g.servedReads[i].bytes || !buffer || size < 0) return -1;
  ServedRead& r = g.servedReads[i];
  const size_t n = std::min(static_cast<size_t>(size), r.bytes->size() - r.at);
  std::memcpy(buffer, r.bytes->data() + r.at, n);
  r.at += n;
  return static_cast<int>(n);
}

int CloseDataFile(int handle) {
  if (handle < kServedHandles) return datafiles::CloseHandle(handle);
  const size_t i = static_cast<size_t>(handle - kServedHandles);
  if (i >= g.servedReads.size() || !g.servedReads[i].bytes) return -1;
  g.servedReads[i].bytes = nullptr;
  while (!g.servedReads.empty() && !g.servedReads.back().bytes) g.servedReads.pop_back();
  return 0;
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

int ReadPad(uint8_t buttons[kPadButtonCount]) {
  if (!buttons) return -1;
  std::fill(buttons, buttons + kPadButtonCount, 0);
  for (int b : g.padButtons) {
    if (b >= 0 && b < kPadButtonCount) buttons[b] = 1;
  }
  return 0;
}

int ProcessMessages() { return RunAt(g.presented) ? 0 : -1; }

int ClearScreen(int) { return 0; }

int DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int transparent) {
  const std::string* path = HeadlessImagePath(handle);
  if (path && g.recordDraws) g.draws.push_back({false, *path, x1, y1, x2, y2, transparent, 0, 0, 0});
  return 0;
}

int DrawTextAt(int x, int y, const char* text, uint32_t colour, uint32_t) {
  if (g.recordDraws && text) {
    g.draws.push_back(
        {true, text, x, y, 0, 0, 0, ColorRed(colour), ColorGreen(colour), ColorBlue(colour)});
  }
  return 0;
}

int PresentFrame() {
  g.presented += 1;
  return 0;
}
