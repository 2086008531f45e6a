// The SDL backend's picture: window, renderer, textures, drawing, text,
// present and pacing.
#include <SDL_image.h>
#include <errno.h>
#include <string.h>
#include <time.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/common/backend_rules.h"
#include "platform/common/screen_fit.h"
#include "platform/common/text_weight.h"
#include "platform/platform.h"
#include "platform/sdl/font_lookup.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_renderer.h"

namespace sdlbackend {

namespace {

constexpr int kFontPixels = 16;
constexpr const char* kFontFamily = "IPAGothic";
// The largest number of distinct (text, colour) textures kept; beyond it, the least recently used
// entry is replaced.
constexpr size_t kTextCacheSize = 32;
// Text is looked up and rendered by at most this many bytes of its string.
constexpr size_t kMaxTextBytes = 1024;

// With no display SDL settles on its "offscreen" driver: a game nobody can
// see or close. Asked for by name (SDL_VIDEODRIVER, as tests do) it is fine.
bool OnlyAnInvisibleDisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  // Both "offscreen" and "dummy" count as drivers nobody can see.
  const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  // A non-empty SDL_VIDEODRIVER hint means the driver was chosen on purpose, so the window is
  // allowed: with the hint set to "offscreen" this returns false, and with no hint it returns
  // true.
  return invisible && !(asked && asked[0]);
}

bool CreateRenderer() {
  const sdlrenderer::Choice choice = sdlrenderer::CreateRenderer(g.window);
  // The GL is logged even when it was passed over, so the log shows which GL was found and why it
  // went unused.
  if (choice.gl[0]) Log("GL: %s%s", choice.gl, choice.glOnCpu ? " (draws on the CPU: not used)" : "");
  g.renderer = choice.renderer;
  if (!g.renderer) {
    Log("no renderer: %s", SDL_GetError());
    return false;
  }
  SDL_RendererInfo info;
  // If the info query fails, vsyncCapable keeps the value it already had.
  if (SDL_GetRendererInfo(g.renderer, &info) == 0) {
    Log("renderer: %s", info.name);
    // SDL's software renderer "waits" for vsync by sleeping: no display in it.
    g.vsyncCapable = !(info.flags & SDL_RENDERER_SOFTWARE) && std::strcmp(info.name, "software") != 0;
  }

  // In the window's own format, showing the picture is a plain copy instead of a conversion.
  if (SDL_GetWindowPixelFormat(g.window) == SDL_PIXELFORMAT_RGB888) g.opaqueFormat = SDL_PIXELFORMAT_RGB888;
  // The game always draws into this fixed-size target, and ShowBackBuffer scales it to the window.
  // Blending is off so that the copy replaces the window's pixels instead of mixing with them.
  g.backBuffer = SDL_CreateTexture(g.renderer, g.opaqueFormat, SDL_TEXTUREACCESS_TARGET, kScreenWidth, kScreenHeight);
  if (g.backBuffer) {
    SDL_SetTextureBlendMode(g.backBuffer, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(g.backBuffer, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(g.renderer, g.backBuffer);
  } else {
    // Without the target, SDL's logical size scales the game's coordinates straight to the window,
    // and ShowBackBuffer then only presents.
    Log("no off-screen target (%s); drawing to the window", SDL_GetError());
    SDL_RenderSetLogicalSize(g.renderer, kScreenWidth, kScreenHeight);
  }
  SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
  // The first frame starts from black, whichever target is current.
  SDL_RenderClear(g.renderer);
  return true;
}

int64_t NowNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Monotonic time, so changes to the wall clock do not move the frame deadlines, which use the
  // same nanosecond units.
  return static_cast<int64_t>(now.tv_sec) * pacing::kNsPerSecond + now.tv_nsec;
}

void SleepUntil(int64_t deadlineNs) {
  timespec until{static_cast<time_t>(deadlineNs / pacing::kNsPerSecond),
                 static_cast<long>(deadlineNs % pacing::kNsPerSecond)};
  // The deadline is absolute, so a signal that cuts the sleep short only resumes the wait for the
  // same instant without adding time; a deadline already past returns at once.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

void SetPaceMode(pacing::PaceMode mode) {
  // An unchanged mode returns early, so vsyncWatch is not reset and nothing is logged again on
  // every frame.
  if (mode == g.paceMode) return;
  g.paceMode = mode;
  // Samples gathered under the old mode no longer apply.
  g.vsyncWatch.count = 0;
  switch (mode) {
    case pacing::PaceMode::Clock:
      // Vsync is turned off only on a renderer that could have had it on. Trial and Vsync do not
      // turn it on here; RestartVsyncTrial does that.
      if (g.vsyncCapable) SDL_RenderSetVSync(g.renderer, 0);
      Log("pacing: the clock");
      break;
    case pacing::PaceMode::Trial:
    case pacing::PaceMode::Vsync:
      Log("pacing: the display's refresh");
      break;
  }
}

void ApplyPendingClear() {
  // Every drawing call and PresentFrame run this first, so a ClearScreen takes effect exactly
  // once, just before the next thing drawn or presented.
  if (!g.clearPending) return;
  g.clearPending = false;
  SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g.renderer);
}

// Exact black becomes see-through; blending then decides per draw whether it shows.
// Returns whether any pixel became see-through.
bool KeyExactBlack(SDL_Surface* surface) {
  bool keyed = false;
  auto* row = static_cast<uint8_t*>(surface->pixels);
  for (int y = 0; y < surface->h; ++y, row += surface->pitch) {
    // Reads 32-bit pixels: LoadTexture converts every picture to ARGB8888 before calling this.
    auto* pixel = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < surface->w; ++x) {
      // The alpha byte is ignored, so only the colour decides whether a pixel is black.
      uint32_t rgb = pixel[x] & 0x00FFFFFFu;
      keyed |= rgb == 0;
      // Black becomes all zero and every other colour gets full alpha: 0x12000000 becomes 0, and
      // 0x00102030 becomes 0xFF102030.
      pixel[x] = rgb == 0 ? 0u : rgb | 0xFF000000u;
    }
  }
  return keyed;
}

SDL_Texture* LoadTexture(const char* path, bool& opaque) {
  std::vector<uint8_t> bytes;
  if (!ReadAsset(path, true, bytes)) return nullptr;
  // The RWops reads the bytes in place, and the 1 tells IMG_Load_RW to close it; bytes outlives
  // the call.
  SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
  if (!loaded) {
    Log("cannot load %s: %s", path, IMG_GetError());
    return nullptr;
  }
  // Converted so that KeyExactBlack always sees 32-bit ARGB words, whatever the file's own format.
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  if (!argb) {
    Log("cannot convert %s: %s", path, SDL_GetError());
    return nullptr;
  }
  // A picture with no exact black has nothing to see through, so it goes in the opaque format and
  // is never blended.
  opaque = !KeyExactBlack(argb);
  // RGB888 has ARGB8888's layout with the alpha byte unused, so the same pixels upload to either.
  const Uint32 format = opaque ? g.opaqueFormat : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = SDL_CreateTexture(g.renderer, format, SDL_TEXTUREACCESS_STATIC, argb->w, argb->h);
  // On either failure both the surface and any texture are freed, and nothing is added to
  // g.textures.
  if (!texture || SDL_UpdateTexture(texture, nullptr, argb->pixels, argb->pitch) != 0) {
    Log("cannot make a texture of %s: %s", path, SDL_GetError());
    if (texture) SDL_DestroyTexture(texture);
    SDL_FreeSurface(argb);
    return nullptr;
  }
  SDL_FreeSurface(argb);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  // g.textures owns the texture and CloseVideo destroys it; Image entries only point to it, and a
  // strip's pieces share one texture.
  g.textures.push_back(texture);
  return texture;
}

const Image* FindImage(int handle) {
  // A negative handle or one past the table gives null, and so does a slot that holds no texture.
  if (handle < 0 || static_cast<size_t>(handle) >= g.images.size()) return nullptr;
  return g.images[handle].texture ? &g.images[handle] : nullptr;
}

// One-bit glyphs made heavier, the game's 16 px text: the font engine's own
// emboldening (and drawing twice a pixel apart) would fill the narrow
// letters solid at this size.
SDL_Texture* RenderText(const char* text, uint32_t colour, int& w, int& h) {
  SDL_Color fg{static_cast<Uint8>(ColorRed(colour)), static_cast<Uint8>(ColorGreen(colour)),
               static_cast<Uint8>(ColorBlue(colour)), 255};
  // Solid rendering gives one byte per pixel: 0 for the background and anything else for ink.
  SDL_Surface* glyphs = TTF_RenderUTF8_Solid(g.font, text, fg);  // 8-bit, 0 the background
  if (!glyphs) return nullptr;
  // One pixel wider than the glyph surface; the row buffer below has that same width, heavy->w.
  SDL_Surface* heavy = SDL_CreateRGBSurfaceWithFormat(0, glyphs->w + 1, glyphs->h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* texture = nullptr;
  if (heavy) {
    const uint32_t ink = 0xFF000000u | (colour & 0x00FFFFFFu);
    std::vector<uint8_t> row(static_cast<size_t>(heavy->w));
    for (int y = 0; y < glyphs->h; ++y) {
      textweight::EmboldenGlyphRow(static_cast<const uint8_t*>(glyphs->pixels) + y * glyphs->pitch, glyphs->w,
                                row.data());
      auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(heavy->pixels) + y * heavy->pitch);
      // Every non-zero byte of the emboldened row becomes opaque ink in the requested colour, and
      // the rest fully transparent black.
      for (int x = 0; x < heavy->w; ++x) out[x] = row[x] ? ink : 0u;
    }
    // If the texture cannot be made, w and h are still set but null comes back, and TextTexture
    // caches nothing.
    texture = SDL_CreateTextureFromSurface(g.renderer, heavy);
    w = heavy->w;
    h = heavy->h;
    SDL_FreeSurface(heavy);
  }
  SDL_FreeSurface(glyphs);
  // Blending lets the transparent background show whatever lies under the text.
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

// Looked up without a copy: the volume texts are drawn every frame they show.
const CachedText* TextTexture(std::string_view text, uint32_t colour) {
  // The clock advances on every lookup, hit or miss, so each use gets a later stamp than the one
  // before.
  ++g.textClock;
  for (CachedText& entry : g.texts) {
    // The string_view is compared against the stored string without allocating. DrawTextAt has
    // already cleared the colour's top byte, so the same RGB always matches the same entry.
    if (entry.colour == colour && entry.text == text) {
      entry.lastUse = g.textClock;
      return &entry;
    }
  }
  // The copy is made only on a miss, both to own the cache key and to give RenderText a terminated
  // string, which a string_view need not be.
  const std::string owned(text);
  int w = 0, h = 0;
  SDL_Texture* texture = RenderText(owned.c_str(), colour, w, h);
  // A failed render leaves the cache as it was.
  if (!texture) return nullptr;
  CachedText* slot = nullptr;
  if (g.texts.size() < kTextCacheSize) {
    // Growing the vector can move its entries, so a returned pointer may be used only until the
    // next lookup, as DrawTextAt does.
    slot = &g.texts.emplace_back();
  } else {
    // With the cache full, the entry with the smallest lastUse is the least recently used one, and
    // ties go to the earliest in the vector. Its texture is destroyed before the slot is reused.
    slot = &g.texts[0];
    for (CachedText& entry : g.texts) {
      if (entry.lastUse < slot->lastUse) slot = &entry;
    }
    SDL_DestroyTexture(slot->texture);
  }
  *slot = CachedText{owned, colour, texture, w, h, g.textClock};
  return slot;
}

}  // namespace

bool OpenWindow() {
  // A driver nobody can see refuses the window, so InitLibrary fails with quit still true.
  if (OnlyAnInvisibleDisplay()) {
    Log("no display");
    return false;
  }
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (g.resizable) flags |= SDL_WINDOW_RESIZABLE;
  // Full screen at the desktop's own resolution; ShowBackBuffer scales the game's picture to fit
  // it.
  if (!g.windowed) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  g.window = SDL_CreateWindow(g.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth,
                              kScreenHeight, flags);
  if (!g.window) {
    Log("cannot open a window: %s", SDL_GetError());
    return false;
  }
  g.fullScreen = !g.windowed;
  // Starts centred at the game's size, so a game that starts full screen has somewhere to return
  // to when it leaves full screen.
  g.windowedPlace = SDL_Rect{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth, kScreenHeight};
  // Without a renderer the window is destroyed again, so g.window is never left set after a failed
  // open.
  if (!CreateRenderer()) {
    SDL_DestroyWindow(g.window);
    g.window = nullptr;
    return false;
  }
  // A quarter of the game's size each way; a 640 by 480 screen would give 160 by 120.
  SDL_SetWindowMinimumSize(g.window, kScreenWidth / 4, kScreenHeight / 4);
  SDL_StopTextInput();  // keys only; no input-method window
  // Every new window starts with a vsync trial, or with clock pacing if vsync cannot be turned on.
  RestartVsyncTrial();
  // SetPaceMode logs nothing when the mode does not change, so a window that starts on the clock
  // is logged here.
  if (g.paceMode == pacing::PaceMode::Clock) Log("pacing: the clock");
  return true;
}

void OpenFont() {
  // Font failures are only logged: the game runs on, and DrawTextAt returns -1 while g.font is
  // null.
  if (TTF_Init() != 0) {
    Log("no font engine: %s", TTF_GetError());
    return;
  }
  g.ttfUp = true;
  fontlookup::Font found;
  if (!fontlookup::FindJapaneseFont(kFontFamily, found)) {
    Log("no font found; text is not drawn");
    return;
  }
  // found.asked is false when a different Japanese family stood in for the one asked for.
  if (!found.asked) Log("%s not installed; using the closest Japanese font", kFontFamily);
  g.font = TTF_OpenFontIndex(found.file.c_str(), kFontPixels, found.index);
  if (!g.font) {
    Log("cannot open font %s: %s", found.file.c_str(), TTF_GetError());
    return;
  }
  // The pixel font look: hinted for one-bit rendering; RenderText makes it heavier.
  TTF_SetFontHinting(g.font, TTF_HINTING_MONO);
  Log("font: %s (%s, face %d)", found.family.c_str(), found.file.c_str(), found.index);
}

void CloseVideo() {
  // Text and picture textures are destroyed before the renderer that made them; then the font, the
  // font engine, the back buffer, the renderer and the window go, in that order.
  for (CachedText& entry : g.texts) SDL_DestroyTexture(entry.texture);
  for (SDL_Texture* texture : g.textures) SDL_DestroyTexture(texture);
  g.texts.clear();
  g.textures.clear();
  // Image entries only borrow textures that were freed above, so clearing them frees nothing more.
  g.images.clear();
  if (g.font) TTF_CloseFont(g.font);
  g.font = nullptr;
  if (g.ttfUp) TTF_Quit();
  g.ttfUp = false;
  if (g.backBuffer) SDL_DestroyTexture(g.backBuffer);
  g.backBuffer = nullptr;
  if (g.renderer) SDL_DestroyRenderer(g.renderer);
  g.renderer = nullptr;
  if (g.window) SDL_DestroyWindow(g.window);
  g.window = nullptr;
}

void ShowBackBuffer() {
  if (g.backBuffer) {
    // Drawing switches to the window for the scaled copy; the back buffer becomes the target again
    // after the present.
    SDL_SetRenderTarget(g.renderer, nullptr);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(g.renderer, &outW, &outH);
    // With keepAspect the picture is letterboxed in the output; without it, it is stretched over
    // the whole output.
    screenfit::Rect r = g.keepAspect ? screenfit::Letterbox(outW, outH, kScreenWidth, kScreenHeight)
                                   : screenfit::Rect{0, 0, outW, outH};
    // Only bars need clearing: the picture itself overwrites what it covers.
    if (r.x != 0 || r.y != 0 || r.w != outW || r.h != outH) {
      SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
      SDL_RenderClear(g.renderer);
    }
    SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_RenderCopy(g.renderer, g.backBuffer, nullptr, &dst);
  }
  // Without a back buffer the frame was drawn straight to the window, so it is only presented.
  SDL_RenderPresent(g.renderer);
  if (g.backBuffer) SDL_SetRenderTarget(g.renderer, g.backBuffer);
}

void ToggleFullScreen() {
  if (!g.window) return;
  if (!g.fullScreen) {
    // The windowed place and size are remembered, so leaving full screen puts the window back
    // where it was.
    SDL_GetWindowPosition(g.window, &g.windowedPlace.x, &g.windowedPlace.y);
    SDL_GetWindowSize(g.window, &g.windowedPlace.w, &g.windowedPlace.h);
    // Without a window manager X leaves the request for full screen unheard:
    // the window covers the screen by itself first.
    SDL_Rect screen;
    const int display = SDL_GetWindowDisplayIndex(g.window);
    if (display >= 0 && SDL_GetDisplayBounds(display, &screen) == 0) {
      SDL_SetWindowBordered(g.window, SDL_FALSE);
      SDL_SetWindowPosition(g.window, screen.x, screen.y);
      SDL_SetWindowSize(g.window, screen.w, screen.h);
    }
    // A failure is only logged; fullScreen still turns true, so the next toggle takes the leaving
    // branch.
    if (SDL_SetWindowFullscreen(g.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      Log("cannot go full screen: %s", SDL_GetError());
    }
    g.fullScreen = true;
  } else {
    if (SDL_SetWindowFullscreen(g.window, 0) != 0) Log("cannot leave full screen: %s", SDL_GetError());
    g.fullScreen = false;
    SDL_SetWindowBordered(g.window, SDL_TRUE);
    SDL_SetWindowSize(g.window, g.windowedPlace.w, g.windowedPlace.h);
    SDL_SetWindowPosition(g.window, g.windowedPlace.x, g.windowedPlace.y);
  }
  // The window may now be on a different display or in a different mode, so pacing starts over
  // with a new trial.
  RestartVsyncTrial();
}

void RestartVsyncTrial() {
  g.vsyncWatch.count = 0;
  // Trial only when the renderer can vsync and SDL accepts turning it on; PresentFrame's
  // WatchPresent then decides whether vsync stays. Otherwise pacing falls back to the clock.
  if (g.vsyncCapable && SDL_RenderSetVSync(g.renderer, 1) == 0) {
    if (g.paceMode != pacing::PaceMode::Trial) Log("pacing: trying the display's refresh");
    g.paceMode = pacing::PaceMode::Trial;
  } else {
    SetPaceMode(pacing::PaceMode::Clock);
  }
}

}  // namespace sdlbackend

using namespace sdlbackend;

int SelectBackBuffer(int screen) {
  // Only screen -2 is accepted; any other value, or having no renderer, returns -1.
  if (!g.renderer || screen != -2) return -1;
  if (g.backBuffer) SDL_SetRenderTarget(g.renderer, g.backBuffer);
  return 0;
}

int SetWindowTitle(const char* utf8Text) {
  if (!utf8Text) return -1;
  g.title = utf8Text;
  // Stored as well, so a window opened later gets the same title.
  if (g.window) SDL_SetWindowTitle(g.window, utf8Text);
  return 0;
}

int SetWindowResizable(int resizable, int keepAspect) {
  g.resizable = resizable != 0;
  g.keepAspect = keepAspect != 0;
  // keepAspect is read only by ShowBackBuffer, so it takes effect at the next present.
  if (g.window) SDL_SetWindowResizable(g.window, g.resizable ? SDL_TRUE : SDL_FALSE);
  return 0;
}

int LoadImage(const char* path, int /*flags*/) {
  if (!g.renderer || !path) return -1;
  bool opaque = false;
  SDL_Texture* texture = LoadTexture(path, opaque);
  if (!texture) return -1;
  int w = 0, h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  // The source rectangle is the whole texture. The handle is the image's index in g.images, which
  // keeps growing until CloseVideo clears it.
  g.images.push_back(Image{texture, SDL_Rect{0, 0, w, h}, opaque});
  return static_cast<int>(g.images.size()) - 1;
}

int LoadImageStrip(const char* path, int count, int across, int down, int w, int h, int* handles,
                   int /*flags*/) {
  // Every handle is set to -1 first, so after any later failure the caller sees no pieces at all.
  if (!handles || count <= 0) return -1;
  for (int k = 0; k < count; ++k) handles[k] = -1;
  if (!g.renderer || !path) return -1;
  const StripShape shape{count, across, down, w, h};
  // The shape is checked before loading, so a bad request costs no file read.
  if (!StripShapeValid(shape)) {
    Log("cannot cut %s: %d pieces of %dx%d, %d by %d", path, count, w, h, across, down);
    return -1;
  }
  bool opaque = false;
  SDL_Texture* texture = LoadTexture(path, opaque);
  if (!texture) return -1;
  int imageW = 0, imageH = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &imageW, &imageH);
  if (!StripFits(shape, imageW, imageH)) {
    Log("cannot cut %s: %d pieces of %dx%d do not fit in %dx%d", path, count, w, h, imageW, imageH);
    return -1;  // the texture stays owned and is freed at EndLibrary
  }
  // All the pieces share one texture and one opaque flag, each with its own source rectangle, and
  // their handles are consecutive.
  for (int k = 0; k < count; ++k) {
    int64_t x = 0, y = 0;
    StripPieceAt(shape, k, x, y);  // inside the picture: it fits
    g.images.push_back(Image{texture, SDL_Rect{static_cast<int>(x), static_cast<int>(y), w, h}, opaque});
    handles[k] = static_cast<int>(g.images.size()) - 1;
  }
  return 0;
}

