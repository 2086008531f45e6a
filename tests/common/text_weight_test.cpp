// The weight of the game's text: glyph rows made heavier.
#include "platform/common/text_weight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Rows of one-bit glyphs as text: '#' ink, '.' background.
std::string Embolden(const std::string& row) {
  // heavy is one pixel wider than the glyph, because ink in the last column spreads one pixel past
  // it.
  std::vector<uint8_t> glyph(row.size()), heavy(row.size() + 1);
  for (size_t i = 0; i < row.size(); ++i) glyph[i] = row[i] == '#' ? 1 : 0;
  textweight::EmboldenGlyphRow(glyph.data(), static_cast<int>(row.size()), heavy.data());
  std::string out;
  // Every pixel of the widened row is written out, including the extra column.
  for (uint8_t p : heavy) out += p ? '#' : '.';
  return out;
}

TEST(EmboldenGlyphRow, HeavierWithoutClosingGaps) {
  struct Case {
    const char* what;
    const char* row;
    const char* heavy;
  };
  // Going by these cases, each ink pixel also inks the pixel to its right, except where that pixel
  // is a one-pixel gap before more ink. So "#.##.#" keeps both gaps, while a two-pixel gap narrows
  // to one.
  const Case cases[] = {
      {"the top of an M", "##..##", "###.###"},
      {"the middle of an M: every gap one pixel", "#.##.#", "#.##.##"},
      {"the legs of an m", "#.#.#", "#.#.##"},
      {"a lone stroke", "..#..", "..##.."},
      {"wide gaps", "#...#...", "##..##..."},
      {"a full row", "####", "#####"},
      {"an empty row", "....", "....."},
      {"ink at the right edge", "...#", "...##"},
  };
  for (const Case& c : cases) EXPECT_EQ(Embolden(c.row), c.heavy) << c.what;
}

}  // namespace
