// The stage renderer on a fixture stage drawn with flat-colour fixture pictures.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support.h"
#include "tools/headless/runner.h"
#include "tools/stageview/stageview.h"

namespace {

constexpr uint32_t kSky = 0x646464;     // the background picture of stages 1 to 5
constexpr uint32_t kFloor = 0xC80000;
constexpr uint32_t kGoal = 0x0000C8;
constexpr uint32_t kHero = 0x00C800;
constexpr uint32_t kCoin = 0xFFFF00;    // its left half is black, so see-through
constexpr uint32_t kFlat = 0x4A6A8A;    // the renderer's own, without a picture

struct StageView : ::testing::Test {
  DataDir data{false};
  std::string errors;

  static void SetUpTestSuite() { SDL_Init(0); }

  // A w x h BMP of one colour, with its left `blackColumns` black.
  void Picture(const std::string& name, int w, int h, uint32_t rgb, int blackColumns = 0) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, rgb);
    SDL_Rect black{0, 0, blackColumns, h};
    SDL_FillRect(s, &black, 0);
    data.WriteFile("画像/" + name, "");
    std::string path = data.path + "/画像/" + name;
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0);
    SDL_FreeSurface(s);
  }
  void SetUp() override {
    Picture("床.bmp", 32, 32, kFloor);
    Picture("ゴール.bmp", 32, 32, kGoal);
    Picture("主人公.bmp", 32, 32, kHero);
    Picture("パープルコイン.bmp", 32, 32, kCoin, 16);
    Picture("back01.jpg", 640, 480, kSky);  // SDL_image goes by the content, not the name
  }
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "sorakake-stageview");
    CapturedRun run =
        RunCaptured([](int argc, char** argv, std::FILE*, std::FILE* err) { return RunStageView(argc, argv, err); }, args);
    errors = run.err;
    return run.status;
  }
  std::string Out() const { return data.path + "/out.png"; }
};

// The written PNG as 0xRRGGBB pixels.
struct Png {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  explicit Png(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    w = s->w;
    h = s->h;
    for (int y = 0; y < h; ++y) {
      const uint32_t* line = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < w; ++x) pixels.push_back(line[x] & 0xFFFFFF);
    }
    SDL_FreeSurface(s);
  }
  uint32_t At(int x, int y) const { return pixels.at(static_cast<size_t>(y) * w + x); }
};

const char* const kStage =
    "time: 10s\n"
    "---\n"
    "....\n"
    ".So.\n"
    "##G#\n";

TEST_F(StageView, DrawsTilesPlayerAndBackgroundWithTheGamePictures) {
  data.WriteFile("stage1.map", kStage);
  ASSERT_EQ(Run({"--data", data.path, data.path + "/stage1.map", Out()}), 0) << errors;
  Png png(Out());
  ASSERT_EQ(png.w, 128);
  ASSERT_EQ(png.h, 96);
  EXPECT_EQ(png.At(16, 16), kSky);
  EXPECT_EQ(png.At(48, 48), kHero);   // the player stands on the start tile
  EXPECT_EQ(png.At(72, 48), kSky);    // the coin's black half is not drawn
  EXPECT_EQ(png.At(88, 48), kCoin);
  EXPECT_EQ(png.At(16, 80), kFloor);
  EXPECT_EQ(png.At(80, 80), kGoal);
  EXPECT_EQ(png.At(127, 95), kFloor);
}

TEST_F(StageView, ReadsCompiledStagesAndFallsBackToAFlatColour) {
  // No stage number in the name: no background picture.
  data.WriteFile("fixture.txt", "3,2,600\n255,128,255,\n1,1,1,\n");
  ASSERT_EQ(Run({"--data", data.path, data.path + "/fixture.txt", Out()}), 0) << errors;
  Png png(Out());
  ASSERT_EQ(png.w, 96);
  ASSERT_EQ(png.h, 64);
  EXPECT_EQ(png.At(5, 5), kFlat);
  EXPECT_EQ(png.At(40, 20), kHero);
  EXPECT_EQ(png.At(90, 40), kFloor);
}

