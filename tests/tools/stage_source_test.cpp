// The stage source format and the compiler: legend, header, refusals, and the command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>

#include "stagemodel/tiles.h"
#include "tests/support.h"
#include "tools/headless/runner.h"
#include "tools/stagec/stagec.h"
#include "tools/stagesrc/stage_source.h"

namespace {

// Builds a source as the header, the "---" line, then one newline-ended line per row; with no rows
// the separator is the last line, as the "no rows" refusal needs.
std::string Map(const std::string& header, const std::vector<std::string>& rows) {
  std::string text = header + "---\n";
  for (const std::string& r : rows) text += r + "\n";
  return text;
}

// Compiles and loads through the game's own reader.
std::unique_ptr<Stage> CompileAndLoad(const std::string& text, StageSource& source) {
  SourceError error;
  // A failed parse is recorded but compiling goes on, so the comparisons that follow show what
  // went wrong instead of this helper stopping.
  EXPECT_TRUE(ParseStageSource(text, source, error)) << error.line << ":" << error.col << ": " << error.message;
  std::string file = StageFileText(source);
  auto stage = std::make_unique<Stage>();
  LoadStageFromBytes(*stage, file.data(), file.size());
  return stage;
}

void ExpectSameStage(const StageSource& source, const Stage& stage) {
  // Asserted rather than expected, since the cell loop below relies on the sizes matching.
  ASSERT_EQ(stage.header.width, source.width);
  ASSERT_EQ(stage.header.height, source.height);
  EXPECT_EQ(stage.header.timeLimit, source.timeLimit);
  // The loaded grid always spans kGridRows by kGridCols, so cells outside the source's width and
  // height must read back as TILE_EMPTY; the padding is checked along with the map.
  for (int row = 0; row < kGridRows; ++row) {
    for (int col = 0; col < kGridCols; ++col) {
      int32_t expected = row < source.height && col < source.width ? source.CellAt(row, col) : TILE_EMPTY;
      // Cells are stored by row with a stride of kGridCols, not the source width: row 1, column 2
      // is index kGridCols + 2.
      ASSERT_EQ(stage.grid.cells[row * kGridCols + col], expected) << "cell " << row << "," << col;
    }
  }
}

// The set of codes must equal kNamedTiles exactly, so no named tile lacks a character and no
// character stands for an unnamed code.
TEST(StageLegend, CoversEveryNamedTileOnceWithDistinctCharacters) {
  std::set<int32_t> codes;
  std::set<char> chars;
  for (const LegendEntry& e : kLegend) {
    EXPECT_TRUE(codes.insert(e.code).second) << e.name;
    EXPECT_TRUE(chars.insert(e.ch).second) << e.ch;
  }
  EXPECT_EQ(codes, std::set<int32_t>(std::begin(kNamedTiles), std::end(kNamedTiles)));
}

TEST(StageLegend, EveryCharacterRoundTripsThroughTheGameReader) {
  std::string all, allButStart;
  for (const LegendEntry& e : kLegend) {
    all += e.ch;
    // A second start is refused, so the other two rows use '.' in place of 'S'; only the first row
    // keeps it.
    allButStart += e.ch == 'S' ? '.' : e.ch;
  }
  // Reversed, each character lands in a different column, so a column mix-up in the reader shows
  // as a wrong cell.
  std::string reversed(allButStart.rbegin(), allButStart.rend());
  StageSource source;
  auto stage = CompileAndLoad(Map("time: 90s\n", {all, reversed, allButStart}), source);
  // The first row holds each legend character once, so the width is the legend's size.
  ASSERT_EQ(source.width, 29);
  for (size_t i = 0; i < std::size(kLegend); ++i) {
    EXPECT_EQ(source.CellAt(0, static_cast<int>(i)), kLegend[i].code) << kLegend[i].ch;
  }
  ExpectSameStage(source, *stage);
}

TEST(StageSourceHeader, ExtraCodesCommentsAndLineEndings) {
  const std::string text =
      "\xEF\xBB\xBF# a comment line\r\n"
      "name: Meadow Walk   # trailing comment\r\n"
      "time: 5400\r\n"
      "code X = 300\r\n"
      "code \xE2\x98\x85 = -7\r\n"  // a star: any one character
      "code Z=2147483647\r\n"
      "\r\n"
      "---\r\n"
      "X\xE2\x98\x85Z.\r\n"
      "S###\r\n"
      "\r\n\r\n";
  StageSource source;
  auto stage = CompileAndLoad(text, source);
  // The trailing comment and the spaces before it are dropped from the name.
  EXPECT_EQ(source.name, "Meadow Walk");
  // "5400" has no "s", so it is taken as frames as written.
  EXPECT_EQ(source.timeLimit, 5400);
  // The blank lines after the grid are not rows, so only two are counted.
  EXPECT_EQ(source.height, 2);
  EXPECT_EQ(source.CellAt(0, 0), 300);
  EXPECT_EQ(source.CellAt(0, 1), -7);
  // Z's code is the largest int32_t, so codes may use the full 32-bit range.
  EXPECT_EQ(source.CellAt(0, 2), INT32_MAX);
  ExpectSameStage(source, *stage);
}

// "idea:" lines name cells for the tools (routes must pass them); the game's
// file is the same with or without them.
TEST(StageSourceHeader, IdeaCellsAreReadInOrderAndLeftOutOfTheGameFile) {
  const std::vector<std::string> rows = {"S...?", "##=##"};
  StageSource with, without;
  // "1,1-2" is a run naming columns 1 and 2 of row 1; "idea:1,0", after a blank line and with no
  // space after the colon, is still read and appended, giving four cells in line order.
  CompileAndLoad(Map("time: 9\nidea: 0,4 1,1-2   # the block, and the floor around the pit\n\nidea:1,0\n", rows), with);
  CompileAndLoad(Map("time: 9\n", rows), without);
  EXPECT_EQ(with.ideas, (std::vector<IdeaCell>{{0, 4}, {1, 1}, {1, 2}, {1, 0}}));
  EXPECT_TRUE(without.ideas.empty());
  // The files are compared as text, so the idea lines change nothing in the game's file.
  EXPECT_EQ(StageFileText(with), StageFileText(without));
}

TEST(StageSourceHeader, SecondsAreSixtyFrames) {
  struct Case {
    const char* time;
    int32_t frames;
  } cases[] = {{"90s", 5400}, {"1s", 60}, {"999s", 59940}, {"59940", 59940}, {"1", 1}, {"007s", 420}};
  for (const Case& c : cases) {
    StageSource source;
    SourceError error;
    ASSERT_TRUE(ParseStageSource(Map(std::string("time: ") + c.time + "\n", {"S"}), source, error))
        << c.time << ": " << error.message;
    EXPECT_EQ(source.timeLimit, c.frames) << c.time;
  }
}

TEST(StageSourceOutput, IsTheGameFileFormat) {
  StageSource source;
  SourceError error;
  ASSERT_TRUE(ParseStageSource(Map("time: 2s\n", {"S.G", "#^#"}), source, error));
  // The first line is width, height and time in frames: 3, 2, and 2 s times 60 is 120. Each row
  // follows as codes with a trailing comma; S is 128 and G is 65, as the refusals below confirm.
  EXPECT_EQ(StageFileText(source), "3,2,120\n128,255,65,\n1,131,1,\n");
}

TEST(StageSourceOutput, LargestGridFits) {
  // Exactly kGridRows by kGridCols is the largest grid; one more row or column is refused in
  // Refusals().
  std::vector<std::string> rows(kGridRows, std::string(kGridCols, '#'));
  rows[0][0] = 'S';
  StageSource source;
  auto stage = CompileAndLoad(Map("time: 10\n", rows), source);
  ExpectSameStage(source, *stage);
}

struct Refusal {
  const char* what;
  std::string text;
  int line;
  int col;
  const char* message;  // a part of the message
};

std::vector<Refusal> Refusals() {
  // S sits at the start, so the extra column is the only fault.
  std::string wide(kGridCols + 1, '.');
  wide[0] = 'S';
  std::vector<std::string> tall(kGridRows + 1, "#");
  tall[0] = "S";
  std::vector<std::string> appleRows = {"S" + std::string(99, 'd'), "u)" + std::string(98, '.')};
  const std::string t = "time: 90s\n";
  return {
      {"unknown character", Map(t, {"S..", ".Z."}), 4, 2, "unknown tile character 'Z'"},
      {"space in a row", Map(t, {"S. ", "..."}), 3, 3, "unknown tile character U+0020"},
      {"tab in a row", Map(t, {"S.\t", "..."}), 3, 3, "U+0009"},
      {"row shorter", Map(t, {"S..", ".."}), 4, 3, "ragged row: 2 tiles wide, the first row has 3"},
      {"row longer", Map(t, {"S..", "...."}), 4, 4, "ragged row: 4 tiles wide"},
      {"blank line inside", Map(t, {"S..", "", "..."}), 4, 1, "empty grid row"},
      {"too wide", Map(t, {wide}), 3, 301, "more than 300 columns"},
      {"too tall", Map(t, tall), 103, 1, "more than 100 rows"},
      {"101 apples", Map(t, appleRows), 4, 2, "more than 100 moving apples"},
      {"no start", Map(t, {"..", "##"}), 2, 1, "no start tile"},
      {"two starts", Map(t, {"S.", ".S"}), 4, 2, "second start tile (the first is at 3:1)"},
      {"a code that is a start", Map(t + "code x = 128\n", {"S.", ".x"}), 5, 2, "second start tile"},
      {"missing time", Map("name: x\n", {"S"}), 2, 1, "missing 'time:' line"},
      {"time in minutes", Map("time: 2m\n", {"S"}), 1, 7, "malformed time '2m'"},
      {"negative time", Map("time: -5\n", {"S"}), 1, 7, "malformed time"},
      {"fractional time", Map("time: 1.5s\n", {"S"}), 1, 7, "malformed time"},
      {"empty time", Map("time:\n", {"S"}), 1, 6, "malformed time"},
      {"zero time", Map("time: 0s\n", {"S"}), 1, 7, "at least 1 frame"},
      {"time over the clock", Map("time: 1000s\n", {"S"}), 1, 7, "60000 frames is over 59940"},
      {"huge time", Map("time: 99999999999999999999999\n", {"S"}), 1, 7, "too large"},
      {"timers push it over", Map("time: 59400\n", {"STT"}), 1, 7, "each of the 2 timer tiles is 60600"},
      {"time twice", Map("time: 1\ntime: 2\n", {"S"}), 2, 1, "time given twice (first on line 1)"},
      {"name twice", Map("name: a\nname: b\n" + t, {"S"}), 2, 1, "name given twice"},
      {"unknown header", Map("title: x\n" + t, {"S"}), 1, 1, "unknown header line"},
      {"grid without separator", t + "S..\n", 2, 1, "unknown header line"},
      {"no separator", t, 1, 1, "no '---' line"},
      {"empty file", "", 1, 1, "no '---' line"},
      {"no rows", Map(t, {}), 2, 1, "no grid rows"},
      {"code of two characters", Map(t + "code XY = 3\n", {"S"}), 2, 7, "bad code line"},
      {"code without =", Map(t + "code X 3\n", {"S"}), 2, 8, "bad code line"},
      {"code without number", Map(t + "code X =\n", {"S"}), 2, 9, "bad code line"},
      {"code not a number", Map(t + "code X = 3a\n", {"S"}), 2, 10, "'3a' is not an integer"},
      {"code too large", Map(t + "code X = 2147483648\n", {"S"}), 2, 10, "does not fit in 32 bits"},
      {"code far too large", Map(t + "code X = 123456789012345\n", {"S"}), 2, 10, "is not an integer"},
      {"code for a legend character", Map(t + "code G = 7\n", {"S"}), 2, 6,
       "character 'G' defined twice: it already stands for 65 in the legend"},
      {"code defined twice", Map(t + "code X = 7\ncode X = 8\n", {"S"}), 3, 6, "already stands for 7 on line 2"},
      {"code of nothing", Map(t + "code\n", {"S"}), 2, 5, "bad code line"},
      {"idea cell below the grid", Map(t + "idea: 0,0 2,1\n", {"S..", "..."}), 2, 11,
       "idea cell 2,1 is outside the 3 x 2 grid"},
      {"idea run past the right edge", Map(t + "idea: 1,1-3\n", {"S..", "..."}), 2, 7, "idea cell 1,3 is outside"},
      {"idea cell without a column", Map(t + "idea: 1,1 4\n", {"S..", "..."}), 2, 11, "bad idea cell '4'"},
      {"idea run backwards", Map(t + "idea: 1,2-1\n", {"S..", "..."}), 2, 7, "bad idea cell '1,2-1'"},
      {"negative idea cell", Map(t + "idea: -1,2\n", {"S..", "..."}), 2, 7, "bad idea cell"},
      {"idea line without cells", Map(t + "idea:   # none\n", {"S"}), 2, 6, "idea line names no cell"},
      {"invalid UTF-8", Map(t, {"S.\xC3", "..."}), 3, 3, "not valid UTF-8"},
      {"overlong UTF-8", Map(t, {"S\xC0\xAF"}), 3, 2, "not valid UTF-8"},
  };
}

TEST(StageSourceRefusals, NameTheLineAndColumn) {
  for (const Refusal& r : Refusals()) {
    StageSource source;
    SourceError error;
    EXPECT_FALSE(ParseStageSource(r.text, source, error)) << r.what;
    EXPECT_EQ(error.line, r.line) << r.what << ": " << error.message;
    EXPECT_EQ(error.col, r.col) << r.what << ": " << error.message;
    // The message is matched as a substring, so only the quoted part has to keep its wording.
    EXPECT_NE(error.message.find(r.message), std::string::npos) << r.what << ": " << error.message;
  }
}

TEST(StageSourceRefusals, OneHundredApplesAreAllowed) {
  StageSource source;
  SourceError error;
  // 99 of 'd' and the '>' make exactly 100, the limit still accepted.
  EXPECT_TRUE(ParseStageSource(Map("time: 9\n", {"S" + std::string(99, 'd'), ">" + std::string(99, '.')}), source, error))
      << error.message;
}

// Mangled sources either compile to a stage the game can hold or are
// refused with a place and a reason; none crashes (run under ASan).
TEST(StageSourceRefusals, MangledSourcesAreCompiledOrRefusedCleanly) {
  // The starting source has a name, a time, a negative code and several tile kinds over three
  // rows, so mangling can hit every part of the format.
  const std::string valid = Map("name: x\ntime: 90s\ncode X = -300\n", {"S..d..", "#=T?X#", "######"});
  const char kNoise[] = {'\n', '\r', ' ', '#', '-', ':', '=', 's', '9', '0', 'S', 'T', 'd', 'X', '\0', '\xE2', '\x98', '\xFF'};
  // A fixed seed makes the 3000 rounds the same texts on every run, so a failure can be
  // reproduced.
  std::mt19937 rng(5);
  for (int round = 0; round < 3000; ++round) {
    std::string text = valid;
    int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
      // at may equal the size, inserting at the end; erasing and overwriting then do nothing.
      size_t at = rng() % (text.size() + 1);
      switch (rng() % 4) {
        case 0: text.insert(at, 1, kNoise[rng() % sizeof kNoise]); break;
        // std::string::erase clamps a count that runs past the end.
        case 1: if (at < text.size()) text.erase(at, 1 + rng() % 8); break;
        // Up to 400 copies of one character can push a row past 300 columns or, with newlines, the
        // grid past 100 rows.
        case 2: text.insert(at, std::string(1 + rng() % 400, kNoise[rng() % sizeof kNoise])); break;
        default: if (at < text.size()) text[at] = static_cast<char>(rng()); break;
      }
    }
    StageSource source;
    SourceError error;
    // Whatever is accepted must fit the grid limits, hold width times height cells, have a time of
    // at least one frame and exactly one start.
    if (ParseStageSource(text, source, error)) {
      ASSERT_GE(source.width, 1);
      ASSERT_LE(source.width, kGridCols);
      ASSERT_GE(source.height, 1);
      ASSERT_LE(source.height, kGridRows);
      ASSERT_EQ(source.cells.size(), static_cast<size_t>(source.width) * source.height);
      ASSERT_GE(source.timeLimit, 1);
      ASSERT_EQ(std::count(source.cells.begin(), source.cells.end(), TILE_START), 1);
    } else {
      // A refusal must point at a line and column counted from 1 and give a reason.
      ASSERT_GE(error.line, 1) << text;
      ASSERT_GE(error.col, 1) << text;
      ASSERT_FALSE(error.message.empty()) << text;
    }
  }
}

