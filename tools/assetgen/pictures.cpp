// The tiles, the HUD pieces and the big captions (game over, clear, title logo).
#include <algorithm>
#include <cmath>

#include "asset_paths.hpp"
#include "pictures.hpp"

namespace assetgen {

namespace {

// Palette letter swaps from the red switch letters to the blue ones; MakePictures paints both blue
// switch tiles from the red grids through this map.
const std::map<char, char> kRedToBlue{{'R', 'B'}, {'S', 'C'}, {'r', 'b'}};

// Paints the named grid with any letter swaps, then enlarges it kPixel times, so a grid 16 letters
// wide becomes a tile 32 pixels wide.
Image Tile(const Kit& kit, const std::string& name, const std::map<char, char>& swaps = {}) {
  return kit.Sprite(name, swaps).Scaled(kPixel);
}

// A four-pointed twinkle, painted on the half-resolution canvas.
void Sparkle(Image& img, int cx, int cy, int arm, Rgb core, Rgb glow) {
  // Draws a plus whose arms reach `arm` pixels each way, pixels within arm/3 of the centre taking
  // the core colour: with arm 4 that is the middle three of each bar, with arm 2 (arm/3 is 0) only
  // the centre pixel.
  for (int d = -arm; d <= arm; ++d) {
    Rgb c = std::abs(d) <= arm / 3 ? core : glow;
    img.Set(cx + d, cy, c);
    img.Set(cx, cy + d, c);
  }
  // Arms of three or more also get the four diagonal neighbours of the centre in glow, thickening
  // the middle; the arm-2 sparkles of GameOver stay a bare plus.
  if (arm >= 3) {
    img.Set(cx - 1, cy - 1, glow), img.Set(cx + 1, cy - 1, glow);
    img.Set(cx - 1, cy + 1, glow), img.Set(cx + 1, cy + 1, glow);
  }
}

// Mask pixels take the fill, pixels in its one-pixel dilation but outside it take the outline, and
// all others keep their colour; the mask is read at every image coordinate, so callers build it at
// the image's size.
void FillOutlined(Image& img, const Mask& m, Rgb fill, Rgb outline) {
  Mask rim = Dilate(m, 1);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      if (m.Get(x, y)) img.Set(x, y, fill);
      else if (rim.Get(x, y)) img.Set(x, y, outline);
}

// The heart is centred on a 40x40 canvas before doubling, so every life icon is 80x80; an odd
// leftover puts the extra pixel right or below, e.g. a 15-wide heart sits at x 12.
Image LifeIcon(const Kit& kit, const std::map<char, char>& swaps) {
  Image heart = kit.Sprite("heart", swaps);
  Image half(40, 40);
  half.Blit(heart, (half.w - heart.w) / 2, (half.h - heart.h) / 2);
  return half.Scaled(kPixel);
}

// Drawn at full size (2-pixel glyph blocks, like the tiles) so each digit sits centred
// in its 30x60 cell with a pixel to spare on both sides.
Image DigitStrip(const Kit& kit) {
  Image strip(300, 60);
  const LetterStyle style{.top = Hex(0xffffff),
                          .bottom = Hex(0xffe07a),
                          .shine = Hex(0xffffff),
                          .outline = kInk,
                          .outlineWidth = 2,
                          .shadow = Hex(0x4a3a6a),
                          .shadowDx = 0,
                          .shadowDy = 2,
                          .shadowWidth = 2};
  for (int d = 0; d < 10; ++d) {
    Mask ink = Word(kit.font, std::string(1, char('0' + d)), kPixel, 0, 2);
    // Each digit is centred in its 30-wide cell by half the leftover width: a mask 24 wide lands 3
    // pixels in, so the 7 starts at x 213.
    DrawLettering(strip, ink, d * 30 + (30 - ink.w) / 2, 1, style);
  }
  return strip;
}

constexpr int kPromptSize = 16;  // the size the game writes its own texts in

// A key of the keyboard, its label in the pixel font (< > ^ are arrows), painted at half
// size and shown doubled.
Image KeyCap(const Kit& kit, const std::string& label) {
  // Each label character takes 6 columns and 9 more go to rim and margins, so a one-letter key is
  // a 15x15 cap, 30x30 once doubled; rows 11 to 13 below take the darker lip.
  const int w = 9 + 6 * int(label.size()), h = 15;
  Image cap(w, h);
  const Rgb face = Hex(0xf6f2ff), lip = Hex(0xaaa2d0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if ((x == 0 || x == w - 1) && (y == 0 || y == h - 1)) continue;  // rounded corners
      const bool rim = x == 0 || x == w - 1 || y == 0 || y == h - 1;
      cap.Set(x, y, rim ? kInk : y >= 11 ? lip : face);
    }
  for (size_t i = 0; i < label.size(); ++i) {
    const Mask& glyph = kit.font.at(label[i]);
    for (int y = 0; y < glyph.h; ++y)
      for (int x = 0; x < glyph.w; ++x)
        if (glyph.Get(x, y)) cap.Set(5 + 6 * int(i) + x, 3 + y, kInk);
  }
  return cap.Scaled(kPixel);
}

// Letters ringed in ink, so they read on the plate and off it.
void Say(Image& img, const Kit& kit, const std::string& text, int x, int y, Rgb fill) {
  const LetterStyle style{.top = fill, .bottom = fill, .shine = fill, .outline = kInk, .outlineWidth = 1,
                          .shadow = Hex(0x141030), .shadowDx = 0, .shadowDy = 1, .shadowWidth = 1};
  DrawLettering(img, kit.type.Line(text, kPromptSize, 0, 2), x - 2, y - 2, style);
}

int PromptWidth(const Kit& kit, const KeyPrompt& p) {
  // The Japanese and English lines are stacked, so the text column is as wide as the wider one;
  // PromptPlate uses this width both to size the plate and to step to the next prompt, so it must
  // match what is drawn.
  const int text = std::max(kit.type.Line(p.japanese, kPromptSize).w, kit.type.Line(p.english, kPromptSize).w);
  return KeyCap(kit, p.keys).w + 8 + text;
}

}  // namespace

void PromptPlate(Image& img, const Kit& kit, std::initializer_list<KeyPrompt> prompts, int left, int top) {
  constexpr int kPad = 10, kGap = 24, kHeight = 54;
  // Starting at 2 * kPad - kGap cancels the gap the loop adds after the last prompt: prompts 100
  // and 120 wide give 20 - 24 + 124 + 144 = 264, which is 10 + 100 + 24 + 120 + 10.
  int width = 2 * kPad - kGap;
  for (const KeyPrompt& p : prompts) width += PromptWidth(kit, p) + kGap;
  if (left < 0) left = (img.w - width) / 2;
  const Rgb plate = Hex(0x2c3c8c), rim = Hex(0x8ea8f0);  // the title's stage plate
  // The two rim rectangles overlap into a rectangle with 2x2 corners cut away, and the two plate
  // rectangles do the same 2 pixels further in, leaving a 2-pixel rim with stepped corners.
  img.FillRect(left + 2, top, width - 4, kHeight, rim);
  img.FillRect(left, top + 2, width, kHeight - 4, rim);
  img.FillRect(left + 2, top + 4, width - 4, kHeight - 8, plate);
  img.FillRect(left + 4, top + 2, width - 8, kHeight - 4, plate);
  int x = left + kPad;
  for (const KeyPrompt& p : prompts) {
    const Image cap = KeyCap(kit, p.keys);
    img.Blit(cap, x, top + (kHeight - cap.h) / 2);
    Say(img, kit, p.japanese, x + cap.w + 8, top + 7, Hex(0xffffff));
    Say(img, kit, p.english, x + cap.w + 8, top + 28, Hex(0xffe6a0));
    x += PromptWidth(kit, p) + kGap;
  }
}

namespace {

Image GameOver(const Kit& kit) {
  Image half(200, 150);
  const LetterStyle style{.top = Hex(0xff8a78),
                          .bottom = Hex(0xd42450),
                          .shine = Hex(0xffd2c4),
                          .outline = kInk,
                          .outlineWidth = 2,
                          .shadow = Hex(0x5a1a4a),
                          .shadowDx = 2,
                          .shadowDy = 3,
                          .shadowWidth = 2};
  Mask game = Word(kit.font, "GAME", 3, 4, 3);
  Mask over = Word(kit.font, "OVER", 3, 4, 3);
  DrawLettering(half, game, (half.w - game.w) / 2, 0, style);
  DrawLettering(half, over, (half.w - over.w) / 2, 46, style);
  Image hero = kit.Sprite("hero_out");
  half.Blit(hero, (half.w - hero.w) / 2, 99);
  Sparkle(half, 84, 101, 2, Hex(0xfff4a8), Hex(0xffd53e));
  Sparkle(half, 116, 99, 2, Hex(0xfff4a8), Hex(0xffd53e));
  Sparkle(half, 118, 111, 2, Hex(0xfff4a8), Hex(0xffd53e));
  Image full = half.Scaled(kPixel);
  PromptPlate(full, kit, {{"R", "リトライ", "Retry"}, {"G", "あきらめる", "Give up"}}, kCentred, 240);
  return full;
}

Image Clear(const Kit& kit) {
  // Drawn at 150x100 and doubled to 300x200; the ribbon is laid out kLift rows lower than the
  // canvas, so the band's rows 40 to 69 land at 22 to 51.
  Image half(150, 100);
  const LetterStyle style{.top = Hex(0xfffbd0),
                          .bottom = Hex(0xffa21e),
                          .shine = Hex(0xffffff),
                          .outline = kInk,
                          .outlineWidth = 2,
                          .shadow = Hex(0xb8501e),
                          .shadowDx = 1,
                          .shadowDy = 3,
                          .shadowWidth = 2};
  // A ribbon banner under the word, its tails folded behind.
  constexpr int kLift = 18;  // above the prompt
  Mask tails(half.w, half.h), band(half.w, half.h);
  for (int y = 0; y < half.h; ++y)
    for (int x = 0; x < half.w; ++x) {
      // The ribbon spans x 2 to 147, so ex is 0 at either end column and grows toward the middle,
      // letting one test shape both tails.
      int ex = std::min(x - 2, 147 - x);  // distance from the nearer end
      const int by = y + kLift;
      // A tail covers rows 48 to 75 in the outer 22 columns, minus a V notch: at the very end rows
      // 54 to 70 are cut, and the notch narrows by a row on each side per column until it vanishes
      // at ex 9.
      if (by >= 48 && by < 76 && ex >= 0 && ex < 22 && !(ex < 9 && std::abs(by - 62) < 9 - ex)) tails.Set(x, y);
      if (by >= 40 && by < 70 && x >= 14 && x < 136) band.Set(x, y);
    }
  // Tails go first so the band, filled and outlined afterwards, paints over them where they
  // overlap and they seem to pass behind it.
  FillOutlined(half, tails, Hex(0xa3203a), kInk);
  FillOutlined(half, band, Hex(0xe8413c), kInk);
  half.FillRect(14, 41 - kLift, 122, 2, Hex(0xff8a70));
  half.FillRect(14, 66 - kLift, 122, 3, Hex(0xa3203a));
  Mask word = Word(kit.font, "CLEAR!", 2, 3, 3, {0, 3, 5, 5, 3, 0});
  DrawLettering(half, word, (half.w - word.w) / 2, 22 - kLift, style);
  const Rgb core = Hex(0xffffff), glow = Hex(0xffe05a);
  Sparkle(half, 8, 8, 3, core, glow);
  Sparkle(half, 141, 6, 4, core, glow);
  Sparkle(half, 12, 60, 3, core, glow);
  Sparkle(half, 138, 62, 3, core, glow);
  Image full = half.Scaled(kPixel);
  PromptPlate(full, kit, {{"R", "タイトルへ", "Back to title"}}, kCentred, 136);
  return full;
}

Image TitleLogo(const Kit& kit) {
  Image half(188, 83);
  // A puffy cloud to stand the name on: sky ("sora") is what the hero runs across.
  Mask cloud(half.w, half.h);
  const double puffs[][3] = {{22, 50, 20}, {50, 36, 24}, {84, 30, 26}, {118, 32, 25}, {150, 38, 23},
                             {170, 52, 16}, {40, 60, 18}, {94, 56, 24}, {140, 60, 19}};
  for (auto [cx, cy, r] : puffs)
    for (int y = 0; y < half.h; ++y)
      for (int x = 0; x < half.w; ++x)
        if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) cloud.Set(x, y);
  Mask rim = Dilate(cloud, 2);
  for (int y = 0; y < half.h; ++y)
    for (int x = 0; x < half.w; ++x) {
      if (cloud.Get(x, y)) {
        // A cloud pixel whose pixel 2 or 4 rows below lies outside the cloud is underside, giving
        // a pale blue band up to 4 rows deep along bottom edges; the rest get a dithered mix whose
        // fraction y / 80 grows from 0 at the top to just over 1 at row 82.
        bool lower = !cloud.Get(x, y + 4) || !cloud.Get(x, y + 2);
        half.Set(x, y, lower ? Hex(0xc4daf6) : DitherMix(Hex(0xffffff), Hex(0xe4eefc), y / 80.0, 3, x, y));
      } else if (rim.Get(x, y)) {
        half.Set(x, y, Hex(0x3a5aa8));
      }
    }
  std::vector<int> rise;
  // One rise per letter of Sorakake: rounding 3 + 3 sin(0.9 i) for i 0 to 7 gives 3, 5, 6, 4, 2,
  // 0, 1, 3.
  for (int i = 0; i < 8; ++i) rise.push_back(int(std::lround(3 + 3 * std::sin(i * 0.9))));
  Mask name = Word(kit.font, "Sorakake", 2, 2, 3, rise);
  const LetterStyle style{.top = Hex(0x8ee0ff),
                          .bottom = Hex(0x2a6ee6),
                          .shine = Hex(0xe8fbff),
                          .outline = kInk,
                          .outlineWidth = 2,
                          .shadow = Hex(0x24367a),
                          .shadowDx = 0,
                          .shadowDy = 3,
                          .shadowWidth = 2};
  DrawLettering(half, name, (half.w - name.w) / 2, 24, style);
  Image hero = kit.Sprite("hero");
  half.Blit(hero, 160, 2);
  // Three dark-blue strokes left of the hero, each two pixels shorter, two columns further left
  // and four rows lower: x 144 width 10 at row 6, then 142 width 8 at row 10, then 140 width 6 at
  // row 14.
  for (int i = 0; i < 3; ++i) half.FillRect(144 - i * 2, 6 + i * 4, 10 - i * 2, 1, Hex(0x3a5aa8));
  Sparkle(half, 14, 16, 4, Hex(0xffffff), Hex(0xffd53e));
  Sparkle(half, 180, 74, 3, Hex(0xffffff), Hex(0xffd53e));
  return half.Scaled(kPixel);
}

}  // namespace

