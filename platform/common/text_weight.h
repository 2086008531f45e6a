// The weight of the game's text, alike in every backend that draws it: it is
// heavier than the font's regular weight.
#pragma once

#include <cstdint>

namespace textweight {

// One row of a one-bit glyph picture (`width` bytes, nonzero: ink) made
// heavier into `heavy` (width + 1 bytes, 1: ink): every run of ink grows one
// pixel to the right unless that would close a one-pixel gap, so that the
// narrow counters of M, m, W or 量 stay open at 16 pixels.
void EmboldenGlyphRow(const uint8_t* glyph, int width, uint8_t* heavy);

}  // namespace textweight
