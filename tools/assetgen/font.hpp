// Bitmap letters and the outlined, shaded lettering drawn from them.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "image.hpp"

namespace assetgen {

struct Mask {
  int w = 0, h = 0;
  std::vector<uint8_t> on;
  Mask() = default;
  Mask(int width, int height) : w(width), h(height), on(size_t(width) * height, 0) {}
  bool Get(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h && on[size_t(y) * w + x]; }
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < w && y < h) on[size_t(y) * w + x] = 1;
  }
};

using Font = std::map<char, Mask>;

Font LoadFont(const std::string& path);
// Doubles the resolution and rounds staircase corners (the EPX/Scale2x rule).
Mask Scale2x(const Mask& m);
Mask Blocks(const Mask& m, int factor);
// Grows the ink by a disc of the given radius.
Mask Dilate(const Mask& m, int radius);
// A word, each glyph Scale2x-smoothed and drawn in blocks of `block` pixels,
// glyph i raised by rise[i] pixels (for bouncy logos); margin leaves room for outlines.
Mask Word(const Font& font, const std::string& text, int block, int gap, int margin,
          const std::vector<int>& rise = {});

struct LetterStyle {
  Rgb top, bottom;       // fill gradient over the ink's height
  Rgb shine;             // band along upper edges
  Rgb outline;
  int outlineWidth = 3;
  Rgb shadow;
  int shadowDx = 0, shadowDy = 0;  // no shadow when both are 0
  int shadowWidth = 3;
};
void DrawLettering(Image& img, const Mask& ink, int x, int y, const LetterStyle& s);

}  // namespace assetgen
