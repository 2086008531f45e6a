// What the picture makers share: the palette, the sprite grids and the font.
#pragma once
#include <map>
#include <string>

#include "font.hpp"
#include "image.hpp"
#include "sprite.hpp"
#include "text.hpp"

namespace assetgen {

struct Kit {
  std::string spriteDir;
  Palette palette;
  Font font;
  Typeface type;  // for the texts in both languages

  Kit(const std::string& sourceDir, const std::string& typefacePath)
      : spriteDir(sourceDir + "/sprites"),
        palette(LoadPalette(spriteDir + "/palette.txt")),
        font(LoadFont(spriteDir + "/font.txt")),
        type(typefacePath) {}
  // A sprite at its grid size (one pixel per letter).
  Image Sprite(const std::string& name, const std::map<char, char>& swaps = {}) const {
    return Paint(LoadGrid(spriteDir + "/" + name + ".txt"), palette, swaps);
  }
};

// Every tile sprite is drawn at this many screen pixels per grid pixel.
inline constexpr int kPixel = 2;
// The palette's outline colour, which every lettering and text is inked in.
inline constexpr Rgb kInk = Hex(0x1c1428);

// What a key does, in both languages: the key's label in the pixel font (< > ^ for the
// arrows), the action in Japanese and the same in English.
struct KeyPrompt {
  std::string keys;
  std::string japanese, english;
};
inline constexpr int kCentred = -1;
// A plate of key prompts side by side, the game's way of saying what the keys do, drawn
// at full size where text is sharp; `left` may be kCentred.
void PromptPlate(Image& img, const Kit& kit, std::initializer_list<KeyPrompt> prompts, int left, int top);

// Each writes its files under the data folder `dataDir`.
void MakePictures(const Kit& kit, const std::string& dataDir);
void MakeBackgrounds(const Kit& kit, const std::string& dataDir);
void MakeIcons(const Kit& kit, const std::string& iconDir);

}  // namespace assetgen
