// The real backend: the game library on SDL2 (window, renderer, mixer, keyboard, fonts).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <errno.h>
#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/asset_checks.h"
#include "platform/common/data_files.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_pure.h"

namespace {

constexpr int kScreenW = 640;
constexpr int kScreenH = 480;
constexpr int kMaxCopies = 16;
// Longer sounds (the stage music) stay compressed and stream while playing.
constexpr double kLongSoundSeconds = 5.0;
constexpr size_t kLongSoundBytes = 200 * 1024;  // when the length is unknown
constexpr int kFontPixels = 16;
constexpr const char* kFontFamily = "IPAGothic";
constexpr size_t kTextCacheSize = 32;
constexpr size_t kMaxTextBytes = 1024;

// A piece of a loaded picture; strips share one texture.
struct Image {
  SDL_Texture* texture = nullptr;
  SDL_Rect src{};
  bool opaque = false;  // no exact black: blending would only copy, slower
};

struct Sound {
  int copies = 1;
  int nextCopy = 0;
  int volume = MIX_MAX_VOLUME;  // mixer scale
  // Short sounds: decoded once, each copy on its own mixer channel.
  Mix_Chunk* chunk = nullptr;
  int firstChannel = 0;
  // Long sounds: the file's bytes, decoded while playing.
  void* bytes = nullptr;
  Mix_Music* music = nullptr;
};

struct CachedText {
  std::string text;
  uint32_t colour = 0;
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  uint64_t lastUse = 0;
};

struct Backend {
  bool windowed = true;
  bool resizable = false;
  bool keepAspect = true;
  std::string title;

  bool initialised = false;
  bool videoUp = false;
  bool quit = false;  // the window was closed or never opened
  bool focused = true;  // active until told otherwise: some X servers never report focus
  bool minimised = false;
  int lockFd = -1;
  std::string lockName;       // empty: no single-instance lock
  std::string alreadyRunning;
  std::string logFolder;  // empty: the data root
  FILE* log = nullptr;

  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* backBuffer = nullptr;  // 640x480 target; null: logical size instead
  Uint32 opaqueFormat = SDL_PIXELFORMAT_ARGB8888;  // back buffer, and pictures with nothing see-through
  bool imageUp = false;
  bool mixerUp = false;
  bool audioOpen = false;
  bool ttfUp = false;
  TTF_Font* font = nullptr;

  std::vector<SDL_Texture*> textures;  // owned, one per loaded file
  std::vector<Image> images;
  std::vector<Sound> sounds;
  int channels = 0;
  int musicOwner = -1;  // sound handle last given the music stream
  std::vector<CachedText> texts;
  uint64_t textClock = 0;
  sdlpure::PaceState pace;
};

Backend g;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  if (!g.log) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(g.log, format, args);
  va_end(args);
  std::fputc('\n', g.log);
  std::fflush(g.log);
}

// ---- single instance ----

int OpenLockFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  // Someone else's file in a shared folder must not decide whether we run.
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_uid != getuid() || !S_ISREG(info.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Taken before Log.txt is opened so a second copy does not wipe the first one's log.
void TakeInstanceLock() {
  if (g.lockName.empty()) return;
  int fd = -1;
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (runtimeDir && runtimeDir[0] == '/') fd = OpenLockFile(std::string(runtimeDir) + "/" + g.lockName + ".lock");
  if (fd < 0) fd = OpenLockFile("/tmp/" + g.lockName + "-" + std::to_string(getuid()) + ".lock");
  if (fd < 0) {
    std::fprintf(stderr, "%s: no lock file; not guarding against a second copy\n", g.lockName.c_str());
    return;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      std::fprintf(stderr, "%s\n", g.alreadyRunning.c_str());
      close(fd);
      std::exit(0);
    }
    close(fd);  // a file system without locks: run unguarded
    return;
  }
  g.lockFd = fd;
}

void ReleaseInstanceLock() {
  if (g.lockFd < 0) return;
  flock(g.lockFd, LOCK_UN);
  close(g.lockFd);
  g.lockFd = -1;
}

// ---- start-up pieces ----

