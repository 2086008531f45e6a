// Painting primitives and the BMP/JPEG/PNG writers of the asset generator.
#include "image.hpp"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace assetgen {

namespace {
// Shared by every fill: FillCovered reads it directly and FillBelow reads it through CrispEdges(),
// so it must be set before painting.
bool crispEdges = false;
// Rounds to nearest, then clamps into 0..255.
uint8_t Clamp8(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }
}  // namespace

// A t of 0 gives a and 1 gives b; with a.r 0, b.r 255 and t 0.5, red is 127.5, rounded to 128.
Rgb Mix(Rgb a, Rgb b, double t) {
  return Rgb{Clamp8(a.r + (b.r - a.r) * t), Clamp8(a.g + (b.g - a.g) * t),
             Clamp8(a.b + (b.b - a.b) * t)};
}

Image::Image(int width, int height, Rgb fill) : w(width), h(height), px(size_t(width) * height, fill) {}

// Off-image points and non-positive alpha change nothing; an alpha of 1 or more overwrites without
// mixing.
void Image::Blend(int x, int y, Rgb c, double alpha) {
  if (!Inside(x, y) || alpha <= 0) return;
  Rgb& p = px[size_t(y) * w + x];
  p = alpha >= 1 ? c : Mix(p, c, alpha);
}

void Image::FillRect(int x, int y, int rw, int rh, Rgb c) {
  for (int j = y; j < y + rh; ++j)
    for (int i = x; i < x + rw; ++i) Set(i, j, c);
}

void Image::Blit(const Image& src, int x, int y) {
  for (int j = 0; j < src.h; ++j)
    for (int i = 0; i < src.w; ++i)
      if (Rgb c = src.Get(i, j); c != kClear) Set(x + i, y + j, c);
}

// Nearest-neighbour upscale: each source pixel becomes a factor x factor block.
Image Image::Scaled(int factor) const {
  Image out(w * factor, h * factor);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x) out.px[size_t(y) * out.w + x] = Get(x / factor, y / factor);
  return out;
}

Image Image::FlippedV() const {
  Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out.Set(x, h - 1 - y, Get(x, y));
  return out;
}

// Coverage by 4x4 supersampling keeps edges soft without a real rasteriser.
template <class Inside>
static void FillCovered(Image& img, int x0, int y0, int x1, int y1, Rgb c, double alpha, Inside in) {
  // The box is clipped to the image so the sample loop never leaves it.
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, img.w - 1), y1 = std::min(y1, img.h - 1);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += in(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4);
      // Crisp mode is all or nothing at half coverage; otherwise 4 hits at alpha 1 blend at 0.25.
      if (crispEdges ? hits >= 8 : hits > 0) img.Blend(x, y, c, crispEdges ? alpha : alpha * hits / 16.0);
    }
}

void SetCrispEdges(bool crisp) { crispEdges = crisp; }
bool CrispEdges() { return crispEdges; }

void FillEllipse(Image& img, double cx, double cy, double rx, double ry, Rgb c, double alpha) {
  // The box is widened by one pixel on each side because int() truncates toward zero.
  FillCovered(img, int(cx - rx) - 1, int(cy - ry) - 1, int(cx + rx) + 1, int(cy + ry) + 1, c, alpha,
              [&](double x, double y) {
                double dx = (x - cx) / rx, dy = (y - cy) / ry;
                return dx * dx + dy * dy <= 1.0;
              });
}

void FillCircle(Image& img, double cx, double cy, double r, Rgb c, double alpha) {
  FillEllipse(img, cx, cy, r, r, c, alpha);
}

