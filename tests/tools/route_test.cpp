// The route finder on small fixture stages, each route replayed by the trace runner.
//
// Each fixture also shows that the route deals with the trap it is built around.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support.h"
#include "tools/headless/runner.h"
#include "tools/route/route_cli.h"
#include "tools/route/route_search.h"
#include "tools/stagesrc/stage_source.h"

namespace {

std::string Compile(const std::string& map) {
  StageSource source;
  SourceError error;
  EXPECT_TRUE(ParseStageSource(map, source, error)) << error.line << ":" << error.col << ": " << error.message;
  return StageFileText(source);
}

struct RouteRun {
  int status = 0;
  std::string script;
  std::string errors;
};

RouteRun Route(std::vector<std::string> args) {
  args.insert(args.begin(), "sorakake-route");
  CapturedRun run = RunCaptured(RunRoute, args);
  return {run.status, run.out, run.err};
}

// Play frames of a trace: those after the title's.
int64_t PlayFrames(const Trace& trace, int stage) {
  return static_cast<int64_t>(trace.frames.size()) - static_cast<int64_t>(StageSelectFrames(stage).size());
}

struct Fixture {
  const char* id;
  int stage;
  std::string map;
  std::vector<std::string> watch;                   // extra trace arguments
  std::function<void(const Trace&)> showsTheTrap;  // checks on the replayed route
  std::vector<std::string> bounds = {};             // extra route finder arguments
};

// The sealed room of a stage 11, 12 or 13 that only the scripted lift reaches:
// stepping on x 704 at y 960 to 992 carries the player to (1440, 448).
std::string LiftStage() {
  std::vector<std::string> rows(33, std::string(48, '.'));
  rows[32] = std::string(48, '#');
  rows[13].replace(43, 5, "#####");
  rows[14].replace(43, 5, "#..G#");
  rows[15].replace(43, 5, "#####");
  for (int r = 20; r < 32; ++r) rows[r][40] = '#';
  rows[31][36] = 'S';
  std::string map = "time: 30s\n---\n";
  for (const std::string& row : rows) map += row + "\n";
  return map;
}

// A room whose goal sits on a pillar far too tall to climb, behind the
// start; turned over by the flip tile ahead, the pillar hangs from the roof
// and the goal lies on the floor.
std::string GoalBehindTheStartStage() {
  std::vector<std::string> rows(14, "#..........#");
  rows[0] = rows[13] = std::string(12, '#');
  for (int r = 2; r <= 11; ++r) rows[r][1] = '#';
  rows[1][1] = 'G';
  rows[12] = "#....S...F.#";
  std::string map = "time: 20s\n---\n";
  for (const std::string& row : rows) map += row + "\n";
  return map;
}

// 300 columns of floor broken by pits and steps.
std::string LongStage() {
  std::string walk(300, '.'), floor(300, '#');
  for (int c = 12; c + 8 < 300; c += 16) {
    floor.replace(c, 3, "...");
    walk[c + 7] = '#';
  }
  walk[1] = 'S';
  walk[297] = 'G';
  std::string air(300, '.');
  return "time: 90s\n---\n" + air + "\n" + air + "\n" + air + "\n" + walk + "\n" + floor + "\n" + floor + "\n";
}

// The first frame from `from` on whose x is at least `x`, or 0.
int64_t FirstPast(const Trace& t, int64_t x, int64_t from = 1) {
  for (int64_t n = from; n <= static_cast<int64_t>(t.frames.size()); ++n) {
    if (t.Frame(n)["x"] >= x) return n;
  }
  return 0;
}

void PrintTo(const Fixture& f, std::ostream* os) { *os << f.id; }

std::vector<Fixture> Fixtures() {
  return {
      {"DoubleJumpWall", 7,
       "time: 20s\n---\n"
       "..............\n"
       "..............\n"
       ".........#....\n"
       ".........#....\n"
       ".........#....\n"
       ".........#....\n"
       ".........#....\n"
       ".S.......#..G.\n"
       "##############\n",
       {},
       [](const Trace& t) { EXPECT_NE(t.FirstWhere("jumpsUsed", 2), 0); }},
      {"HiddenBlockOverThePit", 1,
       "time: 20s\n---\n"
       "................\n"
       "................\n"
       "................\n"
       "........?.......\n"
       "................\n"
       ".S............G.\n"
       "######....######\n"
       "######....######\n",
       {"--watch", "3,8"},
       [](const Trace& t) {
         for (size_t i = StageSelectFrames(1).size(); i < t.frames.size(); ++i) {
           ASSERT_EQ(t.frames[i].Numbers("cells"), std::vector<int64_t>{63}) << t.frames[i].line;
         }
       }},
      {"RedWallOpensAfter240Frames", 26,
       "time: 20s\n---\n"
       "............\n"
       ".......R....\n"
       ".......R....\n"
       ".......R....\n"
       ".......R....\n"
       ".S.....R..G.\n"
       "####llll####\n",
       {},
       [](const Trace& t) { EXPECT_GT(PlayFrames(t, 26), 240); }},
      {"GoalReachedOnlyUpsideDown", 60,
       "time: 20s\n---\n"
       "###########\n"
       "#.......G.#\n"
       "#.........#\n"
       "#.........#\n"
       "#.........#\n"
       "#.........#\n"
       "#.........#\n"
       "#.........#\n"
       "#.........#\n"
       "#.........#\n"
       "#F..S.....#\n"
       "###########\n",
       {},
       [](const Trace& t) { EXPECT_EQ(t.frames.back()["flipCount"], 1); }},
      // Found by the lift's pull on the search, well within a small bound.
      {"SealedGoalReachedByTheScriptedLift", 11, LiftStage(), {},
       [](const Trace& t) {
         int64_t carried = t.FirstWhere("x", 1440);
         ASSERT_GT(carried, 1);
         EXPECT_EQ(t.Frame(carried)["y"], 448);
         EXPECT_NEAR(t.Frame(carried - 1)["x"], 704, 4);
       },
       {"--max-states", "3000"}},
      // The bridge is off at the start and too long to jump: the player
      // waits on the rock until it switches on, 240 frames in.
      {"BridgeThatComesOnAfterAWait", 21,
       "time: 20s\n---\n"
       "........................\n"
       "........................\n"
       ".S....................G.\n"
       "####llllllllllllllll####\n"
       "........................\n",
       {},
       [](const Trace& t) {
         int64_t midway = FirstPast(t, 12 * 32);
         ASSERT_GT(midway, 0);
         EXPECT_GT(midway - static_cast<int64_t>(StageSelectFrames(21).size()), 240);
       }},
      // No way past the spikes under the low roof but through them: the
      // life-up pays for the hit.
      {"SpikesPaidForByTheLifeUp", 14,
       "time: 20s\n---\n"
       "####################\n"
       "#S..+.....^^^.....G#\n"
       "####################\n",
       {},
       [](const Trace& t) {
         int64_t paid = t.FirstWhere("lives", 2);
         ASSERT_GT(paid, 0);
         EXPECT_GT(t.FirstWhere("lives", 1, paid), paid);
         EXPECT_EQ(t.frames.back()["lives"], 1);
       }},
      // The clock runs out before the goal from the start, but not from
      // the checkpoint: the attempt is spent there and retried.
      {"ClockTooShortWithoutARetryAtTheCheckpoint", 3,
       "time: 4s\n---\n"
       "....................................................\n"
       ".S.......................K........................G.\n"
       "####################################################\n",
       {},
       [](const Trace& t) {
         int64_t lost = t.FirstWhere("lives", 0);
         ASSERT_GT(lost, 0);
         EXPECT_EQ(t.frames.back()["checkpointCol"], 25);
         EXPECT_NE(t.Frame(lost).line.find("\"timeLeft\":0"), std::string::npos) << t.Frame(lost).line;
       }},
      {"GoalBehindTheStartOnceFlipped", 33, GoalBehindTheStartStage(), {},
       [](const Trace& t) {
         EXPECT_EQ(t.frames.back()["flipCount"], 1);
         EXPECT_LT(t.frames.back()["x"], 5 * 32);
       }},
      {"LongStage", 40, LongStage(), {},
       [](const Trace& t) { EXPECT_GE(t.frames.back()["x"], 296 * 32); }},
  };
}

struct RouteFinderFixture : ::testing::TestWithParam<Fixture> {};

TEST_P(RouteFinderFixture, ClearsItWithARouteTheTraceRunnerConfirms) {
  const Fixture& f = GetParam();
  DataDir data(false);
  data.WriteStage(f.stage, Compile(f.map));
  std::vector<std::string> args = {std::to_string(f.stage), "--data", data.path, "--seconds", "100"};
  args.insert(args.end(), f.bounds.begin(), f.bounds.end());
  RouteRun run = Route(args);
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("route of"), std::string::npos) << run.errors;

