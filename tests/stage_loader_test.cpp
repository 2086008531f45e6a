// The stage file reader: header and cell tolerance, the hazard table, and
// what a missing or oversized stage leaves behind.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>

#include "gameplay/gameplay.h"
#include "platform/platform.h"
#include "stagemodel/stage.h"
#include "stagemodel/tiles.h"
#include "tests/support.h"

namespace {

// Presets the header to previous so a test can see which fields the reader overwrote and which it
// left alone.
std::unique_ptr<Stage> Load(const std::string& text, StageHeader previous = {0, 0, 0}) {
  auto stage = std::make_unique<Stage>();
  stage->header = previous;
  LoadStageFromBytes(*stage, text.data(), text.size());
  return stage;
}

// Cells are stored with a stride of kGridCols, whatever the stage's width.
int32_t Cell(const Stage& s, int row, int col) { return s.grid.cells[row * kGridCols + col]; }

struct ReaderCase {
  const char* name;
  const char* text;
  StageHeader header;                 // expected, starting from {7, 8, 9}
  std::vector<int32_t> firstCells;    // row-major over the used area
};

TEST(StageReader, ToleratesSeparatorsAndStopsWhereTheCLibraryWould) {
  // In "blank instead of the header's second comma", the time limit is never read and keeps 9, and
  // 6000 becomes the first cell. In "lone sign is consumed", "- 2" gives 255 and then 2. 255 marks
  // cells left unread once reading stopped.
  const ReaderCase cases[] = {
      {"commas", "3,2,600\n1,2,3,\n4,5,6,\n", {3, 2, 600}, {1, 2, 3, 4, 5, 6}},
      {"spaces only", "3,2,600 1 2 3 4 5 6", {3, 2, 600}, {1, 2, 3, 4, 5, 6}},
      {"line breaks only", "3,2,600\n1\n2\n3\n4\n5\n6\n", {3, 2, 600}, {1, 2, 3, 4, 5, 6}},
      {"CR LF", "3,2,600\r\n1,2,3,\r\n4,5,6,\r\n", {3, 2, 600}, {1, 2, 3, 4, 5, 6}},
      {"comma then blanks", "3,2,600\n1, 2,\t3,\n 4,5,6", {3, 2, 600}, {1, 2, 3, 4, 5, 6}},
      {"signed codes", "3,2,600\n+1,-2,3,4,5,-0,", {3, 2, 600}, {1, -2, 3, 4, 5, 0}},
      {"blanks before the header", " \n 3,\t2,\n-5\n1,2,3,4,5,6", {3, 2, -5}, {1, 2, 3, 4, 5, 6}},
      {"short file", "3,2,600\n1,2,", {3, 2, 600}, {1, 2, 255, 255, 255, 255}},
      {"two commas in a row", "3,2,600\n1,2,,3,4,5,", {3, 2, 600}, {1, 2, 255, 255, 255, 255}},
      {"header ends with a comma", "3,2,600,\n1,2,3,4,5,6,", {3, 2, 600}, {255, 255, 255, 255, 255, 255}},
      {"blank before a comma", "3,2,600\n1 ,2,3,4,5,6,", {3, 2, 600}, {1, 255, 255, 255, 255, 255}},
      {"blank instead of the header's second comma", "3,2 6000\n1,2,3,4,5,6,", {3, 2, 9}, {6000, 1, 2, 3, 4, 5}},
      {"header field unreadable", "3,x,600\n1,2,3,", {3, 8, 9}, {255, 255, 255}},
      {"letter among codes", "3,2,600\n1,2,a,4,5,6,", {3, 2, 600}, {1, 2, 255, 255, 255, 255}},
      {"lone sign is consumed", "3,2,600\n1,- 2,3,4,5,", {3, 2, 600}, {1, 255, 2, 3, 4, 5}},
      {"sign then comma sticks", "3,2,600\n1,-,3,4,5,6,", {3, 2, 600}, {1, 255, 255, 255, 255, 255}},
      {"two signs", "3,2,600\n1,+-7,3,4,5,", {3, 2, 600}, {1, 255, -7, 3, 4, 5}},
      {"numbers saturate", "3,1,99999999999\n2147483648,-99999999999,2147483647,",
       {3, 1, INT32_MAX}, {INT32_MAX, INT32_MIN, INT32_MAX}},
      {"empty file", "", {7, 8, 9}, {}},
      {"negative size reads nothing", "-3,2,600\n1,2,3,", {-3, 2, 600}, {}},
      {"zero height reads nothing", "3,0,600\n1,2,3,", {3, 0, 600}, {}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto stage = Load(c.text, {7, 8, 9});
    EXPECT_EQ(stage->header.width, c.header.width);
    EXPECT_EQ(stage->header.height, c.header.height);
    EXPECT_EQ(stage->header.timeLimit, c.header.timeLimit);
    // The zero and negative size cases expect no cells, so this loop never divides by a width of 0
    // or less.
    for (size_t i = 0; i < c.firstCells.size(); ++i) {
      int width = stage->header.width;
      EXPECT_EQ(Cell(*stage, static_cast<int>(i) / width, static_cast<int>(i) % width), c.firstCells[i]) << "cell " << i;
    }
  }
}

TEST(StageReader, EveryCellOutsideTheFileIsEmpty) {
  auto stage = Load("2,2,60\n1,2,\n3,4,\n");
  int32_t nonEmpty = 0;
  for (int32_t code : stage->grid.cells) nonEmpty += code != TILE_EMPTY;
  // Only the four codes from the file differ from TILE_EMPTY. (0, 2) and (2, 0) lie just right of
  // and just below the 2x2 area.
  EXPECT_EQ(nonEmpty, 4);
  EXPECT_EQ(Cell(*stage, 0, 2), TILE_EMPTY);
  EXPECT_EQ(Cell(*stage, 2, 0), TILE_EMPTY);
}

// An oversized header is clamped to the grid: the cells that fit are kept,
// the rest of each over-long row is read and dropped.
TEST(StageReader, ClampsAStageLargerThanTheGrid) {
  std::string text = "302,101,60\n";
  for (int row = 0; row < 101; ++row) {
    // Each code is row * 1000 + col, so cell (99, 299) must read 99299.
    for (int col = 0; col < 302; ++col) text += std::to_string(row * 1000 + col) + ",";
    text += "\n";
  }
  auto stage = Load(text);
  EXPECT_EQ(stage->header.width, 300);
  EXPECT_EQ(stage->header.height, 100);
  EXPECT_EQ(Cell(*stage, 0, 299), 299);
  EXPECT_EQ(Cell(*stage, 1, 0), 1000);  // row 1 starts on its own line, not at the dropped codes
  EXPECT_EQ(Cell(*stage, 99, 299), 99299);
}

TEST(StageReader, HugeHeaderOnATinyFileStaysInside) {
  // Width and height clamp to 300 by 100, while the time limit keeps INT32_MIN. Only the three
  // codes present are read.
  auto stage = Load("2147483647,2147483647,-2147483648\n1,2,3");
  EXPECT_EQ(stage->header.width, 300);
  EXPECT_EQ(stage->header.height, 100);
  EXPECT_EQ(stage->header.timeLimit, INT32_MIN);
  EXPECT_EQ(Cell(*stage, 0, 2), 3);
  EXPECT_EQ(Cell(*stage, 0, 3), TILE_EMPTY);
}

TEST(StageReader, HazardTableWalksTheWholeGridInRowMajorOrder) {
  // Apple codes at (2, 5) and (0, 9); 138 is not an apple.
  auto stage = Load("10,3,60\n0,0,0,0,0,0,0,0,138,139,\n0,0,0,0,0,0,0,0,0,0,\n0,0,0,0,0,135,");
  const HazardEntry* slots = stage->hazards.slots;
  // Slots fill in row-major order, so (0, 9) with 139 comes before (2, 5) with 135. Positions are
  // 32 per cell: 9 * 32 = 288, 5 * 32 = 160 and 2 * 32 = 64.
  EXPECT_EQ(slots[0].type, 139);
  EXPECT_EQ(slots[0].x, 288);
  EXPECT_EQ(slots[0].y, 0);
  EXPECT_EQ(slots[1].type, 135);
  EXPECT_EQ(slots[1].x, 160);
  EXPECT_EQ(slots[1].y, 64);
  // A type of 0 in slot 2 shows that only two entries were made.
  EXPECT_EQ(slots[2].type, 0);
  EXPECT_EQ(Cell(*stage, 2, 5), 135);  // the code stays in the grid
}

TEST(StageReader, A101stMovingAppleIsIgnored) {
  std::string text = "101,1,60\n";
  for (int col = 0; col < 101; ++col) text += col == 100 ? "136," : "137,";
  auto stage = Load(text);
  // Slot 99 still holds the 100th apple at x 3168, so the 101st code did not land there.
  EXPECT_EQ(stage->hazards.slots[99].type, 137);
  EXPECT_EQ(stage->hazards.slots[99].x, 99 * 32);
}

TEST(StageFiles, MissingFileKeepsThePreviousHeaderAndEmptiesTheGrid) {
  DataDir data(false);
  data.WriteStage(6, "4,3,1234\n1,1,1,1,\n135,");
  SetDataRoot(data.path.c_str());
  auto stage = std::make_unique<Stage>();
  *stage = {};
  // Stage 7 has no file, so on a zeroed stage the header stays zero.
  LoadStage(*stage, 7);  // the very first load fails
  EXPECT_EQ(stage->header.width, 0);
  EXPECT_EQ(stage->header.timeLimit, 0);
  LoadStage(*stage, 6);
  EXPECT_EQ(Cell(*stage, 0, 0), 1);
  EXPECT_EQ(stage->hazards.slots[0].type, 135);
  auto copy = std::make_unique<Stage>(*stage);
  LoadStage(*stage, 6);
  // memcmp compares every byte of the Stage, so a second load of the same file must reproduce it
  // exactly.
  EXPECT_EQ(std::memcmp(copy.get(), stage.get(), sizeof(Stage)), 0) << "loading twice differs";
  // None of 7, 0, 61 or -1 has a file. Each keeps stage 6's header but empties the grid and the
  // hazard table.
  for (int missing : {7, 0, 61, -1}) {
    LoadStage(*stage, missing);
    EXPECT_EQ(stage->header.width, 4);
    EXPECT_EQ(stage->header.height, 3);
    EXPECT_EQ(stage->header.timeLimit, 1234);
    EXPECT_EQ(Cell(*stage, 0, 0), TILE_EMPTY);
    EXPECT_EQ(stage->hazards.slots[0].type, 0);
  }
}

}  // namespace
