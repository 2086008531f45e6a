// How loud a game volume plays, alike in every backend that plays sound.
#pragma once

namespace volumelaw {

// The top of the linear scale MixerVolume gives (SDL_mixer's own).
constexpr int kFullMixerVolume = 128;

// Game volume (255 full, 0 or less silent, gain 10*log10(v/255) dB) to a
// linear amplitude of 0..kFullMixerVolume.
int MixerVolume(int volume);

}  // namespace volumelaw