void FillPolygon(Image& img, const std::vector<std::pair<double, double>>& pts, Rgb c, double alpha) {
  double minx = 1e9, miny = 1e9, maxx = -1e9, maxy = -1e9;
  for (auto [x, y] : pts) {
    minx = std::min(minx, x), maxx = std::max(maxx, x);
    miny = std::min(miny, y), maxy = std::max(maxy, y);
  }
  FillCovered(img, int(minx) - 1, int(miny) - 1, int(maxx) + 1, int(maxy) + 1, c, alpha,
              [&](double x, double y) {
                bool in = false;
                // j trails i, so every edge is tested, including the closing one from the last
                // point to the first.
                for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                  auto [xi, yi] = pts[i];
                  auto [xj, yj] = pts[j];
                  // Even-odd rule: each edge crossed by a ray to the left toggles in; horizontal
                  // edges fail the first test, so the division never sees yj equal to yi.
                  if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
                }
                return in;
              });
}

Rgb DitherMix(Rgb a, Rgb b, double t, int steps, int x, int y) {
  static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // pos runs from 0 to steps; its whole part is the flat band.
  double pos = std::clamp(t, 0.0, 1.0) * steps;
  int band = int(pos);
  // The fraction is compared with a per-pixel threshold from the table; steps 4 and t 0.3 give pos
  // 1.2, so pixels whose entry is 0, 1 or 2 step up to band 2.
  if (pos - band > (kBayer[y & 3][x & 3] + 0.5) / 16.0) ++band;
  // The min keeps t of 1 on b rather than one band past it.
  return Mix(a, b, std::min(band, steps) / double(steps));
}

void DitherGradient(Image& img, int y0, int y1, Rgb top, Rgb bottom, int steps) {
  for (int y = std::max(y0, 0); y < std::min(y1, img.h); ++y) {
    // t goes from 0 on row y0 to 1 on row y1 - 1; a one-row span gets 0.
    double t = y1 - 1 > y0 ? double(y - y0) / (y1 - 1 - y0) : 0.0;
    for (int x = 0; x < img.w; ++x) img.Set(x, y, DitherMix(top, bottom, t, steps, x, y));
  }
}

void LiftDarkest(Image& img, int minimum) {
  for (Rgb& p : img.px) {
    int sum = p.r + p.g + p.b;
    if (sum >= minimum * 3) continue;
    // Each channel gets the ceiling of a third of the shortfall: minimum 8 and pixel (10,0,0) give
    // add 5 and (15,5,5), sum 25.
    int add = (minimum * 3 - sum + 2) / 3;
    p = Rgb{uint8_t(std::min(255, p.r + add)), uint8_t(std::min(255, p.g + add)),
            uint8_t(std::min(255, p.b + add))};
  }
}

bool HasExactBlack(const Image& img) {
  return std::find(img.px.begin(), img.px.end(), kClear) != img.px.end();
}

namespace {
void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF), Put16(b, v >> 16);
}
// The file closes when the object leaves scope, including when a throw unwinds past it.
struct File {
  FILE* f;
  File(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {
    if (!f) throw std::runtime_error("cannot open " + path);
  }
  ~File() { std::fclose(f); }
};
}  // namespace

void WriteBmp(const Image& img, const std::string& path) {
  // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes, stored as 16.
  const uint32_t stride = (uint32_t(img.w) * 3 + 3) & ~3u;
  const uint32_t dataSize = stride * img.h;
  std::vector<uint8_t> b;
  b.reserve(54 + dataSize);
  b.push_back('B'), b.push_back('M');
  // The pixel data offset 54 is just past the two headers written here.
  Put32(b, 54 + dataSize), Put32(b, 0), Put32(b, 54);
  // A positive height means rows are stored bottom-up, hence the loop below running from the last
  // row.
  Put32(b, 40), Put32(b, img.w), Put32(b, img.h), Put16(b, 1), Put16(b, 24);
  Put32(b, 0), Put32(b, dataSize), Put32(b, 2835), Put32(b, 2835), Put32(b, 0), Put32(b, 0);
  for (int y = img.h - 1; y >= 0; --y) {
    for (int x = 0; x < img.w; ++x) {
      Rgb c = img.Get(x, y);
      // Pixels go out as blue, green, red.
      b.push_back(c.b), b.push_back(c.g), b.push_back(c.r);
    }
    for (uint32_t pad = img.w * 3; pad < stride; ++pad) b.push_back(0);
  }
  File out(path, "wb");
  if (std::fwrite(b.data(), 1, b.size(), out.f) != b.size()) throw std::runtime_error("write " + path);
}

