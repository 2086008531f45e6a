// A long run of seeded random key input through the whole game on every
// shipped stage and on hostile generated ones; the sanitizers watch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>

#include "app/app.h"
#include "platform/headless/headless.h"
#include "stagemodel/tiles.h"
#include "tests/support.h"

namespace {

namespace fs = std::filesystem;

// Builds stage text: a header line, then height rows of width codes, each code followed by a
// comma. The start cell wins over everything and the bottom row is floor. Elsewhere a roll of 0 to
// 11 gives floor, 12 to 29 a named tile, 30 a random 32-bit value, and 31 to 99 leaves the cell
// empty.
std::string RandomStage(std::mt19937& rng, int width, int height, int timeLimit) {
  std::ostringstream out;
  out << width << "," << height << "," << timeLimit << "\n";
  std::uniform_int_distribution<int> pick(0, 99);
  std::uniform_int_distribution<size_t> named(0, std::size(kNamedTiles) - 1);
  // Taking the max with 0 keeps each range valid if a size is 0.
  std::uniform_int_distribution<int> col(0, std::max(width - 1, 0)), row(0, std::max(height - 1, 0));
  int startRow = row(rng), startCol = col(rng);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      int roll = pick(rng);
      int code = TILE_EMPTY;
      if (r == startRow && c == startCol) {
        code = TILE_START;
      } else if (r == height - 1 || roll < 12) {
        code = TILE_FLOOR;
      } else if (roll < 30) {
        code = kNamedTiles[named(rng)];
      } else if (roll < 31) {
        // Casting a raw 32-bit draw to int turns values above INT_MAX into negatives, so negative
        // codes occur too.
        code = static_cast<int>(rng());  // any integer is a code
      }
      out << code << ",";
    }
    out << "\n";
  }
  return out.str();
}

// Every cell holds code except the start. A start row of -1 matches no row, so such a stage has no
// start tile.
std::string FullOf(int width, int height, int timeLimit, int code, int startRow, int startCol) {
  std::ostringstream out;
  out << width << "," << height << "," << timeLimit << "\n";
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) out << (r == startRow && c == startCol ? TILE_START : code) << ",";
    out << "\n";
  }
  return out.str();
}

// Stages that push the game to its edges.
void WriteHostileStages(const DataDir& data, std::mt19937& rng) {
  // Stages 1 to 60 get random sizes of 1 to 300 by 1 to 100 and times of 600 to 6599. Numbers 2 to
  // 14 are then overwritten with the special cases below.
  for (int n = 1; n <= 60; ++n) {
    std::uniform_int_distribution<int> w(1, 300), h(1, 100);
    data.WriteStage(n, RandomStage(rng, w(rng), h(rng), 600 + static_cast<int>(rng() % 6000)));
  }
  // Time near the 32-bit limit, with timer items and coins.
  std::string timers = "30,15,2147483000\n";
  for (int r = 0; r < 15; ++r) {
    for (int c = 0; c < 30; ++c) timers += r == 14 ? "1," : r == 13 && c == 0 ? "128," : r == 13 ? "34," : "64,";
    timers += "\n";
  }
  data.WriteStage(2, timers);
  data.WriteStage(3, FullOf(300, 100, 6000, TILE_EMPTY, -1, -1));           // no start tile
  data.WriteStage(4, "-5,-3,100\n1,2,3,");
  data.WriteStage(5, "0,0,0\n");
  data.WriteStage(6, FullOf(20, 15, 6000, TILE_BLUE_OFF, 7, 19));          // blocks close round the right edge
  data.WriteStage(7, FullOf(300, 100, 6000, TILE_EMPTY, 0, 150));           // fall below a full-height stage
  data.WriteStage(8, "2147483647,-2147483648,-2147483648\n1,1,1,");
  // The explicit length keeps the leading NUL byte, which would otherwise end the string at once.
  data.WriteStage(9, std::string("\x00\xff,,-+12\x7f\n\r,,", 14));
  data.WriteStage(10, FullOf(302, 101, -1, TILE_FLIP, 50, 150));            // oversized, all flips
  for (int n : {11, 12, 13}) data.WriteStage(n, RandomStage(rng, 46, 32, 6000));
  data.WriteStage(14, FullOf(20, 100, 6000, TILE_RED_ON, 99, 10));
}

