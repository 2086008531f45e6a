// Checks of picture and sound headers made before any decoder sees the bytes:
// what a decoder would trust and could crash or exhaust memory on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace assetchecks {

// Larger than any picture the game draws (the largest is 640 x 480).
constexpr int kMaxPictureSide = 4096;

enum class Verdict {
  Refused,  // the header says something no decoder should be given
  Fine,     // a header of a known kind, within bounds
  Unknown,  // not a kind checked here; the decoder decides
};

struct Check {
  Verdict verdict = Verdict::Unknown;
  const char* why = "";
};

// BMP and JPEG: the size the header claims, before decoding.
Check CheckPicture(const uint8_t* bytes, size_t size);
// WAV: channels, rate, block size and bits the decoder divides by or trusts.
Check CheckSound(const uint8_t* bytes, size_t size);

}  // namespace assetchecks
