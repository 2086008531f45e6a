// The baseline the game's memory and CPU are compared with: SDL2 alone, the game's window and
// renderer choice, clearing and presenting 60 times a second until closed or signalled.
#include <SDL.h>
#include <errno.h>
#include <time.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_renderer.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void Stop(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.0;  // 0: until closed
  std::signal(SIGTERM, Stop);
  std::signal(SIGINT, Stop);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("Sorakake bare window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kScreenWidth, kScreenHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  // The game's own renderer choice: GL, unless it draws on the CPU.
  SDL_Renderer* renderer = window ? sdlrenderer::CreateRenderer(window).renderer : nullptr;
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
