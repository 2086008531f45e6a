// The per-key hold counters every binding of the game reads.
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

int UpdateKeyCounters(KeyCounters& keys) {
  uint8_t snapshot[256] = {};
  ReadKeyboard(snapshot);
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