TEST_F(StageView, WindowAndScale) {
  data.WriteFile("stage1.map", kStage);
  ASSERT_EQ(Run({"--data", data.path, "--window", "1,1,2,2", data.path + "/stage1.map", Out()}), 0) << errors;
  Png window(Out());
  ASSERT_EQ(window.w, 64);
  ASSERT_EQ(window.h, 64);
  EXPECT_EQ(window.At(16, 16), kHero);
  EXPECT_EQ(window.At(48, 48), kGoal);
  EXPECT_EQ(window.At(16, 48), kFloor);

  ASSERT_EQ(Run({"--data", data.path, "--scale", "2", data.path + "/stage1.map", Out()}), 0) << errors;
  Png half(Out());
  ASSERT_EQ(half.w, 64);
  ASSERT_EQ(half.h, 48);
  EXPECT_EQ(half.At(8, 40), kFloor);
  EXPECT_EQ(half.At(24, 24), kHero);
  EXPECT_EQ(half.At(36, 24), kSky);
  EXPECT_EQ(half.At(44, 24), kCoin);

  // Each pixel is the mean of its block: two of sky and one of coin here.
  ASSERT_EQ(Run({"--data", data.path, "--scale", "3", data.path + "/stage1.map", Out()}), 0) << errors;
  Png third(Out());
  ASSERT_EQ(third.w, 42);
  ASSERT_EQ(third.h, 32);
  EXPECT_EQ(third.At(26, 16), 0x979742u);
}

TEST_F(StageView, MarkersShowWhatTheGameDoesNotDraw) {
  data.WriteFile("stage1.map",
                 "time: 10s\nidea: 7,6\n---\n"
                 "........\n"
                 ".S.W?@K.\n"
                 "....d...\n"
                 "........\n"
                 "........\n"
                 "........\n"
                 "........\n"
                 "########\n");
  ASSERT_EQ(Run({"--data", data.path, "--markers", data.path + "/stage1.map", Out()}), 0) << errors;
  Png png(Out());
  ASSERT_EQ(png.w, 256);
  EXPECT_EQ(png.At(32, 60), 0x00FF00u);   // start: left edge of its outline
  EXPECT_EQ(png.At(96, 60), 0xFF00FFu);   // invisible wall
  EXPECT_EQ(png.At(128, 60), 0xFF8000u);  // hidden block
  EXPECT_EQ(png.At(160, 60), 0x00FFFFu);  // camera anchor
  EXPECT_EQ(png.At(192, 60), 0xFFFF00u);  // checkpoint
  // The drop apple at (128, 64) goes off for a player whose corner is 32 to
  // 160 px below it and at most 31 px to either side.
  EXPECT_EQ(png.At(128 - 31, 64 + 100), 0xFF3030u);
  EXPECT_EQ(png.At(128 + 31, 64 + 100), 0xFF3030u);
  EXPECT_EQ(png.At(128, 64 + 32), 0xFF3030u);
  EXPECT_EQ(png.At(128, 64 + 160), 0xFF3030u);
  EXPECT_EQ(png.At(128 - 40, 64 + 100), kSky);
  // The idea cell (row 7, column 6): an outline inside the floor tile.
  EXPECT_EQ(png.At(192 + 5, 224 + 24), 0xFF2080u);
  EXPECT_EQ(png.At(192 + 26, 224 + 24), 0xFF2080u);
  EXPECT_EQ(png.At(192 + 10, 224 + 24), kFloor);
  EXPECT_EQ(png.At(160 + 5, 224 + 16), kFloor);
}

TEST_F(StageView, RefusesBadArgumentsAndInputs) {
  data.WriteFile("stage1.map", kStage);
  const std::string map = data.path + "/stage1.map";
  EXPECT_EQ(Run({map}), 2);
  EXPECT_EQ(Run({"--scale", "0", map, Out()}), 2);
  EXPECT_EQ(Run({"--window", "1,1,0,2", map, Out()}), 2);
  EXPECT_EQ(Run({"--window", "1,1,2", map, Out()}), 2);
  EXPECT_EQ(Run({"--window", "299,1,2,2x", map, Out()}), 2);
  EXPECT_EQ(Run({"--glow", map, Out()}), 2);

  EXPECT_EQ(Run({"--data", data.path, data.path + "/missing.map", Out()}), 1);
  EXPECT_NE(errors.find("cannot read"), std::string::npos) << errors;
  data.WriteFile("stage2.map", "time: 10s\n---\n.S.\n.Z.\n");
  EXPECT_EQ(Run({"--data", data.path, data.path + "/stage2.map", Out()}), 1);
  EXPECT_NE(errors.find("stage2.map:4:2: unknown tile character 'Z'"), std::string::npos) << errors;
  EXPECT_EQ(Run({"--data", data.path + "/nothing", map, Out()}), 1);
  EXPECT_EQ(Run({"--data", data.path, map, data.path + "/no/such/folder/out.png"}), 1);
  EXPECT_NE(errors.find("cannot write"), std::string::npos) << errors;
}

}  // namespace
