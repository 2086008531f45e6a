// The browser's keys by their KeyboardEvent.code names.
#include "platform/web/key_names.h"

#include <cstring>

namespace keynames {

namespace {

struct NamedKey {
  const char* code;
  int usage;
};

// KeyboardEvent.code names the physical key; the USB HID usage numbers the
// same keys, and the shared key code table maps those to DirectInput scan codes.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", 40}, {"Escape", 41}, {"Backspace", 42}, {"Tab", 43}, {"Space", 44},
    {"Minus", 45}, {"Equal", 46}, {"BracketLeft", 47}, {"BracketRight", 48},
    {"Backslash", 49}, {"Semicolon", 51}, {"Quote", 52}, {"Backquote", 53},
    {"Comma", 54}, {"Period", 55}, {"Slash", 56}, {"CapsLock", 57},
    {"PrintScreen", 70}, {"ScrollLock", 71}, {"Pause", 72}, {"Insert", 73},
    {"Home", 74}, {"PageUp", 75}, {"Delete", 76}, {"End", 77}, {"PageDown", 78},
    {"ArrowRight", 79}, {"ArrowLeft", 80}, {"ArrowDown", 81}, {"ArrowUp", 82},
    {"NumLock", 83}, {"NumpadDivide", 84}, {"NumpadMultiply", 85},
    {"NumpadSubtract", 86}, {"NumpadAdd", 87}, {"NumpadEnter", 88},
    {"Numpad1", 89}, {"Numpad2", 90}, {"Numpad3", 91}, {"Numpad4", 92},
    {"Numpad5", 93}, {"Numpad6", 94}, {"Numpad7", 95}, {"Numpad8", 96},
    {"Numpad9", 97}, {"Numpad0", 98}, {"NumpadDecimal", 99},
    {"IntlBackslash", 100}, {"ContextMenu", 101}, {"NumpadEqual", 103},
    {"NumpadComma", 133}, {"IntlRo", 135}, {"KanaMode", 136}, {"IntlYen", 137},
    {"Convert", 138}, {"NonConvert", 139},
    {"ControlLeft", 224}, {"ShiftLeft", 225}, {"AltLeft", 226}, {"MetaLeft", 227},
    {"ControlRight", 228}, {"ShiftRight", 229}, {"AltRight", 230}, {"MetaRight", 231},
    // Older browsers' names of the Windows keys.
    {"OSLeft", 227}, {"OSRight", 231},
};

// "KeyA".."KeyZ", "Digit0".."Digit9", "F1".."F15"; -1 for anything else.
int PatternedUsage(const char* code) {
  if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == '\0') {
    return 4 + (code[3] - 'A');
  }
  if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == '\0') {
    return code[5] == '0' ? 39 : 30 + (code[5] - '1');
  }
  if (code[0] == 'F' && code[1] >= '1' && code[1] <= '9') {
    int n = code[1] - '0';
    if (code[2] >= '0' && code[2] <= '9' && code[3] == '\0') {
      n = n * 10 + (code[2] - '0');
    } else if (code[2] != '\0') {
      return -1;
    }
    if (n <= 12) return 57 + n;
    if (n <= 15) return 104 + (n - 13);
  }
  return -1;
}

constexpr int kF1 = 58, kF12 = 69, kF13 = 104, kF15 = 106;
constexpr int kEscape = 41, kTab = 43;

}  // namespace

int HidUsageOfCode(const char* code) {
  if (!code) return -1;
  const int patterned = PatternedUsage(code);
  if (patterned >= 0) return patterned;
  for (const NamedKey& key : kNamedKeys) {
    if (std::strcmp(key.code, code) == 0) return key.usage;
  }
  return -1;
}

bool KeepFromBrowser(int hidUsage, bool withCtrlAltOrMeta) {
  if (hidUsage < 0 || withCtrlAltOrMeta) return false;
  const bool functionKey = (hidUsage >= kF1 && hidUsage <= kF12) || (hidUsage >= kF13 && hidUsage <= kF15);
  // Escape leaves full screen and Tab reaches the browser's own controls.
  return !functionKey && hidUsage != kEscape && hidUsage != kTab;
}

}  // namespace keynames
