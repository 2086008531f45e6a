// The stage renderer: the play screen's recorded draw calls composited into one picture.
//
// Each screen of the stage is drawn by DrawStageView on the headless backend;
// its draw calls are blitted with SDL_image-loaded pictures.
#include "tools/stageview/stageview.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/app.h"
#include "gameplay/gameplay.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "presentation/presentation.h"
#include "stagemodel/tiles.h"
#include "state/rules.h"
#include "tools/stagesrc/stage_source.h"

namespace fs = std::filesystem;

namespace {

// Filled over the whole canvas before anything else, so it also shows wherever the background
// picture fails to load or the file name gives no stage number, since Blit draws nothing for a
// null image.
constexpr uint32_t kFlatBackground = 0x4A6A8A;  // when the stage has no picture

const char* const kUsage =
    "usage: sorakake-stageview [--data DIR] [--window COL,ROW,COLS,ROWS] [--markers] [--scale N] STAGEFILE OUT.png\n"
    "  STAGEFILE  a stage file (stage/stageN.txt) or a stage source (stages/stageN.map)\n"
    "  DIR        the data folder with the pictures (default data)\n";

// Filled by ParseArgs. col, row, cols and rows are in tiles and only count when window is set;
// they are 64-bit so multiplying by kTileSize in Render cannot overflow.
struct Options {
  std::string dataDir = "data";
  std::string stagePath;
  std::string outPath;
  bool window = false;
  int64_t col = 0, row = 0, cols = 0, rows = 0;
  bool markers = false;
  int scale = 1;
};

// Needs a leading digit, so a sign or a space that strtoll would accept is refused. More than six
// digits is refused too, which keeps the value far from overflow. On success p moves to the first
// character after the digits: "12,3" gives 12 and leaves p on the comma. On failure p is left as
// it was.
bool ParseNumber(const char*& p, int64_t low, int64_t high, int64_t& out) {
  char* end = nullptr;
  if (*p < '0' || *p > '9') return false;
  long long v = std::strtoll(p, &end, 10);
  if (end - p > 6 || v < low || v > high) return false;
  out = v;
  p = end;
  return true;
}

// Takes COL,ROW,COLS,ROWS. COL and ROW must lie inside the grid, and COLS and ROWS run from 1 up
// to the grid's size. On failure some fields may already be overwritten, but ParseArgs then stops
// with an error.
bool ParseWindow(const char* text, Options& o) {
  const char* p = text;
  int64_t* fields[4] = {&o.col, &o.row, &o.cols, &o.rows};
  const int64_t lows[4] = {0, 0, 1, 1};
  const int64_t highs[4] = {kGridCols - 1, kGridRows - 1, kGridCols, kGridRows};
  for (int i = 0; i < 4; ++i) {
    if (!ParseNumber(p, lows[i], highs[i], *fields[i])) return false;
    // A comma is consumed after each of the first three numbers only, and nothing may follow the
    // fourth.
    if (i < 3 && *p++ != ',') return false;
  }
  return *p == '\0';
}

// An option that takes a value only matches when another argument follows. A trailing "--data"
// therefore falls through to the unexpected-argument error. A repeated option keeps its last
// value. Exactly two non-option arguments are needed: the stage, then the output picture.
bool ParseArgs(int argc, char** argv, Options& o, std::FILE* err) {
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasValue = i + 1 < argc;
    if (a == "--data" && hasValue) {
      o.dataDir = argv[++i];
    } else if (a == "--window" && hasValue) {
      if (!ParseWindow(argv[++i], o)) {
        std::fprintf(err, "sorakake-stageview: --window %s: expected COL,ROW,COLS,ROWS inside the %d x %d grid\n",
                     argv[i], kGridCols, kGridRows);
        return false;
      }
      o.window = true;
    } else if (a == "--markers") {
      o.markers = true;
    } else if (a == "--scale" && hasValue) {
      const char* p = argv[++i];
      int64_t n = 0;
      if (!ParseNumber(p, 1, 32, n) || *p != '\0') {
        std::fprintf(err, "sorakake-stageview: --scale %s: expected a whole number from 1 to 32\n", argv[i]);
        return false;
      }
      o.scale = static_cast<int>(n);
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(err, "sorakake-stageview: unexpected argument '%s'\n%s", a.c_str(), kUsage);
      return false;
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) {
    std::fprintf(err, "%s", kUsage);
    return false;
  }
  o.stagePath = files[0];
  o.outPath = files[1];
  return true;
}

// The stage number in a name like stage12.txt or stage12.map, or 0.
int StageNumberOf(const std::string& path) {
  // The stem drops the folder and the extension. Only "stage" followed by one or two characters
  // can pass: "stages/stage12.map" gives "stage12" and returns 12, provided 12 is within
  // kStageCount. "stage.map" has a stem of size 5 and gives 0.
  std::string name = fs::path(path).stem().string();
  if (name.rfind("stage", 0) != 0 || name.size() == 5 || name.size() > 7) return 0;
  int n = 0;
  for (size_t i = 5; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n >= 1 && n <= kStageCount ? n : 0;
}

// Callers pass stage-pixel coordinates, and the canvas moves them by its origin. It owns its
// surface and frees it when destroyed.
struct Canvas {
  SDL_Surface* surface = nullptr;
  int64_t originX = 0, originY = 0;  // stage pixel at the canvas's top-left
  ~Canvas() {
    if (surface) SDL_FreeSurface(surface);
  }
  // Fills the half-open rectangle [x1,x2) x [y1,y2). SDL_FillRect clips to the surface, so the
  // parts outside the window are simply dropped.
  void Fill(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t rgb) {
    SDL_Rect r{static_cast<int>(x1 - originX), static_cast<int>(y1 - originY), static_cast<int>(x2 - x1),
               static_cast<int>(y2 - y1)};
    SDL_FillRect(surface, &r, SDL_MapRGB(surface->format, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  }
  // Draws four bands, each thick pixels wide, inside the rectangle's edges; the outline never
  // reaches past x2 or y2.
  void Outline(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t rgb, int thick) {
    Fill(x1, y1, x2, y1 + thick, rgb);
    Fill(x1, y2 - thick, x2, y2, rgb);
    Fill(x1, y1, x1 + thick, y2, rgb);
    Fill(x2 - thick, y1, x2, y2, rgb);
  }
};

// Loads each picture once, by its path under the data folder. A failed load is cached as null as
// well, so a missing picture is reported only once. The surfaces are freed when Render's local
// cache is destroyed, which happens before SDL_Quit.
class ImageCache {
 public:
  explicit ImageCache(std::string dataDir) : dir_(std::move(dataDir)) {}
  ~ImageCache() {
    for (auto& [path, surface] : images_) {
      if (surface) SDL_FreeSurface(surface);
    }
  }
  SDL_Surface* Get(const std::string& path, std::FILE* err) {
    auto it = images_.find(path);
    if (it != images_.end()) return it->second;
    std::string full = dir_ + "/" + path;
    SDL_Surface* loaded = IMG_Load(full.c_str());
    SDL_Surface* converted = nullptr;
    if (loaded) {
      // The picture is converted to the canvas's own RGB888 format before it is blitted.
      converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
      SDL_FreeSurface(loaded);
    }
    if (!converted) std::fprintf(err, "sorakake-stageview: cannot load %s: %s\n", full.c_str(), IMG_GetError());
    images_[path] = converted;
    return converted;
  }

 private:
  std::string dir_;
  std::map<std::string, SDL_Surface*> images_;
};

// Draws an image over the stage rectangle as DrawImageStretched does, with
// exact black left out when transparent.
void Blit(Canvas& canvas, SDL_Surface* image, int64_t x1, int64_t y1, int64_t x2, int64_t y2, bool transparent) {
  // A null image (a picture that could not be loaded) or an empty rectangle draws nothing. The
  // colour key is set on every call because the same cached surface may be blitted transparent
  // once and opaque another time. SDL_BlitScaled stretches the whole image to fit the destination.
  if (!image || x2 <= x1 || y2 <= y1) return;
  SDL_SetColorKey(image, transparent ? SDL_TRUE : SDL_FALSE, SDL_MapRGB(image->format, 0, 0, 0));
  SDL_Rect dst{static_cast<int>(x1 - canvas.originX), static_cast<int>(y1 - canvas.originY),
               static_cast<int>(x2 - x1), static_cast<int>(y2 - y1)};
  SDL_BlitScaled(image, nullptr, canvas.surface, &dst);
}

// A 5 x 7 letter for the markers.
void Letter(Canvas& canvas, char letter, int64_t x, int64_t y, uint32_t rgb) {
  // In each glyph row the low five bits are the columns, and bit 0x10 is the leftmost. A letter
  // missing from the table draws nothing.
  struct Glyph {
    char letter;
    uint8_t rows[7];
  };
  static const Glyph kGlyphs[] = {
      {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
      {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
      {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
      {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'>', {0x10, 0x08, 0x04, 0x02, 0x04, 0x08, 0x10}},
      {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
  };
  for (const Glyph& g : kGlyphs) {
    if (g.letter != letter) continue;
    constexpr int kDot = 2;
    // A dark border keeps the letter readable on any tile.
    canvas.Fill(x, y, x + 5 * kDot + 4, y + 7 * kDot + 4, 0x000000);
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 5; ++c) {
        if (g.rows[r] & (0x10 >> c)) {
          canvas.Fill(x + 2 + c * kDot, y + 2 + r * kDot, x + 2 + (c + 1) * kDot, y + 2 + (r + 1) * kDot, rgb);
        }
      }
    }
  }
}

constexpr uint32_t kIdeaColour = 0xFF2080;

// Called after all the game's drawing, so the markers lie on top. It draws three layers: idea
// cells outlined 4 pixels inside their tile, then special tiles, then the trigger windows of the
// moving apples.
void DrawMarkers(Canvas& canvas, const Stage& stage, const std::vector<IdeaCell>& ideas) {
  // Inside the cell, so the tile's own marker still shows around it.
  for (const IdeaCell& cell : ideas) {
    int64_t x = int64_t{cell.col} * kTileSize, y = int64_t{cell.row} * kTileSize;
    canvas.Outline(x + 4, y + 4, x + kTileSize - 4, y + kTileSize - 4, kIdeaColour, 3);
    // A tile letter sits at x+2 and its box is 14 wide, so it ends at x+16. The 'I' starts there
    // and the two letters sit side by side.
    Letter(canvas, 'I', x + 16, y + 2, kIdeaColour);
  }
  // A negative header size is clamped to 0, which skips the loops.
  const int32_t width = std::max(stage.header.width, 0), height = std::max(stage.header.height, 0);
  for (int32_t row = 0; row < height; ++row) {
    for (int32_t col = 0; col < width; ++col) {
      int64_t x = int64_t{col} * kTileSize, y = int64_t{row} * kTileSize;
      struct Mark {
        int32_t code;
        char letter;
        uint32_t rgb;
      };
      static const Mark kMarks[] = {
          {TILE_START, 'S', 0x00FF00},           {TILE_CHECKPOINT, 'C', 0xFFFF00},
          {TILE_CHECKPOINT_TAKEN, 'C', 0xFFFF00}, {TILE_CAMERA_ANCHOR, 'A', 0x00FFFF},
          {TILE_INVISIBLE_WALL, 'W', 0xFF00FF},  {TILE_HIDDEN_BLOCK, 'H', 0xFF8000},
      };
      for (const Mark& m : kMarks) {
        // The grid is stored kGridCols wide whatever the stage's own width. Taken and untaken
        // checkpoints are both marked 'C'.
        if (stage.grid.cells[row * kGridCols + col] != m.code) continue;
        canvas.Outline(x, y, x + kTileSize, y + kTileSize, m.rgb, 2);
        Letter(canvas, m.letter, x + 2, y + 2, m.rgb);
      }
    }
  }
  // Each moving apple: the window of player positions that sets it off.
  struct Look {
    int32_t code;
    char letter;
    uint32_t rgb;
  };
  static const Look kLooks[] = {{TILE_DROP_APPLE, 'D', 0xFF3030},
                                {TILE_RISE_APPLE, 'U', 0xFF60C0},
                                {TILE_DASH_APPLE, '>', 0xFF8040},
                                {TILE_SLOW_DASH_APPLE, '>', 0xC08040}};
  // Entries whose type AppleKindOf does not know (null) are skipped. The dx and dy bounds are
  // inclusive, hence the +1 for Outline's half-open rectangle.
  for (const HazardEntry& e : stage.hazards.slots) {
    const AppleKind* kind = AppleKindOf(e.type);
    for (const Look& look : kLooks) {
      if (!kind || look.code != kind->code) continue;
      canvas.Outline(int64_t{e.x} + kind->dxLow, int64_t{e.y} + kind->dyLow, int64_t{e.x} + kind->dxHigh + 1,
                     int64_t{e.y} + kind->dyHigh + 1, look.rgb, 2);
      Letter(canvas, look.letter, int64_t{e.x} + 18, int64_t{e.y} + 18, look.rgb);
    }
  }
}

// Averages each N x N block into one pixel.
SDL_Surface* ScaleDown(SDL_Surface* src, int n) {
  int w = std::max(src->w / n, 1), h = std::max(src->h / n, 1);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  if (!dst) return nullptr;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t sum[3] = {0, 0, 0};
      int count = 0;
      for (int dy = 0; dy < n && y * n + dy < src->h; ++dy) {
        const uint32_t* line = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) +
                                                                 static_cast<size_t>(y * n + dy) * src->pitch);
        for (int dx = 0; dx < n && x * n + dx < src->w; ++dx) {
          uint32_t p = line[x * n + dx];
          sum[0] += (p >> 16) & 0xFF;
          sum[1] += (p >> 8) & 0xFF;
          sum[2] += p & 0xFF;
          ++count;
        }
      }
      uint32_t* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + static_cast<size_t>(y) * dst->pitch);
      out[x] = ((sum[0] / count) << 16) | ((sum[1] / count) << 8) | (sum[2] / count);
    }
  }
  return dst;
}

// Reads a stage file, or compiles a stage source (whose idea cells come with it).
bool ReadStage(const std::string& path, std::string& bytes, std::vector<IdeaCell>& ideas, std::FILE* err) {
  std::string text;
  if (!ReadWholeFile(path, text)) {
    std::fprintf(err, "sorakake-stageview: cannot read %s\n", path.c_str());
    return false;
  }
  if (fs::path(path).extension() != ".map") {
    bytes = text;
    return true;
  }
  StageSource source;
  SourceError error;
  if (!ParseStageSource(text, source, error)) {
    std::fprintf(err, "%s\n", FormatSourceError(path, error).c_str());
    return false;
  }
  bytes = StageFileText(source);
  ideas = source.ideas;
  return true;
}

// Names one image draw by picture and stage-pixel rectangle, so a piece recorded under two
// neighbouring camera positions is blitted once.
struct DrawKey {
  std::string path;
  int64_t x1, y1, x2, y2;
  bool operator<(const DrawKey& o) const {
    return std::tie(path, x1, y1, x2, y2) < std::tie(o.path, o.x1, o.y1, o.x2, o.y2);
  }
};

int Render(const Options& o, std::FILE* err) {
  std::string bytes;
  std::vector<IdeaCell> ideas;
  if (!ReadStage(o.stagePath, bytes, ideas, err)) return 1;

  std::error_code ec;
  if (!fs::is_directory(o.dataDir, ec)) {
    std::fprintf(err, "sorakake-stageview: no data folder '%s'\n", o.dataDir.c_str());
    return 1;
  }
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  HeadlessReset();
  HeadlessSetRecording(false, true);
  StartUp(*game, o.dataDir.c_str());  // the handles of the pictures that exist
  StartStageFromBytes(*game, bytes.data(), bytes.size());
  const Stage& stage = game->stage;
  // At least one tile each way, so a header with zero or negative size still gets a canvas.
  const int64_t stageW = int64_t{std::max(stage.header.width, 1)} * kTileSize;
  const int64_t stageH = int64_t{std::max(stage.header.height, 1)} * kTileSize;

  Canvas canvas;
  // The window arrives in tiles and becomes stage pixels here, for example COL 2 gives x0 = 2 *
  // kTileSize.
  int64_t x0 = 0, y0 = 0, x1 = stageW, y1 = stageH;
  if (o.window) {
    x0 = o.col * kTileSize;
    y0 = o.row * kTileSize;
    x1 = x0 + o.cols * kTileSize;
    y1 = y0 + o.rows * kTileSize;
  }
  canvas.originX = x0;
  canvas.originY = y0;
  canvas.surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(x1 - x0), static_cast<int>(y1 - y0), 32,
                                                  SDL_PIXELFORMAT_RGB888);
  if (!canvas.surface) {
    std::fprintf(err, "sorakake-stageview: cannot make a %lld x %lld picture: %s\n", static_cast<long long>(x1 - x0),
                 static_cast<long long>(y1 - y0), SDL_GetError());
    return 1;
  }
  ImageCache images(o.dataDir);