// The compiler as a program, run in-process on files in a temporary folder.
struct Stagec : ::testing::Test {
  DataDir dir{false};
  std::string errors;

  std::string Path(const std::string& name) { return dir.path + "/" + name; }
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "sorakake-stagec");
    // RunStagec takes no output stream, so the lambda adapts it to the four-argument form
    // RunCaptured calls and drops the stdout stream.
    CapturedRun run = RunCaptured([](int argc, char** argv, std::FILE*, std::FILE* err) { return RunStagec(argc, argv, err); }, args);
    // Each Run overwrites errors, so a check reads only the stderr of the call just before it.
    errors = run.err;
    return run.status;
  }
  std::string Read(const std::string& name) {
    std::string text;
    // A failed read is ignored and gives an empty string; where absence matters, the tests check
    // filesystem::exists instead.
    ReadWholeFile(Path(name), text);
    return text;
  }
};

TEST_F(Stagec, CompilesThenChecks) {
  dir.WriteFile("stage3.map", Map("time: 1s\n", {"S.G"}));
  ASSERT_EQ(Run({Path("stage3.map"), Path("stage3.txt")}), 0) << errors;
  // One row of three tiles at 1 s gives the header "3,1,60".
  EXPECT_EQ(Read("stage3.txt"), "3,1,60\n128,255,65,\n");
  // --check is accepted before or after the paths; the second check puts it last.
  EXPECT_EQ(Run({"--check", Path("stage3.map"), Path("stage3.txt")}), 0) << errors;
  EXPECT_EQ(errors, "");

  dir.WriteFile("stage3.txt", "3,1,60\n128,1,65,\n");
  EXPECT_EQ(Run({Path("stage3.map"), Path("stage3.txt"), "--check"}), 1);
  EXPECT_NE(errors.find("stage3.txt:2: differs from what"), std::string::npos) << errors;
  EXPECT_EQ(Read("stage3.txt"), "3,1,60\n128,1,65,\n");  // a check writes nothing

  // A missing output file fails the check with status 1 rather than being an argument error.
  EXPECT_EQ(Run({"--check", Path("stage3.map"), Path("missing.txt")}), 1);
  EXPECT_NE(errors.find("missing.txt: missing"), std::string::npos) << errors;
}

