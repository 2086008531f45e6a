// The weight of the game's text.
#include "platform/common/text_weight.h"

namespace textweight {

void EmboldenGlyphRow(const uint8_t* glyph, int width, uint8_t* heavy) {
  if (!glyph || !heavy || width < 0) return;
  auto ink = [&](int x) { return x >= 0 && x < width && glyph[x] != 0; };
  for (int x = 0; x <= width; ++x) heavy[x] = ink(x) || (ink(x - 1) && !ink(x + 1)) ? 1 : 0;
}

}  // namespace textweight
