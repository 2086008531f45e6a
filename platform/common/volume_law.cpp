// How loud a game volume plays.
#include "platform/common/volume_law.h"

#include <cmath>

namespace volumelaw {

int MixerVolume(int volume) {
  if (volume <= 0) return 0;
  if (volume >= 255) return kFullMixerVolume;
  // -10*log10 dB is a power ratio, so the amplitude is its square root. Rounding
  // keeps every audible level audible: v = 1 is already 8 of 128.
  return static_cast<int>(std::lround(kFullMixerVolume * std::sqrt(volume / 255.0)));
}

}  // namespace volumelaw
