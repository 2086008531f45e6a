// The pad table: a gamepad plays the keyboard, each button standing for a key
// of the scene it went down in, until it is released.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support.h"

namespace {

TEST(PadTable, EachButtonStandsForAKeyOfItsScene) {
  struct Case {
    int32_t scene;
    int button;
    int key;  // -1: none
  };
  const Case cases[] = {
      // The title: A confirms, as Start does; the D-pad chooses.
      {kSceneTitle, kPadA, KEY_ENTER},
      {kSceneTitle, kPadStart, KEY_ENTER},
      {kSceneTitle, kPadUp, KEY_UP},
      {kSceneTitle, kPadDown, KEY_DOWN},
      {kSceneTitle, kPadLeft, KEY_LEFT},
      {kSceneTitle, kPadRight, KEY_RIGHT},
      {kSceneTitle, kPadB, -1},
      {kSceneTitle, kPadX, -1},
      {kSceneTitle, kPadY, -1},
      {kSceneTitle, kPadBack, -1},
      // Play: A jumps, X retries, Back gives up; Start has no key, as Enter has none.
      {kScenePlay, kPadA, KEY_UP},
      {kScenePlay, kPadX, KEY_R},
      {kScenePlay, kPadBack, KEY_G},
      {kScenePlay, kPadUp, KEY_UP},
      {kScenePlay, kPadDown, KEY_DOWN},
      {kScenePlay, kPadLeft, KEY_LEFT},
      {kScenePlay, kPadRight, KEY_RIGHT},
      {kScenePlay, kPadStart, -1},
      {kScenePlay, kPadB, -1},
      {kScenePlay, kPadY, -1},
      // No such button, no such scene.
      {kScenePlay, kPadButtonCount, -1},
      {kScenePlay, -1, -1},
      {0, kPadA, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PadButtonKey(c.scene, c.button), c.key) << "scene " << c.scene << ", button " << c.button;
  }
}

// One pass of input: the pad's buttons, and the keys a keyboard player holds
// for the same pass.
struct Pass {
  std::vector<int> pad;
  std::vector<int> keys;
};

// What the keys can change, after each pass.
std::vector<std::string> Play(const DataDir& data, const std::vector<Pass>& passes, bool withPad) {
  auto game = GameWithAssets(data);
  std::vector<HeadlessKeyRun> script;
  for (const Pass& p : passes) script.push_back({1, withPad ? std::vector<int>{} : p.keys});
  HeadlessSetScript(script);
  std::vector<std::string> seen;
  for (const Pass& p : passes) {
    HeadlessHoldPadButtons(withPad ? p.pad : std::vector<int>{});
    EXPECT_TRUE(RunScenePass(*game));
    seen.push_back("scene " + std::to_string(game->app.scene) + ", stage " + std::to_string(game->app.stageNumber) +
                   ", at " + std::to_string(game->play.x) + "," + std::to_string(game->play.y) + ", jumps " +
                   std::to_string(game->play.jumpsUsed));
  }
  HeadlessReset();
  return seen;
}

// Every rule of the keys (press, held, repeat, the double update between the
// title and play) holds for the pad: each run on the pad goes frame for frame
// as the same run on the keys its buttons stand for.
TEST(PadTable, ThePadPlaysAsTheKeysItStandsFor) {
  DataDir data;
  data.WriteStage(1, StageText({"......", "......", "..S...", "######"}, 600));
  const std::vector<int> none;
  const Pass idle{none, none};
  const Pass start{{kPadStart}, {KEY_ENTER}};
  struct Case {
    const char* what;
    std::vector<Pass> passes;
    std::string last;  // how the run ends, beyond being the keys' run
  };
  const Case cases[] = {
      {"A on the title takes the stage, as Enter",
       {{{kPadA}, {KEY_ENTER}}, idle},
       "scene 5, stage 1, at 64,64, jumps 0"},
      {"Start on the title takes it too", {start, idle}, "scene 5, stage 1, at 64,64, jumps 0"},
      {"the D-pad chooses the stage",
       {{{kPadRight}, {KEY_RIGHT}}, idle, {{kPadDown}, {KEY_DOWN}}, idle, {{kPadDown}, {KEY_DOWN}}, idle,
        {{kPadLeft}, {KEY_LEFT}}, idle, {{kPadUp}, {KEY_UP}}},
       "scene 1, stage 6, at 0,0, jumps 0"},
      {"A jumps in play", {start, idle, idle, {{kPadA}, {KEY_UP}}}, "scene 5, stage 1, at 64,56, jumps 1"},
      {"X retries, Back gives up",
       {start, idle, {{kPadRight}, {KEY_RIGHT}}, {{kPadX}, {KEY_R}}, idle, {{kPadBack}, {KEY_G}}},
       "scene 1, stage 1, at 64,64, jumps 0"},
      {"Start does nothing in play", {start, idle, {{kPadStart}, none}}, "scene 5, stage 1, at 64,64, jumps 0"},
      // Taken as Enter, A stays Enter while held: the first play frame sees
      // no jump, nor any later one until A goes down again.
      {"A held from the title into play is no jump",
       {{{kPadA}, {KEY_ENTER}}, {{kPadA}, {KEY_ENTER}}, {{kPadA}, {KEY_ENTER}}, {{kPadA}, {KEY_ENTER}}, idle,
        {{kPadA}, {KEY_UP}}},
       "scene 5, stage 1, at 64,56, jumps 1"},
      // Down first in the pass between the title and play, A counts 2 in the
      // first play frame, as a key would: no jump.
      {"A going down between the title and play is no jump",
       {start, {{kPadA}, {KEY_UP}}, {{kPadA}, {KEY_UP}}},
       "scene 5, stage 1, at 64,64, jumps 0"},
      // Held as a jump while giving up, A goes on as Up on the title: it does
      // not take the stage again at once, and moves it five back when its
      // count comes round, as a held Up does.
      {"A held while giving up stays Up on the title",
       {start, idle, {{kPadA}, {KEY_UP}}, {{kPadA, kPadBack}, {KEY_UP, KEY_G}}, {{kPadA}, {KEY_UP}},
        {{kPadA}, {KEY_UP}}, {{kPadA}, {KEY_UP}}, {{kPadA}, {KEY_UP}}, {{kPadA}, {KEY_UP}}, {{kPadA}, {KEY_UP}},
        {{kPadA}, {KEY_UP}}, {{kPadA}, {KEY_UP}}, {{kPadA}, {KEY_UP}}, {{kPadA}, {KEY_UP}}},
       "scene 1, stage 56, at 64,56, jumps 1"},
      // Down in play, Start stands for no key, on the title too.
      {"Start held while giving up takes nothing on the title",
       {start, idle, {{kPadStart}, none}, {{kPadStart, kPadBack}, {KEY_G}}, {{kPadStart}, none}},
       "scene 1, stage 1, at 64,64, jumps 0"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> pad = Play(data, c.passes, true);
    const std::vector<std::string> keys = Play(data, c.passes, false);
    EXPECT_EQ(pad, keys) << c.what;
    ASSERT_FALSE(pad.empty());
    EXPECT_EQ(pad.back(), c.last) << c.what;
  }
}

}  // namespace
