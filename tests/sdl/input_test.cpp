// The SDL backend's input on the dummy drivers: the keyboard snapshot, the
// gamepads' buttons, the keys that switch the screen mode, and the window's
// messages.
#include <algorithm>
#include <iterator>
#include <thread>

#include "tests/sdl/sdl_test_support.h"

namespace sdltest {
namespace {

constexpr int kEnter = 0x1C, kRight = 0xCD;

class Input : public BackendTest {
 protected:
  void SetUp() override {
    // The dummy window never has the keyboard focus, without which SDL drops
    // a gamepad's events.
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    BackendTest::SetUp();
  }

  struct Snapshot {
    uint8_t keys[256];
    int down() const { return static_cast<int>(std::count(std::begin(keys), std::end(keys), 1)); }
  };
  static Snapshot Read() {
    Snapshot s;
    std::fill(std::begin(s.keys), std::end(s.keys), 7);
    EXPECT_EQ(ReadKeyboard(s.keys), 0);
    return s;
  }

  // The head of a frame: the keyboard, then the pads.
  struct Frame {
    Snapshot keys;
    uint8_t pad[kPadButtonCount];
    int down() const { return static_cast<int>(std::count(std::begin(pad), std::end(pad), 1)); }
  };
  static Frame ReadFrame() {
    Frame f;
    f.keys = Read();
    std::fill(std::begin(f.pad), std::end(f.pad), 7);
    EXPECT_EQ(ReadPad(f.pad), 0);
    return f;
  }
};

TEST_F(Input, KeyboardReadsNothingPressed) {
  EXPECT_EQ(Read().down(), 0);
  EXPECT_EQ(ReadKeyboard(nullptr), -1);
}

// A key pressed and released between two frames is seen down in exactly one
// snapshot, the one taken before the frame's messages are handled; the
// keyboard's autorepeat arriving with a release never holds a released key.
TEST_F(Input, QueuedPressesAndTheRelease) {
  struct Event {
    Uint32 type;
    bool repeat;
  };
  struct Case {
    const char* what;
    std::vector<Event> queued;
    uint8_t expected;
  };
  const Case cases[] = {
      {"tap", {{SDL_KEYDOWN, false}, {SDL_KEYUP, false}}, 1},
      {"autorepeat then the release", {{SDL_KEYDOWN, true}, {SDL_KEYUP, false}}, 0},
      {"autorepeats then the release", {{SDL_KEYDOWN, true}, {SDL_KEYDOWN, true}, {SDL_KEYUP, false}}, 0},
      {"release", {{SDL_KEYUP, false}}, 0},
  };
  for (const Case& c : cases) {
    for (const Event& e : c.queued) PushKey(e.type, SDL_SCANCODE_RIGHT, e.repeat);
    Snapshot first = Read();
    EXPECT_EQ(first.keys[kRight], c.expected) << c.what;
    EXPECT_EQ(first.down(), c.expected) << c.what;
    EXPECT_EQ(ProcessMessages(), 0);
    EXPECT_EQ(Read().keys[kRight], 0) << c.what << ": seen again in the next frame";
  }
}

TEST_F(Input, MessagesRunUntilQuit) {
  EXPECT_EQ(ProcessMessages(), 0);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(ProcessMessages(), -1);
  EXPECT_EQ(ProcessMessages(), -1) << "closed stays closed";
}

TEST_F(Input, WindowCloseEndsTheGame) {
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(ProcessMessages(), -1);
}

TEST_F(Input, InactiveWindowWaitsUntilActiveAgain) {
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  std::thread later([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ProcessMessages(), 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  later.join();
  EXPECT_GE(waited, std::chrono::milliseconds(90)) << "returned before the window was active";
}

TEST_F(Input, CloseDuringPauseEndsTheWait) {
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  std::thread later([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  });
  EXPECT_EQ(ProcessMessages(), -1);
  later.join();
}

// F11 and Alt+Enter switch between the window and full screen and back; the
// game sees neither (Enter would start a stage), and goes on drawing.
TEST_F(Input, ScreenModeKeysSwitchAndAreNotSeen) {
  struct Case {
    const char* what;
    SDL_Scancode key;
    Uint16 mod;
    int code;
  };
  const Case cases[] = {
      {"F11", SDL_SCANCODE_F11, KMOD_NONE, 0x57},
      {"Alt+Enter", SDL_SCANCODE_RETURN, KMOD_LALT, kEnter},
      {"AltGr+keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_RALT, 0x9C},
  };
  WriteFile(Path("red.bmp"), SolidBmp(1, 1, 0xFF0000));
  const int red = LoadImage(Path("red.bmp").c_str(), 0);
  for (const Case& c : cases) {
    for (const bool toFullScreen : {true, false}) {
      PushKey(SDL_KEYDOWN, c.key, false, c.mod);
      EXPECT_EQ(Read().keys[c.code], 0) << c.what << " reached the game";
      EXPECT_EQ(ProcessMessages(), 0) << c.what;
      const bool fullScreen = (SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
      EXPECT_EQ(fullScreen, toFullScreen) << c.what;
      PushKey(SDL_KEYDOWN, c.key, true, c.mod);  // held: the autorepeat neither switches nor shows
      EXPECT_EQ(Read().keys[c.code], 0) << c.what;
      EXPECT_EQ(ProcessMessages(), 0);
      PushKey(SDL_KEYUP, c.key, false, c.mod);
      EXPECT_EQ(ProcessMessages(), 0);
      ClearScreen(0);
      DrawImageStretched(0, 0, 640, 480, red, 0);
      EXPECT_EQ(At(Screen(), 320, 240), 0xFF0000u) << c.what;
      EXPECT_EQ(PresentFrame(), 0) << c.what;
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(Window(), &w, &h);
    EXPECT_EQ(w, 640) << c.what << ": the window came back at another size";
    EXPECT_EQ(h, 480) << c.what;
  }
  // Enter alone is the game's.
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  EXPECT_EQ(Read().keys[kEnter], 1);
  EXPECT_EQ(ProcessMessages(), 0);
  EXPECT_EQ(SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN, 0u);
}

// A gamepad (SDL's virtual one) reported by its buttons' places: plugged in
// while the game runs, pressed, tapped, and pulled out again. It never acts
// on the keyboard snapshot.
TEST_F(Input, GamepadButtonsByTheirPlace) {
  EXPECT_EQ(PresentFrame(), 0);  // pads open once the first frame is shown
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  EXPECT_EQ(ProcessMessages(), 0);
  SDL_Joystick* pad = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(pad, nullptr) << "the backend did not open the pad it was told of";
  EXPECT_NE(Log().find("gamepad: "), std::string::npos) << Log();

  struct Button {
    SDL_GameControllerButton sdl;
    int button;  // PadButton; -1: not reported
  };
  const Button buttons[] = {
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
      {SDL_CONTROLLER_BUTTON_GUIDE, -1},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, -1},
  };
  for (const Button& b : buttons) {
    // Held over two frames, then released.
    SDL_JoystickSetVirtualButton(pad, b.sdl, 1);
    for (int frame = 0; frame < 2; ++frame) {
      const Frame held = ReadFrame();
      EXPECT_EQ(held.keys.down(), 0) << "button " << b.sdl << " on the keyboard";
      EXPECT_EQ(held.down(), b.button >= 0 ? 1 : 0) << "button " << b.sdl;
      if (b.button >= 0) {
        EXPECT_EQ(held.pad[b.button], 1) << "button " << b.sdl;
      }
      EXPECT_EQ(ProcessMessages(), 0);
    }
    SDL_JoystickSetVirtualButton(pad, b.sdl, 0);
    EXPECT_EQ(ReadFrame().down(), 0) << "button " << b.sdl << " released";
    EXPECT_EQ(ProcessMessages(), 0);
    // Tapped between two frames: seen once.
    SDL_JoystickSetVirtualButton(pad, b.sdl, 1);
    SDL_PumpEvents();
    SDL_JoystickSetVirtualButton(pad, b.sdl, 0);
    EXPECT_EQ(ReadFrame().down(), b.button >= 0 ? 1 : 0) << "button " << b.sdl << " tapped";
    EXPECT_EQ(ProcessMessages(), 0);
    EXPECT_EQ(ReadFrame().down(), 0) << "button " << b.sdl << " tapped, next frame";
    EXPECT_EQ(ProcessMessages(), 0);
  }

  // The left stick works the D-pad (its dead zone: test_platform_common).
  struct Stick {
    Sint16 x, y;
    int button;
  };
  const Stick sticks[] = {{-30000, 0, kPadLeft}, {30000, 0, kPadRight}, {0, -30000, kPadUp},
                          {0, 30000, kPadDown},  {6000, -6000, -1} /* resting a little off centre */};
  for (const Stick& s : sticks) {
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, s.x);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, s.y);
    const Frame held = ReadFrame();
    EXPECT_EQ(held.down(), s.button >= 0 ? 1 : 0) << s.x << "," << s.y;
    if (s.button >= 0) {
      EXPECT_EQ(held.pad[s.button], 1) << s.x << "," << s.y;
    }
    EXPECT_EQ(ProcessMessages(), 0);
  }
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0);
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, 0);

  // Pulled out while a button is held: nothing stays down.
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1);
  EXPECT_EQ(ReadFrame().pad[kPadRight], 1);
  EXPECT_EQ(ProcessMessages(), 0);
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
  EXPECT_EQ(ProcessMessages(), 0);
  EXPECT_EQ(ReadFrame().down(), 0);
  EXPECT_EQ(ProcessMessages(), 0);
  EXPECT_EQ(PresentFrame(), 0);
}

TEST_F(Input, PadReadsNothingWithoutAPad) {
  EXPECT_EQ(ReadFrame().down(), 0);
  EXPECT_EQ(ReadPad(nullptr), -1);
}

}  // namespace
}  // namespace sdltest