void CopyShippedStages(const DataDir& data) {
  fs::path shipped = fs::path(SORAKAKE_SOURCE_DIR) / "data" / "stage";
  // Without a shipped stage folder nothing is copied, and the soak runs with no stage files.
  if (!fs::exists(shipped)) return;
  for (const auto& entry : fs::directory_iterator(shipped)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    data.WriteFile("stage/" + entry.path().filename().string(), text.str());
  }
}

// Builds runs of 1 to 40 frames. Each play key is held with a 35% chance, one rare key is added
// 12% of the time, and 3% of runs are stretched to 600 frames. The script stops once it reaches
// frames, so it can overshoot by up to 599.
std::vector<HeadlessKeyRun> RandomKeys(std::mt19937& rng, int64_t frames) {
  const int playKeys[] = {KEY_LEFT, KEY_RIGHT, KEY_UP};
  const int rareKeys[] = {KEY_R, KEY_G, KEY_K, KEY_ENTER, KEY_U, KEY_I, KEY_O, KEY_P, KEY_DOWN};
  std::vector<HeadlessKeyRun> script;
  std::uniform_int_distribution<int> span(1, 40), roll(0, 99);
  int64_t total = 0;
  while (total < frames) {
    HeadlessKeyRun run{span(rng), {}};
    for (int k : playKeys) {
      if (roll(rng) < 35) run.keys.push_back(k);
    }
    if (roll(rng) < 12) run.keys.push_back(rareKeys[rng() % std::size(rareKeys)]);
    if (roll(rng) < 3) run.frames = 600;  // long enough for a clock or a toggle to matter
    total += run.frames;
    script.push_back(std::move(run));
  }
  return script;
}

struct SoakResult {
  int64_t frames;
  int64_t playFrames;
};

// The seed drives only the key script; the stages are whatever the caller wrote. HeadlessReset on
// both sides keeps one run's script and counters out of the next.
SoakResult Soak(const DataDir& data, uint32_t seed, int64_t frames) {
  std::mt19937 rng(seed);
  HeadlessReset();
  HeadlessSetRecording(false, false);
  HeadlessSetScript(RandomKeys(rng, frames));
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  int64_t playFrames = 0;
  StartUp(*game, data.path.c_str());
  while (RunScenePass(*game)) playFrames += game->app.scene == kScenePlay;
  EXPECT_EQ(ShutDown(*game), 0);
  SoakResult result{HeadlessPresentedFrames(), playFrames};
  HeadlessReset();
  return result;
}

constexpr int64_t kFramesPerRun = 260000;

TEST(Soak, RandomPlayOnHostileStages) {
  DataDir data;
  std::mt19937 rng(20261216);
  WriteHostileStages(data, rng);
  int64_t total = 0;
  // Three seeds play the same fixed-seed stages.
  for (uint32_t seed : {1u, 2u, 3u}) {
    SoakResult run = Soak(data, seed, kFramesPerRun);
    EXPECT_GE(run.frames, kFramesPerRun);
    EXPECT_GE(run.playFrames, run.frames / 3) << "the random keys should spend many frames in play";
    total += run.frames;
  }
  RecordProperty("frames", std::to_string(total));
}

TEST(Soak, RandomPlayOnTheShippedStages) {
  DataDir data;
  CopyShippedStages(data);
  SoakResult run = Soak(data, 4, kFramesPerRun);
  EXPECT_GE(run.frames, kFramesPerRun);
  EXPECT_GE(run.playFrames, run.frames / 3);
  RecordProperty("frames", std::to_string(run.frames));
}

}  // namespace
