// The keyboard table every backend shares: USB HID usages (SDL scancodes) to
// DirectInput scan codes.
#include "platform/common/key_codes.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

namespace {

using keycodes::DirectInputScanCode;

// USB HID numbers letters A..Z as 4..29 and the digits 1..9, 0 as 30..39.
int UsageOfLetter(char c) { return 4 + (c - 'A'); }
// USB HID puts 0 after 9, so '0' is 39 and '1' to '9' are 30 to 38.
int UsageOfDigit(char c) { return c == '0' ? 39 : 30 + (c - '1'); }

// The arrows, Enter and the letter keys the game polls each need their exact DirectInput code.
TEST(DirectInputScanCode, KeysTheGameReads) {
  struct Case {
    const char* name;
    int usage;
    int dik;
  };
  const Case cases[] = {
      {"Left", 80, 203}, {"Right", 79, 205}, {"Up", 82, 200}, {"Down", 81, 208},
      {"Enter", 40, 28}, {"R", UsageOfLetter('R'), 19}, {"U", UsageOfLetter('U'), 22},
      {"I", UsageOfLetter('I'), 23}, {"O", UsageOfLetter('O'), 24}, {"P", UsageOfLetter('P'), 25},
      {"G", UsageOfLetter('G'), 34}, {"K", UsageOfLetter('K'), 37},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectInputScanCode(c.usage), c.dik) << c.name;
}

TEST(DirectInputScanCode, MainBlockRowsRunInOrder) {
  struct Row {
    std::string keys;
    int firstDik;
    bool digits;
  };
  const Row rows[] = {
      {"1234567890", 2, true}, {"QWERTYUIOP", 16, false}, {"ASDFGHJKL", 30, false}, {"ZXCVBNM", 44, false}};
  for (const Row& row : rows) {
    for (size_t i = 0; i < row.keys.size(); ++i) {
      const int usage = row.digits ? UsageOfDigit(row.keys[i]) : UsageOfLetter(row.keys[i]);
      EXPECT_EQ(DirectInputScanCode(usage), row.firstDik + static_cast<int>(i)) << row.keys[i];
    }
  }
  // F1 to F10 are HID 58 to 67 and DirectInput 59 to 68, so here one offset fits all ten. F11 and
  // F12 leave that run and are checked separately.
  for (int f = 0; f < 10; ++f) EXPECT_EQ(DirectInputScanCode(58 + f), 59 + f) << "F" << f + 1;
}

TEST(DirectInputScanCode, OtherKeys) {
  struct Case {
    const char* name;
    int usage;
    int dik;
  };
  const Case cases[] = {
      {"Escape", 41, 1},       {"minus", 45, 12},       {"equals", 46, 13},     {"Backspace", 42, 14},
      {"Tab", 43, 15},         {"[", 47, 26},           {"]", 48, 27},          {"LCtrl", 224, 29},
      {";", 51, 39},           {"'", 52, 40},           {"`", 53, 41},          {"LShift", 225, 42},
      {"backslash", 49, 43},   {",", 54, 51},           {".", 55, 52},          {"/", 56, 53},
      {"RShift", 229, 54},     {"keypad *", 85, 55},    {"LAlt", 226, 56},      {"Space", 44, 57},
      {"CapsLock", 57, 58},    {"F11", 68, 87},         {"F12", 69, 88},        {"keypad Enter", 88, 156},
      {"RCtrl", 228, 157},     {"RAlt", 230, 184},      {"Home", 74, 199},      {"PageUp", 75, 201},
      {"End", 77, 207},        {"PageDown", 78, 209},   {"Insert", 73, 210},    {"Delete", 76, 211},
      {"keypad 7", 95, 71},    {"keypad 8", 96, 72},    {"keypad 9", 97, 73},   {"keypad 4", 92, 75},
      {"keypad 5", 93, 76},    {"keypad 6", 94, 77},    {"keypad 1", 89, 79},   {"keypad 2", 90, 80},
      {"keypad 3", 91, 81},    {"keypad 0", 98, 82},    {"keypad .", 99, 83},   {"keypad -", 86, 74},
      {"keypad +", 87, 78},    {"keypad /", 84, 181},   {"NumLock", 83, 69},
  };
  for (const Case& c : cases) EXPECT_EQ(DirectInputScanCode(c.usage), c.dik) << c.name;
}

TEST(DirectInputScanCode, UnmappedAndOutOfRangeGiveMinusOne) {
  // Usages 0 to 3 carry no key in USB HID, and 256 and above lie past the table. Negative values
  // and the int extremes check that the lookup bounds its index.
  const int unmapped[] = {0, 1, 2, 3, 102 /* power */, 127 /* mute */, 232, 255, 256, 511, 512,
                          -1, 100000, INT_MIN, INT_MAX};
  for (int usage : unmapped) EXPECT_EQ(DirectInputScanCode(usage), -1) << usage;
}

TEST(DirectInputScanCode, NoTwoKeysShareACodeButTheTwoBackslashes) {
  std::map<int, int> seen;  // DirectInput code -> USB HID usage
  // Every usage below 512 is scanned in turn. Each mapped code must lie in 1 to 255 and appear
  // only once.
  for (int usage = 0; usage < 512; ++usage) {
    const int dik = DirectInputScanCode(usage);
    if (dik == -1) continue;
    EXPECT_GE(dik, 1) << usage;
    EXPECT_LE(dik, 255) << usage;
    auto [it, fresh] = seen.emplace(dik, usage);
    // The ISO key beside Return (50) sits where the US backslash (49) is.
    if (!fresh) {
      // The only repeat allowed is ISO usage 50 meeting the code already taken by 49. Because the
      // scan runs upward, 49 is always the one seen first.
      EXPECT_TRUE(it->second == 49 && usage == 50) << usage << " repeats code " << dik;
    }
  }
}

}  // namespace
