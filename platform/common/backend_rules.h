// What every backend does alike with the game's arguments: cutting a picture
// into the pieces of LoadImageStrip, and taking a sound's copies in turn.
#pragma once

#include <cstdint>

struct StripShape {
  int count, across, down, w, h;
};

// Whether the arguments describe pieces at all.
inline bool StripShapeValid(const StripShape& s) {
  return s.count > 0 && s.across > 0 && s.down > 0 && s.w > 0 && s.h > 0 &&
         static_cast<int64_t>(s.across) * s.down >= s.count;
}

// Piece k's top-left corner in the picture: left to right, then top to bottom.
inline void StripPieceAt(const StripShape& s, int k, int64_t& x, int64_t& y) {
  x = static_cast<int64_t>(k % s.across) * s.w;
  y = static_cast<int64_t>(k / s.across) * s.h;
}

// Whether every piece lies inside a picture of this size.
inline bool StripFits(const StripShape& s, int pictureW, int pictureH) {
  const int64_t rows = (static_cast<int64_t>(s.count) + s.across - 1) / s.across;
  const int64_t columns = s.count < s.across ? s.count : s.across;
  return columns * s.w <= pictureW && rows * s.h <= pictureH;
}

// The copy that a start plays: each start takes the next in turn.
inline int TakeNextCopy(int& next, int copies) {
  const int copy = next;
  next = copies > 0 ? (copy + 1) % copies : 0;
  return copy;
}