// Mesa's llvmpipe and friends: "accelerated" GL that rasterises on the CPU
// (virtual machines, Xvfb). Blitting in SDL costs a fraction of that.
bool GlDrawsOnTheCpu() {
  if (!SDL_GL_GetCurrentContext()) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto* name = reinterpret_cast<const char*>(getString(kGlRenderer));
  if (!name) return false;
  Log("GL: %s", name);
  return std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") ||
         std::strstr(name, "Software Rasterizer") || std::strstr(name, "SWR");
}

bool CreateRenderer() {
  const Uint32 tries[] = {SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE,
                          SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE,
                          SDL_RENDERER_SOFTWARE};
  for (Uint32 flags : tries) {
    g.renderer = SDL_CreateRenderer(g.window, -1, flags);
    if (!g.renderer) continue;
    if ((flags & SDL_RENDERER_ACCELERATED) && GlDrawsOnTheCpu()) {
      SDL_DestroyRenderer(g.renderer);
      g.renderer = nullptr;
      // Otherwise SDL would show the software frame through that same GL.
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      continue;
    }
    break;
  }
  if (!g.renderer) {
    Log("no renderer: %s", SDL_GetError());
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(g.renderer, &info) == 0) Log("renderer: %s", info.name);

  // In the window's own format, showing the picture is a plain copy instead of a conversion.
  if (SDL_GetWindowPixelFormat(g.window) == SDL_PIXELFORMAT_RGB888) g.opaqueFormat = SDL_PIXELFORMAT_RGB888;
  g.backBuffer = SDL_CreateTexture(g.renderer, g.opaqueFormat, SDL_TEXTUREACCESS_TARGET, kScreenW, kScreenH);
  if (g.backBuffer) {
    SDL_SetTextureBlendMode(g.backBuffer, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(g.backBuffer, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(g.renderer, g.backBuffer);
  } else {
    Log("no off-screen target (%s); drawing to the window", SDL_GetError());
    SDL_RenderSetLogicalSize(g.renderer, kScreenW, kScreenH);
  }
  SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g.renderer);
  return true;
}

void OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log("no audio: %s", SDL_GetError());
    return;
  }
  Log("audio driver: %s", SDL_GetCurrentAudioDriver());
  g.mixerUp = true;
  if (!(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3)) Log("no MP3 decoder: %s", Mix_GetError());
  // No allowed changes: SDL converts to the device, the game hears exactly this.
  if (Mix_OpenAudioDevice(44100, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    Log("cannot open audio: %s", Mix_GetError());
    return;
  }
  g.audioOpen = true;
  Mix_AllocateChannels(0);  // every sound brings its own
  int rate = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&rate, &format, &channels)) {
    Log("mixer: %d Hz, %d-bit %s, %d channels", rate, SDL_AUDIO_BITSIZE(format),
        SDL_AUDIO_ISSIGNED(format) ? "signed" : "unsigned", channels);
  }
}

bool HasFamily(FcPattern* font, const char* family) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (strcasecmp(reinterpret_cast<const char*>(name), family) == 0) return true;
  }
  return false;
}

// The best Japanese font fontconfig offers, IPAGothic if it is there.
bool FindFont(std::string& file, int& index, std::string& family) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(":lang=ja"));
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kFontFamily));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  FcChar8* name = nullptr;
  int face = 0;
  bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (found) {
    file = reinterpret_cast<const char*>(path);
    index = FcPatternGetInteger(match, FC_INDEX, 0, &face) == FcResultMatch ? face : 0;
    family = FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch
                 ? reinterpret_cast<const char*>(name)
                 : "?";
    if (!HasFamily(match, kFontFamily)) Log("%s not installed; using the closest Japanese font", kFontFamily);
  }
  FcPatternDestroy(match);
  return found;
}

void OpenFont() {
  if (TTF_Init() != 0) {
    Log("no font engine: %s", TTF_GetError());
    return;
  }
  g.ttfUp = true;
  std::string file, family;
  int index = 0;
  if (!FindFont(file, index, family)) {
    Log("no font found; text is not drawn");
    return;
  }
  g.font = TTF_OpenFontIndex(file.c_str(), kFontPixels, index);
  if (!g.font) {
    Log("cannot open font %s: %s", file.c_str(), TTF_GetError());
    return;
  }
  // The pixel font look: hinted for one-bit rendering, heavier than regular.
  TTF_SetFontHinting(g.font, TTF_HINTING_MONO);
  Log("font: %s (%s, face %d)", family.c_str(), file.c_str(), index);
}

