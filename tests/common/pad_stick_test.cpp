// The left stick as the D-pad.
#include "platform/common/pad_stick.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

TEST(FoldStick, PastTheDeadZoneTheStickPressesTheDPad) {
  struct Stick {
    int x, y;
    std::vector<int> buttons;
  };
  // The dead zone is inclusive: a value of exactly ±edge presses nothing, and one step past it
  // presses the direction.
  const int edge = padstick::kStickDeadZone;
  const Stick sticks[] = {
      {0, 0, {}},
      {edge, -edge, {}},  // resting a little off centre
      {-edge - 1, 0, {kPadLeft}},
      {edge + 1, 0, {kPadRight}},
      {0, -32768, {kPadUp}},
      {0, 32767, {kPadDown}},
      {-32768, 32767, {kPadLeft, kPadDown}},
      {30000, -30000, {kPadRight, kPadUp}},
  };
  for (const Stick& s : sticks) {
    uint8_t buttons[kPadButtonCount] = {};
    padstick::FoldStick(s.x, s.y, buttons);
    // Counting every 1 in the array also proves that no button outside the expected ones was
    // pressed.
    EXPECT_EQ(std::count(std::begin(buttons), std::end(buttons), 1), static_cast<long>(s.buttons.size()))
        << s.x << "," << s.y;
    for (int b : s.buttons) EXPECT_EQ(buttons[b], 1) << s.x << "," << s.y << " button " << b;
  }
}

TEST(FoldStick, AddsToTheButtonsAlreadyDown) {
  uint8_t buttons[kPadButtonCount] = {};
  buttons[kPadA] = 1;
  buttons[kPadLeft] = 1;  // the D-pad itself, with the stick centred
  // A centred stick neither adds to nor clears buttons that are already down.
  padstick::FoldStick(0, 0, buttons);
  EXPECT_EQ(buttons[kPadA], 1);
  EXPECT_EQ(buttons[kPadLeft], 1);
  padstick::FoldStick(0, 0, nullptr);  // nothing to fill: nothing happens
}

}  // namespace
