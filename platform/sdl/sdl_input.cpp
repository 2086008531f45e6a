// The SDL backend's input: the keyboard and gamepad snapshots, and the
// window's events.
#include <cstring>

#include "platform/common/key_codes.h"
#include "platform/common/pad_stick.h"
#include "platform/platform.h"
#include "platform/sdl/queued_presses.h"
#include "platform/sdl/sdl_internal.h"

namespace sdlbackend {

namespace {

constexpr int kQueuedLimit = 64;

bool Active() { return g.focused && !g.minimised; }

// F11, or Alt with either Enter: between the window and full screen. The key
// belongs to the window then, not to the game, until it is released.
bool SwitchesScreenMode(const SDL_KeyboardEvent& key) {
  if (key.type != SDL_KEYDOWN || key.repeat) return false;
  const SDL_Scancode code = key.keysym.scancode;
  if (code == SDL_SCANCODE_F11) return true;
  return (code == SDL_SCANCODE_RETURN || code == SDL_SCANCODE_KP_ENTER) && (key.keysym.mod & KMOD_ALT);
}

int KeyCode(const SDL_KeyboardEvent& key) { return keycodes::DirectInputScanCode(key.keysym.scancode); }

Pad* FindPad(SDL_JoystickID id) {
  for (Pad& pad : g.pads) {
    if (pad.id == id) return &pad;
  }
  return nullptr;
}

void AddPad(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    Log("cannot open gamepad %d: %s", deviceIndex, SDL_GetError());
    return;
  }
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (FindPad(id)) {
    SDL_GameControllerClose(controller);  // announced twice; opened once already
    return;
  }
  g.pads.push_back(Pad{controller, id});
  const char* name = SDL_GameControllerName(controller);
  Log("gamepad: %s", name ? name : "(no name)");
}

void RemovePad(SDL_JoystickID id) {
  for (size_t i = 0; i < g.pads.size(); ++i) {
    if (g.pads[i].id != id) continue;
    SDL_GameControllerClose(g.pads[i].controller);
    g.pads.erase(g.pads.begin() + static_cast<long>(i));
    return;
  }
}

// SDL's names for the buttons the game library reports; the others (Guide,
// the stick clicks, the shoulders) are not reported.
struct PadButtonName {
  SDL_GameControllerButton sdl;
  PadButton button;
};
constexpr PadButtonName kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, kPadA},
    {SDL_CONTROLLER_BUTTON_B, kPadB},
    {SDL_CONTROLLER_BUTTON_X, kPadX},
    {SDL_CONTROLLER_BUTTON_Y, kPadY},
    {SDL_CONTROLLER_BUTTON_BACK, kPadBack},
    {SDL_CONTROLLER_BUTTON_START, kPadStart},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kPadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kPadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kPadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kPadRight},
};

// The PadButton of an SDL button, or -1.
int PadButtonOf(int sdlButton) {
  for (const PadButtonName& name : kPadButtons) {
    if (name.sdl == sdlButton) return name.button;
  }
  return -1;
}

// What the pads hold now.
void ReadPads(uint8_t buttons[kPadButtonCount]) {
  for (const Pad& pad : g.pads) {
    for (const PadButtonName& name : kPadButtons) {
      if (SDL_GameControllerGetButton(pad.controller, name.sdl)) buttons[name.button] = 1;
    }
    padstick::FoldStick(SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTX),
                        SDL_GameControllerGetAxis(pad.controller, SDL_CONTROLLER_AXIS_LEFTY), buttons);
  }
}

// Key events still queued. A key that switches the screen mode is left out,
// and marked in `masked` so that it is not down in this snapshot either.
int QueuedKeys(queuedpresses::QueuedPress* out, bool masked[256]) {
  SDL_Event pending[kQueuedLimit];
  const int n = SDL_PeepEvents(pending, kQueuedLimit, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const SDL_KeyboardEvent& key = pending[i].key;
    const int code = KeyCode(key);
    if (code <= 0) continue;
    if (SwitchesScreenMode(key)) {
      masked[code] = true;
      continue;
    }
    out[count++] = queuedpresses::QueuedPress{code, key.type == SDL_KEYDOWN, key.repeat != 0};
  }
  return count;
}

