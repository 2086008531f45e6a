// The browser's keyboard between two snapshots: taps, held keys, the focus lost.
#include "platform/web/key_latch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

// The press and the release both land before one snapshot, yet that snapshot still reads the key
// as down; the next snapshot, with no new events, reads it up, so a tap is neither lost nor
// repeated.
TEST(KeyLatch, ATapBetweenTwoFramesIsSeenOnce) {
  keylatch::KeyLatch latch;
  uint8_t keys[256];
  keylatch::LatchPress(latch, 200);
  keylatch::LatchRelease(latch, 200);
  keylatch::LatchSnapshot(latch, keys);
  EXPECT_EQ(keys[200], 1);
  keylatch::LatchSnapshot(latch, keys);
  EXPECT_EQ(keys[200], 0);
}

TEST(KeyLatch, HeldKeysStayDownUntilReleasedOrTheFocusGoes) {
  keylatch::KeyLatch latch;
  uint8_t keys[256];
  keylatch::LatchPress(latch, 205);
  keylatch::LatchPress(latch, 28);
  // Snapshots do not use up held keys: across three frames both stay at 1, and no other of the 256
  // entries is set.
  for (int frame = 0; frame < 3; ++frame) {
    keylatch::LatchSnapshot(latch, keys);
    EXPECT_EQ(keys[205], 1);
    EXPECT_EQ(keys[28], 1);
    EXPECT_EQ(std::count(keys, keys + 256, 1), 2);
  }
  keylatch::LatchRelease(latch, 28);
  keylatch::LatchSnapshot(latch, keys);
  EXPECT_EQ(keys[205], 1);
  EXPECT_EQ(keys[28], 0);
  // One call lets go of every held key, with no release per key.
  keylatch::LatchReleaseAll(latch);
  keylatch::LatchSnapshot(latch, keys);
  EXPECT_EQ(std::count(keys, keys + 256, 1), 0);
}

TEST(KeyLatch, KeysWithoutACodeChangeNothing) {
  keylatch::KeyLatch latch;
  uint8_t keys[256];
  // Pressing then releasing a usable code would latch a tap, so all 256 entries reading 0 shows
  // these codes are dropped rather than wrapped into the array.
  for (int code : {-1, 0, 256, INT_MIN, INT_MAX}) {
    keylatch::LatchPress(latch, code);
    keylatch::LatchRelease(latch, code);
  }
  keylatch::LatchSnapshot(latch, keys);
  EXPECT_EQ(std::count(keys, keys + 256, 0), 256);
}

}  // namespace
