// The volume law: game volumes to linear mixer levels.
#include "platform/common/volume_law.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

TEST(MixerVolume, Levels) {
  struct Case {
    int volume;
    int mixer;
  };
  // Volumes of 0 or less give 0, and 254 upward gives the full 128. Worked value: 128 gives 128 *
  // sqrt(128 / 255) ≈ 90.7, rounded to 91.
  const Case cases[] = {{INT_MIN, 0}, {-5, 0}, {0, 0},      {1, 8},      {5, 18},      {10, 25},
                        {128, 91},    {254, 128}, {255, 128}, {256, 128}, {1000, 128}, {INT_MAX, 128}};
  for (const Case& c : cases) EXPECT_EQ(volumelaw::MixerVolume(c.volume), c.mixer) << c.volume;
}

TEST(MixerVolume, FollowsAmplitudeCurveAndRises) {
  int previous = 0;
  for (int v = 1; v <= 255; ++v) {
    const int mixer = volumelaw::MixerVolume(v);
    const double ideal = 128.0 * std::sqrt(v / 255.0);
    // Staying within 0.5 of the square-root curve means each level is rounded to the nearest step.
    EXPECT_LE(std::abs(mixer - ideal), 0.5) << v;
    EXPECT_GE(mixer, previous) << v;
    EXPECT_GT(mixer, 0) << v;
    previous = mixer;
  }
}

}  // namespace
