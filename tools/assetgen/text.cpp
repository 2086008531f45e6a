// Sets lines of text with FreeType, monochrome and hinted by the font's own instructions.
#include "text.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>

namespace assetgen {

namespace {

// The code points of a UTF-8 string; the texts are our own, so a bad byte is a bug.
std::u32string Decode(const std::string& s) {
  // The lead byte sets the count of continuation bytes: below 0x80 none, 0xC0–0xDF one, 0xE0–0xEF
  // two, 0xF0 and above three, and 0x80–0xBF throws. A sequence running past the end also throws.
  // The mask 0x3F >> extra keeps the lead byte's payload bits. For example, C3 A9 gives 0x03, then
  // (0x03 << 6) | 0x29 = 0xE9.
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    const int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + extra >= s.size()) throw std::runtime_error("bad UTF-8 in \"" + s + "\"");
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = cp << 6 | (s[i + k] & 0x3F);
    out.push_back(cp);
    i += extra + 1;
  }
  return out;
}

}  // namespace

// A constructor that throws runs no destructor, so if the face cannot be opened, the library is
// released here before throwing.
Typeface::Typeface(const std::string& path) {
  if (FT_Init_FreeType(&library_)) throw std::runtime_error("FreeType does not start");
  if (FT_New_Face(library_, path.c_str(), 0, &face_)) {
    FT_Done_FreeType(library_);
    throw std::runtime_error("cannot read the font " + path + " (fonts-ipafont-gothic)");
  }
}

// The face is released before the library it was created from.
Typeface::~Typeface() {
  FT_Done_Face(face_);
  FT_Done_FreeType(library_);
}

Mask Typeface::Line(const std::string& utf8, int size, int bold, int margin) const {
  if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size))) throw std::runtime_error("the font has no size " + std::to_string(size));
  const int ascent = int(face_->size->metrics.ascender >> 6), descent = int(-face_->size->metrics.descender >> 6);
  struct Placed {
    Mask ink;
    int x, top;
  };
  std::vector<Placed> glyphs;
  int pen = 0;
  for (char32_t cp : Decode(utf8)) {
    if (FT_Get_Char_Index(face_, cp) == 0) throw std::runtime_error("the font lacks a character of \"" + utf8 + "\"");
    if (FT_Load_Char(face_, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
      throw std::runtime_error("the font cannot draw a character of \"" + utf8 + "\"");
    const FT_GlyphSlot g = face_->glyph;
    Mask ink(int(g->bitmap.width), int(g->bitmap.rows));
    for (int y = 0; y < ink.h; ++y)
      for (int x = 0; x < ink.w; ++x)
        if (g->bitmap.buffer[y * g->bitmap.pitch + x / 8] & (0x80 >> (x % 8))) ink.Set(x, y);
    glyphs.push_back({ink, pen + g->bitmap_left, ascent - g->bitmap_top});
    pen += int(g->advance.x >> 6) + bold;
  }
  // The extra bold columns at the end hold the last glyph's smear. Each ink pixel is drawn bold +
  // 1 times, shifted right by 0 to bold, so with bold 1 a stem one pixel wide becomes two.
  Mask line(pen + bold + 2 * margin, ascent + descent + 2 * margin);
  for (const Placed& p : glyphs)
    for (int y = 0; y < p.ink.h; ++y)
      for (int x = 0; x < p.ink.w; ++x)
        if (p.ink.Get(x, y))
          for (int b = 0; b <= bold; ++b) line.Set(margin + p.x + x + b, margin + p.top + y);
  return line;
}

}  // namespace assetgen