// ---- drawing helpers ----

void ShowBackBuffer() {
  if (g.backBuffer) {
    SDL_SetRenderTarget(g.renderer, nullptr);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(g.renderer, &outW, &outH);
    sdlpure::Rect r = g.keepAspect ? sdlpure::Letterbox(outW, outH, kScreenW, kScreenH)
                                   : sdlpure::Rect{0, 0, outW, outH};
    // Only bars need clearing: the picture itself overwrites what it covers.
    if (r.x != 0 || r.y != 0 || r.w != outW || r.h != outH) {
      SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
      SDL_RenderClear(g.renderer);
    }
    SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(g.renderer, g.backBuffer, nullptr, &dst);
  }
  SDL_RenderPresent(g.renderer);
  if (g.backBuffer) SDL_SetRenderTarget(g.renderer, g.backBuffer);
}

int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * sdlpure::kNsPerSecond + now.tv_nsec;
}

void SleepUntil(int64_t deadlineNs) {
  timespec until{static_cast<time_t>(deadlineNs / sdlpure::kNsPerSecond),
                 static_cast<long>(deadlineNs % sdlpure::kNsPerSecond)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

// Exact black becomes see-through; blending then decides per draw whether it shows.
// Returns whether any pixel became see-through.
bool KeyExactBlack(SDL_Surface* surface) {
  bool keyed = false;
  auto* row = static_cast<uint8_t*>(surface->pixels);
  for (int y = 0; y < surface->h; ++y, row += surface->pitch) {
    auto* pixel = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < surface->w; ++x) {
      uint32_t rgb = pixel[x] & 0x00FFFFFFu;
      keyed |= rgb == 0;
      pixel[x] = rgb == 0 ? 0u : rgb | 0xFF000000u;
    }
  }
  return keyed;
}

// The file's bytes, or false (logged) when it is missing or refused.
bool ReadAsset(const char* path, bool picture, std::vector<uint8_t>& bytes) {
  datafiles::Refusal refusal;
  if (!datafiles::ReadWhole(path, bytes, refusal)) {
    Log("cannot load %s: %s", path, refusal.why);
    return false;
  }
  const assetchecks::Check check = picture ? assetchecks::CheckPicture(bytes.data(), bytes.size())
                                           : assetchecks::CheckSound(bytes.data(), bytes.size());
  if (check.verdict == assetchecks::Verdict::Refused) {
    Log("cannot load %s: %s", path, check.why);
    return false;
  }
  if (bytes.empty() || bytes.size() > INT32_MAX) {
    Log("cannot load %s: %zu bytes", path, bytes.size());
    return false;
  }
  return true;
}

SDL_Texture* LoadTexture(const char* path, bool& opaque) {
  std::vector<uint8_t> bytes;
  if (!ReadAsset(path, true, bytes)) return nullptr;
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!loaded) {
    Log("cannot load %s: %s", path, IMG_GetError());
    return nullptr;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) {
    Log("cannot convert %s: %s", path, SDL_GetError());
    return nullptr;
  }
  opaque = !KeyExactBlack(argb);
  // RGB888 has ARGB8888's layout with the alpha byte unused, so the same pixels upload to either.
  const Uint32 format = opaque ? g.opaqueFormat : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = SDL_CreateTexture(g.renderer, format, SDL_TEXTUREACCESS_STATIC, argb->w, argb->h);
  if (!texture || SDL_UpdateTexture(texture, nullptr, argb->pixels, argb->pitch) != 0) {
    Log("cannot make a texture of %s: %s", path, SDL_GetError());
    if (texture) SDL_DestroyTexture(texture);
    SDL_FreeSurface(argb);
    return nullptr;
  }
  SDL_FreeSurface(argb);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  g.textures.push_back(texture);
  return texture;
}

