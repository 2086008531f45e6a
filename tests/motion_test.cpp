// Running, jumping, falling and landing.
#include <gtest/gtest.h>

#include <memory>

#include "app/app.h"
#include "gameplay/gameplay.h"
#include "platform/headless/headless.h"
#include "tests/support.h"

namespace {

// An open field 12 rows high with a floor at row 10; the player starts on it.
std::string Field(int timeLimit = 6000) {
  std::vector<std::string> rows(12, std::string(20, '.'));
  rows[9][2] = 'S';
  rows[10] = std::string(20, '#');
  rows[11] = std::string(20, '#');
  return StageText(rows, timeLimit);
}
constexpr int kGround = 9 * 32;

// Play frame index (1-based in the trace) of the first play frame.
constexpr int64_t kFirstPlay = 2;

TEST(Jump, AFullJumpFollowsTheTableFrameByFrame) {
  DataDir data;
  data.WriteStage(1, Field());
  Trace t = RunTrace(data, "1 Enter\n3\n1 Up\n45\n");
  const int64_t press = kFirstPlay + 3;
  ASSERT_EQ(t.Frame(press - 1)["y"], kGround);
  ASSERT_EQ(t.Frame(press - 1)["jumpPhase"], 78);
  const int dy[41] = {-8,   -16,  -24,  -32,  -40,  -48,  -56,  -64,  -72,  -80,  -88, -96, -104, -112,
                      -116, -120, -124, -128, -128, -128, -128, -128, -124, -120, -116, -112, -104, -96,
                      -88,  -80,  -72,  -64,  -56,  -48,  -40,  -32,  -24,  -16,  -8,   0,   0};
  for (int frame = 1; frame <= 41; ++frame) {
    const TraceFrame& f = t.Frame(press + frame - 1);
    EXPECT_EQ(f["y"] - kGround, dy[frame - 1]) << "frame " << frame;
    EXPECT_EQ(f["jumpPhase"], frame == 41 ? 78 : 100 - frame) << "frame " << frame;
    EXPECT_EQ(f["jumpsUsed"], frame == 41 ? 0 : 1) << "frame " << frame;
  }
  EXPECT_EQ(t.Frame(press).Strings("audio"), std::vector<std::string>{"play サウンド/se_zunkoro_retro03.mp3"});
}

TEST(Jump, ASecondJumpAtTheTopReaches224AndLandsInFrame67) {
  DataDir data;
  data.WriteStage(1, Field());
  Trace t = RunTrace(data, "1 Enter\n3\n1 Up\n17\n1 Up\n60\n");
  const int64_t press = kFirstPlay + 3;
  const TraceFrame& second = t.Frame(press + 18);
  EXPECT_EQ(second["jumpsUsed"], 2);
  EXPECT_EQ(second.Strings("audio"), std::vector<std::string>{"play サウンド/se_zunkoro_retro04.mp3"});
  int64_t top = 0;
  for (int frame = 1; frame <= 70; ++frame) top = std::min(top, t.Frame(press + frame - 1)["y"] - kGround);
  EXPECT_EQ(top, -224);
  EXPECT_EQ(t.Frame(press + 31)["y"] - kGround, -224);  // after frame 32
  EXPECT_NE(t.Frame(press + 65)["jumpPhase"], 78);      // still falling in frame 66
  EXPECT_EQ(t.Frame(press + 66)["jumpPhase"], 78);      // landing recognised in frame 67
  EXPECT_EQ(t.Frame(press + 66)["jumpsUsed"], 0);
}

TEST(Jump, HoldingUpGivesOneJumpAndAThirdPressDoesNothing) {
  DataDir data;
  data.WriteStage(1, Field());
  Trace held = RunTrace(data, "1 Enter\n3\n60 Up\n");
  EXPECT_EQ(held.frames.back()["jumpsUsed"], 0);
  int jumps = 0;
  for (const TraceFrame& f : held.frames) {
    for (const std::string& call : f.Strings("audio")) jumps += call == "play サウンド/se_zunkoro_retro03.mp3";
  }
  EXPECT_EQ(jumps, 1);
  Trace thrice = RunTrace(data, "1 Enter\n3\n1 Up\n2\n1 Up\n2\n1 Up\n");
  EXPECT_EQ(thrice.frames.back()["jumpsUsed"], 2);
  EXPECT_TRUE(thrice.frames.back().Strings("audio").empty());
}

TEST(Jump, UpInTheLandingFrameBecomesASecondJump) {
  DataDir data;
  data.WriteStage(1, Field());
  Trace t = RunTrace(data, "1 Enter\n3\n1 Up\n39\n1 Up\n3\n1 Up\n");
  const TraceFrame& landing = t.Frame(kFirstPlay + 3 + 40);
  EXPECT_EQ(landing["jumpsUsed"], 2);
  EXPECT_EQ(landing["jumpPhase"], 95);
  EXPECT_EQ(t.frames.back()["jumpsUsed"], 2);  // nothing left until the next landing
  Trace after = RunTrace(data, "1 Enter\n3\n1 Up\n40\n1 Up\n");
  EXPECT_EQ(after.frames.back()["jumpsUsed"], 1);  // the frame after landing: a first jump
  EXPECT_EQ(after.frames.back()["jumpPhase"], 99);
}

struct MotionFixture : ::testing::Test {
  std::unique_ptr<Game> game = std::make_unique<Game>();
  void SetUp() override { HeadlessReset(); }
  void Load(const std::vector<std::string>& rows, const std::map<char, int>& legend = {}) {
    LoadStageText(*game, StageText(rows, 600, legend));
  }
  void Keys(std::initializer_list<int> held) {
    game->keys = {};
    for (int k : held) game->keys.count[k] = 1;
  }
  void Place(int x, int y, int phase = 78, int jumps = 0) {
    game->play.x = x;
    game->play.y = y;
    game->play.jumpPhase = phase;
    game->play.jumpsUsed = jumps;
  }
  int X() const { return game->play.x; }
  int Y() const { return game->play.y; }
};

using Sideways = MotionFixture;

TEST_F(Sideways, WallsEdgesAndBothKeys) {
  Load({"..........", "...#..#...", "##########"});
  struct Case {
    int x;
    std::initializer_list<int> keys;
    int expected;
  };
  const Case cases[] = {
      {256, {KEY_LEFT, KEY_RIGHT}, 256},  // open space: no change
      {128, {KEY_LEFT}, 128},             // wall at column 3 on the left
      {160, {KEY_RIGHT}, 160},            // wall at column 6 on the right
      {128, {KEY_LEFT, KEY_RIGHT}, 132},  // touching a wall on the left: out by 4
      {160, {KEY_LEFT, KEY_RIGHT}, 160},  // touching a wall on the right: stays
      {0, {KEY_LEFT}, 0},                 // the stage's left edge
      {288, {KEY_RIGHT}, 288},            // the right edge at width x 32 - 32
      {284, {KEY_RIGHT}, 288},
  };
  for (const Case& c : cases) {
    Place(c.x, 32);
    Keys(c.keys);
    MovePlayerHorizontally(*game);
    EXPECT_EQ(X(), c.expected) << "from " << c.x;
  }
}

TEST_F(Sideways, ABoxInsideSomethingSolidEscapesAnyWay) {
  Load({"..........", "....#.....", "##########"});
  for (int key : {KEY_LEFT, KEY_RIGHT}) {
    Place(136, 32);  // overlapping the block at column 4
    Keys({key});
    MovePlayerHorizontally(*game);
    EXPECT_EQ(X(), key == KEY_LEFT ? 132 : 140);
  }
  // Once outside the stage every position is blocked, so both keys keep moving.
  Place(292, 32);
  Keys({KEY_RIGHT});
  MovePlayerHorizontally(*game);
  MovePlayerHorizontally(*game);
  EXPECT_EQ(X(), 300);
}

using Vertical = MotionFixture;

TEST_F(Vertical, WalkOffFallsFourPixelsFourTimesThenEight) {
  Load({"..........", "..........", "###.......", "..........", "..........", "..........", ".........."});
  Place(96, 32);
  std::vector<int> ys;
  for (int i = 0; i < 7; ++i) {
    MovePlayerVertically(*game);
    ys.push_back(Y());
  }
  EXPECT_EQ(ys, (std::vector<int>{36, 40, 44, 48, 56, 64, 72}));
  EXPECT_EQ(game->play.jumpsUsed, 0);  // both jumps still there
}

TEST_F(Vertical, AFastFallEndsFlushOnTheFloor) {
  Load({"..........", "..........", "..........", "..........", "##########"});
  for (int startY : {0, 4, 12, 60, 92}) {
    Place(64, startY, 60, 1);
    for (int i = 0; i < 40; ++i) MovePlayerVertically(*game);
    EXPECT_EQ(Y(), 96) << "from " << startY;
    EXPECT_EQ(game->play.jumpPhase, 78);
    EXPECT_EQ(game->play.jumpsUsed, 0);
  }
}

TEST_F(Vertical, RisesStopUnderCeilings) {
  Load({"##########", "..........", "..........", "..........", "..........", "..........", "##########"});
  // From a y that is a multiple of 8 the rise ends flush; 4 more leaves a gap.
  for (auto [startY, stopY] : {std::pair{160, 32}, {164, 36}}) {
    Place(64, startY, 100, 1);
    int frames = 0;
    while (game->play.jumpPhase != 82 && frames < 30) {
      MovePlayerVertically(*game);
      ++frames;
    }
    EXPECT_EQ(Y(), stopY) << "from " << startY;
    MovePlayerVertically(*game);
    EXPECT_EQ(game->play.jumpPhase, 81);  // then hovers
  }
  Place(64, 40, 86, 1);  // slow rise: stops only flush
  MovePlayerVertically(*game);
  EXPECT_EQ(Y(), 36);
  MovePlayerVertically(*game);
  EXPECT_EQ(Y(), 32);
  MovePlayerVertically(*game);
  EXPECT_EQ(game->play.jumpPhase, 82);
}

TEST_F(Vertical, ABoxInsideASolidBlockSinksAndRisesThroughIt) {
  Load({"..........", "..........", "....#.....", "..........", "##########"});
  Place(128, 52, 60, 1);  // inside the block at (2, 4)
  MovePlayerVertically(*game);
  EXPECT_EQ(Y(), 60);
  Place(128, 80, 100, 1);
  MovePlayerVertically(*game);
  EXPECT_EQ(Y(), 72);  // free below the block, would overlap it: ceiling test needs a free box
  Place(128, 96, 99, 1);  // free just below it: the block is a ceiling
  MovePlayerVertically(*game);
  EXPECT_EQ(Y(), 96);
  EXPECT_EQ(game->play.jumpPhase, 82);
}

TEST_F(Vertical, TheDeadHangInTheAirAndFallingOutKillsOnce) {
  Load(std::vector<std::string>(10, ".........."));
  Place(64, 200, 90, 1);
  game->play.lives = 0;
  int y = 0;
  for (int i = 0; i < 40; ++i) {
    MovePlayerVertically(*game);
    y = Y();
  }
  EXPECT_EQ(game->play.jumpPhase, 74);  // rise, hover, slow fall, then stays
  EXPECT_EQ(y, 200 - 8 * 4 - 4 * 4 + 4 * 4);

  game->play.lives = 1;
  Place(64, 40, 60, 1);
  for (int i = 0; i < 50; ++i) MovePlayerVertically(*game);
  EXPECT_EQ(game->play.lives, 0);
  EXPECT_EQ(Y(), 328);  // the first y past the stage's 320, then stays
}

TEST_F(Vertical, FallingBelowAFullHeightStageStaysInsideTheGrid) {
  std::vector<std::string> rows(100, std::string(300, '.'));
  Load(rows);
  Place(9568, 3100, 60, 0);
  for (int i = 0; i < 30; ++i) {
    MovePlayerHorizontally(*game);
    MovePlayerVertically(*game);
  }
  EXPECT_EQ(game->play.lives, 0);
  EXPECT_EQ(Y(), 3204);
}

}  // namespace
