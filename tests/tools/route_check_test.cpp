// The route checker on small fixture stages: the cells a route passes, the
// checkpoints it takes, its margin for a press a frame off, and its command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stagemodel/tiles.h"
#include "tests/support.h"
#include "tools/headless/runner.h"
#include "tools/routecheck/route_check.h"
#include "tools/routecheck/routecheck_cli.h"

namespace {

std::vector<FrameKeys> Frames(const std::string& script) {
  std::vector<FrameKeys> frames;
  std::string error;
  EXPECT_TRUE(ParseRouteFrames(script, frames, error)) << error;
  return frames;
}

// Stage 1 of a scratch data folder; its scripts start with the title's Enter.
struct Fixture {
  DataDir data{false};
  RouteTarget Target() const { return {1, data.path, ""}; }
  void Stage(const std::vector<std::string>& rows, int timeLimit = 1800) { data.WriteStage(1, StageText(rows, timeLimit)); }
  std::vector<FrameKeys> Route(const std::string& play) const { return Frames(SelectStageScript(1) + play); }
};

TEST(RouteFrames, AreTheScriptFrameByFrameAndBack) {
  std::vector<FrameKeys> frames = Frames("# title\n1 Enter\n2 Right\n1 Right Up\n\n3\n");
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(frames[1], frames[2]);
  EXPECT_NE(frames[3], frames[2]);
  EXPECT_EQ(frames[6], 0);
  EXPECT_EQ(RouteFramesScript(frames), "1 Enter\n2 Right\n1 Right Up\n3\n");

  std::string error;
  EXPECT_FALSE(ParseRouteFrames("2 Jump\n", frames, error));
  EXPECT_NE(error.find("unknown key 'Jump'"), std::string::npos) << error;
  EXPECT_FALSE(ParseRouteFrames("600000 Right\n600000 Left\n", frames, error));
  EXPECT_NE(error.find("longer than"), std::string::npos) << error;
}

TEST(RoutePresses, AreRunsOfEachKeyInPlayFramesOnly) {
  // Title: Right, then Enter; play from frame 3.
  std::vector<FrameKeys> frames = Frames("1 Right\n1\n1 Enter\n2 Right Up\n1 Right\n1 Right Up\n2\n3 Left\n");
  std::vector<Press> presses = RoutePresses(frames, 3);
  const int up = 2, right = 1, left = 0;  // kKeyNames order
  ASSERT_EQ(presses.size(), 4u);
  EXPECT_EQ(presses[0].key, right);
  EXPECT_EQ(presses[0].first, 3);
  EXPECT_EQ(presses[0].last, 6);
  EXPECT_EQ(presses[1].key, up);
  EXPECT_EQ(presses[1].last, 4);
  EXPECT_EQ(presses[2].key, up);  // a frame apart: another press
  EXPECT_EQ(presses[2].first, 6);
  EXPECT_EQ(presses[3].key, left);
  EXPECT_EQ(presses[3].first, 9);
  EXPECT_EQ(DescribePress(presses[0], 3), "Right at play frames 1-4");
  EXPECT_EQ(DescribePress(presses[2], 3), "Up at play frame 4");

  // Moved a frame, a press keeps its length and leaves the other keys; at
  // the end the route grows by the frame it needs.
  EXPECT_EQ(RouteFramesScript(MovePress(frames, presses[1], 1)),
            "1 Right\n1\n1 Enter\n1 Right\n3 Right Up\n2\n3 Left\n");
  EXPECT_EQ(RouteFramesScript(MovePress(frames, presses[2], -1)),
            "1 Right\n1\n1 Enter\n3 Right Up\n1 Right\n2\n3 Left\n");
  EXPECT_EQ(RouteFramesScript(MovePress(frames, presses[3], 1)), "1 Right\n1\n1 Enter\n2 Right Up\n1 Right\n1 Right Up\n3\n3 Left\n");
}

TEST(RouteReplay, IdeaCellsArePassedByTouchOrByAChangedTile) {
  Fixture f;
  f.Stage({
      "..........r.....",
      "................",
      "................",
      "....?...........",
      "........o.......",
      ".S..............",
      "################",
  });
  // Right under the hidden block and jump into it; walk on over the coin's
  // column without taking it; wait for the red block far off to switch.
  RouteRun run = ReplayRoute(f.Target(), f.Route("2\n23 Right\n1 Up\n60\n40 Right\n300\n"),
                             {{3, 4}, {6, 2}, {5, 8}, {4, 8}, {4, 15}, {0, 10}, {5, 0}});
  ASSERT_TRUE(run.error.empty()) << run.error;
  ASSERT_EQ(run.ideas.size(), 7u);
  EXPECT_NE(run.ideas[0].playFrame, 0) << "the hidden block struck";
  EXPECT_EQ(run.ideas[1].playFrame, 1) << "the floor under the start";
  EXPECT_NE(run.ideas[2].playFrame, 0) << "walked through";
  EXPECT_NE(run.ideas[3].playFrame, 0) << "the coin's cell, a pixel above the walking hero's box";
  EXPECT_EQ(run.ideas[4].playFrame, 0) << "never near";
  EXPECT_EQ(run.ideas[5].playFrame, 0) << "a colour switch is not the route's doing";
  EXPECT_NE(run.ideas[6].playFrame, 0) << "beside the start";
  EXPECT_EQ(run.checkpoints.size(), 0u);
  EXPECT_FALSE(run.clears);
}

TEST(RouteReplay, IdeaCellsFollowTheStageWhenItTurnsOver) {
  Fixture f;
  // The flip puts the roof's row 1 where row 4 was: the hero walks under the roof's cells.
  f.Stage({
      "##########",
      "......o...",
      "..........",
      "..........",
      ".S.F......",
      "##########",
  });
  RouteRun run = ReplayRoute(f.Target(), f.Route("60 Right\n"), {{1, 8}, {4, 8}});
  ASSERT_EQ(run.ideas.size(), 2u);
  EXPECT_NE(run.ideas[0].playFrame, 0);
  EXPECT_EQ(run.ideas[1].playFrame, 0);
}

TEST(RouteReplay, CheckpointsTakenAndTheLongestStretch) {
  Fixture f;
  f.Stage({
      "..........K.........",
      ".S...K.........K..G.",
      "####################",
  });
  RouteRun run = ReplayRoute(f.Target(), f.Route("200 Right\n5\n"));
  ASSERT_TRUE(run.clears);
  ASSERT_EQ(run.checkpoints.size(), 3u);
  EXPECT_EQ(run.checkpoints[0].cell, (IdeaCell{0, 10}));
  EXPECT_EQ(run.checkpoints[0].playFrame, 0);
  // From x 32 at 4 px a frame, the box reaches column 5 after 25 frames, 15 after 105, the goal after 129.
  EXPECT_EQ(run.checkpoints[1].playFrame, 25);
  EXPECT_EQ(run.checkpoints[2].playFrame, 105);
  EXPECT_EQ(run.clearFrame, 129);
  Stretch s = LongestStretch(run);
  EXPECT_EQ(s.frames, 80);
  EXPECT_EQ(s.fromFrame, 25);
  EXPECT_EQ(s.toFrame, 105);
}

// A pit three tiles wide: a jump from running clears it from a window of
// frames, found by trying them.
struct Pit : Fixture {
  std::vector<int> clearing;  // the frames of Right before the jump that clear
  Pit() {
    Stage({
        "......................",
        "......................",
        "......................",
        "......................",
        ".S..................G.",
        "#########...##########",
    });
    for (int at = 20; at <= 80; ++at) {
      if (ReplayRoute(Target(), JumpAfter(at)).clears) clearing.push_back(at);
    }
  }
  std::vector<FrameKeys> JumpAfter(int frames) const {
    return Route(std::to_string(frames) + " Right\n6 Right Up\n" + std::to_string(160 - frames) + " Right\n10\n");
  }
};

// Pressed in the middle of the window the route has a person's margin; at
// its edge, a frame later falls in.
TEST(RouteMargin, FindsTheFrameExactPress) {
  Pit pit;
  ASSERT_GE(pit.clearing.size(), 5u);
  const int last = pit.clearing.back(), middle = pit.clearing[pit.clearing.size() / 2];

  MarginReport good = CheckMargin(pit.Target(), pit.JumpAfter(middle));
  ASSERT_TRUE(good.error.empty()) << good.error;
  EXPECT_TRUE(good.failures.empty()) << DescribeFailure(good.failures[0], good.run.firstPlay);
  // Right (later only: it starts on the first play frame) and Up both ways.
  EXPECT_EQ(good.variants, 3);

  MarginReport tight = CheckMargin(pit.Target(), pit.JumpAfter(last));
  ASSERT_EQ(tight.failures.size(), 1u);
  EXPECT_EQ(tight.failures[0].shift, 1);
  const std::string why = DescribeFailure(tight.failures[0], tight.run.firstPlay);
  EXPECT_EQ(why.rfind("Up at play frames " + std::to_string(last + 1) + "-" + std::to_string(last + 6) +
                          ", a frame later: lost at play frame ",
                      0),
            0u)
      << why;

  MarginReport none = CheckMargin(pit.Target(), pit.JumpAfter(last + 1));
  EXPECT_NE(none.error.find("does not clear"), std::string::npos) << none.error;
}

// A jump pressed on the last frame that works is moved into its window.
TEST(RouteMargin, HumanizeMovesAFrameExactJumpIntoItsWindow) {
  Pit pit;
  ASSERT_FALSE(pit.clearing.empty());
  const std::vector<FrameKeys> tight = pit.JumpAfter(pit.clearing.back());
  ASSERT_FALSE(CheckMargin(pit.Target(), tight).failures.empty());
  HumanizeResult result = HumanizeRoute(pit.Target(), tight, 60, nullptr);
  EXPECT_TRUE(result.report.error.empty()) << result.report.error;
  EXPECT_TRUE(result.report.failures.empty());
  EXPECT_GE(result.changes, 1);
  EXPECT_TRUE(CheckMargin(pit.Target(), result.frames).failures.empty()) << RouteFramesScript(result.frames);
  // The title frames stay as they were.
  EXPECT_EQ(RouteFramesScript(result.frames).rfind(SelectStageScript(1), 0), 0u);
}

TEST(FrozenColours, OnBlocksBecomeFloorAndOffBlocksAir) {
  EXPECT_EQ(FrozenColourStage("5,2,600\n201,202,203,204,76,\n1,128,65,255,33,\n"),
            "5,2,600\n255,1,255,1,76,\n1,128,65,255,33,\n");
}

struct RouteCheckCli : ::testing::Test {
  Fixture f;
  CapturedRun Run(std::vector<std::string> args) {
    args.insert(args.begin(), "sorakake-routecheck");
    return RunCaptured(RunRouteCheck, args);
  }
};

TEST_F(RouteCheckCli, ReportsClearCheckpointsIdeasAndMargin) {
  const std::vector<std::string> rows = {
      "......................", "......................", "......................",
      "......................", ".S...K..............G.", "#########...##########",
  };
  f.Stage(rows);
  std::string map = "time: 30s\nidea: 5,8 0,0\n---\n";
  for (const std::string& row : rows) map += row + "\n";
  f.data.WriteFile("stage1.map", map);
  f.data.WriteFile("good.keys", SelectStageScript(1) + "50 Right\n6 Right Up\n110 Right\n10\n");
  CapturedRun run = Run({"1", f.data.path + "/good.keys", "--data", f.data.path, "--map", f.data.path + "/stage1.map"});
  EXPECT_EQ(run.status, 1) << run.err;  // idea cell 0,0 is never passed
  EXPECT_NE(run.out.find("clears: play frame "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("checkpoint 4,5: play frame "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("idea 5,8: play frame "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("idea 0,0: never"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("margin: 3 presses moved a frame, 0 fail"), std::string::npos) << run.out;

  run = Run({"1", f.data.path + "/good.keys", "--data", f.data.path, "--no-margin"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out.find("margin"), std::string::npos) << run.out;

  f.data.WriteFile("short.keys", SelectStageScript(1) + "30 Right\n");
  run = Run({"1", f.data.path + "/short.keys", "--data", f.data.path});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("clears: no"), std::string::npos) << run.out;
}

TEST_F(RouteCheckCli, RefusesBadArgumentsAndFiles) {
  f.data.WriteFile("bad.keys", "1 Jump\n");
  f.data.WriteFile("ok.keys", "1 Enter\n");
  const std::string ok = f.data.path + "/ok.keys";
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"1"},
      {"61", ok},
      {"x", ok},
      {"1", ok, "--data"},
      {"1", ok, "--data", f.data.path, "--data", f.data.path},
      {"1", ok, "--speed", "2"},
      {"1", f.data.path + "/missing.keys"},
      {"1", f.data.path + "/bad.keys"},
      {"1", ok, "--map", f.data.path + "/missing.map"},
      {"1", ok, "--data", f.data.path + "/nowhere"},
  };
  for (const auto& args : bad) {
    CapturedRun run = Run(args);
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    EXPECT_EQ(run.status, 2) << shown << run.out;
    EXPECT_FALSE(run.err.empty()) << shown;
  }
}

}  // namespace
