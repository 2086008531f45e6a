// Control of the headless backend: no window and no sound device; the keys
// come from a script indexed by the number of presented frames, and every
// draw and sound call is recorded. Files are read under the data root as the
// real game reads them (only their headers: nothing is decoded), unless a test
// serves them from memory. Used by the trace runner, tools and tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct HeadlessKeyRun {
  int64_t frames;           // presented frames these keys stay down for
  std::vector<int> keys;    // DirectInput codes held down
};

struct HeadlessDraw {
  bool isText;
  std::string text;         // image path ("PATH#k" for a strip piece) or the text
  int x1, y1, x2, y2;       // image rectangle; text uses x1, y1
  int transparent;
  int r, g, b;              // text colour
};

// Forgets every handle, record, script, hook and served file; the window is
// open again. The data root stays.
void HeadlessReset();
// From now on `path` (relative to the data root, as the game names it) reads
// as these bytes, whatever is on disk.
void HeadlessServeFile(const std::string& path, std::string bytes);
// The path a picture handle was loaded from ("PATH#k" for a strip piece), or
// nullptr for a handle that is not one.
const std::string* HeadlessImagePath(int handle);
// The keys of each presented frame; once they run out the window closes.
void HeadlessSetScript(std::vector<HeadlessKeyRun> script);
// Gamepad buttons (PadButton) held from now until the next call; none after
// HeadlessReset. For tests: scripts hold keys only.
void HeadlessHoldPadButtons(std::vector<int> buttons);
// What gets recorded; turning both off makes frames cheap for searches.
void HeadlessSetRecording(bool audio, bool draws);
int64_t HeadlessPresentedFrames();

// Records since the last take, in call order.
std::vector<std::string> HeadlessTakeAudio();
std::vector<HeadlessDraw> HeadlessTakeDraws();
