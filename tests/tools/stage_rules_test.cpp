// The rules every committed stage and its routes keep, one test per stage and
// rule so that CTest runs them side by side:
//
// - its hand route (stages/routes/stageN.keys) still clears with any one press
//   moved a frame earlier or later: a person's timing, not a frame-exact one;
// - its hand route takes every checkpoint, and no stretch between the start,
//   the checkpoints and the clear is longer than 20 s;
// - where the rules beep before the colours switch, the stage has red or blue
//   blocks and its hand route needs them to switch;
// - its source marks the cells its idea is made of ("idea:" lines), and the
//   route finder's own route (stages/routes/found/stageN.keys) clears it
//   through every one of them, so the idea cannot be skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "stagemodel/tiles.h"
#include "state/rules.h"
#include "tests/support.h"
#include "tools/routecheck/route_check.h"
#include "tools/stagesrc/stage_source.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRepo = SORAKAKE_SOURCE_DIR;

// Stages being reworked to keep these rules: they are not yet asked to.
// Take a stage out of this list once all of its tests pass.
const std::set<int> kStagesInRework = {
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49,
    50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60,
};

std::string Read(const fs::path& path) {
  std::string text;
  EXPECT_TRUE(ReadWholeFile(path.string(), text)) << "cannot read " << path;
  return text;
}

fs::path HandRoute(int stage) { return kRepo / "stages" / "routes" / ("stage" + std::to_string(stage) + ".keys"); }
fs::path FoundRoute(int stage) {
  return kRepo / "stages" / "routes" / "found" / ("stage" + std::to_string(stage) + ".keys");
}

std::vector<FrameKeys> Frames(const fs::path& route) {
  std::vector<FrameKeys> frames;
  std::string error;
  EXPECT_TRUE(ParseRouteFrames(Read(route), frames, error)) << route << ": " << error;
  return frames;
}

RouteTarget Target(int stage) { return {stage, (kRepo / "data").string(), ""}; }

std::string Cell(const IdeaCell& c) { return std::to_string(c.row) + "," + std::to_string(c.col); }

class StageRules : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (kStagesInRework.count(GetParam())) GTEST_SKIP() << "stage " << GetParam() << " is being reworked";
  }
  int stage() const { return GetParam(); }
};

TEST_P(StageRules, HandRouteClearsWithAnyPressMovedAFrame) {
  MarginReport report = CheckMargin(Target(stage()), Frames(HandRoute(stage())));
  ASSERT_TRUE(report.error.empty()) << report.error;
  std::string failures;
  for (const PressFailure& f : report.failures) failures += "\n  " + DescribeFailure(f, report.run.firstPlay);
  EXPECT_TRUE(report.failures.empty()) << "stage " << stage() << ": " << report.failures.size() << " of "
                                       << report.variants << " moved presses do not clear:" << failures;
}

TEST_P(StageRules, HandRouteTakesEveryCheckpointWithNoStretchOver20Seconds) {
  RouteRun run = ReplayRoute(Target(stage()), Frames(HandRoute(stage())));
  ASSERT_TRUE(run.clears) << "stage " << stage() << ": the hand route does not clear";
  for (const CellVisit& v : run.checkpoints) {
    EXPECT_NE(v.playFrame, 0) << "stage " << stage() << ": the hand route never takes the checkpoint at "
                              << Cell(v.cell);
  }
  Stretch longest = LongestStretch(run);
  EXPECT_LE(longest.frames, kMaxStretchFrames)
      << "stage " << stage() << ": " << longest.frames << " play frames without a checkpoint, from play frame "
      << longest.fromFrame << " to " << longest.toFrame;
}

// Only the stages whose rules beep.
class BeepingStageRules : public StageRules {};

TEST_P(BeepingStageRules, WarningBeepsComeWithColourBlocksTheHandRouteNeeds) {
  const std::string bytes = Read(kRepo / "data" / "stage" / ("stage" + std::to_string(stage()) + ".txt"));
  StageSource source;
  SourceError error;
  const fs::path map = kRepo / "stages" / ("stage" + std::to_string(stage()) + ".map");
  ASSERT_TRUE(ParseStageSource(Read(map), source, error)) << FormatSourceError(map.string(), error);
  bool colours = false;
  for (int32_t code : source.cells) colours |= IsColourBlock(code);
  EXPECT_TRUE(colours) << "stage " << stage() << " beeps before the colours switch but has no red or blue block";
  RouteTarget frozen = Target(stage());
  frozen.stageBytes = FrozenColourStage(bytes);
  EXPECT_FALSE(ReplayRoute(frozen, Frames(HandRoute(stage()))).clears)
      << "stage " << stage() << ": the hand route clears as well with the colours never switching";
}

TEST_P(StageRules, FoundRouteClearsThroughEveryIdeaCell) {
  const fs::path map = kRepo / "stages" / ("stage" + std::to_string(stage()) + ".map");
  StageSource source;
  SourceError error;
  ASSERT_TRUE(ParseStageSource(Read(map), source, error)) << FormatSourceError(map.string(), error);
  ASSERT_FALSE(source.ideas.empty()) << map << " marks no idea cell (an 'idea: ROW,COL ...' line)";
  ASSERT_TRUE(fs::exists(FoundRoute(stage()))) << FoundRoute(stage()) << " is missing: scripts/find-routes.sh "
                                               << stage() << " finds it";
  RouteRun run = ReplayRoute(Target(stage()), Frames(FoundRoute(stage())), source.ideas);
  ASSERT_TRUE(run.clears) << FoundRoute(stage()) << " does not clear the stage";
  for (const CellVisit& v : run.ideas) {
    EXPECT_NE(v.playFrame, 0) << "stage " << stage() << ": the route finder's route skips the idea cell "
                              << Cell(v.cell);
  }
}

std::string StageName(const ::testing::TestParamInfo<int>& info) { return std::to_string(info.param); }

std::vector<int> BeepingStages() {
  std::vector<int> stages;
  for (int stage = 1; stage <= kStageCount; ++stage) {
    if (StageHasWarningBeeps(stage)) stages.push_back(stage);
  }
  return stages;
}

INSTANTIATE_TEST_SUITE_P(Stage, StageRules, ::testing::Range(1, kStageCount + 1), StageName);
INSTANTIATE_TEST_SUITE_P(Stage, BeepingStageRules, ::testing::ValuesIn(BeepingStages()), StageName);

}  // namespace
