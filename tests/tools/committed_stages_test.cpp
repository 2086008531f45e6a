// The committed stages: every source in stages/ against its compiled file in data/stage/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "stagemodel/tiles.h"
#include "tests/support.h"
#include "tools/headless/runner.h"
#include "tools/stagec/stagec.h"
#include "tools/stagesrc/stage_source.h"

namespace fs = std::filesystem;

namespace {

// Root of the source tree, taken from the build's SORAKAKE_SOURCE_DIR definition.
const fs::path kRepo = SORAKAKE_SOURCE_DIR;

// Files in `folder` named "stageN<suffix>", with N.
std::vector<std::pair<int, fs::path>> Numbered(const fs::path& folder, const std::string& suffix) {
  std::vector<std::pair<int, fs::path>> out;
  for (const auto& [n, path] : NumberedStageFiles(folder.string(), suffix)) out.push_back({n, path});
  return out;
}

// The program name is prepended as argv[0]; the lambda adapts RunStagec to the runner's signature
// and ignores the output stream, so only stderr and the exit status come back.
int Stagec(std::vector<std::string> args, std::string& errors) {
  args.insert(args.begin(), "sorakake-stagec");
  CapturedRun run = RunCaptured([](int argc, char** argv, std::FILE*, std::FILE* err) { return RunStagec(argc, argv, err); }, args);
  errors = run.err;
  return run.status;
}

TEST(CommittedStages, EachCompiledFileIsWhatItsSourceCompilesToAndLoadsAsWritten) {
  auto sources = Numbered(kRepo / "stages", ".map");
  // With no numbered sources the test is skipped, not failed.
  if (sources.empty()) GTEST_SKIP() << "no stages/stageN.map yet";
  for (const auto& [number, source] : sources) {
    SCOPED_TRACE(source.string());
    ASSERT_LE(number, kStageCount);
    // StageFile gives the path relative to the data root and throws if stage `number` has no file.
    const fs::path compiled = kRepo / "data" / StageFile(number);
    std::string errors;
    EXPECT_EQ(Stagec({"--check", source.string(), compiled.string()}, errors), 0) << errors;

    std::string text, bytes;
    ASSERT_TRUE(ReadWholeFile(source.string(), text));
    StageSource parsed;
    SourceError error;
    ASSERT_TRUE(ParseStageSource(text, parsed, error)) << FormatSourceError(source.string(), error);
    ASSERT_TRUE(ReadWholeFile(compiled.string(), bytes));
    auto stage = std::make_unique<Stage>();
    LoadStageFromBytes(*stage, bytes.data(), bytes.size());
    ASSERT_EQ(stage->header.width, parsed.width);
    ASSERT_EQ(stage->header.height, parsed.height);
    EXPECT_EQ(stage->header.timeLimit, parsed.timeLimit);
    // Walks the full kGridRows by kGridCols grid, not just the stage's size, so every cell beyond
    // the parsed width or height must load as TILE_EMPTY.
    for (int row = 0; row < kGridRows; ++row) {
      for (int col = 0; col < kGridCols; ++col) {
        int32_t expected = row < parsed.height && col < parsed.width ? parsed.CellAt(row, col) : TILE_EMPTY;
        // Cells are stored row-major: row r, column c sits at r * kGridCols + c.
        ASSERT_EQ(stage->grid.cells[row * kGridCols + col], expected) << "cell " << row << "," << col;
      }
    }
  }
}

// The reverse check: each numbered compiled file must have a matching stages/stageN.map.
TEST(CommittedStages, EveryCompiledStageHasItsSource) {
  auto compiled = Numbered(kRepo / "data" / "stage", ".txt");
  if (compiled.empty()) GTEST_SKIP() << "no data/stage/stageN.txt yet";
  for (const auto& [number, file] : compiled) {
    EXPECT_TRUE(fs::exists(kRepo / "stages" / ("stage" + std::to_string(number) + ".map")))
        << file << " has no source stages/stage" << number << ".map";
  }
}

TEST(CommittedStages, ExamplesCompile) {
  int count = 0;
  std::error_code ec;
  // A missing examples folder gives no iterations through `ec`, and the count check below then
  // fails. Files without the .map extension are skipped, and each example is only parsed, not
  // compiled.
  for (const fs::directory_entry& e : fs::directory_iterator(kRepo / "stages" / "examples", ec)) {
    if (e.path().extension() != ".map") continue;
    std::string text;
    ASSERT_TRUE(ReadWholeFile(e.path().string(), text));
    StageSource parsed;
    SourceError error;
    EXPECT_TRUE(ParseStageSource(text, parsed, error)) << FormatSourceError(e.path().string(), error);
    ++count;
  }
  EXPECT_GT(count, 0) << "stages/examples/ holds no .map";
}

}  // namespace
