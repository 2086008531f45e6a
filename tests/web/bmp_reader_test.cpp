// The web backend's BMP reader: the plain kinds read exactly, the rest left
// to the browser, and broken files never read outside their bytes.
#include "platform/web/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using bmpreader::Result;

// Little-endian: low byte first.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
// Little-endian over four bytes, as BMP headers store them.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// In 8-bit pictures only r is used, and it holds the palette index.
struct Rgb {
  uint8_t r, g, b;
};

// A BMP of w x h with a 40-byte header. Rows of `pixels` are top first; the
// file stores them bottom first unless topDown. 8-bit pictures index `palette`.
std::vector<uint8_t> Bmp(int w, int h, int bits, const std::vector<Rgb>& pixels, bool topDown = false,
                         const std::vector<Rgb>& palette = {}, uint32_t compression = 0) {
  // Rows are padded to whole 4-byte words. For example, 3 px at 24 bits is 9 bytes, rounded up to
  // 12; 2 px at 8 bits is rounded up to 4.
  const size_t stride = (static_cast<size_t>(w) * bits + 31) / 32 * 4;
  // With compression 3 (bitfields), three 4-byte colour masks follow the 40-byte header.
  const size_t masks = compression == 3 ? 12 : 0;
  // A 14-byte file header plus a 40-byte info header gives 54. The masks and 4 bytes per palette
  // entry come after that.
  const size_t pixelsAt = 54 + masks + palette.size() * 4;
  std::vector<uint8_t> b(pixelsAt + stride * h, 0);
  b[0] = 'B';
  b[1] = 'M';
  // BMP fields: file size at 2, pixel offset at 10, header size at 14, width at 18, height at 22,
  // planes at 26, bits at 28, compression at 30, colours used at 46.
  Put32(b, 2, static_cast<uint32_t>(b.size()));
  Put32(b, 10, static_cast<uint32_t>(pixelsAt));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<uint32_t>(w));
  // A negative height, stored as its two's complement, marks rows stored top first.
  Put32(b, 22, static_cast<uint32_t>(topDown ? -h : h));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<uint32_t>(bits));
  Put32(b, 30, compression);
  Put32(b, 46, static_cast<uint32_t>(palette.size()));
  if (masks) {
    Put32(b, 54, 0x00FF0000);
    Put32(b, 58, 0x0000FF00);
    Put32(b, 62, 0x000000FF);
  }
  for (size_t i = 0; i < palette.size(); ++i) {
    // Palette entries are stored blue, green, red, then a spare byte.
    b[54 + masks + i * 4] = palette[i].b;
    b[54 + masks + i * 4 + 1] = palette[i].g;
    b[54 + masks + i * 4 + 2] = palette[i].r;
  }
  for (int y = 0; y < h; ++y) {
    // Bottom-first files store picture row y at file row h − 1 − y.
    uint8_t* row = b.data() + pixelsAt + stride * (topDown ? y : h - 1 - y);
    for (int x = 0; x < w; ++x) {
      const Rgb& p = pixels[y * w + x];
      if (bits == 8) {
        row[x] = p.r;  // the palette index
      } else {
        uint8_t* at = row + x * (bits / 8);
        at[0] = p.b;
        at[1] = p.g;
        at[2] = p.r;
        if (bits == 32) at[3] = 0x7F;  // an unused byte, whatever is in it
      }
    }
  }
  return b;
}

// Three by two, an odd width so 24-bit rows are padded; one pixel exact black.
const std::vector<Rgb> kSix = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {1, 2, 3}, {0, 0, 0}, {200, 100, 50}};

// The reader's output is top row first, 4 bytes per pixel, with alpha always 255.
void ExpectPixels(const bmpreader::Picture& p, const std::vector<Rgb>& want) {
  ASSERT_EQ(p.rgba.size(), want.size() * 4);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(p.rgba[i * 4], want[i].r) << "pixel " << i;
    EXPECT_EQ(p.rgba[i * 4 + 1], want[i].g) << "pixel " << i;
    EXPECT_EQ(p.rgba[i * 4 + 2], want[i].b) << "pixel " << i;
    EXPECT_EQ(p.rgba[i * 4 + 3], 255) << "pixel " << i;
  }
}

