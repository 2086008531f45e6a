// The browser's keys: KeyboardEvent.code to the game's scan codes, and which
// keys stay away from the browser.
#include "platform/web/key_names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/common/key_codes.h"

namespace {

// The game's scan code of a KeyboardEvent.code, through the shared key table.
int Dik(const char* code) { return keycodes::DirectInputScanCode(keynames::HidUsageOfCode(code)); }

TEST(HidUsageOfCode, KeysTheGameReadsGetTheNativeScanCodes) {
  struct Case {
    const char* code;
    int dik;
  };
  const Case cases[] = {
      {"ArrowLeft", 203}, {"ArrowRight", 205}, {"ArrowUp", 200}, {"ArrowDown", 208},
      {"Enter", 28},      {"KeyR", 19},        {"KeyU", 22},     {"KeyI", 23},
      {"KeyO", 24},       {"KeyP", 25},        {"KeyG", 34},     {"KeyK", 37},
  };
  // The streamed name marks which code failed, since every case runs in one test.
  for (const Case& c : cases) EXPECT_EQ(Dik(c.code), c.dik) << c.code;
}

TEST(HidUsageOfCode, MainBlockAndFunctionKeys) {
  struct Row {
    const char* keys;
    const char* prefix;
    int firstDik;
  };
  const Row rows[] = {
      {"1234567890", "Digit", 2}, {"QWERTYUIOP", "Key", 16}, {"ASDFGHJKL", "Key", 30}, {"ZXCVBNM", "Key", 44}};
  // Each row's keys get consecutive scan codes from its first one; "KeyW" is the second letter of
  // QWERTYUIOP, so it expects 16 + 1 = 17.
  for (const Row& row : rows) {
    for (int i = 0; row.keys[i]; ++i) {
      const std::string code = std::string(row.prefix) + row.keys[i];
      EXPECT_EQ(Dik(code.c_str()), row.firstDik + i) << code;
    }
  }
  // F1 to F10 run on from 59 to 68 (58 + f); F11 and F12 break that run, and F13 and F15 jump
  // again, so they are checked one by one.
  for (int f = 1; f <= 10; ++f) EXPECT_EQ(Dik(("F" + std::to_string(f)).c_str()), 58 + f) << "F" << f;
  EXPECT_EQ(Dik("F11"), 87);
  EXPECT_EQ(Dik("F12"), 88);
  EXPECT_EQ(Dik("F13"), 0x64);
  EXPECT_EQ(Dik("F15"), 0x66);
}

TEST(HidUsageOfCode, OtherKeys) {
  struct Case {
    const char* code;
    int dik;
  };
  // "OSLeft" is checked as a second name for the same key as "MetaLeft", both giving 219.
  const Case cases[] = {
      {"Escape", 1},         {"Minus", 12},         {"Equal", 13},        {"Backspace", 14},
      {"Tab", 15},           {"BracketLeft", 26},   {"BracketRight", 27}, {"ControlLeft", 29},
      {"Semicolon", 39},     {"Quote", 40},         {"Backquote", 41},    {"ShiftLeft", 42},
      {"Backslash", 43},     {"Comma", 51},         {"Period", 52},       {"Slash", 53},
      {"ShiftRight", 54},    {"NumpadMultiply", 55}, {"AltLeft", 56},     {"Space", 57},
      {"CapsLock", 58},      {"NumpadEnter", 156},  {"ControlRight", 157}, {"AltRight", 184},
      {"Home", 199},         {"PageUp", 201},       {"End", 207},         {"PageDown", 209},
      {"Insert", 210},       {"Delete", 211},       {"Numpad7", 71},      {"Numpad0", 82},
      {"NumpadDecimal", 83}, {"NumpadSubtract", 74}, {"NumpadAdd", 78},   {"NumpadDivide", 181},
      {"NumLock", 69},       {"MetaLeft", 219},     {"OSLeft", 219},      {"MetaRight", 220},
      {"IntlBackslash", 0x56}, {"IntlYen", 0x7D},   {"IntlRo", 0x73},     {"Convert", 0x79},
      {"NonConvert", 0x7B},  {"KanaMode", 0x70},    {"ContextMenu", 0xDD},
  };
  for (const Case& c : cases) EXPECT_EQ(Dik(c.code), c.dik) << c.code;
}

TEST(HidUsageOfCode, UnknownAndMalformedNamesHaveNoKey) {
  // Names must match exactly: a change of case, an extra leading or trailing character, the wrong
  // kind of character after a prefix, and F numbers outside 1 to 15 all count as no key.
  const char* names[] = {"",      "Key",    "KeyAA", "Keya",    "Key1",  "Digit",        "Digit10",
                         "DigitA", "F",     "F0",    "F16",     "F1x",   "F123",         "Fn",
                         "arrowleft", "ArrowLeftX", "Unidentified", "AudioVolumeMute", " Enter"};
  for (const char* name : names) EXPECT_EQ(keynames::HidUsageOfCode(name), -1) << "'" << name << "'";
  // A null pointer gives -1 like an unknown name.
  EXPECT_EQ(keynames::HidUsageOfCode(nullptr), -1);
}

TEST(KeepFromBrowser, KeysThatWouldScrollStayWithTheGame) {
  struct Case {
    const char* code;
    bool modifier;
    bool kept;
  };
  // KeepFromBrowser is given the HID usage, not the name, plus whether a modifier is held; a
  // modifier sends even a key the game keeps, such as KeyR, back to the browser.
  const Case cases[] = {
      {"ArrowUp", false, true},  {"ArrowDown", false, true}, {"Space", false, true},  {"PageDown", false, true},
      {"Home", false, true},     {"Enter", false, true},     {"KeyR", false, true},   {"KeyK", false, true},
      // The browser's own: reload, full screen, tools, focus, leaving full screen, shortcuts.
      {"F5", false, false},      {"F11", false, false},      {"F12", false, false},   {"Tab", false, false},
      {"Escape", false, false},  {"KeyR", true, false},      {"ArrowLeft", true, false},
      {"AudioVolumeUp", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keynames::KeepFromBrowser(keynames::HidUsageOfCode(c.code), c.modifier), c.kept)
        << c.code << (c.modifier ? " with a modifier" : "");
  }
}

}  // namespace
