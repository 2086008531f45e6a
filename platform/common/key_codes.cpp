// The keyboard table every backend shares.
#include "platform/common/key_codes.h"

#include <array>
#include <cstdint>

namespace keycodes {
namespace {

struct KeyPair {
  int usage;  // USB HID usage (keyboard page)
  int dik;    // DirectInput scan code
};

// DirectInput numbers are the PC/AT set-1 make codes (0xE0-prefixed keys
// with bit 7 set).
constexpr KeyPair kKeyPairs[] = {
    // Letters A..Z are usages 4..29.
    {4, 0x1E}, {5, 0x30}, {6, 0x2E}, {7, 0x20}, {8, 0x12}, {9, 0x21}, {10, 0x22},
    {11, 0x23}, {12, 0x17}, {13, 0x24}, {14, 0x25}, {15, 0x26}, {16, 0x32},
    {17, 0x31}, {18, 0x18}, {19, 0x19}, {20, 0x10}, {21, 0x13}, {22, 0x1F},
    {23, 0x14}, {24, 0x16}, {25, 0x2F}, {26, 0x11}, {27, 0x2D}, {28, 0x15},
    {29, 0x2C},
    // Digits 1..9, 0.
    {30, 0x02}, {31, 0x03}, {32, 0x04}, {33, 0x05}, {34, 0x06}, {35, 0x07},
    {36, 0x08}, {37, 0x09}, {38, 0x0A}, {39, 0x0B},
    {40, 0x1C},  // Return
    {41, 0x01},  // Escape
    {42, 0x0E},  // Backspace
    {43, 0x0F},  // Tab
    {44, 0x39},  // Space
    {45, 0x0C},  // -
    {46, 0x0D},  // =
    {47, 0x1A},  // [
    {48, 0x1B},  // ]
    {49, 0x2B},  // backslash
    {50, 0x2B},  // ISO key beside Return: same place as the US backslash
    {51, 0x27},  // ;
    {52, 0x28},  // '
    {53, 0x29},  // `
    {54, 0x33},  // ,
    {55, 0x34},  // .
    {56, 0x35},  // /
    {57, 0x3A},  // Caps Lock
    // F1..F12.
    {58, 0x3B}, {59, 0x3C}, {60, 0x3D}, {61, 0x3E}, {62, 0x3F}, {63, 0x40},
    {64, 0x41}, {65, 0x42}, {66, 0x43}, {67, 0x44}, {68, 0x57}, {69, 0x58},
    {70, 0xB7},  // Print Screen
    {71, 0x46},  // Scroll Lock
    {72, 0xC5},  // Pause
    {73, 0xD2},  // Insert
    {74, 0xC7},  // Home
    {75, 0xC9},  // Page Up
    {76, 0xD3},  // Delete
    {77, 0xCF},  // End
    {78, 0xD1},  // Page Down
    {79, 0xCD},  // Right
    {80, 0xCB},  // Left
    {81, 0xD0},  // Down
    {82, 0xC8},  // Up
    {83, 0x45},  // Num Lock
    {84, 0xB5},  // keypad /
    {85, 0x37},  // keypad *
    {86, 0x4A},  // keypad -
    {87, 0x4E},  // keypad +
    {88, 0x9C},  // keypad Enter
    // Keypad 1..9, 0, decimal point.
    {89, 0x4F}, {90, 0x50}, {91, 0x51}, {92, 0x4B}, {93, 0x4C}, {94, 0x4D},
    {95, 0x47}, {96, 0x48}, {97, 0x49}, {98, 0x52}, {99, 0x53},
    {100, 0x56},  // ISO key beside left Shift
    {101, 0xDD},  // Application (menu)
    {103, 0x8D},  // keypad =
    {104, 0x64}, {105, 0x65}, {106, 0x66},  // F13..F15
    {133, 0xB3},  // keypad ,
    // Japanese keyboard: Ro, Kana, Yen, Henkan, Muhenkan.
    {135, 0x73}, {136, 0x70}, {137, 0x7D}, {138, 0x79}, {139, 0x7B},
    {224, 0x1D},  // left Ctrl
    {225, 0x2A},  // left Shift
    {226, 0x38},  // left Alt
    {227, 0xDB},  // left Windows
    {228, 0x9D},  // right Ctrl
    {229, 0x36},  // right Shift
    {230, 0xB8},  // right Alt
    {231, 0xDC},  // right Windows
};

constexpr int kTableSize = 256;

constexpr std::array<int16_t, kTableSize> BuildKeyTable() {
  std::array<int16_t, kTableSize> table{};
  for (auto& entry : table) entry = -1;
  for (const KeyPair& pair : kKeyPairs) table[pair.usage] = static_cast<int16_t>(pair.dik);
  return table;
}

constexpr std::array<int16_t, kTableSize> kKeyTable = BuildKeyTable();

}  // namespace

int DirectInputScanCode(int hidUsage) {
  if (hidUsage < 0 || hidUsage >= kTableSize) return -1;
  return kKeyTable[hidUsage];
}

}  // namespace keycodes