void WriteJpeg(const Image& img, const std::string& path, int quality) {
  File out(path, "wb");
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out.f);
  cinfo.image_width = img.w;
  cinfo.image_height = img.h;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // Together with optimize_coding, libjpeg also builds optimal Huffman tables for this image.
  cinfo.dct_method = JDCT_ISLOW;  // the exact integer transform, the same on every CPU
  cinfo.optimize_coding = TRUE;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(img.w) * 3);
  // jpeg_write_scanlines advances next_scanline, which picks the source row each pass.
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < img.w; ++x) {
      Rgb c = img.Get(x, int(cinfo.next_scanline));
      row[x * 3] = c.r, row[x * 3 + 1] = c.g, row[x * 3 + 2] = c.b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
}

namespace {
// PNG integers are big-endian.
void PutBe32(std::vector<uint8_t>& b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
}

// The bitwise CRC-32 PNG chunks carry, computed without a lookup table.
uint32_t Crc32(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  PutBe32(png, uint32_t(data.size()));
  // The CRC covers type and data but not the length written just before.
  const size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBe32(png, Crc32(&png[start], png.size() - start));
}

// A zlib stream of stored deflate blocks.
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  // do/while, so empty input still yields one final empty block; stored blocks hold at most 65535
  // bytes.
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    // Block header byte: final flag set only on the last block, block type zero (stored); LEN and
    // NLEN follow little-endian.
    z.push_back(at + n == raw.size() ? 1 : 0);
    Put16(z, uint32_t(n)), Put16(z, uint32_t(~n & 0xFFFF));
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  // zlib's trailing checksum over the raw bytes, appended big-endian.
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  PutBe32(z, b << 16 | a);
  return z;
}
}  // namespace

void WritePng(const Image& img, const std::string& path) {
  // See-through first, so the transparency chunk is one byte long.
  std::vector<Rgb> colours = {kClear};
  std::vector<uint8_t> raw;
  // Each row is one filter byte plus one palette index per pixel.
  raw.reserve(size_t(img.w + 1) * img.h);
  for (int y = 0; y < img.h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < img.w; ++x) {
      const Rgb c = img.Get(x, y);
      // Linear search; kClear stays index 0 even if the image never uses it.
      size_t i = size_t(std::find(colours.begin(), colours.end(), c) - colours.begin());
      if (i == colours.size()) colours.push_back(c);
      // The check comes after the append, so the 257th distinct colour (index 256) throws.
      if (i > 255) throw std::runtime_error(path + ": more than 256 colours");
      raw.push_back(uint8_t(i));
    }
  }
  std::vector<uint8_t> header, palette;
  PutBe32(header, uint32_t(img.w)), PutBe32(header, uint32_t(img.h));
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit indices, deflate, no interlace
  for (Rgb c : colours) palette.insert(palette.end(), {c.r, c.g, c.b});
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  PutChunk(png, "IHDR", header);
  PutChunk(png, "PLTE", palette);
  // One transparency entry of 0 makes only index 0, kClear, fully transparent; the rest stay
  // opaque.
  PutChunk(png, "tRNS", {0});
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", {});
  File out(path, "wb");
  if (std::fwrite(png.data(), 1, png.size(), out.f) != png.size()) throw std::runtime_error("write " + path);
}

Image ReadJpeg(const std::string& path) {
  File in(path, "rb");
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, in.f);
  jpeg_read_header(&cinfo, TRUE);
  // Forcing RGB output gives three bytes per pixel even for greyscale files, matching the row
  // buffer.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  // Output dimensions are valid only once decompression has started.
  Image img(int(cinfo.output_width), int(cinfo.output_height));
  std::vector<uint8_t> row(size_t(img.w) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    int y = int(cinfo.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < img.w; ++x) img.Set(x, y, Rgb{row[x * 3], row[x * 3 + 1], row[x * 3 + 2]});
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return img;
}

}  // namespace assetgen
