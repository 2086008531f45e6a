// Checks every committed picture and sound for the format and size the game loads it with.
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t declared first
#include <fstream>
#include <iterator>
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

void CheckImage(const std::string& dir, const char* name, int w, int h, Black black) {
  const std::string file = std::string("画像/") + name;
  const Bytes b = Read(dir + "/" + file);
  if (b.empty()) return Fail(file, "missing");
  Pixels px;
  const bool jpeg = file.ends_with(".jpg");
  if (!(jpeg ? ReadJpeg(file, b, px) : ReadBmp(file, b, px))) return;
  if (px.w != w || px.h != h)
    return Fail(file, "is " + std::to_string(px.w) + "x" + std::to_string(px.h) + ", wanted " + std::to_string(w) +
                          "x" + std::to_string(h));
  size_t blacks = 0;
  for (uint32_t c : px.rgb) blacks += c == 0;
  if (black == Black::Forbidden && blacks) Fail(file, std::to_string(blacks) + " exact-black pixels would show as holes");
  if (black == Black::Required && (blacks == 0 || blacks == px.rgb.size()))
    Fail(file, "a sprite needs both see-through (exact black) and visible pixels");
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

// A gap in the floor shows the bottom two tile rows of the background: they must be
// dark, so the gap reads as a drop rather than as lower ground.
void CheckPitShade(const std::string& dir, const char* name) {
  const std::string file = std::string("画像/") + name;
  Pixels px;
  const Bytes b = Read(dir + "/" + file);
  if (b.empty() || !(file.ends_with(".jpg") ? ReadJpeg(file, b, px) : ReadBmp(file, b, px)) || px.h < 64) return;
  uint64_t luma = 0;
  for (int y = px.h - 64; y < px.h; ++y)
    for (int x = 0; x < px.w; ++x) {
      const uint32_t c = px.rgb[size_t(y) * px.w + x];
      luma += (299 * (c >> 16) + 587 * (c >> 8 & 0xFF) + 114 * (c & 0xFF)) / 1000;
    }
  const uint64_t mean = luma / (uint64_t(px.w) * 64);
  if (mean > 100) Fail(file, "the bottom band is light (mean luma " + std::to_string(mean) + "): a pit would look like ground");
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
  for (const auto& i : images) CheckImage(dir, i.name, i.w, i.h, i.black);
  CheckDigitCells(dir);
  for (const char* back : {"back01.jpg", "back02.jpg", "back03.jpg", "back04.bmp", "back05.jpg"}) CheckPitShade(dir, back);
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
