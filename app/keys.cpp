// The per-key hold counters every binding of the game reads, the keys'
// names, and the gamepad's bindings.
#include <numeric>

#include "app/app.h"
#include "platform/platform.h"
#include "state/rules.h"

namespace {
// A key held for over a year would overflow its counter. Every rule reads the
// counter as "is 1", "at least 1" or modulo a repeat period (frames), so near
// the limit it is wound back by a multiple of every period, which none of
// them can tell apart.
constexpr int32_t kRepeatCycle = std::lcm(kTitleRepeat, kVolumeRepeat);
constexpr int32_t kWindBack = INT32_MAX / 2 / kRepeatCycle * kRepeatCycle;
constexpr int32_t kWindAt = INT32_MAX - kRepeatCycle;
}  // namespace

void AdvanceKeyCounter(int32_t& count, bool held) {
  if (!held) {
    count = 0;
    return;
  }
  if (count >= kWindAt) count -= kWindBack;
  count += 1;
}

namespace {

// A pad plays the keyboard: each button stands for a key, chosen by the
// scene, so every rule of the keys (press, held, repeat) is the pad's too.
struct PadBinding {
  int32_t scene;
  PadButton button;
  int key;
};

constexpr PadBinding kPadBindings[] = {
    // The title: the D-pad chooses the stage, A or Start takes it.
    {kSceneTitle, kPadLeft, KEY_LEFT},
    {kSceneTitle, kPadRight, KEY_RIGHT},
    {kSceneTitle, kPadUp, KEY_UP},
    {kSceneTitle, kPadDown, KEY_DOWN},
    {kSceneTitle, kPadA, KEY_ENTER},
    {kSceneTitle, kPadStart, KEY_ENTER},
    // Play: the D-pad runs, A jumps as up does, X retries, Back gives up.
    {kScenePlay, kPadLeft, KEY_LEFT},
    {kScenePlay, kPadRight, KEY_RIGHT},
    {kScenePlay, kPadUp, KEY_UP},
    {kScenePlay, kPadDown, KEY_DOWN},
    {kScenePlay, kPadA, KEY_UP},
    {kScenePlay, kPadX, KEY_R},
    {kScenePlay, kPadBack, KEY_G},
};

}  // namespace

int PadButtonKey(int32_t scene, int button) {
  for (const PadBinding& b : kPadBindings) {
    if (b.scene == scene && b.button == button) return b.key;
  }
  return -1;
}

int UpdateKeyCounters(KeyCounters& keys, int32_t scene) {
  uint8_t snapshot[256] = {};
  ReadKeyboard(snapshot);
  uint8_t pad[kPadButtonCount] = {};
  ReadPad(pad);
  for (int b = 0; b < kPadButtonCount; ++b) {
    int32_t& key = keys.padKey[b];
    if (!pad[b]) {
      key = 0;
      continue;
    }
    // Fixed while held, as a key is one key however long it is held: A taken
    // as Enter on the title does not turn into a jump in play, nor A held as
    // a jump into a fresh Enter when play gives up to the title.
    if (key == 0) key = PadButtonKey(scene, b);
    if (key > 0 && key < 256) snapshot[key] = 1;
  }
  for (int k = 0; k < 256; ++k) AdvanceKeyCounter(keys.count[k], snapshot[k] != 0);
  return 0;
}

const KeyName kKeyNames[12] = {
    {"Left", KEY_LEFT}, {"Right", KEY_RIGHT}, {"Up", KEY_UP}, {"Down", KEY_DOWN},
    {"Enter", KEY_ENTER}, {"R", KEY_R}, {"U", KEY_U}, {"I", KEY_I},
    {"O", KEY_O}, {"P", KEY_P}, {"G", KEY_G}, {"K", KEY_K},
};

int KeyCodeOfName(const std::string& name) {
  for (const KeyName& k : kKeyNames) {
    if (name == k.name) return k.code;
  }
  return -1;
}

const char* KeyNameOfCode(int code) {
  for (const KeyName& k : kKeyNames) {
    if (code == k.code) return k.name;
  }
  return nullptr;
}