const Image* FindImage(int handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= g.images.size()) return nullptr;
  return g.images[handle].texture ? &g.images[handle] : nullptr;
}

Sound* FindSound(int handle) {
  if (!g.audioOpen || handle < 0 || static_cast<size_t>(handle) >= g.sounds.size()) return nullptr;
  return &g.sounds[handle];
}

// Solid (one-bit) glyphs drawn twice a pixel apart: the heavier, weight-600
// look the game's 16 px text has, with no grey edge pixels.
SDL_Texture* RenderText(const char* text, uint32_t colour, int& w, int& h) {
  SDL_Color fg{static_cast<Uint8>(ColorRed(colour)), static_cast<Uint8>(ColorGreen(colour)),
               static_cast<Uint8>(ColorBlue(colour)), 255};
  SDL_Surface* glyphs = TTF_RenderUTF8_Solid(g.font, text, fg);
  if (!glyphs) return nullptr;
  SDL_Surface* heavy = SDL_CreateRGBSurfaceWithFormat(0, glyphs->w + 1, glyphs->h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = nullptr;
  if (heavy) {
    SDL_FillRect(heavy, nullptr, 0);
    SDL_SetSurfaceBlendMode(glyphs, SDL_BLENDMODE_NONE);
    SDL_Rect at{0, 0, glyphs->w, glyphs->h};
    SDL_BlitSurface(glyphs, nullptr, heavy, &at);
    at.x = 1;
    SDL_BlitSurface(glyphs, nullptr, heavy, &at);
    texture = SDL_CreateTextureFromSurface(g.renderer, heavy);
    w = heavy->w;
    h = heavy->h;
    SDL_FreeSurface(heavy);
  }
  SDL_FreeSurface(glyphs);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

const CachedText* TextTexture(const char* text, uint32_t colour) {
  ++g.textClock;
  for (CachedText& entry : g.texts) {
    if (entry.colour == colour && entry.text == text) {
      entry.lastUse = g.textClock;
      return &entry;
    }
  }
  int w = 0, h = 0;
  SDL_Texture* texture = RenderText(text, colour, w, h);
  if (!texture) return nullptr;
  CachedText* slot = nullptr;
  if (g.texts.size() < kTextCacheSize) {
    slot = &g.texts.emplace_back();
  } else {
    slot = &g.texts[0];
    for (CachedText& entry : g.texts) {
      if (entry.lastUse < slot->lastUse) slot = &entry;
    }
    SDL_DestroyTexture(slot->texture);
  }
  *slot = CachedText{text, colour, texture, w, h, g.textClock};
  return slot;
}

void HandleEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT) {
    g.quit = true;
    return;
  }
  if (event.type != SDL_WINDOWEVENT) return;
  switch (event.window.event) {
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
    default:
      break;
  }
}

bool Active() { return g.focused && !g.minimised; }

// With no display SDL settles on its "offscreen" driver: a game nobody can
// see or close. Asked for by name (SDL_VIDEODRIVER, as tests do) it is fine.
bool OnlyAnInvisibleDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  return invisible && !(asked && asked[0]);
}

}  // namespace

int SetDataRoot(const char* folder) {
  datafiles::SetRoot(folder);
  return 0;
}

int SetSingleInstance(const char* lockName, const char* alreadyRunning) {
  g.lockName = lockName ? lockName : "";
  g.alreadyRunning = alreadyRunning ? alreadyRunning : "";
  return 0;
}

int OpenDataFile(const char* path) {
  if (!path) return -1;
  datafiles::Refusal refusal;
  int handle = datafiles::OpenHandle(path, refusal);
  if (handle < 0 && std::strcmp(refusal.why, "missing") != 0) Log("cannot read %s: %s", path, refusal.why);
  return handle;
}

int ReadDataFile(int handle, char* buffer, int size) { return datafiles::ReadHandle(handle, buffer, size); }

int CloseDataFile(int handle) { return datafiles::CloseHandle(handle); }

int SetLogFolder(const char* folder) {
  g.logFolder = folder ? folder : "";
  return 0;
}

int ChangeWindowMode(int windowed) {
  g.windowed = windowed != 0;
  return 0;
}

