// The trace runner's contract: its script language, its refusals and the
// exact shape of its lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/support.h"
#include "tools/headless/runner.h"

namespace {

// The script mixes a comment line, a blank line, a bare count (a run with no keys), a trailing
// comment and leading spaces; "close" ends the script, so neither it nor the "9 Left" after it
// becomes a run, which leaves three runs.
TEST(KeyScript, ParsesCountsKeysCommentsAndClose) {
  std::vector<HeadlessKeyRun> script;
  std::string error;
  ASSERT_TRUE(ParseKeyScript("# intro\n\n2\n3 Left Up  # jump\n  1 Enter R U I O P G K Right Down\nclose\n9 Left\n",
                             script, error))
      << error;
  ASSERT_EQ(script.size(), 3u);
  EXPECT_EQ(script[0].frames, 2);
  EXPECT_TRUE(script[0].keys.empty());
  EXPECT_EQ(script[1].frames, 3);
  EXPECT_EQ(script[1].keys, (std::vector<int>{KEY_LEFT, KEY_UP}));
  // The third run lists ten key names, from Enter to Down.
  EXPECT_EQ(script[2].keys.size(), 10u);
}

TEST(KeyScript, RefusesMalformedLinesNamingThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"1 Left\n2 left\n", "line 2"},      // key names are case-sensitive
      {"0 Left\n", "line 1"},              // at least one frame
      {"-3\n", "line 1"},
      {"1\nLeft\n", "line 2"},             // count missing
      {"3x Up\n", "line 1"},
      {"1\n\n#\n99999999999 Up\n", "line 4"},
      {"1 Space\n", "line 1"},
      {"close now\n", "line 1"},
  };
  for (auto [text, where] : cases) {
    std::vector<HeadlessKeyRun> script;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(text, script, error)) << text;
    // The error is checked for the line reference only, not its full wording.
    EXPECT_NE(error.find(where), std::string::npos) << text << " -> " << error;
  }
}

TEST(Runner, RefusesBadArgumentsWithStatusTwoBeforeTheGameStarts) {
  DataDir data;
  // Watch values out of range, with a sign, with no comma or with trailing junk, and an unknown
  // option, must each be refused.
  const std::vector<std::vector<std::string>> cases = {
      {"--watch", "100,0"}, {"--watch", "0,300"}, {"--watch", "-1,3"}, {"--watch", "5"},
      {"--watch", "1,2x"}, {"--frobnicate"},
  };
  for (const auto& extra : cases) {
    Trace t = RunTrace(data, "1\n", extra);
    EXPECT_EQ(t.exitStatus, 2) << extra[0];
    // No frame line may appear, because the refusal happens before the game starts.
    EXPECT_TRUE(t.frames.empty());
    EXPECT_FALSE(t.errors.empty());
  }
  // An unknown key name in the script is refused the same way, with status 2 and its line named.
  Trace bad = RunTrace(data, "1 Jump\n");
  EXPECT_EQ(bad.exitStatus, 2);
  EXPECT_NE(bad.errors.find("line 1"), std::string::npos);
  EXPECT_TRUE(bad.frames.empty());
}

// Each case once made the runner run on (exit 0), hang, read without end,
// take the next option as a value, or echo megabytes back.
TEST(Runner, RefusesHostileArgumentsAndScriptsWithStatusTwo) {
  DataDir data;
  data.WriteFile("script.keys", "1\n");
  const std::string script = data.path + "/script.keys";
  std::filesystem::create_directories(data.path + "/folder");
  // Reading through this link never reaches an end of file, so the runner must refuse it rather
  // than read it.
  std::filesystem::create_symlink("/dev/zero", data.path + "/zero.keys");
  const std::vector<std::vector<std::string>> cases = {
      {"--script", data.path + "/folder"},
      {"--script", data.path + "/zero.keys"},
      {"--script", script, "--watch", "--apples"},
      {"--script", "--draws"},
      {"--script", script, "--data", ""},
      {"--script", script, "--script", script},
      {"--script", script, "--data", data.path, "--data", data.path},
      {"--script", script, "--watch"},
  };
  for (const auto& extra : cases) {
    // The first argument stands where a program name sits in argv.
    std::vector<std::string> args = {"sorakake-headless"};
    args.insert(args.end(), extra.begin(), extra.end());
    CapturedRun run = RunCaptured(RunHeadless, args);
    std::string shown;
    for (const std::string& a : extra) shown += a + " ";
    EXPECT_EQ(run.status, 2) << shown;
    // A refusal writes nothing to standard output; only the error stream has text.
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_FALSE(run.err.empty()) << shown;
  }
}