int QueuedButtons(queuedpresses::QueuedPress* out) {
  SDL_Event pending[kQueuedLimit];
  const int n = SDL_PeepEvents(pending, kQueuedLimit, SDL_PEEKEVENT, SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP);
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const int button = PadButtonOf(pending[i].cbutton.button);
    if (button >= 0) out[count++] = queuedpresses::QueuedPress{button, pending[i].type == SDL_CONTROLLERBUTTONDOWN, false};
  }
  return count;
}

void HandleWindowEvent(const SDL_WindowEvent& window) {
  switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE:
      g.quit = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      g.focused = false;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      g.focused = true;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      g.minimised = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:  // some window managers restore with only this
      g.minimised = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      g.repaint = true;  // done at once only while paused: else the next frame comes soon
      break;
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      RestartVsyncTrial();
      break;
    default:
      break;
  }
}

}  // namespace

void HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      g.quit = true;
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
      if (SwitchesScreenMode(event.key)) {
        if (KeyCode(event.key) > 0) g.swallowed[KeyCode(event.key)] = true;
        ToggleFullScreen();
      }
      break;
    case SDL_KEYUP:
      if (KeyCode(event.key) > 0) g.swallowed[KeyCode(event.key)] = false;
      break;
    case SDL_CONTROLLERDEVICEADDED:
      AddPad(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemovePad(event.cdevice.which);
      break;
    default:
      break;
  }
}

void OpenPads() {
  if (g.padsUp) return;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log("no gamepads: %s", SDL_GetError());
    return;
  }
  // Pads already plugged in arrive as "added" events, as later ones do.
  g.padsUp = true;
}

void ClosePads() {
  for (const Pad& pad : g.pads) SDL_GameControllerClose(pad.controller);
  g.pads.clear();
  if (g.padsUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  g.padsUp = false;
}

}  // namespace sdlbackend

using namespace sdlbackend;

int ReadKeyboard(uint8_t keys[256]) {
  if (!keys) return -1;
  std::memset(keys, 0, 256);
  if (!g.window) return -1;
  SDL_PumpEvents();  // this frame's keys, not last frame's
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (int scancode = 0; scancode < count; ++scancode) {
    if (!state[scancode]) continue;
    const int code = keycodes::DirectInputScanCode(scancode);
    if (code > 0 && code < 256) keys[code] = 1;
  }
  // A tap pressed and released between two frames is still seen down once:
  // its press waits in the queue until ProcessMessages drains it.
  bool masked[256];
  std::memcpy(masked, g.swallowed, sizeof masked);
  queuedpresses::QueuedPress queued[kQueuedLimit];
  queuedpresses::SeeQueuedPresses(keys, 256, queued, QueuedKeys(queued, masked));
  for (int code = 0; code < 256; ++code) {
    if (masked[code]) keys[code] = 0;
  }
  return 0;
}

// ReadKeyboard has just taken the frame's events.
int ReadPad(uint8_t buttons[kPadButtonCount]) {
  if (!buttons) return -1;
  std::memset(buttons, 0, kPadButtonCount);
  if (!g.window) return -1;
  ReadPads(buttons);
  queuedpresses::QueuedPress queued[kQueuedLimit];
  queuedpresses::SeeQueuedPresses(buttons, kPadButtonCount, queued, QueuedButtons(queued));
  return 0;
}

int ProcessMessages() {
  if (g.quit || !g.window) return -1;
  SDL_Event event;
  while (!g.quit && SDL_PollEvent(&event)) HandleEvent(event);
  // Inactive: the game stands still until the player comes back, and the
  // window shows the last frame whenever it has to be drawn again.
  while (!g.quit && !Active()) {
    if (g.repaint) ShowBackBuffer();
    g.repaint = false;
    if (!SDL_WaitEvent(&event)) break;
    HandleEvent(event);
  }
  g.repaint = false;
  return g.quit ? -1 : 0;
}