// Every variant must give the same six pixels in the same order. kSix holds an exact black at
// index 4, so hasBlack is set.
TEST(BmpReader, PlainKindsReadExactly) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"24-bit, bottom row first", Bmp(3, 2, 24, kSix)},
      {"24-bit, top row first", Bmp(3, 2, 24, kSix, true)},
      {"32-bit", Bmp(3, 2, 32, kSix)},
      {"32-bit with the usual masks", Bmp(3, 2, 32, kSix, false, {}, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bmpreader::Picture p;
    ASSERT_EQ(bmpreader::Read(c.file.data(), c.file.size(), p), Result::Decoded);
    EXPECT_EQ(p.w, 3);
    EXPECT_EQ(p.h, 2);
    ExpectPixels(p, kSix);
    EXPECT_TRUE(p.hasBlack);
  }
}

TEST(BmpReader, PaletteAndOldHeader) {
  const std::vector<Rgb> palette = {{10, 20, 30}, {0, 0, 0}, {250, 240, 230}};
  // Indices in .r; 7 lies beyond the palette and reads as black.
  const std::vector<Rgb> indices = {{0, 0, 0}, {2, 0, 0}, {7, 0, 0}, {2, 0, 0}};
  std::vector<uint8_t> file = Bmp(2, 2, 8, indices, false, palette);
  bmpreader::Picture p;
  ASSERT_EQ(bmpreader::Read(file.data(), file.size(), p), Result::Decoded);
  ExpectPixels(p, {{10, 20, 30}, {250, 240, 230}, {0, 0, 0}, {250, 240, 230}});
  EXPECT_TRUE(p.hasBlack);

  // The 12-byte header of the oldest BMPs: 16-bit sides.
  std::vector<uint8_t> old = Bmp(1, 1, 24, {{9, 8, 7}});
  // Keeps the 14-byte file header and 12 more bytes. It then rewrites the 12-byte core header:
  // 16-bit width, height, planes and bits at 18, 20, 22 and 24, with pixels at offset 26.
  std::vector<uint8_t> core(old.begin(), old.begin() + 26);
  Put32(core, 10, 26);
  Put32(core, 14, 12);
  Put16(core, 18, 1);
  Put16(core, 20, 1);
  Put16(core, 22, 1);
  Put16(core, 24, 24);
  // One pixel, blue first, then one pad byte to fill the 4-byte row.
  core.insert(core.end(), {7, 8, 9, 0});
  // The same Picture is read into again. ExpectPixels checks its size, so the earlier pixels must
  // be replaced, not added to.
  ASSERT_EQ(bmpreader::Read(core.data(), core.size(), p), Result::Decoded);
  ExpectPixels(p, {{9, 8, 7}});
  EXPECT_FALSE(p.hasBlack);
}

// These are bitfields with a mask that is not the usual one, an RLE file (compression 1), 16-bit
// and 1-bit depths (only the bits field is changed), and bytes that do not start with "BM". Each
// must be NotMine and leave rgba empty.
TEST(BmpReader, OtherKindsAreLeftToTheBrowser) {
  std::vector<uint8_t> odd = Bmp(3, 2, 32, kSix, false, {}, 3);
  Put32(odd, 54, 0xFF000000);  // alpha in the red mask's place
  std::vector<uint8_t> rle = Bmp(2, 2, 8, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, false, {{1, 1, 1}}, 1);
  std::vector<uint8_t> sixteen = Bmp(3, 2, 24, kSix);
  Put16(sixteen, 28, 16);
  std::vector<uint8_t> oneBit = Bmp(3, 2, 24, kSix);
  Put16(oneBit, 28, 1);
  const std::string jpeg = "\xFF\xD8\xFF\xE0 not a bitmap at all, long enough";
  const std::vector<uint8_t> notBmp(jpeg.begin(), jpeg.end());
  for (const auto& file : {odd, rle, sixteen, oneBit, notBmp}) {
    bmpreader::Picture p;
    EXPECT_EQ(bmpreader::Read(file.data(), file.size(), p), Result::NotMine);
    EXPECT_TRUE(p.rgba.empty());
  }
}