  std::vector<HeadlessKeyRun> parsed;
  std::string error;
  ASSERT_TRUE(ParseKeyScript(run.script, parsed, error)) << error;
  Trace trace = RunTrace(data, run.script, f.watch);
  ASSERT_EQ(trace.exitStatus, 0) << trace.errors;
  const TraceFrame& last = trace.frames.back();
  EXPECT_EQ(last["cleared"], 1);
  EXPECT_GE(last["lives"], 1);
  EXPECT_EQ(last["stage"], f.stage);
  // The route stops on the frame that clears.
  EXPECT_EQ(trace.FirstWhere("cleared", 1), static_cast<int64_t>(trace.frames.size()));
  f.showsTheTrap(trace);
}

INSTANTIATE_TEST_SUITE_P(Stages, RouteFinderFixture, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& info) { return info.param.id; });

TEST(RouteFinder, TheHiddenBlockFixtureKillsTheObviousJump) {
  DataDir data(false);
  data.WriteStage(1, Compile(Fixtures()[1].map));
  // Run to the pit's edge and jump: the block knocks the player down into it.
  Trace trace = RunTrace(data, "1 Enter\n39 Right\n1 Right Up\n80 Right\n", {"--watch", "3,8"});
  EXPECT_EQ(trace.frames.back()["lives"], 0);
  EXPECT_EQ(trace.frames.back().Numbers("cells"), std::vector<int64_t>{70});
}

