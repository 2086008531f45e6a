// The plain BMP reader.
#include "platform/web/bmp_reader.h"

#include "platform/common/asset_checks.h"

namespace bmpreader {

namespace {

// Little-endian reads; p must have 2 or 4 readable bytes.
uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// The top byte is made unsigned before the shift by 24, which keeps the shift out of int's sign
// bit.
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// The BMP compression codes for uncompressed data and for bit fields.
constexpr uint32_t kRgb = 0, kBitfields = 3;

}  // namespace

Result Read(const uint8_t* b, size_t size, Picture& out) {
  // out is reset first, so every failure leaves an empty picture.
  out = Picture{};
  // 26 bytes cover the 14-byte file header and the 12-byte oldest info header.
  if (!b || size < 26 || b[0] != 'B' || b[1] != 'M') return Result::NotMine;
  const uint32_t pixelsAt = Le32(b + 10);
  const uint32_t infoSize = Le32(b + 14);
  int64_t w = 0, h = 0;
  uint32_t bits = 0, compression = kRgb, colours = 0;
  size_t paletteEntry = 4;
  if (infoSize == 12) {  // the oldest header: 16-bit sides, 3-byte palette entries
    w = Le16(b + 18);
    h = Le16(b + 20);
    bits = Le16(b + 24);
    paletteEntry = 3;
  } else if (infoSize >= 40 && size >= 54) {
    // Read as signed, because a negative height marks a top-down picture.
    w = static_cast<int32_t>(Le32(b + 18));
    h = static_cast<int32_t>(Le32(b + 22));
    bits = Le16(b + 28);
    compression = Le32(b + 30);
    colours = Le32(b + 46);
  } else {
    return Result::NotMine;
  }
  const bool topDown = h < 0;
  // For example h = -64 becomes 64 with topDown set; in int64 even the most negative int32 negates
  // without overflow.
  if (topDown) h = -h;
  if (w <= 0 || h <= 0 || w > assetchecks::kMaxPictureSide || h > assetchecks::kMaxPictureSide) return Result::Broken;
  // Other depths are not broken, just left to the browser's decoder.
  if (bits != 8 && bits != 24 && bits != 32) return Result::NotMine;
  if (compression == kBitfields && bits == 32 && infoSize >= 40) {
    // Only the usual masks, which lay the pixels out as plain 32-bit ones do.
    // Right after the first 40 bytes of the header, inside a longer one.
    constexpr size_t masksAt = 14 + 40;
    // The three masks take 12 bytes at offsets 54 to 65.
    if (masksAt + 12 > size) return Result::Broken;
    if (Le32(b + masksAt) != 0x00FF0000u || Le32(b + masksAt + 4) != 0x0000FF00u ||
        Le32(b + masksAt + 8) != 0x000000FFu) {
      return Result::NotMine;
    }
  } else if (compression != kRgb) {
    return Result::NotMine;
  }

  // The palette follows the header (8-bit pictures only).
  const uint8_t* palette = nullptr;
  uint32_t paletteSize = 0;
  if (bits == 8) {
    // A colour count of 0 means the full 256 entries.
    paletteSize = colours == 0 ? 256 : colours;
    if (paletteSize > 256) return Result::Broken;
    const uint64_t paletteAt = 14 + uint64_t{infoSize};
    // The sums are done in 64 bits so a huge infoSize cannot wrap: a 40-byte header with 256
    // four-byte entries needs 14 + 40 + 1024 = 1078 bytes.
    if (paletteAt + uint64_t{paletteSize} * paletteEntry > size) return Result::Broken;
    palette = b + paletteAt;
  }

  // Each row is padded to a multiple of 4 bytes: w = 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
  // bytes, 9 of them used.
  const int64_t stride = (w * bits + 31) / 32 * 4;
  // The pixels must start after the headers and all h rows must fit in the file; with sides
  // capped, stride * h stays well within int64.
  if (pixelsAt < 14 + uint64_t{infoSize} || pixelsAt > size || stride * h > static_cast<int64_t>(size - pixelsAt)) {
    return Result::Broken;
  }

  out.w = static_cast<int>(w);
  out.h = static_cast<int>(h);
  out.rgba.resize(static_cast<size_t>(w * h * 4));
  for (int64_t row = 0; row < h; ++row) {
    // A bottom-up file stores the last row first, so output row 0 reads file row h - 1.
    const uint8_t* src = b + pixelsAt + stride * (topDown ? row : h - 1 - row);
    uint8_t* dst = out.rgba.data() + row * w * 4;
    for (int64_t x = 0; x < w; ++x, dst += 4) {
      uint8_t r = 0, g = 0, bl = 0;
      if (bits == 8) {
        const uint32_t index = src[x];
        if (index < paletteSize) {  // beyond the palette: black
          const uint8_t* entry = palette + index * paletteEntry;
          bl = entry[0];
          g = entry[1];
          r = entry[2];
        }
      } else {
        // In 32-bit pixels the fourth byte is ignored, and alpha is always 255.
        const uint8_t* pixel = src + x * (bits / 8);
        bl = pixel[0];
        g = pixel[1];
        r = pixel[2];
      }
      dst[0] = r;
      dst[1] = g;
      dst[2] = bl;
      dst[3] = 255;
      // Palette indexes past the palette are counted as black here too.
      out.hasBlack |= (r | g | bl) == 0;
    }
  }
  return Result::Decoded;
}

}  // namespace bmpreader
