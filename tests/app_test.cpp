// The application shell: start-up order, key counters, the title screen and
// the scene changes, driven through the trace runner where frames matter.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "presentation/presentation.h"
#include "tests/support.h"

namespace {

// The audio trace names each sound by its path under the data directory; the first is the music
// stage 1 uses (the start-up volume and the loop after Enter below), and the second is what stage
// 6 plays.
const std::string kMusic1 = "サウンド/yasashii01-061201-machideokaimono-mp3.mp3";
const std::string kMusic2 = "サウンド/tanoshii19-110124-jikanganai-mp3.mp3";

// Builds a game in its start state without loading any assets, then sets the selected stage
// directly, so title-frame logic can run with no window or files.
std::unique_ptr<Game> TitleGame(int stageNumber) {
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  SetStartValues(*game);
  game->app.stageNumber = stageNumber;
  return game;
}

// Left and Right move the stage by one and Up and Down by five, wrapping inside 1 to 60: from 3,
// Up gives 3 - 5 = -2, which wraps to 58. Opposite keys in one frame cancel out, and Right with
// Down from 30 applies both to reach 36.
TEST(TitleScreen, StageKeysWrapAroundWithinOneToSixty) {
  struct Case {
    int from;
    std::vector<int> keys;
    int to;
  };
  const Case cases[] = {
      {1, {KEY_LEFT}, 60},   {60, {KEY_RIGHT}, 1},  {3, {KEY_UP}, 58},   {58, {KEY_DOWN}, 3},
      {5, {KEY_UP}, 60},     {55, {KEY_DOWN}, 60}, {60, {KEY_DOWN}, 5}, {60, {KEY_UP}, 55},
      {60, {KEY_LEFT, KEY_RIGHT}, 60}, {7, {KEY_LEFT, KEY_RIGHT}, 7}, {1, {KEY_UP, KEY_DOWN}, 1},
      {30, {KEY_RIGHT, KEY_DOWN}, 36},
  };
  HeadlessReset();
  for (const Case& c : cases) {
    auto game = TitleGame(c.from);
    // A count of 1 means the key went down on this very frame, which the title treats as a press.
    for (int k : c.keys) game->keys.count[k] = 1;
    RunTitleFrame(*game);
    EXPECT_EQ(game->app.stageNumber, c.to) << "from " << c.from;
  }
}

TEST(TitleScreen, EveryPassResetsTheAttemptAndOnlyRepeat12Fires) {
  HeadlessReset();
  auto game = TitleGame(10);
  game->play.lives = 0;
  game->play.coins = 55;
  game->play.cleared = 1;
  // None of 2, 11, 12 or 14 is one more than a multiple of 12, so neither key acts on these
  // passes. The counts 13 and 25 below are, and both act. Every pass still puts lives, coins and
  // cleared back to their start values.
  for (int count : {2, 11, 12, 14}) {
    game->keys.count[KEY_RIGHT] = count;
    game->keys.count[KEY_ENTER] = count;
    RunTitleFrame(*game);
  }
  EXPECT_EQ(game->app.stageNumber, 10);
  EXPECT_EQ(game->app.scene, kSceneTitle);
  EXPECT_EQ(game->play.lives, 1);
  EXPECT_EQ(game->play.coins, 0);
  EXPECT_EQ(game->play.cleared, 0);
  game->keys.count[KEY_RIGHT] = 13;
  game->keys.count[KEY_ENTER] = 25;
  RunTitleFrame(*game);
  EXPECT_EQ(game->app.stageNumber, 11);  // changed first, then Enter starts it
  EXPECT_EQ(game->app.scene, kScenePlay);
}

TEST(TitleScreen, StageMediaTable) {
  auto game = TitleGame(1);
  // Distinct handles (100 + i, 200 + i) let each expectation tell which table index was picked.
  for (int i = 0; i < kBackgroundCount; ++i) game->assets.backgroundImages[i] = 100 + i;
  for (int i = 0; i < kMusicCount; ++i) game->assets.music[i] = 200 + i;
  for (int stage = 1; stage <= kStageCount; ++stage) {
    int background = 3, music = 3;  // 16 to 20 and 30 to 60
    if (stage <= 5) background = music = 0;
    if ((stage >= 6 && stage <= 10) || stage == 26) background = music = 1;
    if ((stage >= 11 && stage <= 15) || stage == 27) background = music = 2;
    if ((stage >= 21 && stage <= 25) || stage == 28 || stage == 29) background = music = 4;
    // These stages keep the background from the ranges above but swap in music 5; for example,
    // stage 9 gets background 1 with music 5.
    for (int special : {9, 14, 19, 24, 34, 39, 44, 49, 54, 59}) {
      if (stage == special) music = 5;
    }
    SelectStageMedia(*game, stage);
    EXPECT_EQ(game->app.background, 100 + background) << "stage " << stage;
    EXPECT_EQ(game->app.currentBgm, 200 + music) << "stage " << stage;
  }
}

TEST(KeyCounters, CountConsecutiveFramesAndResetOnRelease) {
  HeadlessReset();
  // Each entry holds Up (and K in the first) for that many frames. The loop reads only six of the
  // seven frames, so the seventh still holds Up for the overflow check below.
  HeadlessSetScript({{3, {KEY_UP, KEY_K}}, {1, {}}, {3, {KEY_UP}}});
  KeyCounters keys = {};
  std::vector<int> up, k;
  for (int frame = 0; frame < 6; ++frame) {
    UpdateKeyCounters(keys, kScenePlay);
    up.push_back(keys.count[KEY_UP]);
    k.push_back(keys.count[KEY_K]);
    PresentFrame();
  }
  // A counter climbs while its key is held and drops to 0 on the first frame without it. The
  // second Up run restarts at 1, while K stays 0.
  EXPECT_EQ(up, (std::vector<int>{1, 2, 3, 0, 1, 2}));
  EXPECT_EQ(k, (std::vector<int>{1, 2, 3, 0, 0, 0}));
  keys.count[KEY_UP] = INT32_MAX - 12;  // held for over a year: no overflow, same rhythm
  int before = keys.count[KEY_UP] % 12;
  // This update sees Up still held, so the count must neither wrap negative nor restart at 1; it
  // keeps its place in the 12-frame cycle.
  UpdateKeyCounters(keys, kScenePlay);
  EXPECT_GT(keys.count[KEY_UP], 1);
  EXPECT_EQ(keys.count[KEY_UP] % 12, (before + 1) % 12);
  // The headless state is shared between tests, so it is cleared again on the way out.
  HeadlessReset();
}

TEST(StartUp, LoadsEverythingInOrderAndSetsTheStartVolumes) {
  DataDir data;
  HeadlessReset();
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  StartUp(*game, data.path.c_str());
  EXPECT_FALSE(RunScenePass(*game));  // no script: the window closes at once
  EXPECT_EQ(ShutDown(*game), 0);
  const GameAssets& a = game->assets;
  // Handles count up in load order: 21 images, the strip, two pictures,
  // then the backgrounds and the title images; sounds on their own.
  EXPECT_EQ(a.playerImage, 0);
  EXPECT_EQ(a.arrowDownImage, 20);
  EXPECT_EQ(a.digitImages[0], 21);
  // The digit strip is cut into ten handles, one per digit, from 21 to 30.
  EXPECT_EQ(a.digitImages[9], 30);
  EXPECT_EQ(a.gameOverImage, 31);
  EXPECT_EQ(a.clearImage, 32);
  EXPECT_EQ(a.backgroundImages[0], 33);
  EXPECT_EQ(a.backgroundImages[4], 37);
  EXPECT_EQ(a.titleImage, 38);
  EXPECT_EQ(a.titleLogoImage, 39);
  int32_t effects[kEffectSoundCount];
  EffectSounds(a, effects);
  // Sound handles number separately: the effects come first from 0, and music[5] being 19 puts the
  // six tracks just after fourteen effects.
  for (int i = 0; i < kEffectSoundCount; ++i) EXPECT_EQ(effects[i], i);
  EXPECT_EQ(a.music[5], 19);
  std::vector<std::string> audio = HeadlessTakeAudio();
  // One music volume line plus one volume line per effect; fourteen effects make 15.
  ASSERT_EQ(audio.size(), 15u);
  EXPECT_EQ(audio[0], "volume " + kMusic1 + " 5");
  for (int i = 0; i < kEffectSoundCount; ++i) EXPECT_EQ(audio[1 + i], "volume " + std::string(kSoundPaths[i]) + " 10");
  // The start values select stage 1 together with its background and music.
  EXPECT_EQ(game->app.stageNumber, 1);
  EXPECT_EQ(game->app.background, a.backgroundImages[0]);
  EXPECT_EQ(game->app.currentBgm, a.music[0]);
  HeadlessReset();
}

TEST(Scenes, TitleFramesDrawThePictureVersionStageAndHelp) {
  DataDir data;
  // One frame with Right held, so the stage text already shows 2; the draws are that frame's draw
  // list, in order.
  Trace t = RunTrace(data, "1 Right\n", {"--draws"});
  ASSERT_EQ(t.frames.size(), 1u);
  const std::string& line = t.frames[0].line;
  EXPECT_NE(line.find("\"draws\":[[\"image\",\"画像/title.jpg\",0,0,640,480,1],"
                      "[\"image\",\"画像/たいとる.bmp\",135,100,511,266,1],"
                      "[\"text\",500,270,\"ver 1.02\",0,0,0],"
                      "[\"text\",20,300,\"ステージ 2\",255,255,255],"
                      "[\"text\",20,350,\"←→↑↓：ステージ選択　Enterで決定\",0,0,0]]"),
            std::string::npos)
      << line;
  EXPECT_EQ(t.end, "{\"exit\":0,\"frames\":1}");
}

TEST(Scenes, HoldingRightStepsOnceThenEveryTwelveFrames) {
  DataDir data;
  Trace t = RunTrace(data, "25 Right\n");
  std::vector<int64_t> stages;
  // Index 0 is the first held frame (count 1). The stage steps there, then on counts 13 and 25,
  // which are indexes 12 and 24.
  for (const TraceFrame& f : t.frames) stages.push_back(f["stage"]);
  EXPECT_EQ(stages[0], 2);
  EXPECT_EQ(stages[11], 2);
  EXPECT_EQ(stages[12], 3);
  EXPECT_EQ(stages[24], 4);
}

TEST(Scenes, AKeyFirstSeenDuringTheDoubleUpdateDoesNotPress) {
  DataDir data;
  data.WriteStage(1, StageText({"....", "S...", "####"}, 600));
  // Up first goes down on the frame the title hands over to play: it counts
  // 2 in the first play frame, so no jump. A later fresh press jumps.
  Trace t = RunTrace(data, "1 Enter\n1 Up\n1\n1 Up\n");
  EXPECT_EQ(t.Frame(2)["scene"], kScenePlay);
  EXPECT_EQ(t.Frame(2)["jumpsUsed"], 0);
  EXPECT_EQ(t.Frame(3)["jumpsUsed"], 0);
  EXPECT_EQ(t.Frame(4)["jumpsUsed"], 1);
  // Held through the change from the Enter frame: counts 3, also no jump.
  Trace held = RunTrace(data, "1 Enter Up\n2 Up\n");
  EXPECT_EQ(held.Frame(2)["jumpsUsed"], 0);
}

TEST(Scenes, LeavingPlaySkipsTheRestOfThatFrameAndStopsTheMusic) {
  DataDir data;
  // The start sits on the top row above empty rows, so the player is falling through the frames
  // that are shown.
  data.WriteStage(1, StageText({"S...", "....", "....", "....", "....", "....", "...."}, 600));
  // 1 + 5 + 1 + 3 lines make the 10 frames checked below.
  Trace t = RunTrace(data, "1 Enter\n5\n1 G\n3\n");
  ASSERT_EQ(t.frames.size(), 10u);
  EXPECT_EQ(t.Frame(6)["scene"], kScenePlay);
  // The G pass is never shown: the next line is the title, with the
  // player where the last shown play frame left it (no fall that frame).
  EXPECT_EQ(t.Frame(7)["scene"], kSceneTitle);
  EXPECT_EQ(t.Frame(7)["y"], t.Frame(6)["y"]);
  EXPECT_EQ(t.Frame(7)["timeLeft"], t.Frame(6)["timeLeft"] - 1);  // the timers ran before G
  EXPECT_EQ(t.Frame(7).Strings("audio"), std::vector<std::string>{"stop " + kMusic1});
  // The stage music starts looping in the first frame after Enter.
  EXPECT_EQ(t.Frame(2).Strings("audio"), std::vector<std::string>{"loop " + kMusic1});
  EXPECT_EQ(t.end, "{\"exit\":0,\"frames\":10}");
}

TEST(Scenes, EnterAppliesTheMusicVolumeChosenInAnEarlierStage) {
  DataDir data;
  data.WriteStage(1, StageText({"....", "S...", "####"}, 600));
  data.WriteStage(6, StageText({"....", "S...", "####"}, 600));
  std::string script = "1 Enter\n2\n1 I\n1\n1 I\n1\n1 G\n";
  // Five separate Right presses step the title from stage 1 to stage 6.
  for (int i = 0; i < 5; ++i) script += "1 Right\n1\n";
  script += "1 Enter\n2\n";
  Trace t = RunTrace(data, script);
  // The script ends with Enter followed by two frames, so this is the Enter line; the line after
  // it starts the loop.
  const TraceFrame& enter = t.Frame(t.frames.size() - 2);
  EXPECT_EQ(enter["stage"], 6);
  EXPECT_EQ(enter["bgmVolume"], 7);
  EXPECT_EQ(enter.Strings("audio"), std::vector<std::string>{"volume " + kMusic2 + " 7"});
  EXPECT_EQ(t.Frame(t.frames.size() - 1).Strings("audio"), std::vector<std::string>{"loop " + kMusic2});
}

TEST(Scenes, MissingAssetsDrawAndSoundNothingButTheGameRuns) {
  DataDir bare(false);
  bare.WriteStage(1, StageText({"....", "S...", "####"}, 600));
  // 1 + 30 + 1 lines give the 32 frames asserted next.
  Trace t = RunTrace(bare, "1 Enter\n30 Right\n1 Up\n", {"--draws"});
  ASSERT_EQ(t.frames.size(), 32u);
  for (const TraceFrame& f : t.frames) {
    EXPECT_TRUE(f.Strings("audio").empty());
    EXPECT_EQ(f.line.find("\"image\""), std::string::npos);
  }
  EXPECT_EQ(t.frames.back()["x"], 96);  // walked to the right wall
}

}  // namespace