TEST(BmpReader, BrokenFilesAreNoPicture) {
  const std::vector<uint8_t> good = Bmp(3, 2, 24, kSix);
  // A copy of the good file with one 32-bit field overwritten.
  auto with = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> b = good;
    Put32(b, at, value);
    return b;
  };
  std::vector<uint8_t> shortPalette = Bmp(2, 2, 8, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}}, false,
                                          {{1, 1, 1}, {2, 2, 2}});
  // Copied before shortPalette's count is changed, so it only gets its own count of 257.
  std::vector<uint8_t> tooManyColours = shortPalette;
  // 200 entries would need 800 bytes, but this file holds only 2 entries and 8 bytes of pixels.
  Put32(shortPalette, 46, 200);  // claims 200 colours in a file that has room for far fewer
  Put32(tooManyColours, 46, 257);
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // Each case spoils one thing: the total length, the pixel offset (past the end, or inside the
  // 54-byte header), the width (0, −3 when read as signed, or 5000), the height, or the palette
  // count.
  const Case cases[] = {
      {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"pixels said to start past the end", with(10, 0xFFFFFFF0)},
      {"pixels said to start inside the header", with(10, 20)},
      {"no width", with(18, 0)},
      {"a negative width", with(18, 0xFFFFFFFD)},
      {"wider than any picture", with(18, 5000)},
      {"taller than any picture", with(22, 0x80000000)},
      {"a palette past the end", shortPalette},
      {"more colours than 8 bits index", tooManyColours},
  };
  for (const Case& c : cases) {
    bmpreader::Picture p;
    EXPECT_EQ(bmpreader::Read(c.file.data(), c.file.size(), p), Result::Broken) << c.what;
  }
}

// Every shorter prefix of a 24-bit bottom-first file and of an 8-bit top-first file with a
// palette, from 0 bytes up, must fail to decode.
TEST(BmpReader, EveryCutOffFileIsReadSafely) {
  for (const auto& file : {Bmp(3, 2, 24, kSix), Bmp(2, 2, 8, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 0}}, true,
                                                         {{1, 1, 1}, {2, 2, 2}})}) {
    for (size_t size = 0; size < file.size(); ++size) {
      // A copy of exactly this size, so a read past it is caught.
      std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
      bmpreader::Picture p;
      EXPECT_NE(bmpreader::Read(cut.data(), cut.size(), p), Result::Decoded) << size << " bytes";
    }
  }
  bmpreader::Picture p;
  // A null buffer is NotMine whatever size is given.
  EXPECT_EQ(bmpreader::Read(nullptr, 100, p), Result::NotMine);
}

// Every shipped BMP takes the quick way, so the title waits for no browser decoder.
TEST(BmpReader, EveryShippedBitmapIsRead) {
  int read = 0;
  // Only files whose extension is exactly ".bmp" are read.
  for (const auto& entry : fs::directory_iterator(fs::path(SORAKAKE_SOURCE_DIR) / "data" / fs::u8path("画像"))) {
    if (entry.path().extension() != ".bmp") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bmpreader::Picture p;
    EXPECT_EQ(bmpreader::Read(file.data(), file.size(), p), Result::Decoded) << entry.path();
    // The decoded buffer holds exactly w * h RGBA pixels.
    EXPECT_EQ(p.rgba.size(), static_cast<size_t>(p.w) * p.h * 4) << entry.path();
    ++read;
  }
  // Proves the folder was found and the loop read at least one bitmap.
  EXPECT_GT(read, 0);
}

}  // namespace