int InitLibrary() {
  if (g.initialised) return 0;
  TakeInstanceLock();
  const std::string logPath = (g.logFolder.empty() ? datafiles::Resolve(nullptr) : g.logFolder) + "/Log.txt";
  g.log = std::fopen(logPath.c_str(), "w");
  g.initialised = true;
  g.quit = true;  // until a window exists

  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    Log("no display: %s", SDL_GetError());
    return -1;
  }
  g.videoUp = true;
  Log("video driver: %s", SDL_GetCurrentVideoDriver());
  if (OnlyAnInvisibleDisplay()) {
    Log("no display");
    return -1;
  }
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (g.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (!g.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  g.window = SDL_CreateWindow(g.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenW,
                              kScreenH, flags);
  if (!g.window) {
    Log("cannot open a window: %s", SDL_GetError());
    return -1;
  }
  if (!CreateRenderer()) {
    SDL_DestroyWindow(g.window);
    g.window = nullptr;
    return -1;
  }
  g.quit = false;
  SDL_SetWindowMinimumSize(g.window, kScreenW / 4, kScreenH / 4);
  SDL_StopTextInput();  // keys only; no input-method window

  g.imageUp = true;
  if (!(IMG_Init(IMG_INIT_JPG) & IMG_INIT_JPG)) Log("no JPEG decoder: %s", IMG_GetError());
  OpenAudio();
  OpenFont();
  return 0;
}

int SelectBackBuffer(int screen) {
  if (!g.renderer || screen != -2) return -1;
  if (g.backBuffer) SDL_SetRenderTarget(g.renderer, g.backBuffer);
  return 0;
}

int SetWindowTitle(const char* utf8Text) {
  if (!utf8Text) return -1;
  g.title = utf8Text;
  if (g.window) SDL_SetWindowTitle(g.window, utf8Text);
  return 0;
}

int SetWindowResizable(int resizable, int keepAspect) {
  g.resizable = resizable != 0;
  g.keepAspect = keepAspect != 0;
  if (g.window) SDL_SetWindowResizable(g.window, g.resizable ? SDL_TRUE : SDL_FALSE);
  return 0;
}

int EndLibrary() {
  if (!g.initialised) return 0;
  for (CachedText& entry : g.texts) SDL_DestroyTexture(entry.texture);
  for (SDL_Texture* texture : g.textures) SDL_DestroyTexture(texture);
  if (g.audioOpen) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (Sound& sound : g.sounds) {
      if (sound.chunk) Mix_FreeChunk(sound.chunk);
      if (sound.music) Mix_FreeMusic(sound.music);  // before the bytes it reads
      SDL_free(sound.bytes);
    }
    Mix_CloseAudio();
  }
  if (g.mixerUp) Mix_Quit();
  if (g.font) TTF_CloseFont(g.font);
  if (g.ttfUp) TTF_Quit();
  if (g.imageUp) IMG_Quit();
  if (g.backBuffer) SDL_DestroyTexture(g.backBuffer);
  if (g.renderer) SDL_DestroyRenderer(g.renderer);
  if (g.window) SDL_DestroyWindow(g.window);
  if (g.videoUp) SDL_Quit();
  if (g.log) std::fclose(g.log);
  ReleaseInstanceLock();
  // Settings made before InitLibrary survive a restart; everything else goes.
  Backend fresh;
  fresh.lockName = g.lockName;
  fresh.logFolder = g.logFolder;
  fresh.alreadyRunning = g.alreadyRunning;
  fresh.windowed = g.windowed;
  fresh.resizable = g.resizable;
  fresh.keepAspect = g.keepAspect;
  fresh.title = g.title;
  g = std::move(fresh);
  return 0;
}

int LoadImage(const char* path, int /*flags*/) {
  if (!g.renderer || !path) return -1;
  bool opaque = false;
  SDL_Texture* texture = LoadTexture(path, opaque);
  if (!texture) return -1;
  int w = 0, h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  g.images.push_back(Image{texture, SDL_Rect{0, 0, w, h}, opaque});
  return static_cast<int>(g.images.size()) - 1;
}

