// The browser backend: the game library on a 2D canvas, Web Audio and the
// page's keyboard, through emscripten's html5.h and the page-side pieces in
// web_library.js. The browser decodes JPEGs and sounds; everything the
// game relies on (file rules, clipping, transparency, copies, volume law,
// key codes) is decided here, with the same code as the native backends
// where there is some to share.
#include <emscripten/html5.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/asset_read.h"
#include "platform/common/backend_rules.h"
#include "platform/common/data_files.h"
#include "platform/common/key_codes.h"
#include "platform/common/screen_fit.h"
#include "platform/common/text_weight.h"
#include "platform/common/volume_law.h"
#include "platform/platform.h"
#include "platform/web/bmp_reader.h"
#include "platform/web/key_latch.h"
#include "platform/web/key_names.h"
#include "platform/web/pass_clock.h"
#include "platform/web/web.h"

// The page side (web_library.js).
extern "C" {
int web_js_init(int width, int height);  // bit 0: canvas, bit 1: font, bit 2: Web Audio
void web_js_log(const char* text);
void web_js_set_title(const char* text);
void web_js_set_active(int active);
void web_js_key_gesture();
void web_js_picture_decode(int picture, const uint8_t* bytes, int size, const char* path, const char* fullPath);
void web_js_picture_pixels(int picture, const uint8_t* rgba, int w, int h, int hasBlack);
int web_js_pictures_pending();
void web_js_clear();
void web_js_draw(int picture, int sx, int sy, int sw, int sh, int dx, int dy, int dw, int dh, int keyed);
void web_js_text(int x, int y, const char* text, int r, int g, int b);
int web_js_sound_decode(int sound, const uint8_t* bytes, int size, int copies, int stream, const char* path);
void web_js_sound_gain(int sound, double gain);
void web_js_sound_start(int sound, int copy, int loop);
void web_js_sound_stop(int sound);
void web_js_stop_all();
void web_js_pass_done(double milliseconds);
void web_js_report_value(const char* name, int value);
}

namespace {

constexpr int kMaxCopies = 16;
constexpr size_t kMaxTextBytes = 1024;
constexpr int kCanvasReady = 1, kFontReady = 2, kAudioReady = 4;

// A picture file: a plain BMP is decoded as it loads, anything else by the
// browser some time after.
struct Picture {
  std::string path;
  bool decoded = false;
  bool opaque = true;  // no exact black: the see-through copy is not needed
};

// What a handle draws: a whole picture, or one piece of a strip. Not drawable
// until its picture is decoded (and the piece found to fit).
struct Image {
  int picture = -1;
  int piece = -1;  // -1: the whole picture
  int across = 1, pieceW = 0, pieceH = 0;
  int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
  bool ready = false;
};

struct Sound {
  int copies = 1;
  int nextCopy = 0;
};

struct Backend {
  bool initialised = false;
  bool canvas = false;
  bool font = false;
  bool audio = false;
  bool hidden = false;
  bool blurred = false;
  bool wasAway = false;
  passclock::PaceClock clock;
  std::vector<Picture> pictures;
  std::vector<Image> images;
  std::vector<Sound> sounds;
  keylatch::KeyLatch keys;
};

Backend g;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  web_js_log(line);
}

// The file's bytes, or false (logged) when it is missing or refused: the
// same rules as the native game's.
bool ReadAsset(const char* path, assetread::Kind kind, std::vector<uint8_t>& bytes) {
  const char* why = "";
  if (assetread::ReadChecked(path, kind, bytes, why)) return true;
  Log("cannot load %s: %s", path, why);
  return false;
}

// A picture file read and checked, not decoded yet: -1 when it is missing or refused.
int ReadPicture(const char* path, std::vector<uint8_t>& bytes) {
  if (!ReadAsset(path, assetread::Kind::Picture, bytes)) return -1;
  g.pictures.push_back(Picture{path});
  return static_cast<int>(g.pictures.size()) - 1;
}

