// The camera, the play screen's drawing and the volume keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/app.h"
#include "platform/headless/headless.h"
#include "presentation/presentation.h"
#include "stagemodel/tiles.h"
#include "tests/support.h"

namespace {

// Each test starts from a reset game with an empty grid and a 100 by 20 tile header; Camera only
// moves the player and runs UpdateCamera, so results depend on whatever header and anchors a test
// has set first.
struct CameraTest : ::testing::Test {
  std::unique_ptr<Game> game = std::make_unique<Game>();
  void SetUp() override {
    ResetGame(*game);
    ClearStage(game->stage);
    game->stage.header = {100, 20, 600};
  }
  // Cells are row-major with a stride of kGridCols, so row and col must lie inside the grid.
  void Anchor(int row, int col) { game->stage.grid.cells[row * kGridCols + col] = TILE_CAMERA_ANCHOR; }
  std::pair<int, int> Camera(int x, int y) {
    game->play.x = x;
    game->play.y = y;
    UpdateCamera(*game);
    return {game->play.cameraX, game->play.cameraY};
  }
};

// Two offsets are visible in these cases: following the player, the camera sits 304 behind on each
// axis (1000, 320 gives 696, 16), clamped to 0 and to 100 * 32 - 640 = 2560 and 20 * 32 - 480 =
// 160. A found anchor at (row, col) gives col * 32 - 32 and row * 32 - 224 unclamped, as {12, 20}
// gives 608, 160. With the 15 by 10 header both upper limits are 15 * 32 - 640 = -160 and 10 * 32
// - 480 = -160, and they win over the clamp to 0.
TEST_F(CameraTest, FollowsClampsAndObeysTheLastAnchorInTheWindow) {
  struct Case {
    int x, y;
    std::vector<std::pair<int, int>> anchors;
    std::pair<int, int> camera;
    StageHeader header = {100, 20, 600};
  };
  const Case cases[] = {
      {1000, 320, {}, {696, 16}},
      {100, 100, {}, {0, 0}},
      {3000, 600, {}, {2560, 160}},
      {1000, 320, {{4, 30}, {12, 20}}, {608, 160}},
      {1000, 320, {{12, 20}, {12, 25}}, {768, 160}},
      {1000, 320, {{12, 34}}, {696, 16}},
      {200, 100, {{3, 0}}, {-32, -128}},
      {200, 100, {}, {-160, -160}, {15, 10, 0}},
      {2864, 320, {}, {2560, 16}},     // x - 304 exactly at the right limit
      {2865, 320, {}, {2560, 16}},
      {500, -8, {}, {196, 0}},         // above the top: row 0 is searched
      {500, -8, {{8, 0}}, {-32, 32}},
      {1000, 320, {{10, 12}}, {352, 96}},   // 19 columns to the left: found
      {1000, 320, {{10, 11}}, {696, 16}},   // 20 to the left: not
      {1000, 320, {{10, 33}}, {1024, 96}},  // 2 to the right: found
      {1000, 320, {{10, 34}}, {696, 16}},
      {1000, 320, {{18, 12}, {2, 33}}, {352, 352}},  // the lower row wins
      {1000, 320, {{19, 31}, {1, 31}}, {696, 16}},   // rows 2 to 18 only
      {100, 1000, {{0, 0}}, {0, 160}},              // cut window, nothing beyond the grid
  };
  // The stage is cleared for every case so anchors from an earlier case cannot fall inside a later
  // window.
  for (const Case& c : cases) {
    ClearStage(game->stage);
    game->stage.header = c.header;
    for (auto [row, col] : c.anchors) Anchor(row, col);
    EXPECT_EQ(Camera(c.x, c.y), c.camera) << c.x << ", " << c.y;
  }
}

TEST_F(CameraTest, StageExactlyOneScreenWideNeverScrolls) {
  // 20 columns of 32 pixels equal the 640-pixel screen, so the upper limit is exactly 0.
  game->stage.header = {20, 15, 600};
  EXPECT_EQ(Camera(600, 400).first, 0);
  game->stage.header = {INT32_MIN, INT32_MIN, 0};
  auto [x, y] = Camera(0, 0);  // absurd headers saturate instead of overflowing
  EXPECT_EQ(x, INT32_MIN);
  EXPECT_EQ(y, INT32_MIN);
}

// Player and anchor in the last row and column: 99 * 32 - 224 = 92 * 32, so the window reaches the
// grid's last cells without missing them; the anchor at (0, 0) is found from the grid's first
// cell.
TEST_F(CameraTest, AnchorsAtTheGridEdgesAreFound) {
  game->stage.header = {300, 100, 600};
  Anchor(99, 299);
  EXPECT_EQ(Camera(9568, 3168), std::make_pair(298 * 32, 92 * 32));
  ClearStage(game->stage);
  Anchor(0, 0);
  EXPECT_EQ(Camera(0, 0), std::make_pair(-32, -224));
}

TEST(PlayScreen, CountersAndPicturesAreDrawnWhereTheyBelong) {
  DataDir data;
  data.WriteStage(1, StageText({"..........", "S.........", "##########"}, 3601));
  Trace t = RunTrace(data, "1 Enter\n1\n", {"--draws"});
  const std::string& line = t.Frame(2).line;
  // 3600 frames left shows 0 6 0 at (300..390, 20..80).
  EXPECT_NE(line.find("[\"image\",\"画像/数字.bmp#0\",300,20,330,80,1],"
                      "[\"image\",\"画像/数字.bmp#6\",330,20,360,80,1],"
                      "[\"image\",\"画像/数字.bmp#0\",360,20,390,80,1]"),
            std::string::npos);
  // rfind from the start of the draws array returns that same position only if the background
  // entry begins there, proving it is drawn first.
  EXPECT_EQ(line.rfind("\"draws\":[[\"image\",\"画像/back01.jpg\",0,0,640,480,1],", line.find("\"draws\"")),
            line.find("\"draws\""));
  EXPECT_NE(line.find("[\"image\",\"画像/主人公.bmp\",320,416,352,448,1]"), std::string::npos) << line;
  EXPECT_EQ(line.find("Life"), std::string::npos);  // one life: no icon
}

TEST(PlayScreen, LifeIconsGameOverClearAndCoins) {
  DataDir data;
  auto game = GameWithAssets(data);
  ClearStage(game->stage);
  game->play.timeLeft = -1;  // no clock
  struct Case {
    int lives, cleared, coins;
    std::vector<std::string> hud;  // after the background and the player
  };
  const Case cases[] = {
      {1, 0, 0, {}},
      {2, 0, 7, {"Life1.bmp", "Life2.bmp", "数字.bmp#0", "数字.bmp#0", "数字.bmp#7"}},
      {3, 0, 100, {"Life1.bmp", "Life2.bmp", "Life3.bmp", "数字.bmp#1", "数字.bmp#0", "数字.bmp#0"}},
      {0, 1, 1234, {"がめおべら.bmp", "クリア.bmp", "数字.bmp#2", "数字.bmp#3", "数字.bmp#4"}},
      {-1, 0, 0, {"がめおべら.bmp"}},
  };
  for (const Case& c : cases) {
    game->play.lives = c.lives;
    game->play.cleared = c.cleared;
    game->play.coins = c.coins;
    DrawPlayScreen(*game);
    std::vector<HeadlessDraw> draws = HeadlessTakeDraws();
    // Entries 0 and 1 are the background and the player, so at least two must exist before the HUD
    // is sliced off.
    ASSERT_GE(draws.size(), 2u);
    std::vector<std::string> hud;
    // The shared folder prefix is dropped so the cases list only file names; coins show three
    // digits, so 1234 draws 2 3 4.
    for (size_t i = 2; i < draws.size(); ++i) hud.push_back(draws[i].text.substr(std::string("画像/").size()));
    EXPECT_EQ(hud, c.hud) << "lives " << c.lives;
  }
  // Three lives and a clear: life icons step 20 pixels left from 510, and the clear picture
  // follows as the sixth draw.
  game->play.lives = 3;
  game->play.cleared = 1;
  DrawPlayScreen(*game);
  std::vector<HeadlessDraw> draws = HeadlessTakeDraws();
  auto rect = [](const HeadlessDraw& d) { return std::vector<int>{d.x1, d.y1, d.x2, d.y2, d.transparent}; };
  EXPECT_EQ(rect(draws[2]), (std::vector<int>{510, 10, 590, 90, 1}));
  EXPECT_EQ(rect(draws[3]), (std::vector<int>{490, 10, 570, 90, 1}));
  EXPECT_EQ(rect(draws[4]), (std::vector<int>{470, 10, 550, 90, 1}));
  EXPECT_EQ(rect(draws[5]), (std::vector<int>{170, 200, 470, 400, 1}));
  // Headless state is reset so the leftover draw list and key state do not leak into other tests.
  HeadlessReset();
}

TEST(PlayScreen, VisibleCellsFollowTheCamera) {
  DataDir data;
  auto game = GameWithAssets(data);
  ClearStage(game->stage);
  game->stage.header = {300, 100, 0};
  // Every cell is floor, so each visible cell draws one floor tile and the tile count equals
  // columns times rows.
  for (int32_t& cell : game->stage.grid.cells) cell = TILE_FLOOR;
  game->play.timeLeft = -1;
  struct Case {
    int cameraX, cameraY;
    int firstScreenX, columns, rows;
  };
  const Case cases[] = {
      {640, 0, 0, 21, 16},     // columns 20 to 40, the last wholly off screen
      {696, 0, -24, 21, 16},   // columns 21 to 41
      {-160, 0, 160, 16, 16},  // no tiles left of the stage
      {-16, 0, 16, 21, 16},    // first column 0 by truncation
      {9500, 3150, -28, 4, 2}, // the grid ends
  };
  // For 696 the first column is 696 / 32 = 21 at screen x 21 * 32 - 696 = -24; for 9500, 3150 it
  // is column 296 and row 98, leaving 4 columns and 2 rows of the 300 by 100 grid.
  for (const Case& c : cases) {
    game->play.cameraX = c.cameraX;
    game->play.cameraY = c.cameraY;
    DrawPlayScreen(*game);
    std::vector<HeadlessDraw> draws = HeadlessTakeDraws();
    int tiles = 0, minX = INT32_MAX;
    // Only floor draws are counted; minX is the screen x of the leftmost visible column.
    for (const HeadlessDraw& d : draws) {
      if (d.text != "画像/床.bmp") continue;
      ++tiles;
      minX = std::min(minX, d.x1);
    }
    EXPECT_EQ(tiles, c.columns * c.rows) << c.cameraX;
    EXPECT_EQ(minX, c.firstScreenX) << c.cameraX;
  }
  HeadlessReset();
}

TEST(Volume, KeysClampRepeatAndShowTheTexts) {
  DataDir data;
  data.WriteStage(1, StageText({"..........", "S.........", "##########"}, 6000));
  // From 5: six U presses to 0 and one more still shows; I then raises.
  Trace down = RunTrace(data, "1 Enter\n1\n60 U\n1\n1 U I\n", {"--draws"});
  // Frame is 1-based, so this is the frame before the last: after sixty held U presses and an idle
  // frame the volume has reached 0.
  EXPECT_EQ(down.Frame(down.frames.size() - 1)["bgmVolume"], 0);
  EXPECT_EQ(down.frames.back()["bgmVolume"], 1);  // U clamps at 0 before I adds 1
  EXPECT_EQ(down.frames.back()["volumeShowTimer"], 180);
  EXPECT_NE(down.frames.back().line.find("[\"text\",0,420,\"BGM音量：1\",0,0,0],[\"text\",0,440,\"効果音音量：10\",0,0,0]"),
            std::string::npos);
  Trace up = RunTrace(data, "1 Enter\n1\n60 P\n");
  // Held P repeats on counters 1, 7, ..., 55, which is ten steps, so 10 becomes 20.
  EXPECT_EQ(up.frames.back()["seVolume"], 20);  // on counters 1, 7, ..., 55
  int effectVolumeCalls = 0;
  // No call in the last frame's audio log starts with volume.
  for (const std::string& call : up.frames.back().Strings("audio")) effectVolumeCalls += call.find("volume") == 0;
  EXPECT_EQ(effectVolumeCalls, 0);
  EXPECT_EQ(up.Frame(3).Strings("audio").size(), 14u);  // all effects, in order
  // One O press lowers the effect volume to 9 and starts a 180-frame display: the text is still
  // drawn 179 frames later and gone at 180.
  Trace shown = RunTrace(data, "1 Enter\n1\n1 O\n185\n", {"--draws"});
  EXPECT_EQ(shown.Frame(3)["volumeShowTimer"], 180);
  EXPECT_NE(shown.Frame(3 + 179).line.find("効果音音量：9"), std::string::npos);
  EXPECT_EQ(shown.Frame(3 + 180).line.find("効果音音量"), std::string::npos);
}

TEST(Volume, KeysDoNothingOnTheTitleOrWhileHalted) {
  DataDir data;
  data.WriteStage(1, StageText({"..........", "S.........", "##########"}, 6000));
  Trace title = RunTrace(data, "1 I\n1\n1 P\n");
  EXPECT_EQ(title.frames.back()["bgmVolume"], 5);
  EXPECT_EQ(title.frames.back()["seVolume"], 10);
  Trace dead = RunTrace(data, "1 Enter\n1\n1 K\n1\n1 I P\n");
  EXPECT_EQ(dead.frames.back()["bgmVolume"], 5);
  EXPECT_EQ(dead.frames.back()["volumeShowTimer"], 0);
}

TEST(Volume, BothBoundsHoldAt255AndZero) {
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  SetStartValues(*game);
  HeadlessReset();
  game->app.bgmVolume = 255;
  game->app.seVolume = 0;
  game->keys.count[KEY_I] = 1;
  game->keys.count[KEY_O] = 7;
  HandleVolumeKeys(*game);
  EXPECT_EQ(game->app.bgmVolume, 255);
  EXPECT_EQ(game->app.seVolume, 0);
  EXPECT_EQ(game->play.volumeShowTimer, 180);
}

}  // namespace
