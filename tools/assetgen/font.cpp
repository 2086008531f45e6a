// Loads the bitmap font and draws outlined, gradient-filled lettering.
#include "font.hpp"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace assetgen {

Font LoadFont(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  Font font;
  std::vector<std::string> rows;
  char current = 0;
  auto flush = [&] {
    if (!current) return;
    // Width comes from the first row, so a "glyph" header with no rows under it throws from at(0);
    // every later row must match that width.
    Mask m(int(rows.at(0).size()), int(rows.size()));
    for (int y = 0; y < m.h; ++y) {
      if (int(rows[y].size()) != m.w) throw std::runtime_error(path + ": ragged glyph " + current);
      for (int x = 0; x < m.w; ++x)
        if (rows[y][x] == '#') m.Set(x, y);
    }
    font[current] = m;
    rows.clear();
  };
  for (std::string line; std::getline(in, line);) {
    // Empty lines and lines starting with "# " are skipped, but a row made only of '#' is still
    // glyph data.
    if (line.empty() || (line[0] == '#' && line.size() > 1 && line[1] == ' ')) continue;
    if (line.rfind("glyph ", 0) == 0) {
      flush();
      // The glyph's character is the one just after "glyph "; a later glyph with the same
      // character replaces the earlier one in the map.
      current = line.at(6);
    } else {
      rows.push_back(line);
    }
  }
  // The last glyph has no header after it, so it is stored here.
  flush();
  return font;
}

Mask Scale2x(const Mask& m) {
  Mask out(m.w * 2, m.h * 2);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      // Here a is the pixel above, b the one to the right, c the one to the left and d the one
      // below; neighbours outside the mask read as empty.
      bool p = m.Get(x, y), a = m.Get(x, y - 1), b = m.Get(x + 1, y), c = m.Get(x - 1, y),
           d = m.Get(x, y + 1);
      bool e0 = p, e1 = p, e2 = p, e3 = p;
      // A corner copies its two adjacent neighbours when they agree and the opposite pair differs,
      // so a diagonal step gets its corner filled or cut instead of a square notch.
      if (c == a && c != d && a != b) e0 = a;
      if (a == b && a != c && b != d) e1 = b;
      if (d == c && d != b && c != a) e2 = c;
      if (b == d && b != a && d != c) e3 = d;
      if (e0) out.Set(2 * x, 2 * y);
      if (e1) out.Set(2 * x + 1, 2 * y);
      if (e2) out.Set(2 * x, 2 * y + 1);
      if (e3) out.Set(2 * x + 1, 2 * y + 1);
    }
  return out;
}

Mask Blocks(const Mask& m, int factor) {
  Mask out(m.w * factor, m.h * factor);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x)
      if (m.Get(x / factor, y / factor)) out.Set(x, y);
  return out;
}

// The result is the same size as the input, so ink near the border is clipped and callers need a
// margin.
Mask Dilate(const Mask& m, int radius) {
  Mask out(m.w, m.h);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      if (!m.Get(x, y)) continue;
      for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
          if (dx * dx + dy * dy <= radius * radius + radius) out.Set(x + dx, y + dy);
    }
  return out;
}

namespace {
// Proportional spacing: a narrow glyph like '!' keeps only its inked columns.
Mask TrimColumns(const Mask& m) {
  int first = m.w, last = -1;
  for (int x = 0; x < m.w; ++x)
    for (int y = 0; y < m.h; ++y)
      if (m.Get(x, y)) first = std::min(first, x), last = std::max(last, x);
  // A glyph with no ink keeps its full width.
  if (last < first) return m;
  Mask out(last - first + 1, m.h);
  for (int y = 0; y < m.h; ++y)
    for (int x = first; x <= last; ++x)
      if (m.Get(x, y)) out.Set(x - first, y);
  return out;
}
}  // namespace

Mask Word(const Font& font, const std::string& text, int block, int gap, int margin,
          const std::vector<int>& rise) {
  std::vector<Mask> glyphs;
  int width = 0, height = 0, maxRise = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      glyphs.emplace_back(3 * block, 1);
    } else {
      auto g = font.find(text[i]);
      if (g == font.end()) throw std::runtime_error(std::string("no glyph for ") + text[i]);
      // Trim, then double, then enlarge by block, so one font pixel ends up 2*block pixels wide.
      glyphs.push_back(Blocks(Scale2x(TrimColumns(g->second)), block));
    }
    width += glyphs.back().w + (i ? gap : 0);
    height = std::max(height, glyphs.back().h);
    if (i < rise.size()) maxRise = std::max(maxRise, rise[i]);
  }
  Mask out(width + 2 * margin, height + maxRise + 2 * margin);
  int x = margin;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Mask& g = glyphs[i];
    // Glyphs share a bottom line and are lifted by their rise; margin 5, maxRise 4, rise 1 and
    // equal heights give top 8.
    int top = margin + maxRise - (i < rise.size() ? rise[i] : 0) + (height - g.h);
    for (int y = 0; y < g.h; ++y)
      for (int gx = 0; gx < g.w; ++gx)
        if (g.Get(gx, y)) out.Set(x + gx, top + y);
    x += g.w + gap;
  }
  return out;
}

void DrawLettering(Image& img, const Mask& ink, int x, int y, const LetterStyle& s) {
  Mask rim = Dilate(ink, s.outlineWidth);
  // The shadow is painted first so ink and rim overwrite it.
  if (s.shadowDx || s.shadowDy) {
    Mask shadow = Dilate(ink, s.shadowWidth);
    for (int j = 0; j < ink.h; ++j)
      for (int i = 0; i < ink.w; ++i)
        if (shadow.Get(i, j)) img.Set(x + i + s.shadowDx, y + j + s.shadowDy, s.shadow);
  }
  int top = ink.h, bottom = 0;
  for (int j = 0; j < ink.h; ++j)
    for (int i = 0; i < ink.w; ++i)
      if (ink.Get(i, j)) top = std::min(top, j), bottom = std::max(bottom, j);
  // The highlight thickens with letter height: an inked span of 60 rows gives a 5-row band, and
  // short spans still get 2.
  const int band = std::max(2, (bottom - top) / 12);
  for (int j = 0; j < ink.h; ++j)
    for (int i = 0; i < ink.w; ++i) {
      if (ink.Get(i, j)) {
        double t = bottom > top ? double(j - top) / (bottom - top) : 0;
        bool edge = false;
        // Any gap within band rows above, including above the mask top, marks the pixel as an
        // upper edge.
        for (int k = 1; k <= band; ++k) edge = edge || !ink.Get(i, j - k);
        img.Set(x + i, y + j, edge ? s.shine : Mix(s.top, s.bottom, t));
      } else if (rim.Get(i, j)) {
        img.Set(x + i, y + j, s.outline);
      }
    }
}

}  // namespace assetgen
