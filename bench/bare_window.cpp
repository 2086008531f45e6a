// The baseline the game's memory and CPU are compared with: SDL2 alone, the game's window and
// renderer choice, clearing and presenting 60 times a second until closed or signalled.
#include <SDL.h>
#include <errno.h>
#include <time.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

volatile std::sig_atomic_t g_stop = 0;

void Stop(int) { g_stop = 1; }

// The same test as the game's backend: GL that rasterises on the CPU is passed over.
bool GlDrawsOnTheCpu() {
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  const auto* name = reinterpret_cast<const char*>(getString(0x1F01));
  return name && (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
                  std::strstr(name, "Software Rasterizer") || std::strstr(name, "SWR"));
}

SDL_Renderer* CreateRenderer(SDL_Window* window) {
  const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE,
                          SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE, SDL_RENDERER_SOFTWARE};
  for (Uint32 flags : tries) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) continue;
    if ((flags & SDL_RENDERER_ACCELERATED) && GlDrawsOnTheCpu()) {
      SDL_DestroyRenderer(renderer);
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      continue;
    }
    return renderer;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.0;  // 0: until closed
  std::signal(SIGTERM, Stop);
  std::signal(SIGINT, Stop);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("Sorakake bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                       SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? CreateRenderer(window) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0)
    std::fprintf(stderr, "bare_window: renderer %s\n", info.name);

  timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  const int64_t frames = static_cast<int64_t>(seconds * 60);
  for (int64_t frame = 0; !g_stop && (frames == 0 || frame < frames); ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) g_stop = 1;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    // Absolute 60 Hz deadlines, as the game paces itself.
    next.tv_nsec += 16666667;
    if (next.tv_nsec >= 1000000000) {
      next.tv_nsec -= 1000000000;
      ++next.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) == EINTR && !g_stop) {
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
