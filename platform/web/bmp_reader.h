// Reads the plain kinds of BMP (8-bit palette, 24 and 32-bit, uncompressed)
// into RGBA at once, as the native decoder reads them: the browser decodes
// pictures only asynchronously, and every one of them would hold up the title.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bmpreader {

enum class Result {
  Decoded,   // pixels holds the picture
  NotMine,   // a kind of BMP (or not a BMP) left to the browser's decoder
  Broken,    // a plain BMP that ends early or contradicts itself: no picture
};

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;  // top row first, alpha 255
  bool hasBlack = false;      // some pixel is exact black (0, 0, 0)
};

Result Read(const uint8_t* bytes, size_t size, Picture& out);

}  // namespace bmpreader
