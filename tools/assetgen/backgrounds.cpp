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

// A flat-bottomed cumulus: a row of puffs with a shaded underside.
void Cloud(Image& img, double cx, double cy, double size, Rgb light, Rgb shade, Rng& rng,
           double alpha = 1.0) {
  struct Puff {
    double x, y, r;
  };
  std::vector<Puff> puffs;
  int n = 3 + int(size / 9);
  for (int i = 0; i < n; ++i) {
    double t = n > 1 ? double(i) / (n - 1) : 0.5;
    double r = size * (0.30 + 0.32 * std::sin(t * kPi)) * rng.Range(0.85, 1.1);
    puffs.push_back({cx + (t - 0.5) * size * 1.9, cy - r * 0.45, r});
  }
  for (const Puff& p : puffs) FillCircle(img, p.x, p.y + 2, p.r, shade, alpha);
  for (const Puff& p : puffs) FillCircle(img, p.x - 1, p.y - 1, p.r - 1, light, alpha);
  // A flat base, shaded.
  double half = size * 0.95;
  for (int y = int(cy); y < int(cy + size * 0.18); ++y)
    for (int x = int(cx - half); x < int(cx + half); ++x) img.Blend(x, y, shade, alpha);
}

void PineTree(Image& img, double x, double base, double height, Rgb c, double alpha = 1.0) {
  double w = height * 0.42;
  for (int tier = 0; tier < 3; ++tier) {
    double top = base - height + tier * height * 0.26;
    double bottom = top + height * 0.45;
    double hw = w * (0.55 + tier * 0.22);
    FillPolygon(img, {{x, top}, {x + hw, bottom}, {x - hw, bottom}}, c, alpha);
  }
  img.FillRect(int(x) - 1, int(base - height * 0.1), 3, int(height * 0.12) + 1, c);
}

