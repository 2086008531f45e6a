// Fitting pictures in: the letterbox and the clipped stretch.
#include "platform/common/screen_fit.h"

#include <algorithm>
#include <cstdint>

namespace screenfit {

Rect Letterbox(int windowW, int windowH, int logicalW, int logicalH) {
  if (windowW <= 0 || windowH <= 0 || logicalW <= 0 || logicalH <= 0) return Rect{};
  int64_t ww = windowW, wh = windowH, lw = logicalW, lh = logicalH;
  int64_t w, h;
  if (ww * lh <= wh * lw) {  // the window is relatively tall: full width
    w = ww;
    h = std::max<int64_t>(1, (ww * lh * 2 + lw) / (lw * 2));
  } else {
    h = wh;
    w = std::max<int64_t>(1, (wh * lw * 2 + lh) / (lh * 2));
  }
  return Rect{static_cast<int>((ww - w) / 2), static_cast<int>((wh - h) / 2),
              static_cast<int>(w), static_cast<int>(h)};
}

Span ClipStretchAxis(int a1, int a2, int srcLen, int screen) {
  // Beyond this the products below could leave int64; no image is that big.
  constexpr int kMaxSource = 1 << 24;
  if (srcLen <= 0 || srcLen > kMaxSource || screen <= 0) return Span{};
  const int64_t begin = a1, end = a2;
  if (end <= begin) return Span{};
  const int64_t c1 = std::max<int64_t>(begin, 0), c2 = std::min<int64_t>(end, screen);
  if (c1 >= c2) return Span{};
  if (begin >= 0 && end <= screen) {
    return Span{true, 0, srcLen, a1, a2 - a1};
  }
  const int64_t len = end - begin, n = srcLen;
  // Source pixels touching the visible part, then where they land, rounded:
  // the landing run always covers [c1, c2).
  const int64_t s1 = (c1 - begin) * n / len;
  const int64_t s2 = ((c2 - begin) * n + len - 1) / len;
  int64_t d1 = begin + (s1 * len + n / 2) / n;
  int64_t d2 = begin + (s2 * len + n / 2) / n;
  if (len > n * screen) {
    // One source pixel is wider than the screen, so at most two show. Keep
    // their meeting point and give each one screen width: same picture,
    // bounded numbers.
    if (s2 - s1 == 1) {
      d1 = c1;
      d2 = c2;
    } else {
      const int64_t meet = begin + ((s1 + 1) * len + n / 2) / n;
      d1 = meet - screen;
      d2 = meet + screen;
    }
  }
  return Span{true, static_cast<int>(s1), static_cast<int>(s2 - s1), static_cast<int>(d1),
              static_cast<int>(d2 - d1)};
}

}  // namespace screenfit
