// Checks every committed picture and sound for the format and size the game loads it with.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<uint8_t>;

int failures = 0;

void Fail(const std::string& file, const std::string& why) {
  std::printf("%s: %s\n", file.c_str(), why.c_str());
  ++failures;
}

Bytes Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

uint32_t Le16(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8; }
uint32_t Le32(const Bytes& b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

// What the game does with a picture's exact-black pixels.
enum class Black {
  Forbidden,  // shown whole: a (0,0,0) pixel would be a hole
  Required,   // a sprite: the see-through part is exact black, and it has a visible part
};

struct Pixels {
  int w = 0, h = 0;
  std::vector<uint32_t> rgb;
};

bool ReadBmp(const std::string& name, const Bytes& b, Pixels& px) {
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return Fail(name, "not a BMP"), false;
  const uint32_t offset = Le32(b, 10), w = Le32(b, 18), h = Le32(b, 22);
  if (Le32(b, 14) != 40 || Le16(b, 28) != 24 || Le32(b, 30) != 0)
    return Fail(name, "not a 24-bit uncompressed BMP"), false;
  const size_t stride = (w * 3 + 3) & ~size_t(3);
  if (b.size() < offset + stride * h || Le32(b, 2) != b.size()) return Fail(name, "truncated BMP"), false;
  px.w = int(w), px.h = int(h);
  px.rgb.resize(size_t(w) * h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = &b[offset + (h - 1 - y) * stride + x * 3];
      px.rgb[size_t(y) * w + x] = uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
    }
  return true;
}

bool ReadJpeg(const std::string& name, const Bytes& b, Pixels& px) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return Fail(name, "not a JPEG"), false;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, b.data(), b.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  px.w = int(cinfo.output_width), px.h = int(cinfo.output_height);
  px.rgb.resize(size_t(px.w) * px.h);
  std::vector<uint8_t> row(size_t(px.w) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = int(cinfo.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < px.w; ++x)
      px.rgb[size_t(y) * px.w + x] = uint32_t(row[x * 3]) << 16 | row[x * 3 + 1] << 8 | row[x * 3 + 2];
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// The decoded picture, for the checks of what it shows; empty unless it has the size wanted.
Pixels CheckImage(const std::string& dir, const char* name, int w, int h, Black black) {
  const std::string file = std::string("画像/") + name;
  const Bytes b = Read(dir + "/" + file);
  if (b.empty()) return Fail(file, "missing"), Pixels{};
  Pixels px;
  const bool jpeg = file.ends_with(".jpg");
  if (!(jpeg ? ReadJpeg(file, b, px) : ReadBmp(file, b, px))) return {};
  if (px.w != w || px.h != h)
    return Fail(file, "is " + std::to_string(px.w) + "x" + std::to_string(px.h) + ", wanted " + std::to_string(w) +
                          "x" + std::to_string(h)),
           Pixels{};
  size_t blacks = 0;
  for (uint32_t c : px.rgb) blacks += c == 0;
  if (black == Black::Forbidden && blacks) Fail(file, std::to_string(blacks) + " exact-black pixels would show as holes");
  if (black == Black::Required && (blacks == 0 || blacks == px.rgb.size()))
    Fail(file, "a sprite needs both see-through (exact black) and visible pixels");
  return px;
}

// Each digit of the strip is cut out separately, so each cell must hold its own digit.
void CheckDigitCells(const std::string& dir) {
  Pixels px;
  const std::string file = "画像/数字.bmp";
  if (!ReadBmp(file, Read(dir + "/" + file), px) || px.w != 300) return;
  for (int d = 0; d < 10; ++d) {
    int ink = 0;
    bool touchesEdge = false;
    for (int y = 0; y < px.h; ++y)
      for (int x = 0; x < 30; ++x)
        if (px.rgb[size_t(y) * px.w + d * 30 + x]) {
          ++ink;
          touchesEdge |= x == 0 || x == 29;
        }
    if (ink < 200) Fail(file, "digit " + std::to_string(d) + " is nearly empty");
    if (touchesEdge) Fail(file, "digit " + std::to_string(d) + " runs into its neighbour's cell");
  }
}

// An sRGB channel as linear light.
double Linear(uint32_t v) {
  const double s = v / 255.0;
  return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// WCAG relative luminance.
double Luminance(uint32_t c) { return 0.2126 * Linear(c >> 16) + 0.7152 * Linear(c >> 8 & 0xFF) + 0.0722 * Linear(c & 0xFF); }

// CIE L*a*b* (D65), where a distance of 10 is a difference seen at a glance.
struct Lab {
  double l = 0, a = 0, b = 0;
};

Lab ToLab(uint32_t c) {
  const double r = Linear(c >> 16), g = Linear(c >> 8 & 0xFF), b = Linear(c & 0xFF);
  const auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
  const double fx = f((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047);
  const double fy = f(0.2126 * r + 0.7152 * g + 0.0722 * b);
  const double fz = f((0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The typical colour of a patch: the median of each coordinate, so a few clouds, trunks
// or stars do not shift it.
Lab Typical(std::vector<Lab> cs) {
  const auto median = [&](double Lab::*coordinate) {
    std::vector<double> v;
    for (const Lab& c : cs) v.push_back(c.*coordinate);
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  return {median(&Lab::l), median(&Lab::a), median(&Lab::b)};
}

std::string Fixed(double v, int digits = 1) {
  char s[32];
  std::snprintf(s, sizeof s, "%.*f", digits, v);
  return s;
}

// The volume texts are black and sit at the bottom left, over the background wherever the
// floor leaves a gap; they must read there as normal text does (4.5:1).
void CheckTextContrast(const std::string& file, const Pixels& px) {
  constexpr int kLeft = 0, kRight = 150, kTop = 418, kBottom = 458;
  std::vector<double> contrast;
  for (int y = kTop; y <= kBottom; ++y)
    for (int x = kLeft; x <= kRight; ++x) contrast.push_back((Luminance(px.rgb[size_t(y) * px.w + x]) + 0.05) / 0.05);
  std::sort(contrast.begin(), contrast.end());
  const double readable =
      double(contrast.end() - std::lower_bound(contrast.begin(), contrast.end(), 4.5)) / double(contrast.size());
  const double low = contrast[contrast.size() / 20];
  std::printf("%s: black text %s%% readable (4.5:1), 5th percentile %s:1, median %s:1\n", file.c_str(),
              Fixed(100 * readable).c_str(), Fixed(low).c_str(), Fixed(contrast[contrast.size() / 2]).c_str());
  if (readable < 0.95)
    Fail(file, "black volume text reads at 4.5:1 on only " + Fixed(100 * readable) + "% of its corner");
}

// The backdrop stays put on the screen while ledges and pits move over it at every camera
// height, so nothing in it may read as ground: no edge runs across most of its width (a
// horizon, a hill line, the top of a haze or cloud bank), and its air lightens or darkens
// only slowly from top to bottom (no darker or lighter strip for a pit to show as a floor).
void CheckNoGround(const std::string& file, const Pixels& px) {
  constexpr int kStep = 3, kWave = 12;             // rows across an edge; how far a wavy line may wander
  constexpr double kEdge = 10, kMostAcross = 0.5;  // L* across an edge; the widest share of columns allowed
  constexpr int kApartRows = 32;                   // a tile row's height...
  constexpr double kMostChange = 8;                // ...and the most the typical L* may change over it
  std::vector<Lab> lab(px.rgb.size());
  for (size_t i = 0; i < lab.size(); ++i) lab[i] = ToLab(px.rgb[i]);
  const auto at = [&](int x, int y) { return lab[size_t(y) * px.w + x]; };
  std::vector<std::vector<uint8_t>> edge(size_t(px.h), std::vector<uint8_t>(size_t(px.w), 0));
  for (int y = 0; y + kStep < px.h; ++y)
    for (int x = 0; x < px.w; ++x) edge[y][x] = std::abs(at(x, y).l - at(x, y + kStep).l) >= kEdge;
  double widest = 0;
  int widestRow = 0;
  for (int y = 0; y + kWave <= px.h; ++y) {
    int across = 0;
    for (int x = 0; x < px.w; ++x) {
      bool any = false;
      for (int k = 0; k < kWave && !any; ++k) any = edge[y + k][x];
      across += any;
    }
    if (const double share = double(across) / px.w; share > widest) widest = share, widestRow = y;
  }
  std::vector<Lab> typical;
  for (int y = 0; y < px.h; ++y) {
    std::vector<Lab> row;
    for (int x = 0; x < px.w; ++x) row.push_back(at(x, y));
    typical.push_back(Typical(row));
  }
  double steepest = 0;
  int steepestRow = 0;
  for (int y = 0; y + kApartRows < px.h; ++y)
    if (const double d = std::abs(typical[y].l - typical[y + kApartRows].l); d > steepest) steepest = d, steepestRow = y;
  std::printf("%s: widest horizontal edge %s%% of the width (row %d); air changes by %s at most over %d rows (row %d)\n",
              file.c_str(), Fixed(100 * widest).c_str(), widestRow, Fixed(steepest).c_str(), kApartRows, steepestRow);
  if (widest > kMostAcross)
    Fail(file, "an edge runs across " + Fixed(100 * widest) + "% of the width near row " + std::to_string(widestRow) +
                   ": behind a ledge it reads as ground");
  if (steepest > kMostChange)
    Fail(file, "the air's lightness changes by " + Fixed(steepest) + " (L*) within " + std::to_string(kApartRows) +
                   " rows below row " + std::to_string(steepestRow) + ": a pit would show a floor there");
}

// The title screen's own texts are drawn over the picture (16 px): the version in black,
// the stage number in white and the key line in black; each needs its backdrop to read
// (4.5:1).
void CheckTitleTexts(const std::string& file, const Pixels& px) {
  const struct {
    const char* what;
    int left, top, right, bottom;
    bool white;
  } texts[] = {{"black version", 500, 270, 572, 286, false},
               {"white stage number", 20, 300, 140, 316, true},
               {"black key line", 20, 350, 330, 366, false}};
  for (const auto& t : texts) {
    int readable = 0, all = 0;
    for (int y = t.top; y < t.bottom; ++y)
      for (int x = t.left; x < t.right; ++x, ++all) {
        const double l = Luminance(px.rgb[size_t(y) * px.w + x]);
        readable += (t.white ? 1.05 / (l + 0.05) : (l + 0.05) / 0.05) >= 4.5;
      }
    std::printf("%s: %s %s%% readable (4.5:1)\n", file.c_str(), t.what, Fixed(100.0 * readable / all).c_str());
    if (readable < all * 95 / 100)
      Fail(file, std::string("the ") + t.what + " reads at 4.5:1 on only " + Fixed(100.0 * readable / all) + "% of its place");
  }
}

void CheckWav(const std::string& dir, const char* name) {
  const std::string file = std::string("サウンド/") + name;
  const Bytes b = Read(dir + "/" + file);
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return Fail(file, "not a RIFF WAVE file");
  if (std::string(b.begin() + 12, b.begin() + 16) != "fmt " || Le16(b, 20) != 1 || Le16(b, 22) != 1 ||
      Le32(b, 24) != 44100 || Le16(b, 34) != 16)
    return Fail(file, "not 16-bit mono PCM at 44100 Hz");
  if (std::string(b.begin() + 36, b.begin() + 40) != "data" || Le32(b, 40) + 44 != b.size() ||
      Le32(b, 4) + 8 != b.size())
    return Fail(file, "chunk sizes do not match the file");
}

// Every frame header must say MPEG-1 layer III, 44100 Hz, mono, as the game's decoder expects.
void CheckMp3(const std::string& dir, const char* name) {
  const std::string file = std::string("サウンド/") + name;
  const Bytes b = Read(dir + "/" + file);
  static const int kKbps[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  size_t at = 0, frames = 0;
  if (b.size() > 10 && b[0] == 'I' && b[1] == 'D' && b[2] == '3')
    at = 10 + (size_t(b[6] & 0x7F) << 21 | (b[7] & 0x7F) << 14 | (b[8] & 0x7F) << 7 | (b[9] & 0x7F));
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF || (b[at + 1] & 0xFE) != 0xFA) return Fail(file, "lost frame sync at byte " + std::to_string(at));
    const int kbps = kKbps[b[at + 2] >> 4];
    if (kbps == 0 || ((b[at + 2] >> 2) & 3) != 0 || (b[at + 3] >> 6) != 3)
      return Fail(file, "frame is not 44100 Hz mono with a fixed bitrate");
    at += size_t(144000 * kbps / 44100 + ((b[at + 2] >> 1) & 1));
    ++frames;
  }
  if (frames < 3) Fail(file, "has almost no audio frames");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATA_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const struct {
    const char* name;
    int w, h;
    Black black;
  } images[] = {
      {"主人公.bmp", 32, 32, Black::Required},       {"床.bmp", 32, 32, Black::Forbidden},
      {"Life1.bmp", 80, 80, Black::Required},        {"Life2.bmp", 80, 80, Black::Required},
      {"Life3.bmp", 80, 80, Black::Required},        {"ゴール.bmp", 32, 32, Black::Required},
      {"パープルコイン.bmp", 32, 32, Black::Required}, {"タイマー.bmp", 32, 32, Black::Required},
      {"ライフアップ.bmp", 32, 32, Black::Required},   {"りんご.bmp", 32, 32, Black::Required},
      {"隠しブロック.bmp", 32, 32, Black::Required},   {"針上.bmp", 32, 32, Black::Required},
      {"針下.bmp", 32, 32, Black::Required},         {"中間取得前.bmp", 32, 32, Black::Required},
      {"中間取得後.bmp", 32, 32, Black::Required},     {"上下反転.bmp", 32, 32, Black::Required},
      {"赤消滅.bmp", 32, 32, Black::Required},        {"青消滅.bmp", 32, 32, Black::Required},
      {"赤.bmp", 32, 32, Black::Required},           {"青.bmp", 32, 32, Black::Required},
      {"矢印下.bmp", 32, 32, Black::Required},        {"数字.bmp", 300, 60, Black::Required},
      {"がめおべら.bmp", 400, 300, Black::Required},   {"クリア.bmp", 300, 200, Black::Required},
      {"back01.jpg", 640, 480, Black::Forbidden},    {"back02.jpg", 640, 480, Black::Forbidden},
      {"back03.jpg", 640, 480, Black::Forbidden},    {"back04.bmp", 640, 480, Black::Forbidden},
      {"back05.jpg", 640, 480, Black::Forbidden},    {"title.jpg", 640, 480, Black::Forbidden},
      {"たいとる.bmp", 376, 166, Black::Required},
  };
  std::map<std::string, Pixels> pictures;
  for (const auto& i : images) pictures[i.name] = CheckImage(dir, i.name, i.w, i.h, i.black);
  CheckDigitCells(dir);
  for (const char* back : {"back01.jpg", "back02.jpg", "back03.jpg", "back04.bmp", "back05.jpg"})
    if (const Pixels& px = pictures[back]; px.w) {
      CheckTextContrast(std::string("画像/") + back, px);
      CheckNoGround(std::string("画像/") + back, px);
    }
  if (const Pixels& px = pictures["title.jpg"]; px.w) CheckTitleTexts("画像/title.jpg", px);
  for (const char* wav : {"monokaitoubottun.wav", "itemitemkakutokushoutakarabako.wav", "アウト音.wav"}) CheckWav(dir, wav);
  for (const char* mp3 : {"se_zunkoro_retro03.mp3", "se_zunkoro_battle09.mp3", "se_zunkoro_se_drink02.mp3",
                          "se_zunkoro_retro04.mp3", "se_zunkoro_retro16.mp3", "se_zunkoro_retro25.mp3",
                          "se_byuin.mp3", "muci_fan_01.mp3", "muci_bara_07.mp3", "ata_a47.mp3",
                          "se_zunkoro_system41.mp3", "yasashii01-061201-machideokaimono-mp3.mp3",
                          "tanoshii19-110124-jikanganai-mp3.mp3", "tanoshii20-110124-letschallenge-mp3.mp3",
                          "mus006.mp3", "hageshii04-061222-boukensyanotabidachi-mp3.mp3",
                          "hageshii42-110921-wakuseinodekaimushi-mp3.mp3"})
    CheckMp3(dir, mp3);
  return failures ? 1 : 0;
}