void RoundTree(Image& img, double x, double base, double r, Rgb leaf, Rgb dark, Rgb trunk) {
  img.FillRect(int(x) - 2, int(base - r), 4, int(r) + 1, trunk);
  FillCircle(img, x, base - r * 1.5, r, dark);
  FillCircle(img, x - r * 0.55, base - r * 1.25, r * 0.7, dark);
  FillCircle(img, x + r * 0.6, base - r * 1.3, r * 0.72, dark);
  FillCircle(img, x - 1, base - r * 1.6, r * 0.82, leaf);
  FillCircle(img, x - r * 0.55, base - r * 1.35, r * 0.5, leaf);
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

// The volume texts are drawn from this row of the half-size picture down, in black:
// everything a pit shows there must be light enough to read them on.
constexpr int kTextTop = 209;

// The depth under a broken-off ground: a gradient of haze from `top` to `bottom`, on a
// picture of its own, for the far things in it to be drawn on before FallAway cuts it in.
Image Haze(Rgb top, Rgb bottom, int steps) {
  Image depth(kW, kH, top);
  DitherGradient(depth, 196, kH, top, bottom, steps);
  return depth;
}

// Veils the depth in `mist` more and more from y0 down to y1 (and wholly below), the way
// far things sink into haze.
void Veil(Image& depth, int y0, int y1, Rgb mist, double most, int steps) {
  for (int y = y0; y < kH; ++y) {
    const double t = most * std::min(1.0, double(y - y0) / (y1 - y0));
    for (int x = 0; x < kW; ++x) depth.Set(x, y, DitherMix(depth.Get(x, y), mist, t, steps, x, y));
  }
}

// The near ground breaks off at a lit lip along `edge`; under it its face, in shade,
// hangs some `hang` rows (ragged; none for a cloud sea, whose puffs are its underside),
// and below that lies `depth`, so a gap in a stage's floor shows a drop rather than
// lower ground. The face stops short of the volume texts.
void FallAway(Image& img, const std::function<double(double)>& edge, Rgb lip, Rgb face, int hang,
              const Image& depth) {
  for (int x = 0; x < kW; ++x) {
    const int rim = int(edge(x + 0.5));
    const int ragged = int(hang + 1.5 * std::sin(x * 0.83 + 0.4) + std::sin(x * 2.3 + 1.1));
    const int under = hang > 0 ? std::min(rim + 1 + std::max(ragged, 1), kTextTop - 2) : rim + 1;
    for (int y = std::max(rim, 0); y < kH; ++y) {
      Rgb c = depth.Get(x, y);
      if (y < rim + 2)
        c = lip;
      else if (y == rim + 2 && y <= under)
        c = Mix(face, Hex(0x101018), 0.4);  // the shadow right under the lip
      else if (y <= under)
        c = face;
      img.Set(x, y, c);
    }
  }
}

// A long thin streak of cloud or mist, far off.
void Wisp(Image& img, double x, double y, double size, Rgb c, double alpha) {
  FillEllipse(img, x, y, size * 2.2, size * 0.3, c, alpha);
  FillEllipse(img, x + size * 0.4, y - size * 0.25, size * 1.2, size * 0.3, c, alpha);
}

// Pine tips far below, rising out of the depth's haze.
void FarPines(Image& depth, double base, double spacing, double height, Rgb c, double phase) {
  for (double x = -4 + phase; x < kW + 4; x += spacing) {
    const double h = height * (0.7 + 0.3 * std::sin(x * 1.37 + phase));
    PineTree(depth, x, base + 3 * std::sin(x * 0.21 + phase), h, c);
  }
}

Image Finish(const Image& half) {
  Image full = half.Scaled(2);
  LiftDarkest(full, 40);
  return full;
}

Image Meadow(Rng& rng) {
  Image img(kW, kH);
  DitherGradient(img, 0, 200, Hex(0x6cb2f6), Hex(0xcfeeff), 9);
  img.FillRect(0, 200, kW, 40, Hex(0xcfeeff));
  Cloud(img, 92, 78, 26, Hex(0xffffff), Hex(0xd8e8fa), rng);
  Cloud(img, 196, 52, 20, Hex(0xffffff), Hex(0xd8e8fa), rng);
  Cloud(img, 276, 104, 30, Hex(0xffffff), Hex(0xd8e8fa), rng);
  Cloud(img, 30, 130, 16, Hex(0xf4faff), Hex(0xd8e8fa), rng);
  FillBelow(img, Ridge(160, {{{10, 0.021, 1.0}}, {{6, 0.053, 0.3}}}), Hex(0xa8dcc8));
  FillBelow(img, Ridge(178, {{{9, 0.031, 2.0}}, {{4, 0.071, 1.1}}}), Hex(0x8fd08a));
  for (int i = 0; i < 7; ++i) {
    double x = 20 + i * 47 + rng.Range(-8, 8);
    RoundTree(img, x, 186 + 6 * std::sin(x * 0.031 + 2.0), 7, Hex(0x82c876), Hex(0x68b064),
              Hex(0x9a7456));
  }
  FillBelow(img, Ridge(190, {{{3, 0.043, 0.5}}, {{2, 0.11, 0.2}}}), Hex(0xaee290));
  Flowers(img, rng, 90, 190, 196, {Hex(0xffffff), Hex(0xffe27a), Hex(0xffb0cc)});
  // The meadow ends at an earth bank over a valley far below, pale with haze.
  Image valley = Haze(Hex(0x9cc0d4), Hex(0xd4e8f0), 8);
  FillBelow(valley, Ridge(216, {{{3, 0.05, 1.3}}, {{1.5, 0.17, 0.2}}}), Hex(0xa4c8c4));
  FillBelow(valley, Ridge(226, {{{2, 0.07, 2.6}}, {{1, 0.21, 0.9}}}), Hex(0x9cc4b0));
  for (double x = 3; x < kW; x += 11.5) FillCircle(valley, x, 225 + 2 * std::sin(x * 0.07 + 2.6), 2.2, Hex(0x8cb8a4));
  Veil(valley, 218, 239, Hex(0xdcecf2), 0.8, 6);
  FallAway(img, Ridge(196, {{{1.5, 0.043, 0.5}}, {{1, 0.13, 0.2}}}), Hex(0x8cc878), Hex(0x7a6450), 4, valley);
  return Finish(img);
}

Image Forest(Rng& rng) {
  Image img(kW, kH);
  DitherGradient(img, 0, 190, Hex(0xbfe6d0), Hex(0xf2f8d8), 8);
  img.FillRect(0, 190, kW, 50, Hex(0xf2f8d8));
  // Sun shafts through the canopy.
  for (int i = 0; i < 5; ++i) {
    double x = 150 + i * 38;
    FillPolygon(img, {{x, 0}, {x + 16, 0}, {x - 70, 240}, {x - 100, 240}}, Hex(0xffffe8), 0.16);
  }
  for (int i = 0; i < 40; ++i) {
    double x = i * 8.3 + rng.Range(-3, 3);
    PineTree(img, x, 168, rng.Range(34, 52), Hex(0xa8d0b4));
  }
  FillBelow(img, Ridge(166, {{{2, 0.05, 0.4}}}), Hex(0xa8d0b4));
  for (int i = 0; i < 11; ++i) {
    double x = i * 31 + rng.Range(-6, 6);
    RoundTree(img, x, 194, rng.Range(11, 15), Hex(0x8cc48e), Hex(0x74b07c), Hex(0x8a7058));
  }
  for (int i = 0; i < 24; ++i) {
    double x = i * 14 + rng.Range(-4, 4);
    if (x > 60 && x < 110) continue;  // a clearing in front
    PineTree(img, x, 206, rng.Range(40, 58), Hex(0x6ea27c));
  }
  FillBelow(img, Ridge(200, {{{3, 0.04, 2.2}}, {{1.5, 0.13, 0.7}}}), Hex(0xb4d894));
  for (int y = 190; y < 216; ++y)
    for (int x = 0; x < kW; ++x) img.Blend(x, y, Hex(0xf8fbe8), 0.22 * (1 - std::abs(y - 203) / 13.0));
  Flowers(img, rng, 60, 194, 198, {Hex(0xffffff), Hex(0xfff0a0), Hex(0xd8f4b0)});
  // The forest floor breaks off into a misty ravine, pine tops far below.
  Image ravine = Haze(Hex(0xa4c4b8), Hex(0xdcead8), 8);
  FarPines(ravine, 226, 9, 16, Hex(0x94b8a8), 0.5);
  FarPines(ravine, 236, 12, 18, Hex(0x88b09c), 2.0);
  Veil(ravine, 214, 239, Hex(0xe4eedc), 0.85, 6);
  FallAway(img, Ridge(198, {{{1.5, 0.05, 1.2}}, {{1, 0.15, 0.3}}}), Hex(0x94c07c), Hex(0x5e5444), 4, ravine);
  return Finish(img);
}

Image Sky(Rng& rng) {
  Image img(kW, kH);
  DitherGradient(img, 0, 210, Hex(0x4c94ee), Hex(0xbfe6ff), 10);
  img.FillRect(0, 210, kW, 30, Hex(0xbfe6ff));
  // A far floating island, pale with distance.
  FillPolygon(img, {{212, 128}, {262, 128}, {252, 138}, {244, 140}, {240, 156}, {234, 146}, {226, 142}, {218, 136}},
              Hex(0x9cbce4));
  FillPolygon(img, {{212, 128}, {236, 128}, {234, 146}, {226, 142}, {218, 136}}, Hex(0xaac8ea));
  FillEllipse(img, 237, 127, 26, 4, Hex(0x9ed8cc));
  FillCircle(img, 246, 121, 6, Hex(0x92d0c4));
  FillCircle(img, 238, 123, 4, Hex(0x92d0c4));
  FillCircle(img, 226, 124, 3, Hex(0x92d0c4));
  Cloud(img, 60, 60, 22, Hex(0xffffff), Hex(0xcfe2fa), rng);
  Cloud(img, 168, 96, 34, Hex(0xffffff), Hex(0xcfe2fa), rng);
  Cloud(img, 290, 150, 20, Hex(0xffffff), Hex(0xcfe2fa), rng);
  Cloud(img, 106, 150, 14, Hex(0xf4faff), Hex(0xd8e8fa), rng, 0.9);
  Cloud(img, 258, 40, 12, Hex(0xf4faff), Hex(0xd8e8fa), rng, 0.9);
  // The sea of clouds below.
  FillBelow(img, Ridge(186, {{{5, 0.09, 0.0}}, {{3, 0.23, 1.0}}}), Hex(0xd6e6fb));
  FillBelow(img, Ridge(194, {{{5, 0.11, 2.0}}, {{3, 0.27, 0.4}}}), Hex(0xf0f6ff));
  // Below the sea of clouds open sky again, a long way down: far wisps, the air paling.
  Image below = Haze(Hex(0x5a8ee0), Hex(0x9cc2f4), 8);
  for (auto [x, y, size] : {std::array<double, 3>{40, 222, 9}, {128, 232, 6}, {196, 216, 7}, {282, 228, 10}})
    Wisp(below, x, y, size, Hex(0xeef4ff), 0.7);
  FallAway(img, Ridge(200, {{{2, 0.11, 2.0}}, {{1.5, 0.27, 0.4}}}), Hex(0xe0ecfc), Hex(0xb4c6ec), 0, below);
  // The sea's puffy underside hangs over the drop: a shaded crescent under every puff.
  for (double lift : {0.0, 2.0})
    for (int i = 0; i < 36; ++i) {
      const double x = i * 9.2 + 3 * std::sin(i * 2.1), y = 199 + 2 * std::sin(x * 0.11 + 2.0) - lift;
      FillCircle(img, x, y, 5.5 + 1.5 * std::sin(i * 1.7), lift > 0 ? Hex(0xe0ecfc) : Hex(0xb4c6ec));
    }
  for (int i = 0; i < 5; ++i) {  // far birds
    int x = 120 + i * 9 + (i % 2) * 3, y = 40 + (i * 7) % 11;
    img.Set(x - 1, y - 1, Hex(0x5a7ab0)), img.Set(x, y, Hex(0x5a7ab0)), img.Set(x + 1, y - 1, Hex(0x5a7ab0));
  }
  return Finish(img);
}

Image Night(Rng& rng) {
  Image img(kW, kH);
  DitherGradient(img, 0, 120, Hex(0x1c2454), Hex(0x3a3a82), 8);
  DitherGradient(img, 120, 200, Hex(0x3a3a82), Hex(0x6a62a8), 6);
  img.FillRect(0, 200, kW, 40, Hex(0x6a62a8));
  // A faint aurora ribbon, something calm to rest the eyes on over a long run.
  for (int x = 0; x < kW; ++x) {
    double c = 70 + 18 * std::sin(x * 0.018 + 0.6) + 8 * std::sin(x * 0.047);
    for (int y = int(c) - 26; y < int(c) + 4; ++y) {
      double t = (y - (c - 26)) / 30.0;
      img.Blend(x, y, Mix(Hex(0x78f0c8), Hex(0x9a8cf0), 1 - t), 0.10 * std::sin(t * kPi));
    }
  }
  for (int i = 0; i < 170; ++i) {
    int x = rng.Int(0, kW - 1), y = rng.Int(0, 170);
    double b = rng.Unit();
    Rgb c = Mix(Hex(0x8a8cc8), Hex(0xfffbe8), b);
    img.Set(x, y, c);
    if (b > 0.93) {
      img.Set(x - 1, y, Mix(c, img.Get(x - 2, y), 0.5)), img.Set(x + 1, y, Mix(c, img.Get(x + 2, y), 0.5));
      img.Set(x, y - 1, Mix(c, img.Get(x, y - 2), 0.5)), img.Set(x, y + 1, Mix(c, img.Get(x, y + 2), 0.5));
    }
  }
  for (int r = 30; r > 16; r -= 4) FillCircle(img, 214, 56, r, Hex(0xfff6c8), 0.05);
  FillCircle(img, 214, 56, 15, Hex(0xfff4c4));
  FillCircle(img, 209, 52, 3, Hex(0xeee0a8));
  FillCircle(img, 219, 61, 4, Hex(0xeee0a8));
  FillCircle(img, 218, 49, 2, Hex(0xeee0a8));
  FillBelow(img, Ridge(168, {{{14, 0.017, 0.2}}, {{7, 0.043, 1.7}}}), Hex(0x4c4a8e));
  FillBelow(img, Ridge(186, {{{7, 0.027, 1.2}}, {{3, 0.081, 0.4}}}), Hex(0x3e3c7a));
  // A sleeping village on the near hill, a few warm windows still lit.
  for (int i = 0; i < 9; ++i) {
    int x = 30 + i * 33 + rng.Int(-6, 6);
    int base = int(188 + 7 * std::sin(x * 0.027 + 1.2) + 3 * std::sin(x * 0.081 + 0.4));
    int w = rng.Int(8, 12), h = rng.Int(6, 9);
    img.FillRect(x, base - h, w, h + 4, Hex(0x34326a));
    FillPolygon(img, {{x - 1.5, base - h + 0.5}, {x + w / 2.0, base - h - 5.0}, {x + w + 1.5, base - h + 0.5}},
                Hex(0x34326a));
    if (rng.Unit() < 0.8) img.FillRect(x + 2, base - h + 2, 2, 2, Hex(0xffd27a));
    if (rng.Unit() < 0.5) img.FillRect(x + w - 4, base - h + 2, 2, 2, Hex(0xffc060));
  }
  // Moonlit snow on the near slope, a few pines on it.
  FillBelow(img, Ridge(192, {{{3, 0.035, 0.3}}, {{2, 0.09, 1.9}}}), Hex(0x9a9ed4));
  for (int i = 0; i < 6; ++i) {
    double x = 16 + i * 58 + rng.Range(-10, 10);
    double height = rng.Range(20, 28);
    if (x < 100) continue;  // a clearing on the left
    PineTree(img, x, 198, height * 0.8, Hex(0x56588e));
  }
  // The snowfield ends at a cornice over a gorge filled with moonlit fog, pine tips far
  // below, and only the very bottom dark; flakes drift down into it.
  Image gorge = Haze(Hex(0x6c88b0), Hex(0x6480ac), 6);
  FarPines(gorge, 228, 10, 14, Hex(0x5e78a8), 1.1);
  Veil(gorge, 214, 232, Hex(0x6c88b0), 0.6, 5);
  for (auto [x, y, size] : {std::array<double, 3>{30, 214, 8}, {150, 220, 10}, {250, 212, 7}, {96, 226, 6}, {300, 224, 9}})
    Wisp(gorge, x, y, size, Hex(0x94a8cc), 0.6);
  DitherGradient(gorge, 231, kH, Hex(0x6480ac), Hex(0x24285c), 5);
  FallAway(img, Ridge(198, {{{1.5, 0.041, 2.3}}, {{1, 0.12, 0.9}}}), Hex(0xc4c8ee), Hex(0x34326c), 4, gorge);
  for (int i = 0; i < 40; ++i) img.Set(rng.Int(0, kW - 1), rng.Int(210, 239), Hex(0xb0b8e4));
  Image full = img.Scaled(2);
  LiftDarkest(full, 24);
  return full;
}

Image Volcano(Rng& rng) {
  Image img(kW, kH);
  DitherGradient(img, 0, 100, Hex(0x5c3888), Hex(0xd46078), 7);
  DitherGradient(img, 100, 170, Hex(0xd46078), Hex(0xffa86e), 6);
  DitherGradient(img, 170, 200, Hex(0xffa86e), Hex(0xffd696), 4);
  img.FillRect(0, 200, kW, 40, Hex(0xffd696));
  // A low sun with the stripes of heat haze cut through its lower half.
  FillCircle(img, 84, 168, 30, Hex(0xffe6a0));
  for (int i = 0; i < 6; ++i) img.FillRect(50, 160 + i * 6, 70, 1 + i / 2, Hex(0xffb07a));
  // The volcano, its crater glowing and a plume drifting away.
  FillPolygon(img, {{136, 206}, {196, 118}, {212, 100}, {246, 100}, {262, 118}, {320, 190}, {320, 206}},
              Hex(0x8c4a6e));
  FillPolygon(img, {{212, 100}, {246, 100}, {240, 106}, {218, 106}}, Hex(0xff8a4a));
  // Lava trickling down the slopes.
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
  FillBelow(img, Ridge(196, {{{6, 0.03, 0.8}}, {{3, 0.07, 2.0}}}), Hex(0xc47078));
  // The dunes end at a crag over a chasm of smoke, far crags in it, lit by lava far below.
  Image chasm = Haze(Hex(0x9a7e9e), Hex(0xf4a46c), 8);
  for (int i = 0; i < 9; ++i) {
    const double x = 8 + i * 37 + 9 * std::sin(i * 2.7), h = 18 + 8 * std::sin(i * 1.9 + 0.5);
    FillPolygon(chasm, {{x - 7, 240}, {x - 2, 240 - h}, {x + 3, 240 - h + 3}, {x + 8, 240}}, Hex(0x9c6884));
  }
  Veil(chasm, 216, 239, Hex(0xf8b07a), 0.75, 6);
  FallAway(img, Ridge(200, {{{2, 0.05, 0.2}}, {{1, 0.15, 1.0}}}), Hex(0xe8a890), Hex(0x6a3450), 4, chasm);
  for (int i = 0; i < 45; ++i) {  // embers
    int x = rng.Int(120, 319), y = rng.Int(40, 190);
    img.Set(x, y, rng.Unit() < 0.5 ? Hex(0xffd070) : Hex(0xff9a5a));
  }
  return Finish(img);
}

Image Title(const Kit& kit, Rng& rng) {
  Image img(kW, kH);
  DitherGradient(img, 0, 190, Hex(0x5aa6f4), Hex(0xd4f0ff), 9);
  img.FillRect(0, 190, kW, 50, Hex(0xd4f0ff));
  Cloud(img, 36, 40, 20, Hex(0xffffff), Hex(0xd4e6fa), rng);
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
  return Finish(img);
}

// The game keys out exact black even in JPEGs, so a decoded (0,0,0) would be a hole.
void WriteOpaqueJpeg(const Image& img, const std::string& path) {
  WriteJpeg(img, path, 92);
  if (HasExactBlack(ReadJpeg(path))) throw std::runtime_error(path + " decodes with see-through pixels");
}

}  // namespace

void MakeBackgrounds(const Kit& kit, const std::string& dir) {
  SetCrispEdges(true);
  Rng rng(0x50A4A4E);
  WriteOpaqueJpeg(Meadow(rng), At(dir, assetfiles::kBackgrounds[0]));
  WriteOpaqueJpeg(Forest(rng), At(dir, assetfiles::kBackgrounds[1]));
  WriteOpaqueJpeg(Sky(rng), At(dir, assetfiles::kBackgrounds[2]));
  WriteBmp(Night(rng), At(dir, assetfiles::kBackgrounds[3]));
  WriteOpaqueJpeg(Volcano(rng), At(dir, assetfiles::kBackgrounds[4]));
  WriteOpaqueJpeg(Title(kit, rng), At(dir, assetfiles::kTitle));
  SetCrispEdges(false);
}

}  // namespace assetgen
