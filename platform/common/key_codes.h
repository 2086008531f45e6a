// The keyboard table every backend shares: a key's USB HID usage (the
// numbering SDL scancodes follow, and the one a browser's KeyboardEvent.code
// names map to) to the DirectInput scan code ReadKeyboard reports.
#pragma once

namespace keycodes {

// DirectInput scan code (1..255) of the key with this USB HID usage, or -1
// when the keyboard snapshot has no place for it.
int DirectInputScanCode(int hidUsage);

}  // namespace keycodes
