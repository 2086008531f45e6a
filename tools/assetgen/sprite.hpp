// Pixel sprites kept as text grids of palette letters.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "image.hpp"

namespace assetgen {

using Palette = std::map<char, Rgb>;

struct Grid {
  std::vector<std::string> rows;
  Palette local;  // letters this sprite defines or overrides
  int Width() const { return rows.empty() ? 0 : int(rows[0].size()); }
  int Height() const { return int(rows.size()); }
};

// Lines "L RRGGBB comment"; '#' starts a comment line.
Palette LoadPalette(const std::string& path);
// "color L RRGGBB" lines, then "grid" and the rows; every row must be as wide as the first.
Grid LoadGrid(const std::string& path);
// Letters found in neither palette are an error, so a typo cannot silently become a hole.
Image Paint(const Grid& grid, const Palette& palette, const std::map<char, char>& swaps = {});

}  // namespace assetgen
