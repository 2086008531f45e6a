// Files the game reads: only regular files under the data root, never
// blocking, never more than a cap, and picture and sound headers checked
// before any decoder sees them. The headless backend refuses what the real
// game refuses, so traces and the real game agree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "gameplay/gameplay.h"
#include "platform/common/asset_checks.h"
#include "platform/common/data_files.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "presentation/presentation.h"
#include "stagemodel/stage.h"
#include "tests/support.h"

namespace fs = std::filesystem;

namespace {

using assetchecks::Verdict;

// Each int is cut to its low byte.
std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// Put16 and Put32 write little-endian, as BMP and WAV headers store their numbers.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (v >> (8 * i)) & 0xFF;
}

// 54 bytes: a 14-byte file header, then an info header whose size at offset 14 picks the layout. A
// size of 12 stores 16-bit width and height at 18 and 20; any other size stores 32-bit values at
// 18 and 22.
std::vector<uint8_t> Bmp(int32_t w, int32_t h, uint32_t infoSize = 40) {
  std::vector<uint8_t> b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 14, infoSize);
  if (infoSize == 12) {
    Put16(b, 18, static_cast<uint32_t>(w));
    Put16(b, 20, static_cast<uint32_t>(h));
  } else {
    Put32(b, 18, static_cast<uint32_t>(w));
    Put32(b, 22, static_cast<uint32_t>(h));
  }
  return b;
}

// SOI, an APP0 segment, then a baseline frame header of w x h.
std::vector<uint8_t> Jpeg(int w, int h) {
  std::vector<uint8_t> b = Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x0B, 0x08});
  // The frame header stores the height, then the width, each as a big-endian 16-bit number.
  b.push_back(static_cast<uint8_t>(h >> 8));
  b.push_back(static_cast<uint8_t>(h));
  b.push_back(static_cast<uint8_t>(w >> 8));
  b.push_back(static_cast<uint8_t>(w));
  b.insert(b.end(), {0x01, 0x01, 0x11, 0x00});
  return b;
}

// A 44-byte PCM header: format tag 1, byte rate rate * align, and an empty data chunk.
std::vector<uint8_t> Wav(uint32_t channels, uint32_t rate, uint32_t align, uint32_t bits) {
  std::vector<uint8_t> b(44, 0);
  std::memcpy(b.data(), "RIFF", 4);
  Put32(b, 4, 36);
  std::memcpy(b.data() + 8, "WAVE", 4);
  std::memcpy(b.data() + 12, "fmt ", 4);
  Put32(b, 16, 16);
  Put16(b, 20, 1);
  Put16(b, 22, channels);
  Put32(b, 24, rate);
  Put32(b, 28, rate * align);
  Put16(b, 32, align);
  Put16(b, 34, bits);
  std::memcpy(b.data() + 36, "data", 4);
  return b;
}

TEST(AssetChecks, PictureHeadersAreJudgedBeforeDecoding) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Verdict verdict;
  };
  // 4096 pixels per side is the limit, and a negative height (a top-down bitmap) is fine. Unknown
  // comes back for bytes the checks do not recognise, including a JPEG cut before its first
  // segment ends.
  const Case cases[] = {
      {"a tile-sized bitmap", Bmp(32, 32), Verdict::Fine},
      {"a top-down bitmap", Bmp(640, -480), Verdict::Fine},
      {"the largest side allowed", Bmp(4096, 1), Verdict::Fine},
      {"one pixel more", Bmp(4097, 1), Verdict::Refused},
      {"a huge bitmap", Bmp(20000, 20000), Verdict::Refused},
      {"a bitmap of no width", Bmp(0, 32), Verdict::Refused},
      {"an old-style bitmap", Bmp(60000, 60000, 12), Verdict::Refused},
      {"a cut-off bitmap", Bytes({'B', 'M', 0, 0}), Verdict::Refused},
      {"a screen-sized JPEG", Jpeg(640, 480), Verdict::Fine},
      {"a huge JPEG", Jpeg(20000, 20000), Verdict::Refused},
      {"a JPEG with no frame before its data", Bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}), Verdict::Refused},
      {"a JPEG cut inside its first segment", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x10, 0x00}), Verdict::Unknown},
      {"not a picture at all", Bytes({'h', 'e', 'l', 'l', 'o'}), Verdict::Unknown},
      {"nothing", {}, Verdict::Unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(assetchecks::CheckPicture(c.bytes.data(), c.bytes.size()).verdict, c.verdict) << c.what;
  }
}

