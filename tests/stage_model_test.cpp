// The solidity probe and the two stage transforms.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "stagemodel/stage.h"
#include "stagemodel/tiles.h"

namespace {

// Each test starts from a cleared stage with a 40x10 used area, which is 1280 by 320 pixels in
// 32-pixel cells.
struct StageFixture : ::testing::Test {
  std::unique_ptr<Stage> stage = std::make_unique<Stage>();
  void SetUp() override {
    ClearStage(*stage);
    stage->header = {40, 10, 600};
  }
  void Set(int row, int col, int32_t code) { stage->grid.cells[row * kGridCols + col] = code; }
  int32_t Get(int row, int col) const { return stage->grid.cells[row * kGridCols + col]; }
};

using ProbeTest = StageFixture;

// Which cells the probe reads: put floor in one cell and see which boxes it blocks.
TEST_F(ProbeTest, ReadsTheFourTruncatedCells) {
  struct Case {
    int x, y;
    std::vector<std::pair<int, int>> cells;
  };
  // The expected cells fit column x / 32 and (x - 1) / 32 + 1, with rows likewise from y, under
  // C's truncating division. At x = 0, (-1) / 32 is 0, so column 1 is read as well, while x = 32
  // gives column 1 twice.
  const Case cases[] = {
      {64, 96, {{3, 2}}},
      {70, 96, {{3, 2}, {3, 3}}},
      {64, 100, {{3, 2}, {4, 2}}},
      {70, 100, {{3, 2}, {3, 3}, {4, 2}, {4, 3}}},
      {95, 127, {{3, 2}, {3, 3}, {4, 2}, {4, 3}}},
      {96, 128, {{4, 3}}},
      {0, 96, {{3, 0}, {3, 1}}},
      {1, 96, {{3, 0}, {3, 1}}},
      {31, 96, {{3, 0}, {3, 1}}},
      {32, 96, {{3, 1}}},
      {64, 0, {{0, 2}, {1, 2}}},
      {64, 1, {{0, 2}, {1, 2}}},
      {64, 31, {{0, 2}, {1, 2}}},
      {64, 32, {{1, 2}}},
      {0, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {1248, 96, {{3, 39}}},
  };
  for (const Case& c : cases) {
    // Floor is placed in one cell at a time over rows 0 to 5 and then removed, so each case learns
    // exactly which cells it reads.
    for (int row = 0; row < 6; ++row) {
      for (int col = 0; col < 40; ++col) {
        Set(row, col, TILE_FLOOR);
        bool expected = false;
        for (auto [r, cc] : c.cells) expected |= r == row && cc == col;
        EXPECT_EQ(IsBlocked(*stage, c.x, c.y), expected ? 1 : 0)
            << "box (" << c.x << ", " << c.y << ") with floor at (" << row << ", " << col << ")";
        Set(row, col, TILE_EMPTY);
      }
    }
  }
}

TEST_F(ProbeTest, LeftTopAndRightEdgesAreWallsButTheBottomIsOpen) {
  // The left, top and right edges of the used area block. x = 1249 reaches column 1248 / 32 + 1 =
  // 40, past the width of 40, whereas 1248 stays in column 39.
  for (auto [x, y] : {std::pair{-1, 96}, {96, -1}, {1249, 96}, {-32, -32}, {INT32_MIN, 0}, {0, INT32_MIN}}) {
    EXPECT_EQ(IsBlocked(*stage, x, y), 1) << x << ", " << y;
  }
  EXPECT_EQ(IsBlocked(*stage, 1248, 96), 0);
  EXPECT_EQ(IsBlocked(*stage, 0, 320), 0);        // below the used rows
  EXPECT_EQ(IsBlocked(*stage, 0, 3200), 0);       // past the grid
  EXPECT_EQ(IsBlocked(*stage, 0, INT32_MAX), 0);
  EXPECT_EQ(IsBlocked(*stage, INT32_MAX, 0), 1);
}

TEST_F(ProbeTest, OnlyTheFiveSolidCodesBlock) {
  for (int32_t code : {0, 2, 13, 33, 57, 63, 70, 75, 76, 138, 201, 202, 203, 204, 255, 300, -1}) {
    Set(3, 2, code);
    bool solid = code == 1 || code == 13 || code == 70 || code == 202 || code == 204;
    EXPECT_EQ(IsBlocked(*stage, 64, 96), solid ? 1 : 0) << code;
  }
  Set(3, 2, TILE_FLOOR);
  EXPECT_EQ(IsBlocked(*stage, 64, 96), 1);
}

TEST_F(ProbeTest, ColourBlocksTurnSolidAndOpenWithTheToggle) {
  // Column 2 starts at x 64 and column 5 at x 160, both in row 3 at y 96.
  Set(3, 2, TILE_RED_ON);
  Set(3, 5, TILE_BLUE_OFF);
  EXPECT_EQ(IsBlocked(*stage, 64, 96), 1);
  EXPECT_EQ(IsBlocked(*stage, 160, 96), 0);
  ToggleColorBlocks(*stage);
  EXPECT_EQ(IsBlocked(*stage, 64, 96), 0);
  EXPECT_EQ(IsBlocked(*stage, 160, 96), 1);
}

using TransformTest = StageFixture;

TEST_F(TransformTest, ToggleSwapsOnlyColourBlocksInsideTheUsedArea) {
  Set(0, 0, TILE_RED_OFF);
  Set(0, 1, TILE_RED_ON);
  Set(0, 2, TILE_BLUE_OFF);
  Set(0, 3, TILE_BLUE_ON);
  Set(0, 4, TILE_FAKE_BLUE_OFF);
  Set(0, 40, TILE_RED_OFF);   // right of the used width
  Set(10, 0, TILE_BLUE_ON);   // below the used height
  auto before = std::make_unique<Stage>(*stage);
  // Red and blue on and off swap, while the fake blue block and cells outside 40x10 stay; a second
  // toggle restores every byte.
  ToggleColorBlocks(*stage);
  EXPECT_EQ(Get(0, 0), TILE_RED_ON);
  EXPECT_EQ(Get(0, 1), TILE_RED_OFF);
  EXPECT_EQ(Get(0, 2), TILE_BLUE_ON);
  EXPECT_EQ(Get(0, 3), TILE_BLUE_OFF);
  EXPECT_EQ(Get(0, 4), TILE_FAKE_BLUE_OFF);
  EXPECT_EQ(Get(0, 40), TILE_RED_OFF);
  EXPECT_EQ(Get(10, 0), TILE_BLUE_ON);
  ToggleColorBlocks(*stage);
  EXPECT_EQ(std::memcmp(before.get(), stage.get(), sizeof(Stage)), 0);
}

TEST_F(TransformTest, FlipMirrorsRowsSwapsSpikesAndLeavesAnOddMiddleRow) {
  // With 15 rows, row r moves to 14 - r and row 7 stays. Spikes moved between rows also turn over,
  // so the down spike at (0, 0) becomes an up spike at (14, 0).
  stage->header.height = 15;
  Set(2, 5, TILE_SPIKE_UP);
  Set(12, 5, TILE_COIN);
  Set(7, 3, TILE_SPIKE_UP);   // middle row: untouched
  Set(0, 0, TILE_SPIKE_DOWN);
  Set(14, 41, TILE_FLOOR);    // outside the used width
  stage->hazards.slots[0] = {TILE_DROP_APPLE, 10, 100, 5};
  stage->hazards.slots[1] = {TILE_RISE_APPLE, 0, 64, 0};
  FlipStage(*stage);
  EXPECT_EQ(Get(12, 5), TILE_SPIKE_DOWN);
  EXPECT_EQ(Get(2, 5), TILE_COIN);
  EXPECT_EQ(Get(7, 3), TILE_SPIKE_UP);
  EXPECT_EQ(Get(14, 0), TILE_SPIKE_UP);
  EXPECT_EQ(Get(14, 41), TILE_FLOOR);
  // A hazard's y mirrors as (height - 1) * 32 - y. (15 - 1) * 32 = 448, so 100 becomes 348 and 64
  // becomes 384; x and countdown are kept.
  EXPECT_EQ(stage->hazards.slots[0].y, 348);
  EXPECT_EQ(stage->hazards.slots[0].x, 10);
  EXPECT_EQ(stage->hazards.slots[0].countdown, 5);
  EXPECT_EQ(stage->hazards.slots[1].y, 384);
  EXPECT_EQ(stage->hazards.slots[2].y, 448);  // free slots are mirrored too
}

TEST_F(TransformTest, FlipOfShortStages) {
  stage->header.height = 2;
  Set(0, 0, TILE_SPIKE_UP);
  Set(1, 0, TILE_SPIKE_UP);
  // With 2 rows, the two spikes swap rows and both turn down.
  FlipStage(*stage);
  EXPECT_EQ(Get(0, 0), TILE_SPIKE_DOWN);
  EXPECT_EQ(Get(1, 0), TILE_SPIKE_DOWN);

  stage->header.height = 1;
  stage->hazards.slots[0] = {TILE_DROP_APPLE, 0, 0, 0};
  stage->hazards.slots[1] = {TILE_DROP_APPLE, 0, 20, 0};
  // With 1 row, row 0 is the untouched middle, so its spike stays down from the first flip. Hazard
  // y becomes 0 * 32 - y, giving 0 and -20.
  FlipStage(*stage);
  EXPECT_EQ(Get(0, 0), TILE_SPIKE_DOWN);
  EXPECT_EQ(stage->hazards.slots[0].y, 0);
  EXPECT_EQ(stage->hazards.slots[1].y, -20);
}

TEST_F(TransformTest, FlipTwiceRestoresEverything) {
  // Fills assorted codes into the used area and a non-empty hazard slot. The first flip must
  // change some byte and the second must give every byte back.
  for (int i = 0; i < 400; ++i) Set(i % 10, i % 40, (i * 37) % 260);
  stage->hazards.slots[3] = {TILE_DASH_APPLE, 3, 77, 9};
  auto before = std::make_unique<Stage>(*stage);
  FlipStage(*stage);
  EXPECT_NE(std::memcmp(before.get(), stage.get(), sizeof(Stage)), 0);
  FlipStage(*stage);
  EXPECT_EQ(std::memcmp(before.get(), stage.get(), sizeof(Stage)), 0);
}

TEST_F(TransformTest, TransformsOfDegenerateHeadersStayInside) {
  // Empty, negative, minimum and full-grid headers are tried, each with a hazard at y = INT32_MAX.
  for (StageHeader h : {StageHeader{0, 0, 0}, {-5, -7, 0}, {INT32_MIN, INT32_MIN, 0}, {300, 100, 0}}) {
    stage->header = h;
    stage->hazards.slots[0] = {TILE_DROP_APPLE, 0, INT32_MAX, 0};
    ToggleColorBlocks(*stage);
    FlipStage(*stage);  // the sanitizers watch the mirrored y
    EXPECT_LE(stage->hazards.slots[0].y, INT32_MAX);
  }
}

}  // namespace