void MakePictures(const Kit& kit, const std::string& dir) {
  WriteBmp(Tile(kit, "hero"), At(dir, assetfiles::kPlayer));
  WriteBmp(Tile(kit, "floor"), At(dir, assetfiles::kFloor));
  WriteBmp(LifeIcon(kit, {}), At(dir, assetfiles::kLife1));
  WriteBmp(LifeIcon(kit, {{'R', 'I'}, {'S', 'J'}, {'r', 'i'}}), At(dir, assetfiles::kLife2));
  WriteBmp(LifeIcon(kit, {{'R', 'O'}, {'S', 'Q'}, {'r', 'o'}}), At(dir, assetfiles::kLife3));
  WriteBmp(Tile(kit, "goal"), At(dir, assetfiles::kGoal));
  WriteBmp(Tile(kit, "coin"), At(dir, assetfiles::kCoin));
  WriteBmp(Tile(kit, "timer"), At(dir, assetfiles::kTimer));
  WriteBmp(Tile(kit, "lifeup"), At(dir, assetfiles::kLifeUp));
  WriteBmp(Tile(kit, "apple"), At(dir, assetfiles::kApple));
  WriteBmp(Tile(kit, "hidden"), At(dir, assetfiles::kHiddenBlock));
  WriteBmp(Tile(kit, "spikes"), At(dir, assetfiles::kSpikeUp));
  // The downward spikes are the upward tile flipped vertically, not a grid of their own.
  WriteBmp(Tile(kit, "spikes").FlippedV(), At(dir, assetfiles::kSpikeDown));
  WriteBmp(Tile(kit, "checkpoint"), At(dir, assetfiles::kCheckpoint));
  WriteBmp(Tile(kit, "checkpoint_taken"), At(dir, assetfiles::kCheckpointTaken));
  WriteBmp(Tile(kit, "flip"), At(dir, assetfiles::kFlip));
  WriteBmp(Tile(kit, "switch_gone"), At(dir, assetfiles::kRedOff));
  WriteBmp(Tile(kit, "switch_gone", kRedToBlue), At(dir, assetfiles::kBlueOff));
  WriteBmp(Tile(kit, "switch_block"), At(dir, assetfiles::kRedOn));
  WriteBmp(Tile(kit, "switch_block", kRedToBlue), At(dir, assetfiles::kBlueOn));
  WriteBmp(Tile(kit, "arrow_down"), At(dir, assetfiles::kArrowDown));
  WriteBmp(DigitStrip(kit), At(dir, assetfiles::kDigits));
  WriteBmp(GameOver(kit), At(dir, assetfiles::kGameOver));
  WriteBmp(Clear(kit), At(dir, assetfiles::kClear));
  WriteBmp(TitleLogo(kit), At(dir, assetfiles::kTitleLogo));
}

}  // namespace assetgen
