// The browser's keyboard between two snapshots: keys come as events, and a
// tap shorter than a frame must still be seen once.
#pragma once

#include <cstdint>

namespace keylatch {

// The keyboard as the game sees it: a key pressed and released between two
// snapshots is still down in the next one.
struct KeyLatch {
  uint8_t down[256] = {};
  uint8_t pressed[256] = {};  // went down since the last snapshot
};
void LatchPress(KeyLatch& latch, int code);
void LatchRelease(KeyLatch& latch, int code);
// The window lost the keyboard: nothing is down any more.
void LatchReleaseAll(KeyLatch& latch);
// Byte k is 1 while key k is down or went down since the last snapshot.
void LatchSnapshot(KeyLatch& latch, uint8_t keys[256]);

}  // namespace keylatch