int LoadImageStrip(const char* path, int count, int across, int down, int w, int h, int* handles,
                   int /*flags*/) {
  if (!handles || count <= 0) return -1;
  for (int k = 0; k < count; ++k) handles[k] = -1;
  if (!g.renderer || !path) return -1;
  if (across <= 0 || down <= 0 || w <= 0 || h <= 0 ||
      static_cast<int64_t>(across) * down < count) {
    Log("cannot cut %s: %d pieces of %dx%d, %d by %d", path, count, w, h, across, down);
    return -1;
  }
  bool opaque = false;
  SDL_Texture* texture = LoadTexture(path, opaque);
  if (!texture) return -1;
  int imageW = 0, imageH = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &imageW, &imageH);
  const int64_t rows = (count + across - 1) / across;
  const int64_t columns = count < across ? count : across;
  if (columns * w > imageW || rows * h > imageH) {
    Log("cannot cut %s: %d pieces of %dx%d do not fit in %dx%d", path, count, w, h, imageW, imageH);
    return -1;  // the texture stays owned and is freed at EndLibrary
  }
  for (int k = 0; k < count; ++k) {
    g.images.push_back(Image{texture, SDL_Rect{(k % across) * w, (k / across) * h, w, h}, opaque});
    handles[k] = static_cast<int>(g.images.size()) - 1;
  }
  return 0;
}

int LoadSound(const char* path, int copies, int /*flags*/) {
  if (!g.audioOpen || !path) return -1;
  std::vector<uint8_t> file;
  if (!ReadAsset(path, false, file)) return -1;
  const size_t size = file.size();
  void* bytes = SDL_malloc(size);
  if (!bytes) {
    Log("cannot load %s: no memory for %zu bytes", path, size);
    return -1;
  }
  std::memcpy(bytes, file.data(), size);
  file = {};
  Sound sound;
  sound.copies = copies < 1 ? 1 : copies > kMaxCopies ? kMaxCopies : copies;
  // Stage music runs 30 to 90 s: decoded to PCM it would take ~60 MB and
  // seconds of start-up, so it streams from the held file bytes instead.
  // The game plays one stage track at a time, so a single music stream is
  // enough; the copy bookkeeping below still turns as for any sound.
  Mix_Music* music = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
  const double seconds = music ? Mix_MusicDuration(music) : -1.0;
  if (music && (seconds > kLongSoundSeconds || (seconds <= 0.0 && size > kLongSoundBytes))) {
    sound.music = music;
    sound.bytes = bytes;
  } else {
    if (music) Mix_FreeMusic(music);
    sound.chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
    SDL_free(bytes);
    if (!sound.chunk) {
      Log("cannot decode %s: %s", path, Mix_GetError());
      return -1;
    }
    sound.firstChannel = g.channels;
    if (Mix_AllocateChannels(g.channels + sound.copies) < g.channels + sound.copies) {
      Log("no mixer channels for %s", path);
      Mix_FreeChunk(sound.chunk);
      return -1;
    }
    g.channels += sound.copies;
    for (int c = 0; c < sound.copies; ++c) Mix_Volume(sound.firstChannel + c, sound.volume);
  }
  g.sounds.push_back(sound);
  return static_cast<int>(g.sounds.size()) - 1;
}

int SetSoundVolume(int volume, int handle) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  sound->volume = sdlpure::MixerVolume(volume);
  if (sound->music) {
    if (g.musicOwner == handle) Mix_VolumeMusic(sound->volume);
  } else {
    for (int c = 0; c < sound->copies; ++c) Mix_Volume(sound->firstChannel + c, sound->volume);
  }
  return 0;
}

int StartSound(int handle, int mode, int /*fromTop*/) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  const int copy = sound->nextCopy;
  sound->nextCopy = (copy + 1) % sound->copies;
  const int loops = mode == kPlayLoop ? -1 : 0;
  if (sound->music) {
    Mix_VolumeMusic(sound->volume);  // read when the stream starts
    g.musicOwner = handle;
    return Mix_PlayMusic(sound->music, loops) == 0 ? 0 : -1;
  }
  const int channel = sound->firstChannel + copy;
  Mix_HaltChannel(channel);
  Mix_Volume(channel, sound->volume);
  return Mix_PlayChannel(channel, sound->chunk, loops) == channel ? 0 : -1;
}