// The picture's size is known (w and h 0: it could not be decoded): its
// handles become drawable, strip pieces once they are found to fit.
void PictureDecoded(int picture, int w, int h, bool opaque) {
  if (picture < 0 || static_cast<size_t>(picture) >= g.pictures.size()) return;
  Picture& p = g.pictures[picture];
  p.decoded = w > 0 && h > 0;
  p.opaque = opaque;
  if (!p.decoded) Log("cannot decode %s", p.path.c_str());
  bool cutLogged = false;
  for (Image& image : g.images) {
    if (image.picture != picture || !p.decoded) continue;
    if (image.piece < 0) {
      image.srcW = w;
      image.srcH = h;
      image.ready = true;
      continue;
    }
    int64_t x = 0, y = 0;
    StripPieceAt(StripShape{image.piece + 1, image.across, 1, image.pieceW, image.pieceH}, image.piece, x, y);
    if (x + image.pieceW > w || y + image.pieceH > h) {
      if (!cutLogged) Log("cannot cut %s: its pieces do not fit in %dx%d", p.path.c_str(), w, h);
      cutLogged = true;
      continue;
    }
    image.srcX = static_cast<int>(x);
    image.srcY = static_cast<int>(y);
    image.srcW = image.pieceW;
    image.srcH = image.pieceH;
    image.ready = true;
  }
}

// Once the picture's handles exist. Plain BMPs are read here and now; the
// browser decodes the rest (JPEG) and reports back.
void DecodePicture(int picture, const std::vector<uint8_t>& bytes) {
  bmpreader::Picture pixels;
  switch (bmpreader::Read(bytes.data(), bytes.size(), pixels)) {
    case bmpreader::Result::Decoded:
      web_js_picture_pixels(picture, pixels.rgba.data(), pixels.w, pixels.h, pixels.hasBlack ? 1 : 0);
      PictureDecoded(picture, pixels.w, pixels.h, !pixels.hasBlack);
      return;
    case bmpreader::Result::Broken:
      PictureDecoded(picture, 0, 0, true);
      return;
    case bmpreader::Result::NotMine:
      web_js_picture_decode(picture, bytes.data(), static_cast<int>(bytes.size()), g.pictures[picture].path.c_str(),
                            datafiles::Resolve(g.pictures[picture].path.c_str()).c_str());
      return;
  }
}

Sound* FindSound(int handle) {
  if (!g.audio || handle < 0 || static_cast<size_t>(handle) >= g.sounds.size()) return nullptr;
  return &g.sounds[handle];
}

bool Active() { return !g.hidden && !g.blurred; }

void ActivityChanged() {
  // Keys let go while the page was away would never be seen released.
  if (!Active()) {
    keylatch::LatchReleaseAll(g.keys);
    g.wasAway = true;
  }
  web_js_set_active(Active() ? 1 : 0);
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* event, void*) {
  const int usage = keynames::HidUsageOfCode(event->code);
  const int code = keycodes::DirectInputScanCode(usage);
  if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
    keylatch::LatchPress(g.keys, code);
    web_js_key_gesture();  // the browser lets sound start only after one
  } else {
    keylatch::LatchRelease(g.keys, code);
  }
  return keynames::KeepFromBrowser(usage, event->ctrlKey || event->altKey || event->metaKey) ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void*) {
  g.hidden = event->hidden != 0;
  ActivityChanged();
  return EM_FALSE;
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void*) {
  g.blurred = type == EMSCRIPTEN_EVENT_BLUR;
  ActivityChanged();
  return EM_FALSE;
}

void ListenToThePage() {
  const char* window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_keydown_callback(window, nullptr, EM_FALSE, OnKey);
  emscripten_set_keyup_callback(window, nullptr, EM_FALSE, OnKey);
  // Bubbling phase: only the window's own focus changes, not its elements'.
  emscripten_set_blur_callback(window, nullptr, EM_FALSE, OnFocus);
  emscripten_set_focus_callback(window, nullptr, EM_FALSE, OnFocus);
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  EmscriptenVisibilityChangeEvent now;
  if (emscripten_get_visibility_status(&now) == EMSCRIPTEN_RESULT_SUCCESS) g.hidden = now.hidden != 0;
}

}  // namespace

// Called by the page side when the browser has decoded a picture (w and h 0:
// it could not).
extern "C" EMSCRIPTEN_KEEPALIVE void WebPictureDecoded(int picture, int w, int h, int opaque) {
  PictureDecoded(picture, w, h, opaque != 0);
}

