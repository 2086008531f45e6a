// Preloaded into the real game (LD_PRELOAD) to time its start-up from outside: the first
// SDL_RenderPresent, and where the time before it went. The game's code is untouched.
//
// SORAKAKE_PROBE_REPORT  file that receives "name value" lines (milliseconds)
// SORAKAKE_PROBE_SPAWN_NS  CLOCK_MONOTONIC of the launch, taken by the launcher
// SORAKAKE_PROBE_EXIT=1  leave right after the first present
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The monotonic clock in nanoseconds does not jump when the wall clock is set.
int64_t Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// One global instance, t, whose durations add up over every call to a wrapped function.
struct Totals {
  int64_t loaded = 0;  // this library's constructor: the program is mapped and linked
  int64_t sdlInit = 0;
  int64_t windowAndRenderer = 0;
  int64_t audio = 0;
  // fontStart is a time stamp; font is a duration.
  int64_t fontStart = 0, font = 0;
  int64_t images = 0;
  int imageFiles = 0;
  int64_t sounds = 0;
  int soundFiles = 0;
  bool presented = false;
} t;

template <typename F>
F Real(const char* name) {
  // RTLD_NEXT finds the next definition after this library, that is, the real one. The lookup is
  // repeated on every call.
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Times one call of the real function into `total`.
template <typename F, typename... A>
auto Timed(int64_t& total, F real, A... args) {
  // The elapsed time is added to total and never assigned, so repeated calls build up one sum.
  const int64_t start = Now();
  auto result = real(args...);
  total += Now() - start;
  return result;
}

// Runs when the library is loaded, before the program's main.
__attribute__((constructor)) void Loaded() { t.loaded = Now(); }

void Report(int64_t presentedAt) {
  const char* path = std::getenv("SORAKAKE_PROBE_REPORT");
  if (!path) return;
  std::FILE* f = std::fopen(path, "w");
  if (!f) return;
  const char* spawnText = std::getenv("SORAKAKE_PROBE_SPAWN_NS");
  // Without the launcher's time, the library's load time is used, so exec_and_link reads 0 and
  // first_present is counted from the load.
  const int64_t spawn = spawnText ? std::strtoll(spawnText, nullptr, 10) : t.loaded;
  // Nanoseconds to milliseconds: 1500000 ns prints as 1.500.
  auto ms = [](int64_t ns) { return static_cast<double>(ns) / 1e6; };
  std::fprintf(f, "first_present %.3f\n", ms(presentedAt - spawn));
  std::fprintf(f, "exec_and_link %.3f\n", ms(t.loaded - spawn));
  std::fprintf(f, "sdl_init %.3f\n", ms(t.sdlInit));
  std::fprintf(f, "window_renderer %.3f\n", ms(t.windowAndRenderer));
  std::fprintf(f, "audio_open %.3f\n", ms(t.audio));
  std::fprintf(f, "font %.3f\n", ms(t.font));
  std::fprintf(f, "images %.3f\n", ms(t.images));
  std::fprintf(f, "image_files %d\n", t.imageFiles);
  std::fprintf(f, "sounds %.3f\n", ms(t.sounds));
  std::fprintf(f, "sound_files %d\n", t.soundFiles);
  std::fclose(f);
}

}  // namespace

extern "C" {

// A preloaded library is searched first, so these definitions replace the library's own for the
// game.
int SDL_Init(Uint32 flags) { return Timed(t.sdlInit, Real<int (*)(Uint32)>("SDL_Init"), flags); }

SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  using F = SDL_Window* (*)(const char*, int, int, int, int, Uint32);
  return Timed(t.windowAndRenderer, Real<F>("SDL_CreateWindow"), title, x, y, w, h, flags);
}

SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
  using F = SDL_Renderer* (*)(SDL_Window*, int, Uint32);
  return Timed(t.windowAndRenderer, Real<F>("SDL_CreateRenderer"), window, index, flags);
}

