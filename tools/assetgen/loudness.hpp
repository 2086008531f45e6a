// Loudness as a listener hears it: K-weighted, gated and averaged over 200 ms blocks
// (ITU-R BS.1770's method on the ear's shorter window), so a sound's silent tail or a
// long fade does not count.
#pragma once
#include "synth.hpp"

namespace assetgen {

// Returned for silence, and for sounds with nothing above the absolute gate.
inline constexpr double kSilentLufs = -200.0;

// Integrated loudness in LUFS of a mono wave at kRate. A sound shorter than a block is
// measured by its energy over the block: a blip of 50 ms is heard quieter than the same
// tone held, and this measure agrees.
double Loudness(const Wave& w);
// The highest absolute sample value.
double Peak(const Wave& w);

}  // namespace assetgen