// Called by the page side for each row of a text's one-bit glyphs: the
// heavier weight, by the same rule as the native game's text.
extern "C" EMSCRIPTEN_KEEPALIVE void WebEmboldenRow(const uint8_t* glyph, int width, uint8_t* heavy) {
  textweight::EmboldenGlyphRow(glyph, width, heavy);
}

int WebPassesDue(double animationFrameMs) {
  if (web_js_pictures_pending() > 0) return 0;
  if (!Active()) {
    passclock::PacePause(g.clock);
    return 0;
  }
  // A hidden page gets no animation frames at all, so the pause is also
  // taken when it comes back.
  if (g.wasAway) passclock::PacePause(g.clock);
  g.wasAway = false;
  return passclock::PaceTick(g.clock, std::llround(animationFrameMs * 1000.0));
}

void WebPassDone(double milliseconds) { web_js_pass_done(milliseconds); }

void WebReportValue(const char* name, int value) {
  if (name) web_js_report_value(name, value);
}

int SetDataRoot(const char* folder) {
  datafiles::SetRoot(folder);
  return 0;
}

// The page has no log file and no second copy to guard against.
int SetLogFolder(const char*) { return 0; }
int SetSingleInstance(const char*, const char*) { return 0; }
int ChangeWindowMode(int) { return 0; }

int InitLibrary() {
  if (g.initialised) return 0;
  g.initialised = true;
  const int ready = web_js_init(kScreenWidth, kScreenHeight);
  g.canvas = (ready & kCanvasReady) != 0;
  g.font = (ready & kFontReady) != 0;
  g.audio = (ready & kAudioReady) != 0;
  if (!g.canvas) {
    Log("no canvas to draw on");
    return -1;
  }
  if (!g.font) Log("the font did not load; text is not drawn");
  if (!g.audio) Log("no Web Audio; the game is silent");
  ListenToThePage();
  ActivityChanged();
  return 0;
}

int SelectBackBuffer(int screen) { return g.canvas && screen == -2 ? 0 : -1; }

int SetWindowTitle(const char* utf8Text) {
  if (!utf8Text) return -1;
  web_js_set_title(utf8Text);
  return 0;
}

// The page keeps the picture's shape at any window size itself.
int SetWindowResizable(int, int) { return 0; }

int EndLibrary() {
  if (!g.initialised) return 0;
  if (g.audio) web_js_stop_all();
  g = Backend{};
  return 0;
}

int LoadImage(const char* path, int /*flags*/) {
  if (!g.canvas || !path) return -1;
  std::vector<uint8_t> bytes;
  const int picture = ReadPicture(path, bytes);
  if (picture < 0) return -1;
  Image image;
  image.picture = picture;
  g.images.push_back(image);
  DecodePicture(picture, bytes);
  return static_cast<int>(g.images.size()) - 1;
}

int LoadImageStrip(const char* path, int count, int across, int down, int w, int h, int* handles,
                   int /*flags*/) {
  if (!handles || count <= 0) return -1;
  for (int k = 0; k < count; ++k) handles[k] = -1;
  if (!g.canvas || !path) return -1;
  if (!StripShapeValid(StripShape{count, across, down, w, h})) {
    Log("cannot cut %s: %d pieces of %dx%d, %d by %d", path, count, w, h, across, down);
    return -1;
  }
  std::vector<uint8_t> bytes;
  const int picture = ReadPicture(path, bytes);
  if (picture < 0) return -1;
  // Whether the pieces fit is known once the picture is decoded.
  for (int k = 0; k < count; ++k) {
    Image image;
    image.picture = picture;
    image.piece = k;
    image.across = across;
    image.pieceW = w;
    image.pieceH = h;
    g.images.push_back(image);
    handles[k] = static_cast<int>(g.images.size()) - 1;
  }
  DecodePicture(picture, bytes);
  return 0;
}

