// RGB pictures, the painting primitives used on them, and the BMP/JPEG/PNG writers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace assetgen {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(Rgb, Rgb) = default;
};

// The game skips exactly this colour when drawing, so it means "see-through".
inline constexpr Rgb kClear{0, 0, 0};

constexpr Rgb Hex(uint32_t v) {
  return Rgb{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}
Rgb Mix(Rgb a, Rgb b, double t);

struct Image {
  int w = 0, h = 0;
  std::vector<Rgb> px;

  Image() = default;
  Image(int width, int height, Rgb fill = kClear);
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  Rgb Get(int x, int y) const { return px[size_t(y) * w + x]; }
  void Set(int x, int y, Rgb c) {
    if (Inside(x, y)) px[size_t(y) * w + x] = c;
  }
  void Blend(int x, int y, Rgb c, double alpha);
  void FillRect(int x, int y, int rw, int rh, Rgb c);
  // Copies src with its exact-black pixels left out, like the game draws it.
  void Blit(const Image& src, int x, int y);
  Image Scaled(int factor) const;
  Image FlippedV() const;
};

// Filled shapes, antialiased unless crisp edges are on (pixel-art painting); alpha
// multiplies the coverage.
void SetCrispEdges(bool crisp);
bool CrispEdges();
void FillCircle(Image& img, double cx, double cy, double r, Rgb c, double alpha = 1.0);
void FillEllipse(Image& img, double cx, double cy, double rx, double ry, Rgb c, double alpha = 1.0);
void FillPolygon(Image& img, const std::vector<std::pair<double, double>>& pts, Rgb c,
                 double alpha = 1.0);
// Mixes a toward b in `steps` flat bands, the band edges broken up by a 4x4 ordered
// dither, the way pixel art shades a sky.
Rgb DitherMix(Rgb a, Rgb b, double t, int steps, int x, int y);
void DitherGradient(Image& img, int y0, int y1, Rgb top, Rgb bottom, int steps);
// Fills everything below the curve y = f(x) (for hill and skyline silhouettes).
template <class F>
void FillBelow(Image& img, F f, Rgb c, double alpha = 1.0) {
  for (int x = 0; x < img.w; ++x) {
    double top = f(double(x) + 0.5);
    int y0 = top < 0 ? 0 : int(top);
    double cover = 1.0 - (top - y0);
    if (CrispEdges()) cover = cover >= 0.5 ? 1.0 : 0.0;
    if (y0 < img.h) img.Blend(x, y0, c, alpha * cover);
    for (int y = y0 + 1; y < img.h; ++y) img.Blend(x, y, c, alpha);
  }
}

// Keeps every channel sum away from black so lossy coding can never yield (0,0,0).
void LiftDarkest(Image& img, int minimum);
bool HasExactBlack(const Image& img);

void WriteBmp(const Image& img, const std::string& path);
void WriteJpeg(const Image& img, const std::string& path, int quality);
// An indexed PNG whose exact-black pixels are fully transparent, as the game shows them;
// at most 256 colours. Its deflate blocks are stored, not compressed: the same pixels
// always give the same bytes, with no compressor version to depend on.
void WritePng(const Image& img, const std::string& path);
Image ReadJpeg(const std::string& path);

}  // namespace assetgen
