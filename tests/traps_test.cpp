// Tile interactions, moving apples and the scripted traps of stages 11 to 13.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "gameplay/gameplay.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "stagemodel/tiles.h"
#include "tests/support.h"

namespace {

// A game with every asset handle loaded (so sounds are recorded) and a
// stage built from rows; the rules are called directly.
struct TrapTest : ::testing::Test {
  // Shared with GameWithAssets in SetUp and with the tests that write stage files or run a trace.
  DataDir data;
  // Starts as a plain Game so the pointer is never null; SetUp replaces it with one that has every
  // asset handle loaded.
  std::unique_ptr<Game> game = std::make_unique<Game>();

  void SetUp() override { game = GameWithAssets(data); }
  void TearDown() override { HeadlessReset(); }

  // Builds the stage text with a time of 6000 and loads it, then sets one life and a full timer.
  // The last step drains the audio log, so Sounds() reports only what the rule under test starts.
  // Position, coins, cleared, mercyTimer and flipCount are left as they were, so a second Load in
  // one test keeps the last Place.
  void Load(const std::vector<std::string>& rows, const std::map<char, int>& legend = {}) {
    std::string text = StageText(rows, 6000, legend);
    LoadStageFromBytes(game->stage, text.data(), text.size());
    game->play.lives = 1;
    game->play.timeLeft = 6000;
    HeadlessTakeAudio();
  }
  // The default phase 78 and zero jumps are what every helper call below uses unless a test passes
  // its own.
  void Place(int x, int y, int phase = 78, int jumps = 0) {
    game->play.x = x;
    game->play.y = y;
    game->play.jumpPhase = phase;
    game->play.jumpsUsed = jumps;
  }
  // Row-major index into the grid, returned by reference so a test can also change a cell in the
  // middle of play.
  int32_t& Cell(int row, int col) { return game->stage.grid.cells[row * kGridCols + col]; }
  // Sounds started since the last call, by file name.
  std::vector<std::string> Sounds() {
    // Keeps only calls that start with "play " (rfind at 0 is a prefix test) and cuts everything
    // up to and including the first '/'. For example, "play folder/x.wav" becomes "x.wav". A call
    // with no '/' would be kept whole, because npos + 1 wraps to 0.
    std::vector<std::string> out;
    for (const std::string& call : HeadlessTakeAudio()) {
      if (call.rfind("play ", 0) == 0) out.push_back(call.substr(call.find('/') + 1));
    }
    return out;
  }
  // Runs whole play frames with no key down.
  void Frames(int n) {
    // Clears the keys once; every frame after that sees no key down.
    game->keys = {};
    for (int i = 0; i < n; ++i) UpdatePlayFrame(*game);
  }
  PlayState& P() { return game->play; }
};

// The sound names as Sounds() reports them, with the folder cut off.
const std::string kCoin = "itemitemkakutokushoutakarabako.wav";
const std::string kClear = "muci_fan_01.mp3";
const std::string kDamage = "se_zunkoro_battle09.mp3";
const std::string kLifeUp = "se_zunkoro_se_drink02.mp3";

using Items = TrapTest;

// At (64, 64) the box lies exactly on cell (2, 2), so all four corner probes land in that one
// cell.
TEST_F(Items, AnAlignedBoxTestsOneCellFourTimes) {
  // Four probes reach the coin but only one collects it: one coin, one sound.
  Load({"....", "....", "..c.", "...."}, {{'c', TILE_COIN}});
  Place(64, 64);
  ApplyTileInteractions(*game);
  EXPECT_EQ(P().coins, 1);
  EXPECT_EQ(Sounds(), std::vector<std::string>{kCoin});

  // The player is still at (64, 64) from the first Place. The goal stays in its cell, so each of
  // the four probes clears again and plays its own sound.
  Load({"....", "....", "..g.", "...."}, {{'g', TILE_GOAL}});
  ApplyTileInteractions(*game);
  EXPECT_EQ(P().cleared, 1);
  EXPECT_EQ(Sounds(), std::vector<std::string>(4, kClear));
  EXPECT_EQ(Cell(2, 2), TILE_GOAL);

  Load({"....", "....", "..a.", "...."}, {{'a', TILE_APPLE}});
  // Only the first probe hurts: it sets mercyTimer to 60, and that blocks the other three, so only
  // one damage sound plays.
  P().lives = 3;
  P().mercyTimer = 0;
  ApplyTileInteractions(*game);
  EXPECT_EQ(P().lives, 2);
  EXPECT_EQ(P().mercyTimer, 60);
  EXPECT_EQ(Sounds(), std::vector<std::string>{kDamage});
}

TEST_F(Items, OneFrameCombinations) {
  struct Case {
    const char* name;
    char left, right;
    int lives, coins;
    int expectLives, expectCoins, expectCleared;
    std::vector<std::string> sounds;
  };
  const std::map<char, int> legend = {{'c', TILE_COIN}, {'a', TILE_APPLE}, {'u', TILE_LIFE_UP}, {'g', TILE_GOAL}};
  // The left probes come before the right ones. In "apple then life-up", lives go 1 to 0 and back
  // to 1. A goal still clears after the last life is lost. A life-up at three lives leaves lives
  // at 3, but it still plays its sound and empties its cell.
  const Case cases[] = {
      {"two coins at once", 'c', 'c', 1, 0, 1, 2, 0, {kCoin, kCoin}},
      {"apple then life-up", 'a', 'u', 1, 0, 1, 0, 0, {kDamage, kLifeUp}},
      // The right-hand goal is tested by both right probes of a box aligned in y.
      {"last life and the goal", 'a', 'g', 1, 0, 0, 0, 1, {kDamage, kClear, kClear}},
      {"hundredth coin with the goal", 'c', 'g', 1, 99, 1, 100, 1, {kCoin, kClear, kClear, kClear}},
      {"life-up at three lives", 'u', '.', 3, 0, 3, 0, 0, {kLifeUp}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load({"....", "....", std::string("..") + c.left + c.right, "...."}, legend);
    // Reset for each case, because Load keeps these fields from the case before.
    P().mercyTimer = 0;
    P().lives = c.lives;
    P().coins = c.coins;
    P().cleared = 0;
    // x = 80 puts the left probes in column 2 (80 / 32) and the right ones in column 3 (111 / 32).
    // With y aligned, each of these cells is tested twice.
    Place(80, 64);  // straddles columns 2 and 3 of row 2
    ApplyTileInteractions(*game);
    EXPECT_EQ(P().lives, c.expectLives);
    EXPECT_EQ(P().coins, c.expectCoins);
    EXPECT_EQ(P().cleared, c.expectCleared);
    EXPECT_EQ(Sounds(), c.sounds);
    // Only the life-up case checks that its cell is emptied.
    if (c.left == 'u') {
      EXPECT_EQ(Cell(2, 2), TILE_EMPTY);
    }
  }
}

// The two timer tiles are each collected once, giving two sounds. The sum saturates at INT32_MAX
// instead of wrapping to a negative time.
TEST_F(Items, TimersAddTenSecondsWithoutOverflow) {
  Load({"....", "....", "..tt", "...."}, {{'t', TILE_TIMER}});
  Place(80, 64);
  P().timeLeft = INT32_MAX - 700;
  ApplyTileInteractions(*game);
  EXPECT_EQ(P().timeLeft, INT32_MAX);
  EXPECT_EQ(Sounds(), std::vector<std::string>(2, "se_byuin.mp3"));
}

// An aligned box at (64, 64) tests one cell. At the origin the probes also reach row 1 and column
// 1, so both coins in row 1 are taken.
TEST_F(Items, ProbesAtZeroReachColumnOneAndRowOne) {
  Load({"..", "cc"}, {{'c', TILE_COIN}});
  Place(0, 0);
  ApplyTileInteractions(*game);
  EXPECT_EQ(P().coins, 2);  // rows 0 and 1, columns 0 and 1: the coins in row 1
}

// The box at (80, 80) covers the four checkpoints in rows 2–3 and columns 2–3. Each probe marks
// its cell taken and plays a sound, and the last one leaves (3, 3) as the saved cell. The flip
// count at that moment is saved with it.
TEST_F(Items, CheckpointsSaveTheCellOfTheLastProbeThatFoundOne) {
  Load({"....", "....", "..kk", "..kk"}, {{'k', TILE_CHECKPOINT}});
  Place(80, 80);
  P().flipCount = 3;
  ApplyTileInteractions(*game);
  EXPECT_EQ(P().checkpointRow, 3);
  EXPECT_EQ(P().checkpointCol, 3);
  EXPECT_EQ(P().checkpointFlipCount, 3);
  EXPECT_EQ(Cell(2, 2), TILE_CHECKPOINT_TAKEN);
  EXPECT_EQ(Sounds().size(), 4u);
}

using Flips = TrapTest;

// Two flips cancel out. The player's y and the spike are back where they were, both flip cells are
// emptied, and a flip plays no sound.
TEST_F(Flips, TwoFlipTilesSideBySideFlipTwice) {
  std::vector<std::string> rows(10, "......");
  rows[2] = "..ff.^";
  Load(rows, {{'f', TILE_FLIP}, {'^', TILE_SPIKE_UP}});
  Place(80, 64);
  ApplyTileInteractions(*game);
  EXPECT_EQ(P().flipCount, 2);
  EXPECT_EQ(P().y, 64);
  EXPECT_EQ(Cell(2, 2), TILE_EMPTY);
  EXPECT_EQ(Cell(2, 3), TILE_EMPTY);
  EXPECT_EQ(Cell(2, 5), TILE_SPIKE_UP);  // back in its orientation
  EXPECT_TRUE(Sounds().empty());
}

// A flip mirrors rows. The player's y becomes 10 * 32 − 64 − 32 = 224. The spike in row 2 moves to
// row 9 − 2 = 7 and turns downward. The used flip tile is gone from its mirrored cell. The drop
// apple from row 0, held in hazard slot 0, moves to row 9.
TEST_F(Flips, OneFlipMirrorsTheStageThePlayerAndTheApples) {
  std::vector<std::string> rows(10, "......");
  rows[2] = "..f..^";
  rows[0] = "d.....";
  Load(rows, {{'f', TILE_FLIP}, {'^', TILE_SPIKE_UP}, {'d', TILE_DROP_APPLE}});
  Place(64, 64);
  ApplyTileInteractions(*game);
  EXPECT_EQ(P().flipCount, 1);
  EXPECT_EQ(P().y, 10 * 32 - 64 - 32);
  EXPECT_EQ(Cell(7, 5), TILE_SPIKE_DOWN);
  EXPECT_EQ(Cell(7, 2), TILE_EMPTY);
  EXPECT_EQ(game->stage.hazards.slots[0].y, 9 * 32);
}

// The watches are given as row,column. The flip tile starts at (4, 2) and the checkpoint at (1,
// 4), so after the flip they sit at (1, 2) and (4, 4). The retry puts the player on the saved
// cell, at x = y = 4 * 32 = 128, with the stage still flipped.
TEST_F(Flips, ACheckpointTakenUpsideDownIsRestoredUpsideDownByARetry) {
  data.WriteStage(1, StageText({"######", "....k.", "......", "......", "S.f...", "######"}, 6000,
                               {{'f', TILE_FLIP}, {'k', TILE_CHECKPOINT}}));
  Trace t = RunTrace(data, "1 Enter\n1\n60 Right\n1 K\n1\n1 R\n2\n", {"--watch", "1,2", "--watch", "4,4"});
  // The first frame in which the flip count saved with the checkpoint is 1; 0 or less would mean
  // it never happened.
  int64_t taken = t.FirstWhere("checkpointFlipCount", 1);
  ASSERT_GT(taken, 0);
  EXPECT_EQ(t.Frame(taken)["checkpointRow"], 4);
  EXPECT_EQ(t.Frame(taken)["checkpointCol"], 4);
  const TraceFrame& retried = t.Frame(t.frames.size() - 1);
  EXPECT_EQ(retried["flipCount"], 1);
  EXPECT_EQ(retried["lives"], 1);
  EXPECT_EQ(retried.Numbers("cells")[0], TILE_FLIP);  // the flip tile is back, in the flipped row
  EXPECT_EQ(retried.Numbers("cells")[1], TILE_CHECKPOINT_TAKEN);
  EXPECT_EQ(retried["x"], 128);
  EXPECT_EQ(retried["y"], 128);
}

using HiddenBlocks = TrapTest;

// Phases 83 and up reveal the block, and 82 and down do not. A reveal pushes the box down to y =
// 64, just under row 1. It also sets jumpPhase to 74, counts one more jump and plays the block
// sound.
TEST_F(HiddenBlocks, RevealedOnlyWhileRising) {
  for (auto [phase, revealed] : {std::pair{83, true}, {100, true}, {82, false}, {78, false}, {60, false}}) {
    // Loaded again for each phase, so each one starts with a hidden block.
    Load({"....", "..h.", "....", "...."}, {{'h', TILE_HIDDEN_BLOCK}});
    // x = 64 keeps all probes in column 2. y = 44 puts the top probes in row 1 (44 / 32) and the
    // bottom ones in row 2 (75 / 32).
    Place(64, 44, phase, 1);  // top cells in row 1
    ApplyTileInteractions(*game);
    EXPECT_EQ(Cell(1, 2), revealed ? TILE_REVEALED_BLOCK : TILE_HIDDEN_BLOCK) << phase;
    if (revealed) {
      EXPECT_EQ(P().y, 64);
      EXPECT_EQ(P().jumpPhase, 74);
      EXPECT_EQ(P().jumpsUsed, 2);
      EXPECT_EQ(Sounds(), std::vector<std::string>{"se_zunkoro_retro25.mp3"});
    }
  }
}

// The jump key and one vertical step lift the box by 8 px, from 64 to 56. Its bottom probes, at
// 87, are still in row 2 and find the block. The reveal pushes the box to y = 96 in the floor row,
// and the next step falls 8 px further.
TEST_F(HiddenBlocks, JumpingFromInsideItsCellDropsThroughTheFloor) {
  Load({"....", "....", "..h.", "####", "...."}, {{'h', TILE_HIDDEN_BLOCK}});
  Place(64, 64);  // standing inside the hidden block's cell
  game->keys = {};
  game->keys.count[KEY_UP] = 1;
  HandleJumpKey(*game);
  MovePlayerVertically(*game);
  EXPECT_EQ(P().y, 56);
  ApplyTileInteractions(*game);  // found by a bottom probe
  EXPECT_EQ(Cell(2, 2), TILE_REVEALED_BLOCK);
  EXPECT_EQ(P().y, 96);  // into the floor row below
  MovePlayerVertically(*game);
  EXPECT_EQ(P().y, 104);  // the fast fall carries it through the floor
}

using Spikes = TrapTest;

TEST_F(Spikes, AnUpwardSpikeHurtsOnlyThroughTheTopCells) {
  Load({"......", "......", "......", "...^..", "######"}, {{'^', TILE_SPIKE_UP}});
  P().lives = 3;
  Place(96, 0, 60, 1);  // falling onto it
  // Stays −1 if no hurt comes within 30 frames. The loop stops at the first frame that takes a
  // life.
  int hurtAt = -1;
  for (int frame = 0; frame < 30 && hurtAt < 0; ++frame) {
    Frames(1);
    if (P().lives < 3) hurtAt = P().y;
  }
  EXPECT_EQ(hurtAt, 96);  // only once the box is wholly in the spike's row
  Load({"......", "......", "......", "...^..", "######"}, {{'^', TILE_SPIKE_UP}});
  P().lives = 3;
  P().mercyTimer = 0;
  Place(64, 96);
  game->keys = {};
  game->keys.count[KEY_RIGHT] = 1;
  UpdatePlayFrame(*game);
  EXPECT_EQ(P().lives, 2);  // walking in hurts as soon as the box overlaps
}

TEST_F(Spikes, ADownwardSpikeHurtsOnlyThroughTheBottomCells) {
  // y = 32 fills row 1. At y = 40 the bottom probes are in row 2, so no hurt. At y = 16 the bottom
  // probes are in row 1 (47 / 32), so it hurts. At y = 64 the box is wholly in row 2.
  Load({"......", "..v...", "......", "######"}, {{'v', TILE_SPIKE_DOWN}});
  // y = 0 also probes row 1, where the spike is.
  for (auto [y, hurt] : {std::pair{32, true}, {40, false}, {16, true}, {0, true}, {64, false}}) {
    // The player is not reloaded, so lives and mercy are reset for each y.
    P().lives = 3;
    P().mercyTimer = 0;
    Place(64, y);
    ApplyTileInteractions(*game);
    EXPECT_EQ(P().lives, hurt ? 2 : 3) << y;
  }
}

// The apple hits on the first frame and starts 60 frames of mercy. Swapping its cell for a spike
// shows that mercy covers any source. The next hit comes on the 60th frame after the first.
TEST_F(Spikes, MercyLastsSixtyFramesAcrossSources) {
  Load({"......", "......", "..a...", "######"}, {{'a', TILE_APPLE}});
  P().lives = 3;
  Place(64, 64);
  Frames(1);
  EXPECT_EQ(P().lives, 2);
  Cell(2, 2) = TILE_SPIKE_UP;  // another source in the same place
  Frames(59);
  EXPECT_EQ(P().lives, 2);
  Frames(1);  // the 60th frame after the hit
  EXPECT_EQ(P().lives, 1);
}

using Apples = TrapTest;

TEST_F(Apples, TriggerWindowsAreInclusive) {
  struct Case {
    int type, appleX, appleY, playerX, playerY;
    bool triggered;
  };
  // Drop apple at (320, 64): it goes off for a player 128 or 160 px below and 31 px to the side,
  // but not at 161 below, 0 below or 32 to the side. A rise apple goes off for a player above it.
  // A dash apple goes off up to 160 px to its right and 31 px off its row, never to its left. A
  // slow dash apple reaches 224 px.
  const Case cases[] = {
      {TILE_DROP_APPLE, 320, 64, 320, 192, true},  {TILE_DROP_APPLE, 320, 64, 320, 224, true},
      {TILE_DROP_APPLE, 320, 64, 320, 225, false}, {TILE_DROP_APPLE, 320, 64, 320, 64, false},
      {TILE_DROP_APPLE, 320, 64, 351, 96, true},   {TILE_DROP_APPLE, 320, 64, 352, 96, false},
      {TILE_RISE_APPLE, 320, 192, 320, 64, true},  {TILE_RISE_APPLE, 320, 192, 320, 224, false},
      {TILE_DASH_APPLE, 96, 96, 256, 96, true},    {TILE_DASH_APPLE, 96, 96, 257, 96, false},
      {TILE_DASH_APPLE, 96, 96, 64, 96, false},    {TILE_DASH_APPLE, 96, 96, 96, 127, true},
      {TILE_SLOW_DASH_APPLE, 96, 96, 320, 96, true}, {TILE_SLOW_DASH_APPLE, 96, 96, 321, 96, false},
  };
  for (const Case& c : cases) {
    Load({"."});
    game->stage.hazards.slots[0] = {c.type, c.appleX, c.appleY, 0};
    Place(c.playerX, c.playerY);
    P().mercyTimer = 5;
    UpdateMovingApples(*game);
    const HazardEntry& e = game->stage.hazards.slots[0];
    // A trigger sets the countdown to 999, while an apple that does not go off keeps 0.
    EXPECT_EQ(e.countdown, c.triggered ? 999 : 0) << c.type << " at " << c.playerX << ", " << c.playerY;
  }
}

// After 10 frames the apple is at 154, 38 px above the player, and does not touch. On frame 11 it
// reaches 163, which is 29 px above 192, so the boxes overlap.
TEST_F(Apples, ADroppingAppleFallsNinePixelsAFrameUntilItHits) {
  Load({"."});
  game->stage.hazards.slots[0] = {TILE_DROP_APPLE, 320, 64, 0};
  Place(320, 192);
  P().lives = 3;
  int hitFrame = 0;
  for (int frame = 1; frame <= 20 && !hitFrame; ++frame) {
    UpdateMovingApples(*game);
    if (frame == 1) {
      EXPECT_EQ(game->stage.hazards.slots[0].y, 73);
    }
    if (P().lives < 3) hitFrame = frame;
  }
  EXPECT_EQ(hitFrame, 11);  // 192 - (64 + 99) = 29 < 32
  // Load puts lives back to 1, so this hit leaves 0.
  Load({"."});
  game->stage.hazards.slots[0] = {TILE_DROP_APPLE, 320, 64, 0};
  Place(320, 96);  // dy = 32: moved to dy = 23 and hits at once
  P().mercyTimer = 0;
  UpdateMovingApples(*game);
  EXPECT_EQ(P().lives, 0);
}

// At x = 76 the player's box reaches 76 + 31 = 107 and overlaps the apple at 96. That is a hit
// from the left side, which never sets it off. Standing on it, at distance 0, sets it off: it
// moves 9 px to 105, and the mercy reset lets it hurt again.
TEST_F(Apples, TouchingHurtsAndADashingAppleStartsFromDistanceZero) {
  Load({"."});
  game->stage.hazards.slots[0] = {TILE_DASH_APPLE, 96, 96, 0};
  Place(76, 96);  // touching from the left: hurt, not set off
  P().lives = 3;
  UpdateMovingApples(*game);
  EXPECT_EQ(P().lives, 2);
  EXPECT_EQ(game->stage.hazards.slots[0].countdown, 0);
  P().mercyTimer = 0;
  Place(96, 96);  // standing on it: set off and hurt
  UpdateMovingApples(*game);
  EXPECT_EQ(game->stage.hazards.slots[0].x, 105);
  EXPECT_EQ(P().lives, 1);
}

// Slot 3 is passed over, so its x stays at 96. Slots 4 and 5 both overlap the player, but the
// first hit's mercy blocks the second, leaving one life lost and one damage sound.
TEST_F(Apples, OnlyTheFirstOfTwoOverlappingApplesHurts) {
  Load({"."});
  game->stage.hazards.slots[3] = {TILE_APPLE, 96, 96, 0};  // not a moving apple: skipped
  game->stage.hazards.slots[4] = {TILE_RISE_APPLE, 96, 96, 0};
  game->stage.hazards.slots[5] = {TILE_DROP_APPLE, 100, 100, 0};
  Place(96, 96);
  P().lives = 3;
  UpdateMovingApples(*game);
  EXPECT_EQ(P().lives, 2);
  EXPECT_EQ(Sounds(), std::vector<std::string>{kDamage});
  EXPECT_EQ(game->stage.hazards.slots[3].x, 96);
}

// The apple is already moving on the first frame. FlipStage mirrors its y to 480 − 73 − 32 = 375.
// It keeps falling towards larger y after the flip. Once lives are 0 it stays where it is.
TEST_F(Apples, AMovingAppleRunsOnAfterAFlipAndFreezesWhenPlayHalts) {
  std::vector<std::string> rows(15, "..........");
  rows[14] = "##########";
  Load(rows);
  game->stage.hazards.slots[0] = {TILE_DROP_APPLE, 32, 64, 500};
  Place(256, 416);
  P().lives = 3;
  Frames(1);
  EXPECT_EQ(game->stage.hazards.slots[0].y, 73);
  FlipStage(game->stage);
  EXPECT_EQ(game->stage.hazards.slots[0].y, 15 * 32 - 73 - 32);
  Frames(1);
  EXPECT_EQ(game->stage.hazards.slots[0].y, 15 * 32 - 73 - 32 + 9);  // still towards larger y
  P().lives = 0;
  int32_t frozenAt = game->stage.hazards.slots[0].y;
  Frames(5);
  EXPECT_EQ(game->stage.hazards.slots[0].y, frozenAt);
}

using StageEvents = TrapTest;

TEST_F(StageEvents, FireAtTheirExactPositionsOnStagesElevenToThirteen) {
  struct Case {
    int x, y;
    bool spike19, spike14, carried;
  };
  // Spike 19 needs exactly (608, 768); 4 px off in any direction does nothing. Spike 14 needs x =
  // 448 with y from 768 to 864 inclusive. The carry needs x = 704 with y from 960 to 992, and
  // moves the player to (1440, 448).
  const Case cases[] = {
      {608, 768, true, false, false},  {608, 772, false, false, false}, {608, 764, false, false, false},
      {604, 768, false, false, false}, {448, 768, false, true, false},  {448, 864, false, true, false},
      {448, 868, false, false, false}, {452, 800, false, false, false}, {448, 764, false, false, false},
      {704, 960, false, false, true},  {704, 992, false, false, true},  {704, 996, false, false, false},
      {700, 960, false, false, false}, {704, 956, false, false, false},
  };
  // 32 rows of 46 columns, all empty. Cell (26, 19) is the column under x = 608 (19 * 32), and
  // cell (26, 14) the one under x = 448.
  std::vector<std::string> rows(32, std::string(46, '.'));
  // Stages 10 and 14 sit just outside 11–13, to show where the events start and stop.
  for (int stage = 10; stage <= 14; ++stage) {
    for (const Case& c : cases) {
      Load(rows);
      game->app.stageNumber = stage;
      Place(c.x, c.y);
      RunStageEvents(*game);
      bool active = stage >= 11 && stage <= 13;
      EXPECT_EQ(Cell(26, 19), active && c.spike19 ? TILE_SPIKE_UP : TILE_EMPTY) << stage << " " << c.x << "," << c.y;
      EXPECT_EQ(Cell(26, 14), active && c.spike14 ? TILE_SPIKE_UP : TILE_EMPTY) << stage << " " << c.x << "," << c.y;
      bool carried = active && c.carried;
      EXPECT_EQ(P().x, carried ? 1440 : c.x);
      EXPECT_EQ(P().y, carried ? 448 : c.y);
      // The carry leaves jumpPhase at 78, the value Place set.
      EXPECT_EQ(P().jumpPhase, 78);
    }
  }
}

// Row 25 is solid, so the player stands at y = 768. Dead (0 lives) or cleared, the spike event
// does not fire. Once it does fire, the retry rebuilds the stage from the written stage 12 under
// the data root, and that stage has no spike.
TEST_F(StageEvents, NothingHappensWhileDeadOrClearedAndARetryUndoesTheSpike) {
  std::vector<std::string> rows(32, std::string(46, '.'));
  rows[25] = std::string(46, '#');
  data.WriteStage(12, StageText(rows, 6000));
  Load(rows);
  game->app.stageNumber = 12;
  for (auto [lives, cleared] : {std::pair{0, 0}, {1, 1}}) {
    Place(608, 768);
    P().lives = lives;
    P().cleared = cleared;
    Frames(1);
    EXPECT_EQ(Cell(26, 19), TILE_EMPTY);
  }
  P().lives = 1;
  P().cleared = 0;
  Place(608, 768);
  Frames(1);
  EXPECT_EQ(Cell(26, 19), TILE_SPIKE_UP);
  SetDataRoot(data.path.c_str());
  RetryFromCheckpoint(*game);
  EXPECT_EQ(Cell(26, 19), TILE_EMPTY);
}

}  // namespace
