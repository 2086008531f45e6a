// The natural line through stages 11 to 13, the stages of the switch bricks
// and the lift: what a first-time player does must never leave the attempt
// stuck.
//
// Stuck: the attempt is still running (a life left, not cleared) and nothing
// but R or G leads on to the goal. A line that reaches the goal alive on input
// without R, G or K shows that no state it passed through was stuck, since the
// rest of the line is a way on from each of them. Each line here also takes
// every checkpoint of its stage, and every trap it sets off must be in view
// when it fires and leave the hero unhurt for the 20 frames after.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "stagemodel/tiles.h"
#include "state/rules.h"
#include "tests/support.h"
#include "tools/headless/runner.h"
#include "tools/stagesrc/stage_source.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRepo = SORAKAKE_SOURCE_DIR;

// The cells the two spike rules write, and where the lift puts the hero.
constexpr int kSpikeRow = kScriptedSpikes[1].row;
static_assert(kScriptedSpikes[0].row == kSpikeRow);
constexpr int kLeftSpikeCol = kScriptedSpikes[1].col;
constexpr int kRightSpikeCol = kScriptedSpikes[0].col;
constexpr int kLiftX = kScriptedLift.toX;
constexpr int kLiftY = kScriptedLift.toY;
// The least time a trap must leave between showing itself and hurting.
constexpr int kReactionFrames = 20;
constexpr int kScreenW = kScreenWidth;
constexpr int kScreenH = kScreenHeight;

enum Trap { kLeftSpike = 1, kRightSpike = 2, kLift = 4 };

struct Line {
  int stage;
  const char* who;
  int traps;           // the traps this line must set off
  const char* script;  // play frames after the title's Enter; nullptr: the committed route
};

// A first-time walker steps on every brick, reads a trap once it has fired,
// and hops only where the path asks for it.
const Line kLines[] = {
    {11, "walker", kLeftSpike | kRightSpike | kLift, R"(2
37 Right
1 Right Up
59 Right
10 Left
14
177 Right
16
# the whole ledge on foot, over both arrow bricks
239 Left
# the lane under the ledge, into the well and up to the goal
210 Right
)"},
    {12, "walker", kLeftSpike | kRightSpike | kLift, R"(2
34 Left
1 Left Up
40 Left
98 Left
1 Left Up
40 Left
114 Left
14
1 Up
40
12 Left
80 Right
# the whole ledge on foot, past the pocket its brick closed, into the chute
100 Right
# onto the corridor brick: lifted to the perch
40 Left
# back down the clouds; this time hop the brick
173 Left
1 Left Up
160 Left
)"},
    {13, "walker", kLeftSpike | kRightSpike | kLift, R"(2
90 Right
1 Right Up
47 Right
12 Left
20
130 Right
52 Left
14
# off the end of the roof and down onto the ledge
20 Right
20
# the whole ledge on foot, then the life-up pays for the spike over the apple
143 Left
60 Right
1 Right Up
48 Right
# lifted through the door; hop the cannon's apple and climb
12 Right
20
18 Left
1 Left Up
40 Left
5
1 Left Up
40 Left
19 Right
1 Right Up
40 Right
11 Right
12 Left
20
22 Right
1 Right Up
40 Right
20 Left
1 Left Up
40 Left
43 Left
)"},
    // The committed routes are the lines of a player who hops the bricks
    // the coins arc over.
    {11, "route", kLeftSpike | kLift, nullptr},
    {12, "route", kLeftSpike, nullptr},
    {13, "route", kLeftSpike | kLift, nullptr},
};

void PrintTo(const Line& line, std::ostream* os) { *os << "stage " << line.stage << ", " << line.who; }

std::string ReadText(const fs::path& path) {
  std::string text;
  EXPECT_TRUE(ReadWholeFile(path.string(), text)) << path;
  return text;
}

// The play frames of a committed route: everything after the title's Enter.
std::string PlayPart(const std::string& route) {
  std::string::size_type enter = route.find("Enter\n");
  return enter == std::string::npos ? route : route.substr(enter + 6);
}

// Keys a line holds in play; anything beyond running and jumping is a way out.
bool OnlyMovementKeys(const std::string& play, std::string& bad) {
  std::istringstream lines(play);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    words >> word;  // the frame count
    while (words >> word) {
      if (KeyCodeOfName(word) != KEY_LEFT && KeyCodeOfName(word) != KEY_RIGHT && KeyCodeOfName(word) != KEY_UP) {
        bad = line;
        return false;
      }
    }
  }
  return true;
}

std::vector<TraceFrame> PlayFrames(int stage, const std::string& script) {
  DataDir scratch(false);
  scratch.WriteFile("line.keys", script);
  CapturedRun run = RunCaptured(RunHeadless, {"sorakake-headless", "--script", scratch.path + "/line.keys", "--data",
                                              (kRepo / "data").string(), "--watch",
                                              std::to_string(kSpikeRow) + "," + std::to_string(kLeftSpikeCol),
                                              "--watch",
                                              std::to_string(kSpikeRow) + "," + std::to_string(kRightSpikeCol)});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<TraceFrame> frames;
  std::istringstream lines(run.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("{\"frame\"", 0) != 0) continue;
    TraceFrame frame{line};
    if (frame["scene"] == 5 && frame["stage"] == stage) frames.push_back(frame);
  }
  return frames;
}