int StopSound(int handle) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  if (sound->music) {
    if (g.musicOwner == handle) Mix_HaltMusic();
  } else {
    for (int c = 0; c < sound->copies; ++c) Mix_HaltChannel(sound->firstChannel + c);
  }
  return 0;
}

int ReadKeyboard(uint8_t keys[256]) {
  if (!keys) return -1;
  std::memset(keys, 0, 256);
  if (!g.window) return -1;
  SDL_PumpEvents();  // this frame's keys, not last frame's
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  for (int scancode = 0; scancode < count; ++scancode) {
    if (!state[scancode]) continue;
    const int code = sdlpure::DirectInputScanCode(scancode);
    if (code > 0 && code < 256) keys[code] = 1;
  }
  // A tap pressed and released between two frames is still seen down once:
  // its key-down event waits in the queue until ProcessMessages drains it.
  SDL_Event pending[64];
  const int n = SDL_PeepEvents(pending, 64, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
  for (int i = 0; i < n; ++i) {
    const int code = sdlpure::DirectInputScanCode(pending[i].key.keysym.scancode);
    if (code > 0 && code < 256) keys[code] = 1;
  }
  return 0;
}

int ProcessMessages() {
  if (g.quit || !g.window) return -1;
  SDL_Event event;
  while (!g.quit && SDL_PollEvent(&event)) HandleEvent(event);
  // Inactive: the game stands still until the player comes back.
  while (!g.quit && !Active()) {
    if (!SDL_WaitEvent(&event)) break;
    HandleEvent(event);
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
      ShowBackBuffer();  // still the last finished frame
    }
  }
  return g.quit ? -1 : 0;
}

int ClearScreen(int /*colour*/) {
  if (!g.renderer) return -1;
  SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
  return SDL_RenderClear(g.renderer) == 0 ? 0 : -1;
}

int DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int transparent) {
  const Image* image = FindImage(handle);
  if (!g.renderer || !image) return -1;
  const sdlpure::Span sx = sdlpure::ClipStretchAxis(x1, x2, image->src.w, kScreenW);
  const sdlpure::Span sy = sdlpure::ClipStretchAxis(y1, y2, image->src.h, kScreenH);
  if (!sx.visible || !sy.visible) return 0;
  const SDL_Rect src{image->src.x + sx.srcStart, image->src.y + sy.srcStart, sx.srcLen, sy.srcLen};
  const SDL_Rect dst{sx.dstStart, sy.dstStart, sx.dstLen, sy.dstLen};
  SDL_SetTextureBlendMode(image->texture,
                          transparent && !image->opaque ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  return SDL_RenderCopy(g.renderer, image->texture, &src, &dst) == 0 ? 0 : -1;
}

int DrawTextAt(int x, int y, const char* utf8Text, uint32_t colour, uint32_t /*edgeColour*/) {
  if (!g.renderer || !g.font || !utf8Text) return -1;
  if (utf8Text[0] == '\0') return 0;
  if (x >= kScreenW || y >= kScreenH) return 0;
  std::string text(utf8Text, strnlen(utf8Text, kMaxTextBytes));
  const CachedText* entry = TextTexture(text.c_str(), colour & 0x00FFFFFFu);
  if (!entry) return -1;
  if (static_cast<int64_t>(x) + entry->w <= 0 || static_cast<int64_t>(y) + entry->h <= 0) return 0;
  const SDL_Rect dst{x, y, entry->w, entry->h};
  return SDL_RenderCopy(g.renderer, entry->texture, nullptr, &dst) == 0 ? 0 : -1;
}

int PresentFrame() {
  if (!g.renderer) return -1;
  // Always the clock, never vsync: displays run at 60, 75, 144 Hz or (Xvfb)
  // at nothing at all, and the game's speed is counted in frames.
  // SDL queues the frame's draws; doing them now keeps them out of the wait for the deadline.
  SDL_RenderFlush(g.renderer);
  const int64_t deadline = sdlpure::PaceNextDeadline(g.pace, NowNs());
  SleepUntil(deadline);
  ShowBackBuffer();
  return 0;
}
