// The five stage backgrounds and the title picture, painted at half size as pixel art.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "asset_paths.hpp"
#include "pictures.hpp"
#include "rng.hpp"

namespace assetgen {

namespace {

constexpr int kW = 320, kH = 240;  // painted at half size, shown doubled like the tiles
constexpr double kPi = 3.14159265358979323846;

// A hill line: the sum of a few sines around a base height.
std::function<double(double)> Ridge(double base, std::initializer_list<std::array<double, 3>> waves) {
  std::vector<std::array<double, 3>> w(waves);
  return [base, w](double x) {
    double y = base;
    for (auto [amp, freq, phase] : w) y += amp * std::sin(x * freq + phase);
    return y;
  };
}

void Flowers(Image& img, Rng& rng, int count, double yTop, double yBottom,
             std::initializer_list<Rgb> colours) {
  std::vector<Rgb> cs(colours);
  for (int i = 0; i < count; ++i) {
    int x = rng.Int(0, kW - 1), y = int(rng.Range(yTop, yBottom));
    Rgb c = cs[size_t(rng.Int(0, int(cs.size()) - 1))];
    img.Set(x, y, c);
    if (rng.Unit() < 0.4) img.Set(x + 1, y, c);
  }
}

// A backdrop is drawn fixed to the screen wherever the camera stands, so it holds no
// ground: nothing runs across it that could read as a floor behind a ledge, and it is
// air (or trunks, or smoke) all the way down, so a gap in the floor reads as a drop.

struct Stop {
  int y;
  Rgb c;
};

// The air from stop to stop, in dithered bands like a pixel-art sky.
void Air(Image& img, std::initializer_list<Stop> stops, int steps) {
  const Stop* above = nullptr;
  for (const Stop& s : stops) {
    if (above) DitherGradient(img, above->y, s.y, above->c, s.c, steps);
    above = &s;
  }
}

// The air's colour at a height, without the dither, for things that sink into it.
Rgb AirAt(std::initializer_list<Stop> stops, double y) {
  const Stop* above = stops.begin();
  for (const Stop& s : stops) {
    if (y <= s.y) return above == &s ? s.c : Mix(above->c, s.c, (y - above->y) / double(s.y - above->y));
    above = &s;
  }
  return above->c;
}

// A cumulus: a heap of round puffs, biggest in the middle, its underside rounded and in
// shade, nothing flat enough to stand on.
void Cloud(Image& img, double cx, double cy, double size, Rgb light, Rgb shade, Rng& rng, double alpha = 1.0) {
  const int n = 3 + int(size / 8);
  std::vector<std::array<double, 3>> puffs;
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / (n - 1), bulge = std::sin(t * kPi);
    const double r = size * (0.26 + 0.36 * bulge) * rng.Range(0.85, 1.1);
    puffs.push_back({cx + (t - 0.5) * size * 1.8, cy - r * 0.35 - size * 0.1 * (1 - bulge), r});
  }
  for (auto [x, y, r] : puffs) FillCircle(img, x, y + 1.5, r, shade, alpha);
  for (auto [x, y, r] : puffs) FillCircle(img, x - 0.5, y - 1.5, r - 1.2, light, alpha);
}

// A long thin streak of cloud or mist, far off.
void Wisp(Image& img, double x, double y, double size, Rgb c, double alpha) {
  FillEllipse(img, x, y, size * 2.2, size * 0.3, c, alpha);
  FillEllipse(img, x + size * 0.4, y - size * 0.25, size * 1.2, size * 0.3, c, alpha);
}

// A far island of meadow afloat: grass, a tree or two and a few flowers on a clod of
// earth that tapers to a point, all paled by the air between.
void FarIsle(Image& img, Rng& rng, double cx, double top, double half, Rgb air, double haze) {
  const auto far = [&](uint32_t c) { return Mix(Hex(c), air, haze); };
  std::vector<std::pair<double, double>> clod{{cx + half, top + 1}, {cx - half, top + 1}};
  for (int i = 1; i < 8; ++i) {  // the underside, rough, down to the tip and back up
    const double t = i / 8.0, x = cx - half + 2 * half * t;
    clod.push_back({x, top + 2 + half * (0.35 + 0.65 * std::sin(t * kPi)) * rng.Range(0.8, 1.05)});
  }
  const auto earth = [&](uint32_t c) { return Mix(Hex(c), Mix(air, Hex(0xfff4e8), 0.4), haze * 0.8); };
  FillPolygon(img, clod, earth(0x9a6448));
  std::vector<std::pair<double, double>> lit{{cx + half * 0.1, top + 1}, {cx - half, top + 1}};
  for (size_t i = 2; i < clod.size() && clod[i].first < cx; ++i)  // the sunlit left of the underside
    lit.push_back({clod[i].first + 1, top + 2 + (clod[i].second - top - 2) * 0.75});
  FillPolygon(img, lit, earth(0xc48a5c));
  FillEllipse(img, cx, top + 1, half + 1.5, 2.5, far(0x6cbc60));
  FillEllipse(img, cx - 0.5, top + 0.5, half, 1.6, far(0x8ed67a));
  for (int k = 0; k < 1 + int(half / 12); ++k) {  // round trees
    const double tx = cx + half * (k ? 0.45 : -0.35), r = half * (k ? 0.22 : 0.3);
    img.FillRect(int(tx), int(top - r), 1, int(r) + 1, earth(0x8a5e46));
    FillCircle(img, tx + 0.5, top - r * 1.4, r, far(0x58a852));
    FillCircle(img, tx - r * 0.2, top - r * 1.6, r * 0.7, far(0x7cc86c));
  }
  for (int k = 0; k < int(half / 3); ++k)
    img.Set(int(cx + rng.Range(-half * 0.9, half * 0.9)), int(top), rng.Unit() < 0.5 ? far(0xfff0a0) : far(0xffb8d0));
}

Image Finish(const Image& half) {
  Image full = half.Scaled(2);
  LiftDarkest(full, 40);
  return full;
}

Image Meadow(Rng& rng) {
  Image img(kW, kH);
  const auto air = {Stop{0, Hex(0x66b0f4)}, Stop{120, Hex(0xa6daf2)}, Stop{240, Hex(0xd8f0c4)}};
  Air(img, air, 10);
  // The meadow is down there somewhere; up here only tufts of it float by.
  Cloud(img, 110, 40, 20, Hex(0xffffff), Hex(0xd8e8fa), rng);
  Cloud(img, 292, 20, 12, Hex(0xffffff), Hex(0xd8e8fa), rng);
  Cloud(img, 182, 136, 16, Hex(0xfbfdff), Hex(0xdcecf8), rng, 0.9);
  Cloud(img, 30, 176, 12, Hex(0xf6fbff), Hex(0xdcecf2), rng, 0.8);
  Cloud(img, 262, 222, 10, Hex(0xf6fbff), Hex(0xe0f0e8), rng, 0.7);
  for (auto [x, y, half, haze] : {std::array<double, 4>{236, 78, 22, 0.42}, {62, 112, 15, 0.5},
                                  {150, 196, 11, 0.56}, {298, 160, 8, 0.62}, {24, 228, 7, 0.64}})
    FarIsle(img, rng, x, y, half, AirAt(air, y), haze);
  // Dandelion seeds and petals on the wind.
  for (int i = 0; i < 22; ++i) {
    const int x = rng.Int(4, kW - 5), y = rng.Int(8, kH - 8);
    if (rng.Unit() < 0.5) {
      img.Set(x, y, Hex(0xffffff)), img.Set(x + 1, y, Hex(0xffffff)), img.Set(x, y + 1, Hex(0xdde8d8));
    } else {
      const Rgb petal = rng.Unit() < 0.5 ? Hex(0xffc4d8) : Hex(0xfff0a0);
      img.Set(x, y, petal), img.Set(x + 1, y + 1, petal);
    }
  }
  return Finish(img);
}

// Leaves in a loose heap of small rounds, darker underneath.
void LeafClump(Image& img, double x, double y, double r, Rgb leaf, Rgb dark, double phase) {
  for (int k = 0; k < 7; ++k) {
    const double a = k * 0.9 + phase, d = r * (0.4 + 0.5 * ((k * 37) % 10) / 10.0);
    FillCircle(img, x + d * std::cos(a) * 1.2, y + d * std::sin(a) * 0.8 + 2, r * 0.55, dark);
  }
  for (int k = 0; k < 5; ++k) {
    const double a = k * 1.3 + phase, d = r * (0.3 + 0.4 * ((k * 53) % 10) / 10.0);
    FillCircle(img, x + d * std::cos(a) * 1.1 - 1, y + d * std::sin(a) * 0.7 - 1, r * 0.45, leaf);
  }
}

// A trunk from above the top to below the bottom, swaying a little, lit on its left.
void Trunk(Image& img, double x, double width, Rgb bark, Rgb lit, Rgb shade,
           const std::function<Rgb(Rgb, int, int)>& veil, double phase) {
  for (int y = 0; y < kH; ++y) {
    const double cx = x + 2.0 * std::sin(y * 0.013 + phase) + 1.0 * std::sin(y * 0.051 + phase * 2);
    const int left = int(std::lround(cx - width / 2)), right = int(std::lround(cx + width / 2));
    for (int i = left; i < right; ++i) {
      const double u = (i - left + 0.5) / (right - left);
      Rgb c = u < 0.22 ? lit : u > 0.7 ? shade : bark;
      // Bark: a few long vertical grooves.
      if (width >= 5 && u > 0.3 && u < 0.7 && int(i - left + phase * 3) % 3 == 0 &&
          std::sin(y * 0.09 + i * 1.7 + phase) > 0.2)
        c = Mix(bark, shade, 0.6);
      img.Set(i, y, veil(c, i, y));
    }
  }
}

Image Forest(Rng& rng) {
  Image img(kW, kH);
  const auto air = {Stop{0, Hex(0xcdeeda)}, Stop{120, Hex(0xe2f4dc)}, Stop{240, Hex(0xeef6de)}};
  Air(img, air, 8);
  // Sun shafts through the canopy.
  for (int i = 0; i < 5; ++i) {
    const double x = 150 + i * 38;
    FillPolygon(img, {{x, 0}, {x + 16, 0}, {x - 70, 240}, {x - 100, 240}}, Hex(0xffffe8), 0.16);
  }
  // Three depths of trunks, the farther paler; all of them rise out of a mist that
  // thickens downwards, so the forest goes on below any ledge.
  const Rgb mist = Hex(0xeef6de);
  struct Layer {
    int count;
    double width, haze;
    Rgb bark, lit, shade, leaf;
  };
  const Layer layers[] = {
      {10, 4, 0.62, Hex(0x8aa490), Hex(0xa4bca4), Hex(0x7a9482), Hex(0x9cc8a0)},
      {6, 7, 0.42, Hex(0x7c8c6c), Hex(0x9cac84), Hex(0x687a60), Hex(0x88bc84)},
      {4, 12, 0.2, Hex(0x7a6a54), Hex(0x9c8a68), Hex(0x5e5246), Hex(0x74ac70)},
  };
  for (const Layer& l : layers) {
    const auto veil = [&](Rgb c, int x, int y) {  // into the glare above and the mist below
      return DitherMix(Mix(c, mist, l.haze), mist, std::max({0.0, (y - 100) / 190.0, (36 - y) / 72.0}), 5, x, y);
    };
    for (int i = 0; i < l.count; ++i) {
      const double x = (i + 0.5) * kW / l.count + rng.Range(-0.3, 0.3) * kW / l.count, phase = rng.Range(0, 6);
      Trunk(img, x, l.width * rng.Range(0.85, 1.15), l.bark, l.lit, l.shade, veil, phase);
      // Its crown is above the picture; its lowest leaves hang into it, and a bough
      // or two reaches out lower down.
      const double r = l.width * 0.8 + 4, cy = rng.Range(-r * 0.6, r * 1.8);
      if (l.width > 10 || (l.width > 6 && i % 2))
        LeafClump(img, x, cy, r, veil(l.leaf, 0, int(cy)), veil(Mix(l.leaf, l.shade, 0.3), 0, int(cy)), phase);
      for (int k = 0; k < (l.width > 6 ? 2 : 1); ++k) {
        const double by = rng.Range(40, 130) + k * 40, side = (i + k) % 2 ? -1 : 1, reach = l.width * 1.2 + 6;
        for (int j = 0; j < int(reach); ++j)
          for (int t = 0; t < (l.width > 6 ? 2 : 1); ++t)
            img.Set(int(x + side * (l.width / 2 + j)), int(by - j * 0.7) + t, veil(l.bark, 0, int(by)));
        LeafClump(img, x + side * (l.width / 2 + reach), by - reach * 0.7 - 1, r * 0.55,
                  veil(l.leaf, 0, int(by)), veil(Mix(l.leaf, l.shade, 0.3), 0, int(by)), phase + k);
      }
    }
  }
  // Vines hanging from the leaves, and motes of light drifting in the shafts.
  for (int i = 0; i < 11; ++i) {
    const int x = rng.Int(6, kW - 6), length = rng.Int(30, 110);
    for (int y = 0; y < length; ++y) {
      const int vx = x + int(std::lround(1.5 * std::sin(y * 0.08 + i)));
      const double fade = 0.25 + 0.55 * y / 110.0;
      img.Set(vx, y, Mix(Hex(0x7cac80), mist, fade));
      if (y % 7 == 3) img.Set(vx + (y % 14 == 3 ? 1 : -1), y, Mix(Hex(0x8cc48a), mist, fade));
      if (y % 7 == 3) img.Set(vx + (y % 14 == 3 ? 2 : -2), y - 1, Mix(Hex(0x8cc48a), mist, fade));
    }
  }
  for (int i = 0; i < 40; ++i) img.Set(rng.Int(0, kW - 1), rng.Int(0, kH - 1), Hex(0xfffff0));
  return Finish(img);
}

Image Sky(Rng& rng) {
  Image img(kW, kH);
  const auto air = {Stop{0, Hex(0x3e86ea)}, Stop{150, Hex(0x8cc4f8)}, Stop{240, Hex(0xc8e8ff)}};
  Air(img, air, 10);
  // A far floating island, pale with distance.
  FillPolygon(img, {{212, 128}, {262, 128}, {252, 138}, {244, 140}, {240, 156}, {234, 146}, {226, 142}, {218, 136}},
              Hex(0x9cbce4));
  FillPolygon(img, {{212, 128}, {236, 128}, {234, 146}, {226, 142}, {218, 136}}, Hex(0xaac8ea));
  FillEllipse(img, 237, 127, 26, 4, Hex(0x9ed8cc));
  FillCircle(img, 246, 121, 6, Hex(0x92d0c4));
  FillCircle(img, 238, 123, 4, Hex(0x92d0c4));
  FillCircle(img, 226, 124, 3, Hex(0x92d0c4));
  // Clouds at every height, the lower ones farther below and smaller.
  Cloud(img, 60, 56, 22, Hex(0xffffff), Hex(0xcfe2fa), rng);
  Cloud(img, 164, 92, 30, Hex(0xffffff), Hex(0xcfe2fa), rng);
  Cloud(img, 292, 52, 12, Hex(0xf4faff), Hex(0xd8e8fa), rng, 0.9);
  Cloud(img, 288, 168, 18, Hex(0xffffff), Hex(0xd4e6fa), rng);
  Cloud(img, 92, 158, 14, Hex(0xf8fbff), Hex(0xd8e8fa), rng, 0.9);
  Cloud(img, 200, 206, 10, Hex(0xf4faff), Hex(0xdaeafa), rng, 0.8);
  Cloud(img, 36, 222, 8, Hex(0xf4faff), Hex(0xdaeafa), rng, 0.7);
  for (auto [x, y, size] : {std::array<double, 3>{128, 150, 7}, {20, 120, 6}})  // high up only, as at night
    Wisp(img, x, y, size, Hex(0xeef6ff), 0.6);
  for (int i = 0; i < 5; ++i) {  // far birds
    int x = 120 + i * 9 + (i % 2) * 3, y = 40 + (i * 7) % 11;
    img.Set(x - 1, y - 1, Hex(0x5a7ab0)), img.Set(x, y, Hex(0x5a7ab0)), img.Set(x + 1, y - 1, Hex(0x5a7ab0));
  }
  return Finish(img);
}

Image Night(Rng& rng) {
  Image img(kW, kH);
  // Deep above, and paler below where moonlit haze rises from far beneath (light
  // enough there for the black volume texts).
  const auto air = {Stop{0, Hex(0x161c4a)}, Stop{90, Hex(0x2a2c70)}, Stop{170, Hex(0x5a58a4)}, Stop{240, Hex(0x8e8ace)}};
  Air(img, air, 8);
  // The Milky Way, slanting across: a faint glow crowded with the smallest stars.
  const auto across = [](double x, double y) { return (y - (150 - x * 0.42)) / 1.08; };  // distance from its spine
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (const double d = std::abs(across(x, y)); d < 26)
        img.Set(x, y, DitherMix(img.Get(x, y), Hex(0x7a7ac0), 0.2 * (1 - d / 26), 4, x, y));
  for (int i = 0; i < 260; ++i) {
    const double t = rng.Unit(), off = (rng.Unit() + rng.Unit() - 1) * 22;
    const int x = int(t * kW), y = int(150 - t * kW * 0.42 + off);
    img.Set(x, y, Mix(Hex(0x9a9ad8), Hex(0xd8d8f8), rng.Unit()));
  }
  for (int i = 0; i < 190; ++i) {
    const int x = rng.Int(0, kW - 1), y = int(kH * std::pow(rng.Unit(), 1.6));  // thinning out downwards
    const double b = rng.Unit(), fade = std::clamp((y - 120) / 110.0, 0.0, 0.85);
    const Rgb c = Mix(Mix(Hex(0x8a8cc8), Hex(0xfffbe8), b), img.Get(x, y), fade);
    img.Set(x, y, c);
    if (b > 0.93 && fade < 0.3 && img.Inside(x - 2, y - 2) && img.Inside(x + 2, y + 2)) {  // a twinkle
      img.Set(x - 1, y, Mix(c, img.Get(x - 2, y), 0.5)), img.Set(x + 1, y, Mix(c, img.Get(x + 2, y), 0.5));
      img.Set(x, y - 1, Mix(c, img.Get(x, y - 2), 0.5)), img.Set(x, y + 1, Mix(c, img.Get(x, y + 2), 0.5));
    }
  }
  for (int r = 30; r > 16; r -= 4) FillCircle(img, 214, 56, r, Hex(0xfff6c8), 0.05);
  FillCircle(img, 214, 56, 15, Hex(0xfff4c4));
  FillCircle(img, 209, 52, 3, Hex(0xeee0a8));
  FillCircle(img, 219, 61, 4, Hex(0xeee0a8));
  FillCircle(img, 218, 49, 2, Hex(0xeee0a8));
  // Thin clouds drifting past, lit by the moon; none low down, where a streak in a pit
  // could pass for the bottom of it.
  for (auto [x, y, size] : {std::array<double, 3>{70, 74, 12}, {276, 112, 9}, {150, 150, 11}})
    Wisp(img, x, y, size * 0.8, Mix(Hex(0xb4b4e8), AirAt(air, y), 0.3), 0.5);
  Image full = img.Scaled(2);
  LiftDarkest(full, 24);
  return full;
}

Image Volcano(Rng& rng) {
  Image img(kW, kH);
  const auto air = {Stop{0, Hex(0x502e82)}, Stop{90, Hex(0xc65a7c)}, Stop{160, Hex(0xf6946e)}, Stop{240, Hex(0xffcc96)}};
  Air(img, air, 7);
  // A low sun, the stripes of heat haze cut through its lower half.
  FillCircle(img, 76, 132, 28, Hex(0xffe6a0));
  for (int i = 0; i < 6; ++i)
    for (int y = 126 + i * 6; y < 127 + i * 6 + i / 2; ++y)
      for (int x = 44; x < 110; ++x)
        if (img.Get(x, y) == Hex(0xffe6a0)) img.Set(x, y, AirAt(air, y));
  // The volcano, its flanks running down into the smoke and glow from below, no foot in sight.
  for (int y = 100; y < kH; ++y) {
    const double d = y - 100, left = 212 - d * 0.52, right = 246 + d * 0.46;
    const double veil = std::clamp((y - 110) / 125.0, 0.0, 1.0);
    for (int x = int(left); x <= int(right); ++x)
      img.Set(x, y, DitherMix(Hex(0x8c4a6e), AirAt(air, y), veil, 6, x, y));
  }
  FillPolygon(img, {{212, 100}, {246, 100}, {240, 106}, {218, 106}}, Hex(0xff8a4a));
  for (auto [x0, drift, length] : {std::array<double, 3>{222, -0.55, 44}, {236, 0.5, 30}, {229, -0.1, 22}}) {
    double x = x0;
    for (int y = 104; y < 104 + length; ++y) {
      x += drift + 0.45 * std::sin(y * 0.7 + x0);
      img.Blend(int(x), y, Hex(0xff7a4a), 0.9 * (1 - (y - 104) / length));
      img.Blend(int(x) + 1, y, Hex(0xffb070), 0.7 * (1 - (y - 104) / length));
    }
  }
  for (int i = 0; i < 9; ++i) {
    double t = i / 8.0;
    FillCircle(img, 229 - t * 50 + 5 * std::sin(i * 1.3), 92 - t * 44, 6 + t * 10, Hex(0xb07a9a), 0.55 - t * 0.3);
  }
  // Embers rising from the depths.
  for (int i = 0; i < 60; ++i) {
    int x = rng.Int(0, kW - 1), y = rng.Int(40, kH - 1);
    img.Set(x, y, rng.Unit() < 0.5 ? Hex(0xffd070) : Hex(0xff9a5a));
  }
  return Finish(img);
}

Image Title(const Kit& kit, Rng& rng) {
  Image img(kW, kH);
  DitherGradient(img, 0, 190, Hex(0x5aa6f4), Hex(0xd4f0ff), 9);
  img.FillRect(0, 190, kW, 50, Hex(0xd4f0ff));
  Cloud(img, 34, 66, 18, Hex(0xffffff), Hex(0xd4e6fa), rng);
  Cloud(img, 290, 52, 18, Hex(0xffffff), Hex(0xd4e6fa), rng);
  Cloud(img, 272, 138, 22, Hex(0xffffff), Hex(0xdceafa), rng);  // behind the version text
  FillBelow(img, Ridge(150, {{{9, 0.024, 0.4}}, {{5, 0.061, 1.4}}}), Hex(0xa6dccc));
  FillBelow(img, Ridge(164, {{{6, 0.033, 2.4}}, {{3, 0.083, 0.1}}}), Hex(0xb2e2a0));
  FillBelow(img, Ridge(172, {{{2, 0.04, 1.0}}}), Hex(0xcaeeb2));
  Flowers(img, rng, 50, 186, 206, {Hex(0xffffff), Hex(0xffe8a0), Hex(0xffc4d8)});
  // The plate the white stage name sits on.
  const Rgb plate = Hex(0x2c3c8c), rim = Hex(0x8ea8f0);
  img.FillRect(4, 146, 92, 18, rim);
  img.FillRect(5, 145, 90, 20, rim);
  img.FillRect(5, 147, 90, 16, plate);
  img.FillRect(6, 146, 88, 18, plate);
  // A slice of play: ground bricks, a spike, a coin, the hero leaping for the flag.
  Image floor = kit.Sprite("floor");
  for (int x = 0; x < kW; x += 16) {
    img.Blit(floor, x, 208);
    img.Blit(floor, x, 224);
  }
  img.Blit(kit.Sprite("spikes"), 208, 192);
  img.Blit(kit.Sprite("coin"), 214, 150);
  img.Blit(kit.Sprite("coin"), 232, 140);
  img.Blit(kit.Sprite("apple"), 180, 192);
  img.Blit(kit.Sprite("goal"), 296, 192);
  img.Blit(kit.Sprite("hero").Scaled(2), 248, 148);
  for (int i = 0; i < 3; ++i) img.FillRect(226 - i * 3, 164 + i * 6, 14 - i * 3, 2, Hex(0xffffff));
  Image full = Finish(img);
  // How to play, in both languages, on the plate the game over and clear pictures use.
  PromptPlate(full, kit, {{"<>", "移動", "Run"}, {"^", "ジャンプ（空中でもう一回）", "Jump, and again in the air"}}, 8, 8);
  // Under the game's Japanese key line (drawn at 20,350) the same in English, in the
  // game's face and size, "Enter" under "Enter".
  const auto write = [&](const char* text, int x, int y) {
    const Mask ink = kit.type.Line(text, 16);
    for (int j = 0; j < ink.h; ++j)
      for (int i = 0; i < ink.w; ++i)
        if (ink.Get(i, j)) full.Set(x + i, y + j, kInk);
  };
  write("←→↑↓: pick a stage  Enter: start", 20, 372);
  return full;
}

// The game keys out exact black even in JPEGs, so a decoded (0,0,0) would be a hole.
void WriteOpaqueJpeg(const Image& img, const std::string& path) {
  WriteJpeg(img, path, 92);
  if (HasExactBlack(ReadJpeg(path))) throw std::runtime_error(path + " decodes with see-through pixels");
}

}  // namespace

void MakeBackgrounds(const Kit& kit, const std::string& dir) {
  SetCrispEdges(true);
  // A scatter of its own for each picture, so repainting one leaves the others be.
  const auto scatter = [](uint64_t picture) { return Rng(0x50A4A4E + picture * 0x9E37); };
  Rng meadow = scatter(0), forest = scatter(1), sky = scatter(2), night = scatter(3), volcano = scatter(4),
      title = scatter(5);
  WriteOpaqueJpeg(Meadow(meadow), At(dir, assetfiles::kBackgrounds[0]));
  WriteOpaqueJpeg(Forest(forest), At(dir, assetfiles::kBackgrounds[1]));
  WriteOpaqueJpeg(Sky(sky), At(dir, assetfiles::kBackgrounds[2]));
  WriteBmp(Night(night), At(dir, assetfiles::kBackgrounds[3]));
  WriteOpaqueJpeg(Volcano(volcano), At(dir, assetfiles::kBackgrounds[4]));
  WriteOpaqueJpeg(Title(kit, title), At(dir, assetfiles::kTitle));
  SetCrispEdges(false);
}

}  // namespace assetgen