  // The background the game shows behind this stage, one screen at a time.
  SDL_Surface* background = nullptr;
  // The background is only known when the file name gives a stage number. HeadlessImagePath may
  // give no path, and then the flat colour stays.
  if (int number = StageNumberOf(o.stagePath)) {
    SelectStageMedia(*game, number);
    if (const std::string* path = HeadlessImagePath(game->app.background)) background = images.Get(*path, err);
  }
  canvas.Fill(x0, y0, x1, y1, kFlatBackground);
  // Starts at the screen boundary at or before x0, so each copy of the background lines up with
  // the screens the camera shows, even in a window that begins mid-screen.
  for (int64_t sy = y0 / kScreenHeight * kScreenHeight; sy < y1; sy += kScreenHeight) {
    for (int64_t sx = x0 / kScreenWidth * kScreenWidth; sx < x1; sx += kScreenWidth) {
      Blit(canvas, background, sx, sy, sx + kScreenWidth, sy + kScreenHeight, false);
    }
  }

  // The play screen's own drawing, with the camera on each screen in turn.
  std::set<DrawKey> done;
  for (int64_t cy = y0 / kScreenHeight * kScreenHeight; cy < y1; cy += kScreenHeight) {
    for (int64_t cx = x0 / kScreenWidth * kScreenWidth; cx < x1; cx += kScreenWidth) {
      // Draws are recorded in screen coordinates relative to this camera, so adding cx and cy
      // below turns them into stage pixels.
      game->play.cameraX = static_cast<int32_t>(cx);
      game->play.cameraY = static_cast<int32_t>(cy);
      // Discards whatever was recorded earlier, so the next take holds only DrawStageView's calls.
      HeadlessTakeDraws();
      DrawStageView(*game);
      for (const HeadlessDraw& d : HeadlessTakeDraws()) {
        // Text draws are skipped; for an image draw, d.text holds the picture's path.
        if (d.isText) continue;
        DrawKey key{d.text, d.x1 + cx, d.y1 + cy, d.x2 + cx, d.y2 + cy};
        if (!done.insert(key).second) continue;
        Blit(canvas, images.Get(d.text, err), key.x1, key.y1, key.x2, key.y2, d.transparent != 0);
      }
    }
  }
  // game still owns stage, so DrawMarkers can read it after ShutDown.
  ShutDown(*game);
  HeadlessReset();
  if (o.markers) DrawMarkers(canvas, stage, ideas);