int LoadSound(const char* path, int copies, int flags) {
  if (!g.audio || !path) return -1;
  std::vector<uint8_t> bytes;
  if (!ReadAsset(path, assetread::Kind::Sound, bytes)) return -1;
  Sound sound;
  sound.copies = copies < 1 ? 1 : copies > kMaxCopies ? kMaxCopies : copies;
  const int handle = static_cast<int>(g.sounds.size());
  // The stage music plays from a media element, decoded as it plays.
  const int stream = flags == kLoadAsMusic ? 1 : 0;
  if (!web_js_sound_decode(handle, bytes.data(), static_cast<int>(bytes.size()), sound.copies, stream, path)) {
    return -1;
  }
  g.sounds.push_back(sound);
  return handle;
}

int OpenDataFile(const char* path) {
  if (!path) return -1;
  datafiles::Refusal refusal;
  const int handle = datafiles::OpenHandle(path, refusal);
  if (handle < 0 && !refusal.missing) Log("cannot read %s: %s", path, refusal.why);
  return handle;
}

int ReadDataFile(int handle, char* buffer, int size) { return datafiles::ReadHandle(handle, buffer, size); }

int CloseDataFile(int handle) { return datafiles::CloseHandle(handle); }

int SetSoundVolume(int volume, int handle) {
  if (!FindSound(handle)) return -1;
  // The mixer level the native game would use, so both play equally loud.
  web_js_sound_gain(handle, volumelaw::MixerVolume(volume) / static_cast<double>(volumelaw::kFullMixerVolume));
  return 0;
}

int StartSound(int handle, int mode, int /*fromTop*/) {
  Sound* sound = FindSound(handle);
  if (!sound) return -1;
  const int copy = TakeNextCopy(sound->nextCopy, sound->copies);
  web_js_sound_start(handle, copy, mode == kPlayLoop ? 1 : 0);
  return 0;
}

int StopSound(int handle) {
  if (!FindSound(handle)) return -1;
  web_js_sound_stop(handle);
  return 0;
}

int ReadKeyboard(uint8_t keys[256]) {
  if (!keys) return -1;
  keylatch::LatchSnapshot(g.keys, keys);
  return g.canvas ? 0 : -1;
}

// The page does not read the Gamepad API yet: no button is ever down.
int ReadPad(uint8_t buttons[kPadButtonCount]) {
  if (!buttons) return -1;
  std::memset(buttons, 0, kPadButtonCount);
  return g.canvas ? 0 : -1;
}

// A page is never closed under the game, and while it is away the entry runs
// no pass at all, so there is nothing to wait for here.
int ProcessMessages() { return g.canvas ? 0 : -1; }

int ClearScreen(int /*colour*/) {
  if (!g.canvas) return -1;
  web_js_clear();
  return 0;
}

int DrawImageStretched(int x1, int y1, int x2, int y2, int handle, int transparent) {
  if (handle < 0 || static_cast<size_t>(handle) >= g.images.size()) return -1;
  const Image& image = g.images[handle];
  if (!image.ready) return -1;
  const screenfit::Span sx = screenfit::ClipStretchAxis(x1, x2, image.srcW, kScreenWidth);
  const screenfit::Span sy = screenfit::ClipStretchAxis(y1, y2, image.srcH, kScreenHeight);
  if (!sx.visible || !sy.visible) return 0;
  const bool keyed = transparent && !g.pictures[image.picture].opaque;
  web_js_draw(image.picture, image.srcX + sx.srcStart, image.srcY + sy.srcStart, sx.srcLen, sy.srcLen, sx.dstStart,
              sy.dstStart, sx.dstLen, sy.dstLen, keyed ? 1 : 0);
  return 0;
}

int DrawTextAt(int x, int y, const char* utf8Text, uint32_t colour, uint32_t /*edgeColour*/) {
  if (!g.canvas || !g.font || !utf8Text) return -1;
  if (utf8Text[0] == '\0' || x >= kScreenWidth || y >= kScreenHeight) return 0;
  const std::string text(utf8Text, strnlen(utf8Text, kMaxTextBytes));
  web_js_text(x, y, text.c_str(), ColorRed(colour), ColorGreen(colour), ColorBlue(colour));
  return 0;
}

// The browser shows the canvas when the animation frame ends; the entry
// paces the passes.
int PresentFrame() { return g.canvas ? 0 : -1; }
