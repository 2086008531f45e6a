// The renderer the game draws with, chosen the same way wherever a window is
// measured against the game (the backend, the bare-window benchmark).
#pragma once

#include <SDL.h>

namespace sdlrenderer {

struct Choice {
  SDL_Renderer* renderer = nullptr;
  char gl[128] = "";     // the GL tried first, as it names itself; empty if none
  bool glOnCpu = false;  // and it was passed over for drawing on the CPU
};

// GL first, unless it rasterises on the CPU (llvmpipe and friends: virtual
// machines, Xvfb), where SDL's own software renderer costs a fraction of it;
// then software with render targets, then plain software.
Choice CreateRenderer(SDL_Window* window);

}  // namespace sdlrenderer