  SDL_Surface* out = canvas.surface;
  SDL_Surface* scaled = nullptr;
  if (o.scale > 1) {
    scaled = ScaleDown(canvas.surface, o.scale);
    if (!scaled) {
      std::fprintf(err, "sorakake-stageview: cannot scale the picture: %s\n", SDL_GetError());
      return 1;
    }
    out = scaled;
  }
  // IMG_SavePNG returns 0 on success. The scaled copy is freed whether or not the save worked, and
  // the canvas is freed by its destructor.
  int saved = IMG_SavePNG(out, o.outPath.c_str());
  if (scaled) SDL_FreeSurface(scaled);
  if (saved != 0) {
    std::fprintf(err, "sorakake-stageview: cannot write %s: %s\n", o.outPath.c_str(), IMG_GetError());
    return 1;
  }
  return 0;
}

}  // namespace

// SDL_Init(0) starts no subsystems, since surfaces need none. Render runs between the inits and
// the quits, and its canvas and image cache are destroyed before IMG_Quit and SDL_Quit.
int RunStageView(int argc, char** argv, std::FILE* err) {
  Options options;
  if (!ParseArgs(argc, argv, options, err)) return 2;
  // Surfaces need no video device; JPEG and PNG support is loaded on demand.
  if (SDL_Init(0) != 0) {
    std::fprintf(err, "sorakake-stageview: SDL: %s\n", SDL_GetError());
    return 1;
  }
  IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
  int status = Render(options, err);
  IMG_Quit();
  SDL_Quit();
  return status;
}
