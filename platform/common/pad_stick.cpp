// The left stick as the D-pad.
#include "platform/common/pad_stick.h"

namespace padstick {

void FoldStick(int x, int y, uint8_t buttons[kPadButtonCount]) {
  if (!buttons) return;
  if (x < -kStickDeadZone) buttons[kPadLeft] = 1;
  if (x > kStickDeadZone) buttons[kPadRight] = 1;
  if (y < -kStickDeadZone) buttons[kPadUp] = 1;
  if (y > kStickDeadZone) buttons[kPadDown] = 1;
}

}  // namespace padstick