// Every SDL_InitSubSystem call is counted as audio, whatever flags it is given.
int SDL_InitSubSystem(Uint32 flags) {
  return Timed(t.audio, Real<int (*)(Uint32)>("SDL_InitSubSystem"), flags);
}

int Mix_Init(int flags) { return Timed(t.audio, Real<int (*)(int)>("Mix_Init"), flags); }

int Mix_OpenAudioDevice(int rate, Uint16 format, int channels, int chunk, const char* device, int changes) {
  using F = int (*)(int, Uint16, int, int, const char*, int);
  return Timed(t.audio, Real<F>("Mix_OpenAudioDevice"), rate, format, channels, chunk, device, changes);
}

int TTF_Init() {
  // Only stamps the start; the font total runs from here to the end of a font open.
  t.fontStart = Now();
  return Real<int (*)()>("TTF_Init")();
}

TTF_Font* TTF_OpenFontIndex(const char* file, int size, long index) {
  TTF_Font* font = Real<TTF_Font* (*)(const char*, int, long)>("TTF_OpenFontIndex")(file, size, index);
  // Each open overwrites the total, so it spans up to the latest open, and only once TTF_Init has
  // run.
  if (t.fontStart) t.font = Now() - t.fontStart;
  return font;
}

SDL_Surface* IMG_Load(const char* file) {
  ++t.imageFiles;
  return Timed(t.images, Real<SDL_Surface* (*)(const char*)>("IMG_Load"), file);
}

// Surface conversions and texture uploads count toward the image total.
SDL_Surface* SDL_ConvertSurfaceFormat(SDL_Surface* src, Uint32 format, Uint32 flags) {
  using F = SDL_Surface* (*)(SDL_Surface*, Uint32, Uint32);
  return Timed(t.images, Real<F>("SDL_ConvertSurfaceFormat"), src, format, flags);
}

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
  using F = int (*)(SDL_Texture*, const SDL_Rect*, const void*, int);
  return Timed(t.images, Real<F>("SDL_UpdateTexture"), texture, rect, pixels, pitch);
}

void* SDL_LoadFile(const char* file, size_t* size) {
  // Every SDL_LoadFile call is counted as a sound file, whatever file it reads.
  ++t.soundFiles;
  return Timed(t.sounds, Real<void* (*)(const char*, size_t*)>("SDL_LoadFile"), file, size);
}

Mix_Music* Mix_LoadMUS_RW(SDL_RWops* src, int freesrc) {
  return Timed(t.sounds, Real<Mix_Music* (*)(SDL_RWops*, int)>("Mix_LoadMUS_RW"), src, freesrc);
}

double Mix_MusicDuration(Mix_Music* music) {
  return Timed(t.sounds, Real<double (*)(Mix_Music*)>("Mix_MusicDuration"), music);
}

Mix_Chunk* Mix_LoadWAV_RW(SDL_RWops* src, int freesrc) {
  return Timed(t.sounds, Real<Mix_Chunk* (*)(SDL_RWops*, int)>("Mix_LoadWAV_RW"), src, freesrc);
}

// The stage music is opened and tried by mpg123 itself (the handle is opaque here).
int mpg123_open_handle(void* decoder, void* source) {
  return Timed(t.sounds, Real<int (*)(void*, void*)>("mpg123_open_handle"), decoder, source);
}

int mpg123_getformat(void* decoder, long* rate, int* channels, int* encoding) {
  return Timed(t.sounds, Real<int (*)(void*, long*, int*, int*)>("mpg123_getformat"), decoder, rate, channels,
               encoding);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
  // The real present runs first, so the frame is shown before the report is written.
  Real<void (*)(SDL_Renderer*)>("SDL_RenderPresent")(renderer);
  // Only the first present reports.
  if (t.presented) return;
  t.presented = true;
  Report(Now());
  // _exit leaves at once, skipping exit handlers and destructors.
  if (const char* leave = std::getenv("SORAKAKE_PROBE_EXIT"); leave && leave[0] == '1') _exit(0);
}

}  // extern "C"
