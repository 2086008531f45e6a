// Reads palette and sprite grid text files.
#include "sprite.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assetgen {

namespace {
// Reads every line of the file, keeping blank ones so the caller decides what they mean, and drops
// one trailing carriage return so a file saved with CRLF endings parses the same as one with LF
// endings.
std::vector<std::string> ReadLines(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Exactly six hex digits are required, and this is checked before stoul, which on its own would
// also accept a sign, a "0x" prefix or trailing junk; "ff8000", for example, passes 0xFF8000 to
// Hex.
Rgb ParseHex(const std::string& text, const std::string& where) {
  if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw std::runtime_error(where + ": bad colour " + text);
  return Hex(uint32_t(std::stoul(text, nullptr, 16)));
}
}  // namespace

// A line's first word is the key and its second the colour, and anything after that is ignored. A
// key given twice keeps its last colour, and a line holding only a key leaves hex empty, so
// ParseHex throws.
Palette LoadPalette(const std::string& path) {
  Palette p;
  for (const std::string& line : ReadLines(path)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string key, hex;
    s >> key >> hex;
    if (key.size() != 1) throw std::runtime_error(path + ": bad key " + key);
    p[key[0]] = ParseHex(hex, path);
  }
  return p;
}

// Reads in two phases: "color" lines until the "grid" line, then rows. Once the rows have begun, a
// line starting with '#' is a row, not a comment, and blank lines are skipped. Each row must match
// the first one's width: with a first row 16 wide, a row 15 wide throws and names its index.
Grid LoadGrid(const std::string& path) {
  Grid g;
  bool inGrid = false;
  for (const std::string& line : ReadLines(path)) {
    if (inGrid) {
      if (line.empty()) continue;
      if (!g.rows.empty() && line.size() != g.rows[0].size())
        throw std::runtime_error(path + ": ragged row " + std::to_string(g.rows.size()));
      g.rows.push_back(line);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "grid") {
      inGrid = true;
    } else if (word == "color") {
      std::string key, hex;
      s >> key >> hex;
      if (key.size() != 1) throw std::runtime_error(path + ": bad key " + key);
      g.local[key[0]] = ParseHex(hex, path);
    } else {
      throw std::runtime_error(path + ": unknown line " + line);
    }
  }
  // Rejecting an empty grid means every grid this returns has a width and height of at least one.
  if (g.rows.empty()) throw std::runtime_error(path + ": no grid");
  return g;
}

// A swap is applied once, before either lookup, so its target may be a letter of the sprite's own.
// The sprite's local colours are tried before the shared palette, so they override it.
Image Paint(const Grid& grid, const Palette& palette, const std::map<char, char>& swaps) {
  Image img(grid.Width(), grid.Height());
  for (int y = 0; y < grid.Height(); ++y)
    for (int x = 0; x < grid.Width(); ++x) {
      char k = grid.rows[y][x];
      if (auto s = swaps.find(k); s != swaps.end()) k = s->second;
      if (auto l = grid.local.find(k); l != grid.local.end()) {
        img.Set(x, y, l->second);
      } else if (auto p = palette.find(k); p != palette.end()) {
        img.Set(x, y, p->second);
      } else {
        throw std::runtime_error(std::string("unknown palette letter '") + k + "'");
      }
    }
  return img;
}

}  // namespace assetgen
