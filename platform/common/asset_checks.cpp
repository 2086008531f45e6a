// Header checks of pictures and sounds.
#include "platform/common/asset_checks.h"

#include <cstring>

namespace assetchecks {

namespace {

// Byte readers: Le16 and Le32 take the lowest byte first and Be16 the highest. None checks bounds,
// so each caller first makes sure enough bytes remain.
uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint32_t Be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

Check Refuse(const char* why) { return {Verdict::Refused, why}; }

// Zero or negative sides and sides over kMaxPictureSide are refused. For example, 640 x 480 passes
// and 5000 x 10 fails.
Check SideCheck(int64_t w, int64_t h) {
  if (w <= 0 || h <= 0) return Refuse("the header gives no size");
  if (w > kMaxPictureSide || h > kMaxPictureSide) return Refuse("larger than any picture the game draws");
  return {Verdict::Fine, ""};
}

Check CheckBmp(const uint8_t* b, size_t size) {
  // 26 bytes reach the end of the 32-bit height at offset 22. The 12-byte core header needs only
  // 22 bytes: 16-bit sides at 18 and 20.
  if (size < 26) return Refuse("a cut-off bitmap header");
  const uint32_t infoSize = Le32(b + 14);
  if (infoSize == 12) return SideCheck(Le16(b + 18), Le16(b + 20));  // the oldest header, 16-bit sides
  // Both sides are signed 32-bit values. Widening to int64 before the negation keeps -INT32_MIN
  // from overflowing.
  const int64_t w = static_cast<int32_t>(Le32(b + 18));
  int64_t h = static_cast<int32_t>(Le32(b + 22));
  if (h < 0) h = -h;  // top-down rows
  return SideCheck(w, h);
}

// The frame header (SOF0 to SOF15, not DHT, JPG or DAC) holds the size.
Check CheckJpeg(const uint8_t* b, size_t size) {
  // The scan starts after the two-byte start-of-image marker. Each step needs four bytes for a
  // marker and its length.
  size_t at = 2;
  while (at + 4 <= size) {
    if (b[at] != 0xFF) return {Verdict::Unknown, ""};
    const uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    // SOI, TEM and RST0 to RST7 stand alone with no length field, so only the marker is skipped.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const size_t length = Be16(b + at + 2);
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (length < 7 || at + 9 > size) return Refuse("a cut-off frame header");
      // The frame header holds the precision at +4, the height at +5 and the width at +7, so the
      // width is read second but passed first.
      return SideCheck(Be16(b + at + 7), Be16(b + at + 5));
    }
    // Reaching SOS or EOI before any frame header means the size can never be found.
    if (marker == 0xDA || marker == 0xD9) return Refuse("no frame header before the image data");
    // A segment length counts its own two bytes, so anything below 2 is malformed.
    if (length < 2) return Refuse("a malformed segment");
    at += 2 + length;
  }
  // Running out of bytes without a frame header leaves the verdict to the decoder.
  return {Verdict::Unknown, ""};
}

Check CheckWav(const uint8_t* b, size_t size) {
  // Chunks begin after the 12-byte RIFF and WAVE header that CheckSound matched.
  size_t at = 12;
  while (at + 8 <= size) {
    const uint32_t length = Le32(b + at + 4);
    if (std::memcmp(b + at, "fmt ", 4) == 0) {
      if (length < 16 || at + 8 + 16 > size) return Refuse("a cut-off format chunk");
      const uint8_t* f = b + at + 8;
      // Within the format chunk, channels sit at +2, the rate at +4, the block align at +12 and
      // the bits per sample at +14.
      const uint32_t channels = Le16(f + 2), rate = Le32(f + 4), align = Le16(f + 12), bits = Le16(f + 14);
      if (channels == 0 || channels > 8) return Refuse("an impossible number of channels");
      if (rate == 0 || rate > 384000) return Refuse("an impossible sample rate");
      if (align == 0 || bits == 0 || bits > 64) return Refuse("an impossible sample size");
      return {Verdict::Fine, ""};
    }
    // Chunks are padded to an even length.
    const uint64_t next = uint64_t{at} + 8 + length + (length & 1);
    // A chunk that runs past the end stops the search, which ends in "no format chunk".
    if (next > size) break;
    at = static_cast<size_t>(next);
  }
  return Refuse("no format chunk");
}

}  // namespace

Check CheckPicture(const uint8_t* bytes, size_t size) {
  // A null buffer, or bytes of no kind checked here, gives the default Unknown verdict.
  if (!bytes) return {};
  if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return CheckBmp(bytes, size);
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return CheckJpeg(bytes, size);
  return {};
}

Check CheckSound(const uint8_t* bytes, size_t size) {
  if (!bytes) return {};
  if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0) {
    return CheckWav(bytes, size);
  }
  return {};
}

}  // namespace assetchecks