TEST(RouteFinder, ReportsNotFoundForAGoalBehindWalls) {
  DataDir data(false);
  data.WriteStage(1, Compile("time: 20s\n---\n"
                             "##########\n"
                             "#.......##\n"
                             "#.S.....#G\n"
                             "##########\n"));
  RouteRun run = Route({"1", "--data", data.path});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.script, "");
  EXPECT_NE(run.errors.find("stage 1: no route found"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("every reachable state was tried"), std::string::npos) << run.errors;
}

TEST(RouteFinder, StopsAtItsBounds) {
  DataDir data(false);
  data.WriteStage(7, Compile(Fixtures()[0].map));
  RouteRun run = Route({"7", "--data", data.path, "--max-states", "50"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find("the state limit (50) was reached"), std::string::npos) << run.errors;
}

TEST(RouteFinder, RefusesBadArguments) {
  DataDir data(false);
  data.WriteStage(1, Compile("time: 9\n---\nSG\n##\n"));
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"0", "--data", data.path},
      {"61", "--data", data.path},
      {"x", "--data", data.path},
      {"1", "2", "--data", data.path},
      {"1", "--data"},
      {"1", "--data", data.path, "--max-states", "0"},
      {"1", "--data", data.path, "--max-states", "99999999999999999999"},
      {"1", "--data", data.path, "--seconds", "-1"},
      {"1", "--data", data.path, "--hold", "0"},
      {"1", "--data", data.path, "--hold", "2,"},
      {"1", "--data", data.path, "--fast"},
      {"1", "--data", data.path + "/missing"},
      {"2", "--data", data.path},  // no such stage file
  };
  for (const std::vector<std::string>& args : bad) {
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    RouteRun run = Route(args);
    EXPECT_EQ(run.status, 2) << shown << "\n" << run.errors;
    EXPECT_EQ(run.script, "") << shown;
  }
  EXPECT_EQ(Route({"1", "--data", data.path, "--hold", "1,3"}).status, 0);
}

// Every frame of these searches compares the whole grid, so a cell that the
// cheap change detection missed would stop the search with a fault. The
// first stage has every tile a frame can rewrite; on the second, stage 11's
// scripted spikes appear below the floor as the player passes.
TEST(RouteSearch, MissesNoGridChange) {
  std::vector<std::string> scripted(24, std::string(44, '.'));
  scripted.push_back(".S" + std::string(41, '.') + "G");
  scripted.push_back(std::string(44, '#'));
  std::string scriptedMap = "time: 30s\n---\n";
  for (const std::string& row : scripted) scriptedMap += row + "\n";
  const std::pair<int, std::string> stages[] = {
      {12,
       "time: 30s\n---\n"
       "###########################################\n"
       ".........?.......?..........?..............\n"
       ".........................................G.\n"
       ".S.o.T.+.K.oo.o.o.rrlL..o.o..F...o..o......\n"
       "###########################################\n"},
      {11, scriptedMap},
  };
  for (const auto& [stage, map] : stages) {
    for (const std::vector<int>& hold : {std::vector<int>{2, 6}, std::vector<int>{1}}) {
      SCOPED_TRACE("stage " + std::to_string(stage) + ", holding " + std::to_string(hold[0]));
      DataDir data(false);
      data.WriteStage(stage, Compile(map));
      RouteSearchOptions options;
      options.dataRoot = data.path;
      options.stageNumber = stage;
      options.passes = {hold};
      options.checkGridChanges = true;
      RouteSearchResult result = FindRoute(options);
      EXPECT_TRUE(result.found) << result.report;
      EXPECT_GT(result.play.size(), 250u);  // long enough for the colour blocks to switch
    }
  }
}

TEST(RouteScript, JoinsFramesIntoRunsTheTraceRunnerReads) {
  std::vector<HeadlessKeyRun> title = StageSelectFrames(17);
  std::vector<uint8_t> play = {kRouteRight, kRouteRight, kRouteRight | kRouteUp, 0, 0, kRouteLeft | kRouteUp};
  std::string script = RouteScript(title, play);
  EXPECT_EQ(script,
            "1 Down\n1\n1 Down\n1\n1 Down\n1\n1 Right\n1\n1 Enter\n"
            "2 Right\n1 Right Up\n2\n1 Left Up\n");
  std::vector<HeadlessKeyRun> parsed;
  std::string error;
  ASSERT_TRUE(ParseKeyScript(script, parsed, error)) << error;
  EXPECT_EQ(parsed.size(), 13u);
}

TEST(RouteScript, TitleFramesReachEveryStage) {
  for (int stage : {1, 2, 5, 6, 11, 12, 13, 59, 60}) {
    DataDir data(false);
    data.WriteStage(stage, "1,1,600\n128,\n");
    Trace trace = RunTrace(data, RouteScript(StageSelectFrames(stage), {0}));
    ASSERT_FALSE(trace.frames.empty());
    EXPECT_EQ(trace.frames.back()["scene"], 5) << stage;
    EXPECT_EQ(trace.frames.back()["stage"], stage);
  }
}

}  // namespace
