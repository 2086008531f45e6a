// The browser's keyboard between two snapshots.
#include "platform/web/key_latch.h"

#include <cstring>

namespace keylatch {

void LatchPress(KeyLatch& latch, int code) {
  // Codes outside 1..255 are ignored, so byte 0 is never set.
  if (code <= 0 || code > 255) return;
  latch.down[code] = 1;
  // pressed stays set after a release until the next snapshot reads it.
  latch.pressed[code] = 1;
}

void LatchRelease(KeyLatch& latch, int code) {
  if (code <= 0 || code > 255) return;
  latch.down[code] = 0;
}

void LatchReleaseAll(KeyLatch& latch) { latch = KeyLatch{}; }

void LatchSnapshot(KeyLatch& latch, uint8_t keys[256]) {
  // down or pressed: a tap made and released between two snapshots still reads as 1 in the next
  // one.
  for (int k = 0; k < 256; ++k) keys[k] = latch.down[k] | latch.pressed[k];
  // pressed is cleared so that a tap is reported only once.
  std::memset(latch.pressed, 0, sizeof latch.pressed);
}

}  // namespace keylatch
