// The desktop icons are the hero the game draws: the same pixels at every size, read by
// a real PNG decoder, with the game's see-through black as transparency.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kRepo = SORAKAKE_REPO_DIR;

// Pixels are row-major, and RGBA8888 keeps alpha in the low byte, which is what the masks below
// test.
struct Rgba {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // 0xRRGGBBAA
  uint32_t At(int x, int y) const { return px[size_t(y) * w + x]; }
};

// Returns an empty Rgba (width 0) if decoding or conversion fails. Rows are stepped by pitch / 4
// because pitch is in bytes and may be wider than w * 4.
Rgba Load(const std::string& path) {
  Rgba out;
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> raw(IMG_Load(path.c_str()), SDL_FreeSurface);
  if (!raw) return out;
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA8888, 0),
                                                           SDL_FreeSurface);
  if (!s) return out;
  out.w = s->w, out.h = s->h;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x)
      out.px.push_back(static_cast<const uint32_t*>(s->pixels)[size_t(y) * (s->pitch / 4) + x]);
  return out;
}

// The hero as the game draws it (twice its 16-pixel grid), exact black made clear.
Rgba Hero() {
  Rgba hero = Load(kRepo + "/data/画像/主人公.bmp");
  for (uint32_t& p : hero.px)
    if ((p & 0xFFFFFF00u) == 0) p = 0;
  return hero;
}

TEST(Icons, EachPngIsTheHeroScaledCrisplyOnATransparentGround) {
  const Rgba hero = Hero();
  ASSERT_EQ(hero.w, 32);
  for (int size : {32, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const Rgba icon = Load(kRepo + "/packaging/icons/sorakake-" + std::to_string(size) + ".png");
    ASSERT_EQ(icon.w, size) << IMG_GetError();
    ASSERT_EQ(icon.h, size);
    int wrong = 0;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        // Nearest-neighbour sampling: at size 64, x = 63 reads hero column 63 * 32 / 64 = 31, and
        // at size 32 the mapping is one to one.
        const uint32_t want = hero.At(x * 32 / size, y * 32 / size), got = icon.At(x, y);
        // A clear pixel may carry any colour; an opaque one must match exactly.
        wrong += want == 0 ? (got & 0xFF) != 0 : got != want;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(icon.At(0, 0) & 0xFF, 0u) << "a corner is see-through";
    EXPECT_EQ(icon.At(size / 2, size / 2) & 0xFF, 0xFFu) << "the body is opaque";
  }
}

TEST(Icons, TheSvgPaintsEverySpritePixelAndNothingElse) {
  std::ifstream in(kRepo + "/packaging/icons/sorakake.svg");
  const std::string svg((std::istreambuf_iterator<char>(in)), {});
  ASSERT_NE(svg.find("viewBox=\"0 0 16 16\""), std::string::npos);
  std::vector<uint32_t> painted(16 * 16, 0);
  // Each rect must parse all five fields. Overlapping rects fail, so every cell is painted at most
  // once.
  for (size_t at = svg.find("<rect "); at != std::string::npos; at = svg.find("<rect ", at + 1)) {
    int x, y, w, h;
    unsigned rgb;
    ASSERT_EQ(std::sscanf(svg.c_str() + at, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"#%6x\"", &x, &y,
                          &w, &h, &rgb),
              5)
        << svg.substr(at, 60);
    ASSERT_TRUE(x >= 0 && y >= 0 && w >= 1 && h >= 1 && x + w <= 16 && y + h <= 16) << svg.substr(at, 60);
    for (int j = y; j < y + h; ++j)
      for (int i = x; i < x + w; ++i) {
        EXPECT_EQ(painted[j * 16 + i], 0u) << "painted twice at " << i << "," << j;
        // Stored as opaque RGBA so it compares directly with the hero's pixels.
        painted[j * 16 + i] = rgb << 8 | 0xFF;
      }
  }
  const Rgba hero = Hero();
  ASSERT_EQ(hero.w, 32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_EQ(painted[y * 16 + x], hero.At(2 * x, 2 * y)) << x << "," << y;
}

}  // namespace