TEST(AssetChecks, WavHeadersThatADecoderWouldDivideByAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    Verdict verdict;
  };
  std::vector<uint8_t> noFormat = Wav(2, 44100, 4, 16);
  // Renaming the "fmt " chunk means no format chunk can be found.
  std::memcpy(noFormat.data() + 12, "junk", 4);
  std::vector<uint8_t> cutFormat = Wav(2, 44100, 4, 16);
  // Cutting the file to 30 bytes ends it inside the format chunk, whose body runs from byte 20 to
  // 36.
  cutFormat.resize(30);
  const Case cases[] = {
      {"CD stereo", Wav(2, 44100, 4, 16), Verdict::Fine},
      {"zero channels", Wav(0, 44100, 4, 16), Verdict::Refused},
      {"zero rate", Wav(1, 0, 2, 16), Verdict::Refused},
      {"zero block size", Wav(1, 44100, 0, 16), Verdict::Refused},
      {"zero bits", Wav(1, 44100, 2, 0), Verdict::Refused},
      {"sixty channels", Wav(60, 44100, 120, 16), Verdict::Refused},
      {"no format chunk", noFormat, Verdict::Refused},
      {"a cut-off format chunk", cutFormat, Verdict::Refused},
      {"an MP3 (the decoder checks its own)", Bytes({0xFF, 0xFB, 0x90, 0x00}), Verdict::Unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(assetchecks::CheckSound(c.bytes.data(), c.bytes.size()).verdict, c.verdict) << c.what;
  }
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Each hostile file stands in for a picture, a sound and a stage file at once.
struct Hostile {
  const char* what;
  void (*make)(const fs::path& path);
};
const Hostile kHostile[] = {
    {"a directory", [](const fs::path& p) { fs::create_directories(p); }},
    {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
    {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    {"a file over the cap", [](const fs::path& p) {
       std::ofstream(p, std::ios::binary).close();
       fs::resize_file(p, static_cast<uintmax_t>(datafiles::kMaxFileBytes) + 1);  // sparse: no disk used
     }},
};

TEST(DataFiles, OnlyRegularFilesWithinTheCapAreRead) {
  for (const Hostile& h : kHostile) {
    DataDir data(false);
    const fs::path path = fs::path(data.path) / "thing";
    // make uses ASSERT inside the lambda, which only returns from the lambda, so a failed FIFO
    // would let the loop go on.
    h.make(path);
    datafiles::SetRoot(data.path.c_str());
    std::vector<uint8_t> bytes;
    datafiles::Refusal refusal;
    EXPECT_FALSE(datafiles::ReadWhole("thing", bytes, refusal)) << h.what;
    // Every refusal must carry a non-empty reason.
    EXPECT_STRNE(refusal.why, "") << h.what;
    // Opening by handle refuses the same entries that reading whole does.
    EXPECT_LT(datafiles::OpenHandle("thing", refusal), 0) << h.what;
  }
  DataDir data(false);
  data.WriteFile("ok", "abc");
  datafiles::SetRoot(data.path.c_str());
  std::vector<uint8_t> bytes;
  datafiles::Refusal refusal;
  ASSERT_TRUE(datafiles::ReadWhole("ok", bytes, refusal));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
  EXPECT_FALSE(datafiles::ReadWhole("absent", bytes, refusal));
  EXPECT_STREQ(refusal.why, "missing");
  // The datafiles root is shared global state, so it is reset to "." for whatever runs next.
  datafiles::SetRoot(".");
}

TEST(DataFiles, HostileAssetsAndStagesLoadAsMissingOnTheHeadlessBackend) {
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(h.what);
    DataDir data(false);
    const fs::path root(data.path);
    const std::string picture = ImageFilePaths()[0], sound = kSoundPaths[0];
    // The same hostile entry stands at the first picture's path, the first sound's path and stage
    // 3's file.
    for (const std::string& path : {picture, sound, StageFile(3)}) {
      fs::create_directories((root / fs::u8path(path)).parent_path());
      h.make(root / fs::u8path(path));
    }
    HeadlessReset();
    SetDataRoot(data.path.c_str());
    EXPECT_EQ(LoadImage(picture.c_str(), 0), -1);
    EXPECT_EQ(LoadSound(sound.c_str(), 3, -1), -1);
    auto stage = std::make_unique<Stage>();
    // The header is seeded with 7, 8 and 9 so the test can see that a refused load leaves it
    // untouched.
    stage->header = {7, 8, 9};
    LoadStage(*stage, 3);
    EXPECT_EQ(stage->header.width, 7) << "a refused stage keeps the header, as a missing one does";
    // 255 is the grid value the test expects after a refused load.
    EXPECT_EQ(stage->grid.cells[0], 255);
  }
  SetDataRoot(".");
  HeadlessReset();
}

TEST(DataFiles, HeadersTheRealGameRefusesAreRefusedHeadlessToo) {
  DataDir data(false);
  const fs::path root(data.path);
  WriteBytes(root / "big.bmp", Bmp(20000, 20000));
  WriteBytes(root / "fine.bmp", Bmp(32, 32));
  WriteBytes(root / "mute.wav", Wav(0, 44100, 4, 16));
  WriteBytes(root / "fine.wav", Wav(2, 44100, 4, 16));
  HeadlessReset();
  SetDataRoot(data.path.c_str());
  EXPECT_EQ(LoadImage("big.bmp", 0), -1);
  EXPECT_GE(LoadImage("fine.bmp", 0), 0);
  int strip[10];
  EXPECT_EQ(LoadImageStrip("big.bmp", 10, 10, 1, 30, 60, strip, 0), -1);
  // A refused strip sets every slot to -1, and the last of the ten is checked for it.
  EXPECT_EQ(strip[9], -1);
  EXPECT_EQ(LoadSound("mute.wav", 3, -1), -1);
  EXPECT_GE(LoadSound("fine.wav", 3, -1), 0);
  SetDataRoot(".");
  HeadlessReset();
}

// A stage file is read whole, across as many reads as it takes, but never
// past the cap, even when the file holds more than its size said at the open.
TEST(DataFiles, AStageFileIsReadWholeUpToTheCap) {
  DataDir data(false);
  const std::string header = "2,1,60\n";
  // More than 8 MiB of spaces between the header and the row: the file still loads whole, across
  // many reads.
  data.WriteStage(1, header + std::string(size_t{8} << 20, ' ') + "1,128,\n");
  HeadlessReset();
  SetDataRoot(data.path.c_str());
  auto stage = std::make_unique<Stage>();
  LoadStage(*stage, 1);
  EXPECT_EQ(stage->grid.cells[0], 1);
  EXPECT_EQ(stage->grid.cells[1], 128);

  // A served file is not sized at the open, as a growing one is not.
  std::string beyond = header + std::string(kMaxStageFileBytes - header.size(), ' ') + "1,128,\n";
  HeadlessServeFile(StageFile(1), std::move(beyond));
  LoadStage(*stage, 1);
  EXPECT_EQ(stage->header.width, 2);
  // The header inside the cap is read, but the row past it is not, so cells[0] keeps 255.
  EXPECT_EQ(stage->grid.cells[0], 255) << "read past the cap";
  SetDataRoot(".");
  HeadlessReset();
}

TEST(DataFiles, ServedFilesStandInForTheDisk) {
  DataDir data(false);
  data.WriteStage(2, "1,1,60\n1,\n");
  HeadlessReset();
  SetDataRoot(data.path.c_str());
  // The served text overrides the file on disk at the same path, which would give width 1 and
  // limit 60.
  HeadlessServeFile(StageFile(2), "2,1,90\n128,1,\n");
  auto stage = std::make_unique<Stage>();
  LoadStage(*stage, 2);
  EXPECT_EQ(stage->header.width, 2);
  EXPECT_EQ(stage->header.timeLimit, 90);
  EXPECT_EQ(stage->grid.cells[0], 128);
  HeadlessReset();  // forgets what it served
  LoadStage(*stage, 2);
  EXPECT_EQ(stage->header.timeLimit, 60);
  SetDataRoot(".");
}

}  // namespace