// The clear is done by the first drawing after it: until then the back
// buffer keeps the last frame, which a paused window repaints from.
int ClearScreen(int /*colour*/) {
  if (!g.renderer) return -1;
  // The colour is ignored: the deferred clear is always to black.
  g.clearPending = true;
  return 0;
}

int DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int transparent) {
  if (!g.renderer) return -1;
  // The pending clear runs even when the handle turns out to be bad.
  ApplyPendingClear();
  const Image* image = FindImage(handle);
  if (!image) return -1;
  // Each axis maps x1..x2 onto the image's span and clips it to the screen, trimming the source
  // span in proportion; a span wholly off screen is not visible.
  const screenfit::Span sx = screenfit::ClipStretchAxis(x1, x2, image->src.w, kScreenWidth);
  const screenfit::Span sy = screenfit::ClipStretchAxis(y1, y2, image->src.h, kScreenHeight);
  // Drawing nothing because the image lies off screen still counts as success.
  if (!sx.visible || !sy.visible) return 0;
  const SDL_Rect src{image->src.x + sx.srcStart, image->src.y + sy.srcStart, sx.srcLen, sy.srcLen};
  const SDL_Rect dst{sx.dstStart, sy.dstStart, sx.dstLen, sy.dstLen};
  SDL_SetTextureBlendMode(image->texture,
                          transparent && !image->opaque ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  return SDL_RenderCopy(g.renderer, image->texture, &src, &dst) == 0 ? 0 : -1;
}

int DrawTextAt(int x, int y, const char* utf8Text, uint32_t colour, uint32_t /*edgeColour*/) {
  if (!g.renderer) return -1;
  ApplyPendingClear();
  // The pending clear runs before this check, so a frame that has text but no font still clears.
  if (!g.font || !utf8Text) return -1;
  if (utf8Text[0] == '\0') return 0;
  // A start past the right or bottom edge draws nothing; a negative start is checked after the
  // lookup, once the width is known.
  if (x >= kScreenWidth || y >= kScreenHeight) return 0;
  // Dropping the alpha byte makes one cache entry serve every alpha of the same RGB, and the
  // length is capped at kMaxTextBytes.
  const CachedText* entry = TextTexture(std::string_view(utf8Text, strnlen(utf8Text, kMaxTextBytes)), colour & 0x00FFFFFFu);
  if (!entry) return -1;
  // The sums are done in 64 bits so that a very negative x or y cannot overflow; text that ends at
  // or before the edge draws nothing.
  if (static_cast<int64_t>(x) + entry->w <= 0 || static_cast<int64_t>(y) + entry->h <= 0) return 0;
  const SDL_Rect dst{x, y, entry->w, entry->h};
  return SDL_RenderCopy(g.renderer, entry->texture, nullptr, &dst) == 0 ? 0 : -1;
}

int PresentFrame() {
  if (!g.renderer) return -1;
  ApplyPendingClear();
  // SDL queues the frame's draws; doing them now keeps them out of the wait for the deadline.
  SDL_RenderFlush(g.renderer);
  // The clock paces every frame; with vsync the present then waits for the display too.
  const bool vsync = g.paceMode != pacing::PaceMode::Clock;
  // With the clock, the sleep runs to the next frame deadline; with vsync or a trial,
  // VsyncPresentAt picks the hand-over time from the last present's wait.
  SleepUntil(vsync ? pacing::VsyncPresentAt(g.pace, NowNs(), g.lastWaitNs) : pacing::PaceNextDeadline(g.pace, NowNs()));
  const int64_t handedOver = NowNs();
  ShowBackBuffer();
  const int64_t returned = NowNs();
  // A sample needs an earlier return time; until the first present has set one (while it is still
  // negative) no sample is taken.
  if (vsync && g.lastReturnNs >= 0) {
    // The time between two returns from the present, and how long this present blocked.
    const pacing::PresentSample sample{returned - g.lastReturnNs, returned - handedOver};
    // WatchPresent may answer Clock, in which case SetPaceMode turns vsync off, or it may keep
    // Trial or Vsync.
    SetPaceMode(pacing::WatchPresent(g.vsyncWatch, g.pace, g.paceMode, sample, handedOver));
  }
  g.lastReturnNs = returned;
  // The present's own wait feeds VsyncPresentAt on the next frame.
  g.lastWaitNs = returned - handedOver;
  if (!g.framePresented) {
    g.framePresented = true;
    // Pads are opened only once, on the first frame.
    OpenPads();  // after the first frame, which it would otherwise hold up
  }
  return 0;
}
