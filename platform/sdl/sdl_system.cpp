// The SDL backend's start-up and shutdown, its log, the instance lock and the
// game's files.
#include <SDL_image.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/asset_read.h"
#include "platform/common/data_files.h"
#include "platform/platform.h"
#include "platform/sdl/instance_lock.h"
#include "platform/sdl/own_files.h"
#include "platform/sdl/sdl_internal.h"

namespace sdlbackend {

// The backend's single state, which EndLibrary resets to defaults except for the settings it
// carries over.
Backend g;

// Does nothing until OpenLogFile has opened Log.txt. Each message gets its own newline and is
// flushed at once, so nothing written is lost if the process ends abruptly.
void Log(const char* format, ...) {
  if (!g.log) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(g.log, format, args);
  va_end(args);
  std::fputc('\n', g.log);
  std::fflush(g.log);
}

bool ReadAsset(const char* path, bool picture, std::vector<uint8_t>& bytes) {
  const char* why = "";
  // why starts as an empty string, not null, so the log line always has a string to print.
  if (assetread::ReadChecked(path, picture ? assetread::Kind::Picture : assetread::Kind::Sound, bytes, why)) return true;
  Log("cannot load %s: %s", path, why);
  return false;
}

namespace {

// Taken before Log.txt is opened so a second copy does not wipe the first one's log.
void TakeInstanceLock() {
  // With no lock name set, either because SetSingleInstance was never called or because it was
  // given null, any number of copies may run.
  if (g.lockName.empty()) return;
  switch (instancelock::Take(g.lockName.c_str(), g.lockFd)) {
    case instancelock::Taken::Held:
      break;
    case instancelock::Taken::AlreadyRunning:
      std::fprintf(stderr, "%s\n", g.alreadyRunning.c_str());
      // The second copy prints the configured message and exits with status 0, before it opens the
      // log or starts SDL.
      std::exit(0);
    case instancelock::Taken::Unguarded:
      std::fprintf(stderr, "%s: no lock file; not guarding against a second copy\n", g.lockName.c_str());
      break;
  }
}

void OpenLogFile() {
  const bool ownFolder = !g.logFolder.empty();
  // Without a log folder of its own, the log goes to the data root as datafiles resolves it, and
  // ownFolder tells OpenLog which of the two cases applies.
  const std::string folder = ownFolder ? g.logFolder : datafiles::Resolve(nullptr);
  ownfiles::Refusal refusal;
  g.log = ownfiles::OpenLog(folder, ownFolder, refusal);
  if (!g.log) std::fprintf(stderr, "no Log.txt written: %s %s\n", refusal.path.c_str(), refusal.why);
}

}  // namespace

}  // namespace sdlbackend

using namespace sdlbackend;

int SetDataRoot(const char* folder) {
  datafiles::SetRoot(folder);
  return 0;
}

int SetLogFolder(const char* folder) {
  // Null clears the folder, which sends the log back to the data root.
  g.logFolder = folder ? folder : "";
  return 0;
}

int SetSingleInstance(const char* lockName, const char* alreadyRunning) {
  g.lockName = lockName ? lockName : "";
  g.alreadyRunning = alreadyRunning ? alreadyRunning : "";
  return 0;
}

int ChangeWindowMode(int windowed) {
  // Only recorded here; OpenWindow reads it when it creates the window, and ToggleFullScreen
  // switches a window that is already open.
  g.windowed = windowed != 0;
  return 0;
}

int InitLibrary() {
  // A repeated call does nothing and reports success, until EndLibrary clears initialised.
  if (g.initialised) return 0;
  TakeInstanceLock();
  OpenLogFile();
  g.initialised = true;
  // If SDL video or the window fails, quit stays true so the game's loop stops; it turns false
  // only once OpenWindow succeeds.
  g.quit = true;  // until a window exists

  // Nearest-pixel scaling is hinted before any renderer or texture exists, so that everything
  // created later picks it up.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    Log("no display: %s", SDL_GetError());
    return -1;
  }
  g.videoUp = true;
  Log("video driver: %s", SDL_GetCurrentVideoDriver());
  // On this failure videoUp is already set, so EndLibrary still calls SDL_Quit.
  if (!OpenWindow()) return -1;
  g.quit = false;

  g.imageUp = true;
  // A missing JPEG decoder is only logged; start-up carries on without it.
  if (!(IMG_Init(IMG_INIT_JPG) & IMG_INIT_JPG)) Log("no JPEG decoder: %s", IMG_GetError());
  OpenAudio();
  OpenFont();
  return 0;
}

int EndLibrary() {
  if (!g.initialised) return 0;
  // Teardown runs in reverse of start-up: pads, audio and video first, then SDL_image and SDL,
  // then the log and the lock.
  ClosePads();
  CloseAudio();
  CloseVideo();
  if (g.imageUp) IMG_Quit();
  if (g.videoUp) SDL_Quit();
  if (g.log) std::fclose(g.log);
  instancelock::Release(g.lockFd);
  // Settings made before InitLibrary survive a restart; everything else goes.
  Backend fresh;
  fresh.lockName = g.lockName;
  fresh.logFolder = g.logFolder;
  fresh.alreadyRunning = g.alreadyRunning;
  fresh.windowed = g.windowed;
  fresh.resizable = g.resizable;
  fresh.keepAspect = g.keepAspect;
  fresh.title = g.title;
  // Move-assigning a fresh Backend clears every other field, initialised included, so a later
  // InitLibrary runs the whole start-up again.
  g = std::move(fresh);
  return 0;
}

int OpenDataFile(const char* path) {
  if (!path) return -1;
  datafiles::Refusal refusal;
  int handle = datafiles::OpenHandle(path, refusal);
  // A file that simply is not there is an expected miss and goes unlogged; every other refusal is
  // logged with its reason.
  if (handle < 0 && !refusal.missing) Log("cannot read %s: %s", path, refusal.why);
  return handle;
}

int ReadDataFile(int handle, char* buffer, int size) { return datafiles::ReadHandle(handle, buffer, size); }

int CloseDataFile(int handle) { return datafiles::CloseHandle(handle); }
