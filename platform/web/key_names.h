// The browser's keys: KeyboardEvent.code names as USB HID usages (which the
// shared key code table turns into scan codes), and which keys the page
// keeps from the browser.
#pragma once

namespace keynames {

// The USB HID usage (the numbering SDL scancodes use) of a KeyboardEvent.code
// value such as "ArrowLeft" or "KeyR", or -1 for a key the keyboard snapshot
// has no place for.
int HidUsageOfCode(const char* code);

// Keys the browser must not act on while the game has them: those that would
// scroll the page or move the focus. Shortcuts with Ctrl, Alt or Meta, and the
// function keys, stay the browser's.
bool KeepFromBrowser(int hidUsage, bool withCtrlAltOrMeta);

}  // namespace keynames
