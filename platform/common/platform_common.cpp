// Operations whose behaviour is the same in every backend.
#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"

// Each channel is clamped to 0..255 and packed as red, green, blue from the high byte down. For
// example, (300, -5, 128) gives 0xFF0080.
uint32_t MakeColor(int r, int g, int b) {
  auto clamp = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  return (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}

int DrawTextFormat(int x, int y, uint32_t colour, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Text longer than 1023 characters is cut off by vsnprintf, which always ends the buffer with a
  // terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return DrawTextAt(x, y, text, colour, 0);
}