TEST(Runner, QuotesOnlyAFewDozenCharactersOfBadInput) {
  DataDir data;
  // 10 << 20 makes a key name of 10,485,760 characters.
  const std::string hugeKey(10 << 20, 'Q');
  data.WriteFile("script.keys", "1 " + hugeKey + "\n");
  Trace t = RunTrace(data, "1 " + hugeKey + "\n");
  EXPECT_EQ(t.exitStatus, 2);
  // The bounds check that the error quotes only a short piece of the bad input, whether it comes
  // from the script or from an argument.
  EXPECT_LT(t.errors.size(), 400u);
  CapturedRun run = RunCaptured(RunHeadless, {"sorakake-headless", "--script", data.path + "/script.keys", hugeKey});
  EXPECT_EQ(run.status, 2);
  EXPECT_LT(run.err.size(), 600u);
}

TEST(Runner, ATraceThatCannotBeWrittenEndsWithAFailure) {
  DataDir data;
  data.WriteFile("script.keys", "100 Right\n");
  // Every write to /dev/full fails, so the trace lines for the 100 frames cannot be written.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full here";
  std::string path = data.path + "/script.keys";
  std::vector<std::string> args = {"sorakake-headless", "--script", path};
  std::vector<char*> argv;
  // The argv pointers point into args, which must outlive the call.
  for (std::string& a : args) argv.push_back(a.data());
  std::FILE* err = std::tmpfile();
  const int status = RunHeadless(static_cast<int>(argv.size()), argv.data(), full, err);
  std::fclose(full);
  std::fclose(err);
  // Only a nonzero status is required, not any particular value.
  EXPECT_NE(status, 0);
}

TEST(Runner, PrintsEveryFieldInContractOrder) {
  DataDir data;
  data.WriteStage(1, StageText({"..c", "S..", "###"}, 600, {{'c', 135}}));
  // "close" after the second frame stops the script, so "5 Right" never runs; the two watches and
  // --apples add the cells and apples fields.
  Trace t = RunTrace(data, "1 Enter\n1\nclose\n5 Right\n", {"--watch", "0,2", "--watch", "1,0", "--apples"});
  ASSERT_EQ(t.frames.size(), 2u);
  EXPECT_EQ(t.end, "{\"exit\":0,\"frames\":2}");
  const std::string& line = t.frames[1].line;
  const char* order[] = {"frame", "scene", "stage", "x", "y", "jumpPhase", "jumpsUsed", "lives", "cleared",
                         "timeLeft", "coins", "flipCount", "checkpointFlipCount", "checkpointRow",
                         "checkpointCol", "mercyTimer", "frameCounter", "cameraX", "cameraY",
                         "volumeShowTimer", "bgmVolume", "seVolume", "width", "height", "timeLimit",
                         "audio", "cells", "apples"};
  size_t at = 0;
  for (const char* field : order) {
    // The search starts where the previous field was found, so a field that is present but out of
    // order fails the test.
    size_t next = line.find(std::string("\"") + field + "\":", at);
    ASSERT_NE(next, std::string::npos) << field << " missing or out of order in " << line;
    at = next;
  }
  // Calling rfind at position 0 tests whether the line starts with this prefix.
  EXPECT_EQ(line.rfind("{\"frame\":2,\"scene\":5,\"stage\":1,\"x\":0,\"y\":32,\"jumpPhase\":78,", 0), 0u) << line;
  // The cell values follow the order of the --watch options.
  EXPECT_EQ(t.frames[1].Numbers("cells"), (std::vector<int64_t>{135, 128}));
  EXPECT_NE(line.find("\"apples\":[[135,64,0,0]]}"), std::string::npos) << line;
  // The start-up volumes, then Enter's music volume.
  EXPECT_EQ(t.frames[0].Strings("audio").size(), 16u);
}

}  // namespace
