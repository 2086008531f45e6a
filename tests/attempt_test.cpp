// The attempt: time, the colour-block schedule and its beeps, and the K, R
// and G keys, driven through the trace runner.
#include <gtest/gtest.h>

#include <algorithm>

#include "state/game_state.h"
#include "tests/support.h"

namespace {

// Each constant is an audio call exactly as the trace records it. Count compares whole strings, so
// a change in the verb or the path makes a count silently drop to zero.
const std::string kDeath = "play サウンド/muci_bara_07.mp3";
const std::string kOut = "play サウンド/アウト音.wav";
const std::string kRetry = "play サウンド/ata_a47.mp3";
const std::string kBeep = "play サウンド/monokaitoubottun.wav";
const std::string kWarning = "play サウンド/se_zunkoro_system41.mp3";

// Adds up every exact match across all frames' audio lists, so a sound played twice in one frame
// counts twice.
int Count(const Trace& t, const std::string& call) {
  int n = 0;
  for (const TraceFrame& f : t.frames) {
    for (const std::string& c : f.Strings("audio")) n += c == call;
  }
  return n;
}

// Builds a three-row stage: an empty row, row1 (by default the start S at column 0 and nothing
// else), and a solid floor. The legend gives the cell code for any extra letter used in row1.
std::string Floor(int timeLimit, const std::map<char, int>& legend = {}, const std::string& row1 = "S.........") {
  return StageText({"..........", row1, "##########"}, timeLimit, legend);
}

TEST(Time, OneFrameLimitTimesOutInTheFirstFrameWithOneDeathSound) {
  DataDir data;
  data.WriteStage(1, Floor(1));
  // Enter on frame 1 starts stage 1. With a limit of 1 the time is already 0 and the last life
  // gone by frame 2, and the ten Right frames show the player cannot move afterwards.
  Trace t = RunTrace(data, "1 Enter\n10 Right\n");
  EXPECT_EQ(t.Frame(2)["timeLeft"], 0);
  EXPECT_EQ(t.Frame(2)["lives"], 0);
  EXPECT_EQ(Count(t, kDeath), 1);
  EXPECT_EQ(t.frames.back()["x"], 0);  // play halted: no movement
}

TEST(Time, ANegativeLimitNeverRunsOutAndDrawsNoClock) {
  DataDir data;
  data.WriteStage(1, Floor(-5));
  // --draws puts each frame's draw calls into its line, so the test can look for the clock picture
  // and find it absent.
  Trace t = RunTrace(data, "1 Enter\n300\n", {"--draws"});
  EXPECT_EQ(t.frames.back()["timeLeft"], -5);
  EXPECT_EQ(t.frames.back()["lives"], 1);
  EXPECT_EQ(t.frames.back()["frameCounter"], 300);  // 240 stays 240 after its toggle
  EXPECT_EQ(t.frames.back().line.find("数字.bmp"), std::string::npos);
}

TEST(Time, ClockDigitsAndTheLastTenSecondsBeep) {
  DataDir data;
  // A limit of 661 starts the clock just above eleven seconds, so the run passes every
  // whole-second mark from 660 down to 0.
  data.WriteStage(1, Floor(661));
  Trace t = RunTrace(data, "1 Enter\n700\n", {"--draws"});
  std::vector<int64_t> beepAt;
  for (const TraceFrame& f : t.frames) {
    auto audio = f.Strings("audio");
    if (std::find(audio.begin(), audio.end(), kBeep) != audio.end()) beepAt.push_back(f["timeLeft"]);
  }
  // A beep sounds on the frame where timeLeft is each multiple of 60 from 600 down to 60: ten
  // beeps. There is none at 660, which lies outside the last ten seconds, and none at 0.
  EXPECT_EQ(beepAt, (std::vector<int64_t>{600, 540, 480, 420, 360, 300, 240, 180, 120, 60}));
  // 660 frames left shows 0, 1, 1; 601 shows 0, 1, 1 too (rounded up); 600 shows 0, 1, 0.
  auto digits = [&](int64_t timeLeft) {
    // The digits are read from the first frame found with this much time left.
    const TraceFrame& f = t.Frame(t.FirstWhere("timeLeft", timeLeft, 2));
    std::vector<std::string> shown;
    // The three clock digits are drawn at x 300, 330 and 360. Each is 30 wide and spans y 20 to
    // 80, so its draw record ends in ",x,20,x+30,80,1]".
    for (int x : {300, 330, 360}) {
      size_t at = f.line.find("," + std::to_string(x) + ",20," + std::to_string(x + 30) + ",80,1]");
      // The digit is the text after the last '#' before that match, stopping one character short
      // of the comma that opens the match.
      size_t hash = f.line.rfind('#', at);
      shown.push_back(f.line.substr(hash + 1, at - hash - 2));
    }
    return shown;
  };
  EXPECT_EQ(digits(660), (std::vector<std::string>{"0", "1", "1"}));
  EXPECT_EQ(digits(601), (std::vector<std::string>{"0", "1", "1"}));
  EXPECT_EQ(digits(600), (std::vector<std::string>{"0", "1", "0"}));
  EXPECT_EQ(digits(1), (std::vector<std::string>{"0", "0", "1"}));
  EXPECT_EQ(digits(0), (std::vector<std::string>{"0", "0", "0"}));
}

// Stage n: a red-off block in the watched cell, and a long time limit.
Trace ColourRun(int stage, const std::string& keys) {
  DataDir data;
  // The 'r' block (code 201) sits at row 1, column 9: the cell that --watch 1,9 reports as
  // cells[0] on every frame.
  data.WriteStage(stage, Floor(6000, {{'r', 201}}, "S........r"));
  // SelectStageScript reaches the given stage before the test's own keys run.
  return RunTrace(data, SelectStageScript(stage) + keys, {"--watch", "1,9"});
}

TEST(ColourBlocks, ToggleEvery240RunningFramesWithWarningsOnLaterStages) {
  // Under the beeps rule below, stages 20, 26 and 27 toggle silently, and 21, 28 and 60 toggle
  // with warnings.
  for (int stage : {20, 21, 26, 27, 28, 60}) {
    Trace t = ColourRun(stage, "500\n");
    // first is the frame where the counter first reads 1. The 240th running frame is first + 239,
    // where the block becomes 202. By first + 479 the counter has wrapped to 0 and the block is
    // back at 201.
    int64_t first = t.FirstWhere("frameCounter", 1);
    ASSERT_GT(first, 0);
    EXPECT_EQ(t.Frame(first + 238).Numbers("cells")[0], 201) << stage;
    EXPECT_EQ(t.Frame(first + 239).Numbers("cells")[0], 202) << stage;
    EXPECT_EQ(t.Frame(first + 239)["frameCounter"], 240);
    EXPECT_EQ(t.Frame(first + 479).Numbers("cells")[0], 201) << stage;
    EXPECT_EQ(t.Frame(first + 479)["frameCounter"], 0);
    // Warnings sound from stage 21 up, except on stages 26 and 27.
    bool beeps = stage >= 21 && stage != 26 && stage != 27;
    // The trace runs 500 frames after the stage starts, and six warnings sound in that span.
    EXPECT_EQ(Count(t, kWarning), beeps ? 6 : 0) << stage;
    if (beeps) {
      // first + 149 is 90 frames before the first toggle at first + 239, and one warning must
      // sound on that frame.
      auto audio = t.Frame(first + 149).Strings("audio");
      EXPECT_NE(std::find(audio.begin(), audio.end(), kWarning), audio.end());
    }
  }
}

TEST(ColourBlocks, PlayHaltedAt240TogglesEveryFrame) {
  // K in the frame the counter reaches 240: game over with the counter there.
  std::string keys = "1\n238\n1 K\n6\n";
  Trace t = ColourRun(1, keys);
  int64_t halt = t.FirstWhere("frameCounter", 240);
  ASSERT_GT(halt, 0);
  EXPECT_EQ(t.Frame(halt)["lives"], 0);
  std::vector<int64_t> cells;
  // Five frames in a row after the halt alternate 202 and 201: the block flips on every frame
  // while the counter sits at 240.
  for (int64_t f = halt; f <= halt + 4; ++f) cells.push_back(t.Frame(f).Numbers("cells")[0]);
  EXPECT_EQ(cells, (std::vector<int64_t>{202, 201, 202, 201, 202}));
  // Halted anywhere else, nothing toggles.
  Trace other = ColourRun(1, "1\n100\n1 K\n300\n");
  EXPECT_EQ(other.frames.back().Numbers("cells")[0], 201);
  EXPECT_EQ(other.frames.back()["frameCounter"], 102);
}

TEST(AttemptKeys, KLosesALifeWithTheOutSound) {
  DataDir data;
  // The 'u' cells (code 66) at columns 1 and 2 are life-ups, so walking right over them raises the
  // player's lives from 1 to 3.
  data.WriteStage(1, Floor(6000, {{'u', 66}}, "Suu......."));
  // Walk over two life-ups to have 3 lives, then K.
  Trace t = RunTrace(data, "1 Enter\n1\n20 Right\n1 K\n3\n1 K\n3\n");
  // Enter, one idle frame and 20 Right frames come before the first K, so it falls on frame 23.
  int64_t firstK = 2 + 1 + 20;
  EXPECT_EQ(t.Frame(firstK - 1)["lives"], 3);
  EXPECT_EQ(t.Frame(firstK)["lives"], 2);
  // K leaves mercyTimer at 0, so the second K four frames later costs another life at once.
  EXPECT_EQ(t.Frame(firstK)["mercyTimer"], 0);
  EXPECT_EQ(t.Frame(firstK + 4)["lives"], 1);
  DataDir plain;
  plain.WriteStage(1, Floor(6000));
  // With a single life, one K ends the attempt.
  Trace last = RunTrace(plain, "1 Enter\n1\n1 K\n3\n");
  EXPECT_EQ(last.Frame(3)["lives"], 0);
  // A K loss plays only the out sound, never the death sound that a time out plays.
  EXPECT_EQ(Count(last, kOut), 1);
  EXPECT_EQ(Count(last, kDeath), 0);
}

TEST(AttemptKeys, RetryRestartsAtTheCheckpointAndKeepsTheJump) {
  DataDir data;
  // Six empty rows, then row 6 with the start and a checkpoint (code 40) at column 4, then the
  // floor in row 7.
  std::vector<std::string> rows(6, "..........");
  rows.push_back("S...c.....");
  rows.push_back("##########");
  data.WriteStage(1, StageText(rows, 6000, {{'c', 40}}));
  // Take the checkpoint, jump, lose the last life in mid-air, retry.
  Trace t = RunTrace(data, "1 Enter\n1\n26 Right\n1 Up\n3\n1 K\n5\n1 R\n1\n");
  // The trace's final frame is taken as the retry frame and the one before it as the moment just
  // before R.
  int64_t retry = t.frames.size() - 1;
  const TraceFrame& before = t.Frame(retry - 1);
  const TraceFrame& after = t.Frame(retry);
  EXPECT_EQ(before["lives"], 0);
  EXPECT_EQ(after["lives"], 1);
  EXPECT_EQ(after["checkpointCol"], 4);
  // x 128 is column 4 times 32-pixel cells, the checkpoint's column.
  EXPECT_EQ(after["x"], 128);
  EXPECT_EQ(after["timeLeft"], 6000);
  EXPECT_EQ(after["frameCounter"], 0);
  EXPECT_EQ(after["jumpPhase"], before["jumpPhase"] - 1);  // the jump goes on from the checkpoint
  EXPECT_EQ(after["jumpsUsed"], 1);
  // y is 8 pixels above the top of row 6, which is 6 * 32 = 192.
  EXPECT_EQ(after["y"], 6 * 32 - 8);
  EXPECT_EQ(Count(t, kRetry), 1);
  EXPECT_EQ(Count(t, "loop サウンド/yasashii01-061201-machideokaimono-mp3.mp3"), 1);  // music not restarted
}

TEST(AttemptKeys, RAndGBeforeAndAfterAClear) {
  DataDir data;
  // The goal block (code 65) sits two cells right of the start.
  data.WriteStage(1, Floor(6000, {{'g', 65}}, "S.g......."));
  // Sixteen Right frames carry the player onto the goal.
  const std::string toGoal = "1 Enter\n1\n16 Right\n";
  Trace cleared = RunTrace(data, toGoal + "3\n1 G\n3\n");
  EXPECT_EQ(cleared.frames.back()["cleared"], 1);
  EXPECT_EQ(cleared.frames.back()["scene"], kScenePlay);  // G does nothing after a clear
  // After a clear, R leaves to the title rather than retrying.
  Trace leave = RunTrace(data, toGoal + "3\n1 R\n2\n");
  EXPECT_EQ(leave.frames.back()["scene"], kSceneTitle);
  // R and G pressed on the same frame: the retry runs first, as its single sound shows, and then G
  // leaves to the title.
  Trace both = RunTrace(data, "1 Enter\n5\n1 R G\n2\n");
  EXPECT_EQ(both.frames.back()["scene"], kSceneTitle);
  EXPECT_EQ(Count(both, kRetry), 1);  // the retry ran, then G left
  // After K takes the last life, G gives up and returns to the title.
  Trace giveUp = RunTrace(data, "1 Enter\n1\n1 K\n2\n1 G\n2\n");
  EXPECT_EQ(giveUp.frames.back()["scene"], kSceneTitle);
}

TEST(AttemptKeys, AMissingStageStartsOutsideThePreviousStage) {
  DataDir data;
  data.WriteStage(1, Floor(6000));
  // Stage 2 is missing: empty grid, stage 1's header, the player one past it.
  Trace t = RunTrace(data, "1 Enter\n2\n1 G\n1 Right\n1 Enter\n3\n");
  const TraceFrame& f = t.frames.back();
  EXPECT_EQ(f["stage"], 2);
  EXPECT_EQ(f["width"], 10);
  EXPECT_EQ(f["timeLimit"], 6000);
  // x 320 is ten 32-pixel columns, one past stage 1's width, and checkpointRow 3 is one past its
  // three rows.
  EXPECT_EQ(f["x"], 320);
  EXPECT_EQ(f["checkpointRow"], 3);
  // The very first load of a run fails: everything 0, time out at once.
  DataDir empty;
  Trace first = RunTrace(empty, "1 Enter\n3\n");
  EXPECT_EQ(first.Frame(2)["lives"], 0);
  EXPECT_EQ(first.Frame(2)["x"], 0);
  EXPECT_EQ(Count(first, kDeath), 1);
}

}  // namespace
