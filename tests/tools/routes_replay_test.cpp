// The committed route scripts, replayed by the trace runner: each must still clear its stage.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support.h"
#include "tools/headless/runner.h"
#include "tools/stagesrc/stage_source.h"

namespace fs = std::filesystem;

namespace {

// Root of the source tree, fixed when the tests are built; the committed routes, the examples and
// the game's data folder are all read from under it.
const fs::path kRepo = SORAKAKE_SOURCE_DIR;

// sorakake-headless --script SCRIPT --data DATA, in-process; the last frame line.
TraceFrame LastFrame(const fs::path& script, const fs::path& data) {
  // The runner takes char* pointers into these strings, so args must stay alive until RunHeadless
  // returns, which it does by staying in scope.
  std::vector<std::string> args = {"sorakake-headless", "--script", script.string(), "--data", data.string()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  char* text = nullptr;
  size_t size = 0;
  // open_memstream gathers the runner's output in a growing buffer; text and size hold it only
  // once fclose has flushed it, so the string is built after the close and the buffer then freed
  // with free.
  FILE* out = open_memstream(&text, &size);
  int status = RunHeadless(static_cast<int>(argv.size()), argv.data(), out, stderr);
  std::fclose(out);
  std::istringstream lines(std::string(text, size));
  std::free(text);
  EXPECT_EQ(status, 0) << script;
  std::string line, last;
  while (std::getline(lines, line)) {
    // Only lines that begin with {"frame" are frame records; all other output is skipped, and if
    // none appears, last stays empty and ExpectClears reports that the script plays no frame.
    if (line.rfind("{\"frame\"", 0) == 0) last = line;
  }
  return {last};
}

void ExpectClears(const fs::path& script, const fs::path& data, int stage) {
  TraceFrame last = LastFrame(script, data);
  ASSERT_TRUE(last.Has("cleared")) << script << " plays no frame";
  EXPECT_EQ(last["cleared"], 1) << script << " ends at frame " << last["frame"] << " without clearing";
  EXPECT_GE(last["lives"], 1) << script;
  EXPECT_EQ(last["stage"], stage) << script;
}

TEST(Routes, EveryCommittedRouteClearsItsStage) {
  std::vector<std::pair<int, fs::path>> routes;
  for (const auto& [n, path] : NumberedStageFiles((kRepo / "stages" / "routes").string(), ".keys")) {
    routes.push_back({n, path});
  }
  // Each stageN.keys found is played against the repository's own data folder.
  if (routes.empty()) GTEST_SKIP() << "no stages/routes/stageN.keys yet";
  for (const auto& [stage, script] : routes) ExpectClears(script, kRepo / "data", stage);
}

// The examples are played as stage 1 of a data folder of their own.
TEST(Routes, EveryExampleRouteClearsItsExample) {
  int count = 0;
  std::error_code ec;
  // Passing ec means a missing examples folder ends the loop instead of throwing; count then stays
  // 0, and the check at the end fails.
  for (const fs::directory_entry& e : fs::directory_iterator(kRepo / "stages" / "examples", ec)) {
    if (e.path().extension() != ".keys") continue;
    // Each example route is paired with the .map file of the same stem, compiled fresh for every
    // run.
    fs::path map = fs::path(e.path()).replace_extension(".map");
    std::string text;
    ASSERT_TRUE(ReadWholeFile(map.string(), text)) << map;
    StageSource source;
    SourceError error;
    ASSERT_TRUE(ParseStageSource(text, source, error)) << FormatSourceError(map.string(), error);
    DataDir data(false);
    data.WriteStage(1, StageFileText(source));
    ExpectClears(e.path(), data.path, 1);
    ++count;
  }
  EXPECT_GT(count, 0) << "stages/examples/ holds no route";
}

}  // namespace
