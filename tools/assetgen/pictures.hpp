// What the picture makers share: the palette, the sprite grids and the font.
#pragma once
#include <map>
#include <string>

#include "font.hpp"
#include "image.hpp"
#include "sprite.hpp"

namespace assetgen {

struct Kit {
  std::string spriteDir;
  Palette palette;
  Font font;

  explicit Kit(const std::string& sourceDir)
      : spriteDir(sourceDir + "/sprites"),
        palette(LoadPalette(spriteDir + "/palette.txt")),
        font(LoadFont(spriteDir + "/font.txt")) {}
  // A sprite at its grid size (one pixel per letter).
  Image Sprite(const std::string& name, const std::map<char, char>& swaps = {}) const {
    return Paint(LoadGrid(spriteDir + "/" + name + ".txt"), palette, swaps);
  }
};

// Every tile sprite is drawn at this many screen pixels per grid pixel.
inline constexpr int kPixel = 2;

// Each writes its files under the data folder `dataDir`.
void MakePictures(const Kit& kit, const std::string& dataDir);
void MakeBackgrounds(const Kit& kit, const std::string& dataDir);
void MakeIcons(const Kit& kit, const std::string& iconDir);

}  // namespace assetgen