std::set<std::pair<int64_t, int64_t>> CheckpointCells(int stage) {
  fs::path path = kRepo / "stages" / ("stage" + std::to_string(stage) + ".map");
  StageSource source;
  SourceError error;
  std::set<std::pair<int64_t, int64_t>> cells;
  if (!ParseStageSource(ReadText(path), source, error)) {
    ADD_FAILURE() << FormatSourceError(path.string(), error);
    return cells;
  }
  for (int row = 0; row < source.height; ++row) {
    for (int col = 0; col < source.width; ++col) {
      if (source.CellAt(row, col) == TILE_CHECKPOINT) cells.insert({row, col});
    }
  }
  return cells;
}

bool InView(const TraceFrame& frame, int64_t x, int64_t y) {
  return x >= frame["cameraX"] && x + 32 <= frame["cameraX"] + kScreenW && y >= frame["cameraY"] &&
         y + 32 <= frame["cameraY"] + kScreenH;
}

bool Hurt(const TraceFrame& before, const TraceFrame& after) {
  return after["lives"] < before["lives"] || after["mercyTimer"] == kMercyFrames;
}

// Where the trap in frame i came from, if one fired there: which, and the
// stage pixel the player should see it at.
struct Fired {
  int trap = 0;
  int64_t x = 0, y = 0;
};

Fired TrapFiredAt(const std::vector<TraceFrame>& frames, size_t i) {
  if (i == 0) return {};
  const TraceFrame& before = frames[i - 1];
  const TraceFrame& now = frames[i];
  std::vector<int64_t> was = before.Numbers("cells");
  std::vector<int64_t> is = now.Numbers("cells");
  if (was.size() == 2 && is.size() == 2) {
    if (was[0] != TILE_SPIKE_UP && is[0] == TILE_SPIKE_UP) return {kLeftSpike, kLeftSpikeCol * 32, kSpikeRow * 32};
    if (was[1] != TILE_SPIKE_UP && is[1] == TILE_SPIKE_UP) return {kRightSpike, kRightSpikeCol * 32, kSpikeRow * 32};
  }
  // The lift moves the hero farther than any step; the camera shows it a frame later.
  if (now["x"] == kLiftX && now["y"] == kLiftY && now["x"] - before["x"] > 8) return {kLift, kLiftX, kLiftY};
  return {};
}

class NaturalLine : public ::testing::TestWithParam<Line> {};

TEST_P(NaturalLine, ReachesEveryCheckpointAndTheGoalWithEveryTrapFair) {
  const Line& line = GetParam();
  std::string play = line.script ? line.script
                                 : PlayPart(ReadText(kRepo / "stages" / "routes" /
                                                     ("stage" + std::to_string(line.stage) + ".keys")));
  std::string bad;
  ASSERT_TRUE(OnlyMovementKeys(play, bad)) << "the line holds more than Left, Right and Up: " << bad;

  std::vector<TraceFrame> frames = PlayFrames(line.stage, SelectStageScript(line.stage) + play);
  ASSERT_FALSE(frames.empty());

  std::set<std::pair<int64_t, int64_t>> taken;
  int fired = 0;
  size_t end = frames.size();
  for (size_t i = 0; i < frames.size(); ++i) {
    const TraceFrame& f = frames[i];
    ASSERT_GE(f["lives"], 1) << "stage " << line.stage << " " << line.who << ": lost at play frame " << i + 1
                             << ", x " << f["x"] << ", y " << f["y"];
    taken.insert({f["checkpointRow"], f["checkpointCol"]});
    if (f["cleared"] == 1) {
      end = i + 1;
      break;
    }
    Fired trap = TrapFiredAt(frames, i);
    if (trap.trap == 0) continue;
    fired |= trap.trap;
    const TraceFrame& shown = trap.trap == kLift && i + 1 < frames.size() ? frames[i + 1] : f;
    EXPECT_TRUE(InView(shown, trap.x, trap.y))
        << "stage " << line.stage << " " << line.who << ": trap " << trap.trap << " fires out of view at play frame "
        << i + 1;
    for (size_t k = i + 1; k < frames.size() && k <= i + kReactionFrames; ++k) {
      EXPECT_FALSE(Hurt(frames[k - 1], frames[k]))
          << "stage " << line.stage << " " << line.who << ": hurt " << k - i << " frames after trap " << trap.trap
          << " fired at play frame " << i + 1;
    }
  }
  EXPECT_EQ(frames[end - 1]["cleared"], 1) << "stage " << line.stage << " " << line.who << " ends at x "
                                           << frames.back()["x"] << ", y " << frames.back()["y"] << " without the goal";
  EXPECT_EQ(fired & line.traps, line.traps) << "stage " << line.stage << " " << line.who << " sets off traps " << fired
                                            << ", expected at least " << line.traps;
  for (const auto& [row, col] : CheckpointCells(line.stage)) {
    EXPECT_TRUE(taken.count({row, col})) << "stage " << line.stage << " " << line.who << " never takes the checkpoint at row "
                                         << row << ", column " << col;
  }
}

INSTANTIATE_TEST_SUITE_P(Stages11To13, NaturalLine, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<Line>& info) {
                           return "Stage" + std::to_string(info.param.stage) + "_" + info.param.who;
                         });

}  // namespace
