// Pictures and sounds as a decoding backend reads them (the browser's, and
// any other that hands bytes to a decoder): file rules first, then the header,
// and the reason for the log whenever a file loads as missing.
#include "platform/common/asset_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/common/data_files.h"
#include "tools/scratch/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

using assetread::Kind;

// A scratch folder that is the data root while it lives.
struct Folder : ScratchFolder {
  Folder() : ScratchFolder("assets") { datafiles::SetRoot(path.c_str()); }
  ~Folder() { datafiles::SetRoot("."); }
};

// A bitmap header of w x h (the rest of the file does not matter here).
std::string Bmp(uint32_t w, uint32_t h) {
  std::string b(54, '\0');
  b[0] = 'B';
  b[1] = 'M';
  b[14] = 40;
  std::memcpy(&b[18], &w, 4);
  std::memcpy(&b[22], &h, 4);
  return b;
}

TEST(AssetFiles, WhatLoadsAndWhyTheRestDoesNot) {
  Folder folder;
  fs::create_directories(folder.path / fs::u8path("画像"));
  folder.Write("画像/tile.bmp", Bmp(32, 32));
  folder.Write("画像/huge.bmp", Bmp(100000, 32));
  folder.Write("画像/empty.bmp", "");
  folder.Write("jump.wav", std::string("RIFF\x04\0\0\0WAVE", 12));
  folder.Write("jump.mp3", "ID3 anything the browser will judge");
  ASSERT_EQ(mkfifo((folder.path / "pipe.mp3").c_str(), 0600), 0);

  struct Case {
    const char* path;
    Kind kind;
    bool loads;
    const char* why;
  };
  const Case cases[] = {
      {"画像/tile.bmp", Kind::Picture, true, ""},
      {"jump.mp3", Kind::Sound, true, ""},  // no header check of its kind: the decoder decides
      {"画像/missing.bmp", Kind::Picture, false, "missing"},
      {"画像/huge.bmp", Kind::Picture, false, "larger than any picture the game draws"},
      {"画像/empty.bmp", Kind::Picture, false, "empty"},
      {"jump.wav", Kind::Sound, false, "no format chunk"},
      {"pipe.mp3", Kind::Sound, false, "not a regular file"},
      {"画像", Kind::Picture, false, "not a regular file"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes;
    const char* why = "unset";
    EXPECT_EQ(assetread::ReadChecked(c.path, c.kind, bytes, why), c.loads) << c.path;
    EXPECT_STREQ(why, c.why) << c.path;
    if (c.loads) {
      EXPECT_FALSE(bytes.empty()) << c.path;
    }
  }
}

}  // namespace
