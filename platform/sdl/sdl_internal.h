// The SDL backend's shared state, and what its parts (system, video, audio,
// input) offer one another. Only the backend's own files include this.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/pacing.h"

struct mpg123_handle_struct;

namespace sdlbackend {

// A piece of a loaded picture; strips share one texture.
struct Image {
  SDL_Texture* texture = nullptr;
  SDL_Rect src{};
  bool opaque = false;  // no exact black: blending would only copy, slower
};

// Stage music in MP3: read from its open file and decoded while it plays,
// so six songs cost no memory until one starts. Between its start and its
// halt only the mixer thread touches the decoder and the file.
struct MusicStream {
  int fd = -1;
  int64_t size = 0;  // as opened; a file cut short later just ends sooner
  int64_t readAt = 0;
  mpg123_handle_struct* decoder = nullptr;
  SDL_AudioStream* convert = nullptr;  // to the mixer's rate and format
  bool loop = false;
  bool ended = false;
  bool heard = false;  // decoded some sound since it last started over
  int channel = 0;
};

struct Sound {
  int copies = 1;
  int nextCopy = 0;
  int volume = MIX_MAX_VOLUME;  // mixer scale
  int firstChannel = 0;         // each copy plays on its own mixer channel
  Mix_Chunk* chunk = nullptr;   // decoded whole: effects, and music that is not MP3
  MusicStream* stream = nullptr;
};

struct CachedText {
  std::string text;
  uint32_t colour = 0;
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  uint64_t lastUse = 0;
};

struct Pad {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID id = -1;
};

struct Backend {
  // Settings made before InitLibrary; they survive EndLibrary.
  bool windowed = true;
  bool resizable = false;
  bool keepAspect = true;
  std::string title;
  std::string lockName;  // empty: no single-instance lock
  std::string alreadyRunning;
  std::string logFolder;  // empty: the data root

  // System.
  bool initialised = false;
  bool videoUp = false;
  bool quit = false;     // the window was closed or never opened
  bool focused = true;   // active until told otherwise: some X servers never report focus
  bool minimised = false;
  int lockFd = -1;
  FILE* log = nullptr;

  // Video.
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* backBuffer = nullptr;  // kScreenWidth x kScreenHeight target; null: logical size instead
  Uint32 opaqueFormat = SDL_PIXELFORMAT_ARGB8888;  // back buffer, and pictures with nothing see-through
  bool clearPending = false;  // ClearScreen waits for the first drawing, so a repaint still has the last frame
  bool repaint = false;       // paused, and the window needs its picture again
  bool fullScreen = false;
  SDL_Rect windowedPlace{};   // where the window was before full screen
  bool imageUp = false;
  bool ttfUp = false;
  TTF_Font* font = nullptr;
  std::vector<SDL_Texture*> textures;  // owned, one per loaded file
  std::vector<Image> images;
  std::vector<CachedText> texts;
  uint64_t textClock = 0;
  pacing::PaceState pace;
  pacing::PaceMode paceMode = pacing::PaceMode::Clock;
  pacing::VsyncWatch vsyncWatch;
  bool vsyncCapable = false;  // a renderer whose vsync waits for the display
  int64_t lastReturnNs = -1;  // when the last present returned
  int64_t lastWaitNs = 0;     // how long it blocked
  bool framePresented = false;

  // Audio.
  bool mixerUp = false;
  bool audioOpen = false;
  SDL_AudioSpec mixSpec{};  // what the mixer plays
  std::vector<Sound> sounds;
  int channels = 0;
  std::vector<uint8_t> silence;  // the chunk a music stream's channel loops
  Mix_Chunk* carrier = nullptr;

  // Input.
  bool padsUp = false;
  std::vector<Pad> pads;
  bool swallowed[256] = {};  // keys that switched the screen mode, until released
};

// The backend's whole state, like a device's: one per process.
extern Backend g;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The file's bytes, or false (logged) when it is missing or refused.
bool ReadAsset(const char* path, bool picture, std::vector<uint8_t>& bytes);

// Video (sdl_video.cpp).
bool OpenWindow();  // window and renderer; false (logged) when there is none
void CloseVideo();
void OpenFont();
void ShowBackBuffer();
void ToggleFullScreen();
void RestartVsyncTrial();  // the display may have changed

// Audio (sdl_audio.cpp).
void OpenAudio();
void CloseAudio();

// Input (sdl_input.cpp).
void HandleEvent(const SDL_Event& event);
void OpenPads();  // after the first frame: opening them can take a while
void ClosePads();

}  // namespace sdlbackend
