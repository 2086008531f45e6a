// The game library: every operation the game uses to reach the window, the
// screen, the speakers, the keyboard, the gamepads and its own files. Game
// code includes nothing else of the system. Each backend implements all of
// it: platform/sdl (the real game), platform/headless (scripted keys,
// recorded calls) and platform/web (the browser); an executable links one.
// None of them knows the game: it is told what to draw, play and read.
//
// Handles are plain ints; -1 is the failure handle and every operation accepts
// it (and any other out-of-range value) and does nothing with it.
#pragma once

#include <cstdint>

// The screen the game draws on: every drawing coordinate is a pixel of it.
constexpr int kScreenWidth = 640;   // pixels
constexpr int kScreenHeight = 480;  // pixels
// PresentFrame paces the loop to this rate, so a frame is its time unit.
constexpr int kFramesPerSecond = 60;  // frames a second

// Start-up, before InitLibrary. The folder every relative path the game hands
// over (stage files, pictures, sounds) is read from; "." (the working folder)
// until set.
int SetDataRoot(const char* folder);
// Start-up, before InitLibrary: the folder the library's own log, Log.txt, is
// written to (created, private to the user, if missing). Until set: the data
// root. A backend without a file log ignores it.
int SetLogFolder(const char* folder);
// Start-up, before InitLibrary: at most one copy of the program runs. `lockName`
// names the per-user lock; a second copy prints `alreadyRunning` and ends at
// once with status 0. Without this call nothing is locked.
int SetSingleInstance(const char* lockName, const char* alreadyRunning);

// Start-up, in this order, from StartUp before the first frame.
int ChangeWindowMode(int windowed);          // 1: windowed (the only mode used)
int InitLibrary();                           // window, renderer, audio, keyboard
int SelectBackBuffer(int screen);            // -2: draw into the back buffer
int SetWindowTitle(const char* utf8Text);
int SetWindowResizable(int resizable, int keepAspect);
// At shutdown, once, after the scene loop ends.
int EndLibrary();

// Asset loading, start-up only. Paths are UTF-8 and relative to the data root.
// Only regular files of at most 64 MiB are read, never blocking on a pipe or a
// device; a picture over 4096 pixels either way, or a sound whose header cannot
// be played, is refused. A refused file is logged and loads as a missing one.
int LoadImage(const char* path, int flags);  // BMP or JPEG; handle or -1
// Cuts `count` pieces of w x h from an image, `across` per row, `down` rows,
// left to right then top to bottom, into handles[0..count). Returns 0, or -1
// when the file cannot be loaded (then every handle is -1).
int LoadImageStrip(const char* path, int count, int across, int down, int w,
                   int h, int* handles, int flags);
// MP3 or WAV; handle or -1. `flags` kLoadAsMusic marks the stage music: it
// is decoded while it plays instead of whole at load, and has one copy (a
// start while it plays starts it over). Any other value loads an effect.
constexpr int kLoadAsMusic = 1;
int LoadSound(const char* path, int copies, int flags);

// Stage files, read whole by a stage start and a retry, under the same rules as
// the assets. OpenDataFile gives a handle or -1 (missing or refused);
// ReadDataFile gives up to `size` more bytes, 0 at the end, -1 on an error.
int OpenDataFile(const char* path);
int ReadDataFile(int handle, char* buffer, int size);
int CloseDataFile(int handle);

// Sound control, any time.
constexpr int kPlayOnce = 1;
constexpr int kPlayLoop = 3;
// 0 or less is silence, 255 or more full level, else 10*log10(v/255) dB.
int SetSoundVolume(int volume, int handle);
// Takes the sound's next copy in turn and starts it from its beginning.
int StartSound(int handle, int mode, int fromTop);
int StopSound(int handle);                   // stops every copy

// Once per frame, at the head of the frame: byte k is 1 while the key with
// DirectInput scan code k is down, or went down since the last call (so a
// tap shorter than a frame is seen once).
int ReadKeyboard(uint8_t keys[256]);
// A gamepad's buttons by their place, whatever the pad prints on them: the
// face buttons A (bottom), B (right), X (left) and Y (top), Back and Start,
// and the D-pad, which the left stick works too. What they mean is the game's.
enum PadButton : int {
  kPadA,
  kPadB,
  kPadX,
  kPadY,
  kPadBack,
  kPadStart,
  kPadUp,
  kPadDown,
  kPadLeft,
  kPadRight,
  kPadButtonCount
};
// Once per frame, right after ReadKeyboard: byte b is 1 while button b is
// held on any gamepad, or went down since the last call, as for the keys.
// All 0 without a pad.
int ReadPad(uint8_t buttons[kPadButtonCount]);
// Once per frame, after ReadKeyboard. 0 normally; -1 once the window is gone.
// While the window is inactive it waits until it is active again.
int ProcessMessages();

// Drawing into the back buffer, between ProcessMessages and PresentFrame.
int ClearScreen(int colour);
// Stretches the whole image over x1 <= x < x2, y1 <= y < y2, clipped to the
// screen. With transparent = 1 exact black pixels are not drawn.
int DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int transparent);
uint32_t MakeColor(int r, int g, int b);
int DrawTextAt(int x, int y, const char* utf8Text, uint32_t colour, uint32_t edgeColour);
int DrawTextFormat(int x, int y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Shows the back buffer; the loop is paced to kFramesPerSecond.
int PresentFrame();

// The colour MakeColor packs: 0x00RRGGBB.
inline int ColorRed(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int ColorGreen(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int ColorBlue(uint32_t c) { return static_cast<int>(c & 0xFF); }
