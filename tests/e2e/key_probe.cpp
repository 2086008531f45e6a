// The real backend's keyboard in a real X window: counts the releases of
// Right that reached it and the frames whose snapshot still had Right down
// although its release had arrived (and no new press with it).
// usage: key-probe SECONDS; prints {"releases":N,"stuck":M} at the end.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace {

constexpr int kRight = 0xCD;
bool g_released = false;
bool g_pressedAgain = false;

int Watch(void*, SDL_Event* event) {
  if ((event->type == SDL_KEYUP || event->type == SDL_KEYDOWN) && event->key.keysym.scancode == SDL_SCANCODE_RIGHT) {
    if (event->type == SDL_KEYUP) {
      g_released = true;
      g_pressedAgain = false;
    } else if (g_released && !event->key.repeat) {
      g_pressedAgain = true;
    }
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  ChangeWindowMode(1);
  if (InitLibrary() != 0) {
    std::fprintf(stderr, "key-probe: the backend did not open a window\n");
    return 1;
  }
  SelectBackBuffer(-2);
  SetWindowTitle("Sorakake key probe");
  SetWindowResizable(1, 1);
  SDL_AddEventWatch(Watch, nullptr);
  int releases = 0, stuck = 0;
  for (long frame = 0; frame < static_cast<long>(seconds * 60); ++frame) {
    uint8_t keys[256];
    ReadKeyboard(keys);
    if (g_released) {
      ++releases;
      stuck += keys[kRight] && !g_pressedAgain;
      g_released = false;
    }
    if (ProcessMessages() != 0) break;
    ClearScreen(0);
    PresentFrame();
  }
  std::printf("{\"releases\":%d,\"stuck\":%d}\n", releases, stuck);
  EndLibrary();
  return 0;
}
