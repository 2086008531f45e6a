// The left stick as the D-pad, alike in every backend that reads gamepads.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace padstick {

// Stick positions inside this (of 32767) count as centred: sticks rest a
// little off centre.
constexpr int kStickDeadZone = 10000;

// Presses the D-pad's buttons in `buttons` that the stick points to (axis
// values -32768..32767, y down); leaves the others as they are.
void FoldStick(int x, int y, uint8_t buttons[kPadButtonCount]);

}  // namespace padstick