TEST_F(Stagec, RefusalNamesFileLineAndColumnAndWritesNothing) {
  dir.WriteFile("stage3.map", Map("name: x\ntime: 90s\n", {"S.........", "...Z......"}));
  EXPECT_EQ(Run({Path("stage3.map"), Path("stage3.txt")}), 1);
  EXPECT_EQ(errors, Path("stage3.map") + ":5:4: unknown tile character 'Z'\n");
  EXPECT_FALSE(std::filesystem::exists(Path("stage3.txt")));
}

// Status 2 is for a wrong argument count or an unknown option; status 1 is for files that cannot
// be read or written, as when a.map does not exist yet or the output folder is missing.
TEST_F(Stagec, BadArgumentsAndFiles) {
  EXPECT_EQ(Run({}), 2);
  EXPECT_EQ(Run({Path("a.map")}), 2);
  EXPECT_EQ(Run({Path("a.map"), Path("b.txt"), Path("c.txt")}), 2);
  EXPECT_EQ(Run({"--force", Path("a.map"), Path("b.txt")}), 2);
  EXPECT_NE(errors.find("unknown option '--force'"), std::string::npos) << errors;
  EXPECT_EQ(Run({Path("a.map"), Path("b.txt")}), 1);
  EXPECT_NE(errors.find("cannot read"), std::string::npos) << errors;
  dir.WriteFile("a.map", Map("time: 9\n", {"S"}));
  EXPECT_EQ(Run({Path("a.map"), Path("no/such/folder/b.txt")}), 1);
  EXPECT_NE(errors.find("cannot write"), std::string::npos) << errors;
}

}  // namespace
