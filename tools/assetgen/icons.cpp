// The game's icon for desktop packages: the hero, pixel for pixel, as PNGs of the
// usual icon sizes and as an SVG of one rectangle per run of same-coloured pixels.
#include <cstdio>
#include <stdexcept>

#include "pictures.hpp"

namespace assetgen {

namespace {

void WriteSvg(const Image& sprite, const std::string& path) {
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + std::to_string(sprite.w) + " " +
                    std::to_string(sprite.h) + "\" width=\"256\" height=\"256\" shape-rendering=\"crispEdges\">\n";
  for (int y = 0; y < sprite.h; ++y)
    for (int x = 0, run; x < sprite.w; x += run) {
      const Rgb c = sprite.Get(x, y);
      for (run = 1; x + run < sprite.w && sprite.Get(x + run, y) == c;) ++run;
      if (c == kClear) continue;
      char rect[96];
      std::snprintf(rect, sizeof rect, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%02x%02x%02x\"/>\n", x,
                    y, run, c.r, c.g, c.b);
      svg += rect;
    }
  svg += "</svg>\n";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + path);
  const size_t written = std::fwrite(svg.data(), 1, svg.size(), f);
  std::fclose(f);
  if (written != svg.size()) throw std::runtime_error("short write " + path);
}

}  // namespace

void MakeIcons(const Kit& kit, const std::string& dir) {
  const Image hero = kit.Sprite("hero");
  for (int size : {32, 64, 128, 256}) {
    if (size % hero.w || size % hero.h) throw std::runtime_error("the hero does not scale evenly to " + std::to_string(size));
    WritePng(hero.Scaled(size / hero.w), dir + "/sorakake-" + std::to_string(size) + ".png");
  }
  WriteSvg(hero, dir + "/sorakake.svg");
}

}  // namespace assetgen
