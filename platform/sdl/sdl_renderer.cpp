// The renderer choice.
#include "platform/sdl/sdl_renderer.h"

#include <cstdio>
#include <cstring>

namespace sdlrenderer {

namespace {

// The current GL's own name, or null.
const char* GlName() {
  // No current GL context means there is nothing to ask, so null comes back and the choice's gl
  // stays empty.
  if (!SDL_GL_GetCurrentContext()) return nullptr;
  using GetString = const unsigned char* (*)(unsigned);
  // glGetString is looked up through SDL at run time; if that entry point cannot be found, null
  // comes back as well.
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return nullptr;
  constexpr unsigned kGlRenderer = 0x1F01;
  return reinterpret_cast<const char*>(getString(kGlRenderer));
}

// A plain substring search of the GL's own name: any one of the four names marks a GL that
// rasterises on the CPU. gl must not be null, which the check before the only call ensures.
bool DrawsOnTheCpu(const char* gl) {
  return std::strstr(gl, "llvmpipe") || std::strstr(gl, "softpipe") || std::strstr(gl, "Software Rasterizer") ||
         std::strstr(gl, "SWR");
}

}  // namespace

Choice CreateRenderer(SDL_Window* window) {
  Choice choice;
  const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE,
                          SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE, SDL_RENDERER_SOFTWARE};
  for (Uint32 flags : tries) {
    choice.renderer = SDL_CreateRenderer(window, -1, flags);
    if (!choice.renderer) continue;
    // Only the accelerated attempt asks for a GL name, so a software attempt that succeeds is kept
    // at once.
    const char* gl = flags & SDL_RENDERER_ACCELERATED ? GlName() : nullptr;
    if (gl) {
      std::snprintf(choice.gl, sizeof choice.gl, "%s", gl);
      if (DrawsOnTheCpu(gl)) {
        choice.glOnCpu = true;
        // The CPU-drawing GL renderer is dropped and the loop moves on to the software attempts,
        // while gl and glOnCpu stay filled in so the caller can log why.
        SDL_DestroyRenderer(choice.renderer);
        choice.renderer = nullptr;
        // Otherwise SDL would show the software frame through that same GL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        continue;
      }
    }
    // Any renderer that reaches here is kept; if all three attempts fail, renderer stays null.
    break;
  }
  return choice;
}

}  // namespace sdlrenderer
