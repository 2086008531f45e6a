// Presses still queued when a snapshot is taken: taps, autorepeat, releases.
#include "platform/sdl/queued_presses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>

#include "platform/platform.h"

namespace {

// The snapshot's byte for one key, from the key's state now and the events
// about it still queued.
TEST(SeeQueuedPresses, ReleasedKeysAndTaps) {
  using Q = queuedpresses::QueuedPress;
  constexpr int kRight = 0xCD;
  struct Case {
    const char* what;
    bool downNow;
    std::vector<Q> queued;
    uint8_t expected;
  };
  const Case cases[] = {
      {"tap: pressed and released between two snapshots", false, {{kRight, true, false}, {kRight, false, false}}, 1},
      {"autorepeat, then the release", false, {{kRight, true, true}, {kRight, false, false}}, 0},
      {"the release alone", false, {{kRight, false, false}}, 0},
      {"a press", true, {{kRight, true, false}}, 1},
      {"held, autorepeating", true, {{kRight, true, true}, {kRight, true, true}}, 1},
      {"held, nothing queued", true, {}, 1},
      {"released, then tapped again", false, {{kRight, false, false}, {kRight, true, false}, {kRight, false, false}}, 1},
      {"another key's tap", false, {{0xCB, true, false}, {0xCB, false, false}}, 0},
  };
  for (const Case& c : cases) {
    uint8_t keys[256] = {};
    keys[kRight] = c.downNow ? 1 : 0;
    queuedpresses::SeeQueuedPresses(keys, 256, c.queued.data(), static_cast<int>(c.queued.size()));
    EXPECT_EQ(keys[kRight], c.expected) << c.what;
  }
  // Places the snapshot does not have are passed over.
  uint8_t buttons[kPadButtonCount] = {};
  const Q odd[] = {{-1, true, false}, {kPadButtonCount, true, false}, {256, true, false}, {INT_MIN, true, false}};
  queuedpresses::SeeQueuedPresses(buttons, kPadButtonCount, odd, 4);
  EXPECT_EQ(std::count(std::begin(buttons), std::end(buttons), 0), kPadButtonCount);
  const Q first{0, true, false};
  queuedpresses::SeeQueuedPresses(buttons, kPadButtonCount, &first, 1);
  EXPECT_EQ(buttons[0], 1) << "the first place is a place";
}

}  // namespace
