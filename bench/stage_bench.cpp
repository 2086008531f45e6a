// Benchmarks of the stage reader, the solidity probe and a whole play frame, headless.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "app/app.h"
#include "bench/bench_support.h"
#include "platform/platform.h"
#include "gameplay/gameplay.h"
#include "platform/headless/headless.h"
#include "presentation/presentation.h"
#include "stagemodel/tiles.h"

namespace {

// Where the full stage's start tile lies.
constexpr int kStartRow = 50, kStartCol = 5;

// A stage filling the whole grid with a realistic mix of codes.
std::string FullStage() {
  // The fixed seed makes every run build the same stage text, so timings from different runs
  // compare the same input.
  std::mt19937 rng(7);
  // The first line holds the grid's column count, its row count and a third field of 6000; then
  // comes one line of codes per row.
  std::string text = std::to_string(kGridCols) + "," + std::to_string(kGridRows) + ",6000\n";
  for (int r = 0; r < kGridRows; ++r) {
    for (int c = 0; c < kGridCols; ++c) {
      int roll = static_cast<int>(rng() % 100);
      // The roll is 0 to 99: rolls 0 to 19 give a floor (20%), 20 to 24 a coin (5%), and the rest
      // are empty (75%). The one cell at kStartRow, kStartCol is the start tile whatever the roll.
      int code = r == kStartRow && c == kStartCol ? TILE_START : roll < 20 ? TILE_FLOOR : roll < 25 ? TILE_COIN : TILE_EMPTY;
      // Every code, the last of a row included, is followed by a comma.
      text += std::to_string(code) + ",";
    }
    text += "\n";
  }
  return text;
}

void BM_LoadStageFromBytes(benchmark::State& state) {
  std::string text = FullStage();
  // The stage is allocated once, before the loop, so each iteration times the reader filling the
  // same object and not an allocation.
  auto stage = std::make_unique<Stage>();
  for (auto _ : state) {
    LoadStageFromBytes(*stage, text.data(), text.size());
    // Touching the first cell keeps the compiler from discarding the load as unused.
    benchmark::DoNotOptimize(stage->grid.cells[0]);
  }
  // Iterations times text size gives bytes per second, so the report shows the reader's
  // throughput.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LoadStageFromBytes);

void BM_LoadStageFile(benchmark::State& state) {
  const ScratchFolder data("bench-stage");
  char path[32];
  StagePath(1, path, sizeof path);
  data.Write(path, FullStage());
  // Pointing the data root at the scratch folder makes LoadStage read the synthetic stage 1, so
  // the timing includes the open, the reads and the close.
  SetDataRoot(data.path.c_str());
  auto stage = std::make_unique<Stage>();
  for (auto _ : state) {
    LoadStage(*stage, 1);
    benchmark::DoNotOptimize(stage->grid.cells[0]);
  }
  SetDataRoot(DataFolder().c_str());  // the shipped data again, for the ones after
}
BENCHMARK(BM_LoadStageFile)->Unit(benchmark::kMicrosecond);

void BM_IsBlocked(benchmark::State& state) {
  std::string text = FullStage();
  auto stage = std::make_unique<Stage>();
  LoadStageFromBytes(*stage, text.data(), text.size());
  int32_t x = 0, y = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(IsBlocked(*stage, x, y));
    // Steps of 36 and 20 pixels, wrapped at the grid's pixel width and height, spread the probes
    // over the whole stage instead of one cell.
    x = (x + 36) % (kGridCols * kTileSize);
    y = (y + 20) % (kGridRows * kTileSize);
  }
}
BENCHMARK(BM_IsBlocked);

// One play frame on the busy full stage, headless, with or without its drawing.
void PlayFrames(benchmark::State& state, bool draw) {
  std::string text = FullStage();
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  SetStartValues(*game);
  // Overwrites forty consecutive int handles starting at playerImage with -1, since LoadAssets is
  // never called here.
  for (int i = 0; i < 40; ++i) (&game->assets.playerImage)[i] = -1;
  LoadStageFromBytes(game->stage, text.data(), text.size());
  // The stage is loaded straight from bytes, so the player is put on the start tile by hand, in
  // pixels.
  game->play.x = kStartCol * kTileSize;
  game->play.y = kStartRow * kTileSize;
  // A huge time limit keeps the clock from running out during any run.
  game->play.timeLeft = 1 << 30;
  HeadlessReset();
  HeadlessSetRecording(false, false);
  int frame = 0;
  for (auto _ : state) {
    // Right is held for 90 frames and then Left for 90, in turn: frames 0 to 89 go right and 90 to
    // 179 go left. The count frame + 1 is never zero while held. Up is 1 only on every 45th frame.
    game->keys.count[KEY_RIGHT] = (frame / 90) % 2 ? 0 : frame + 1;
    game->keys.count[KEY_LEFT] = (frame / 90) % 2 ? frame + 1 : 0;
    game->keys.count[KEY_UP] = frame % 45 == 0;
    // Resetting lives and cleared each frame keeps a death or a clear from ending play while it is
    // being measured.
    game->play.lives = 3;
    game->play.cleared = 0;
    if (draw) {
      RunPlayFrame(*game);
    } else {
      UpdatePlayFrame(*game);
    }
    ++frame;
  }
  HeadlessReset();
}
void BM_PlayFrameLogic(benchmark::State& state) { PlayFrames(state, false); }
void BM_PlayFrameWithDraws(benchmark::State& state) { PlayFrames(state, true); }
BENCHMARK(BM_PlayFrameLogic)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_PlayFrameWithDraws)->Repetitions(10)->ReportAggregatesOnly(true);

// A shipped stage played as a player would, with every asset handle loaded
// and recording off; a lost run starts the stage again outside the timing.
void PlayShippedStage(benchmark::State& state, int stageNumber, bool draw) {
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  HeadlessReset();
  HeadlessSetRecording(false, false);
  LoadAssets(game->assets);
  SetStartValues(*game);
  StartStageAsChosen(*game, stageNumber);
  int frame = 0;
  for (auto _ : state) {
    SetPlayerKeys(game->keys, frame++);
    game->play.lives = 3;  // damage must not end the run early
    const bool inPlay = draw ? RunPlayFrame(*game) : UpdatePlayFrame(*game);
    // A frame that left Play, or an attempt no longer running, restarts the stage with the timer
    // paused.
    if (!inPlay || !IsRunning(game->play)) {
      state.PauseTiming();
      StartStageAsChosen(*game, stageNumber);
      state.ResumeTiming();
    }
  }
  HeadlessReset();
}

void RegisterShippedStage(const char* role, const ShippedStage& s) {
  // A stage numbered 0 registers nothing.
  if (s.number == 0) return;
  const std::string tail = std::string(role) + "/stage" + std::to_string(s.number) + "_cells" +
                           std::to_string(s.cells) + "_apples" + std::to_string(s.apples);
  // The number is copied into each lambda by value, because the lambdas run later, inside
  // RunSpecifiedBenchmarks.
  const int number = s.number;
  benchmark::RegisterBenchmark(("BM_PlayFrameShipped/" + tail).c_str(),
                               [number](benchmark::State& st) { PlayShippedStage(st, number, true); })
      ->Repetitions(10)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark(("BM_PlayFrameShippedLogic/" + tail).c_str(),
                               [number](benchmark::State& st) { PlayShippedStage(st, number, false); })
      ->Repetitions(10)
      ->ReportAggregatesOnly(true);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const std::vector<ShippedStage> stages = ShippedStages();
  // For budgets.py, which plays them all in the trace runner.
  std::string numbers;
  for (const ShippedStage& s : stages) {
    if (!numbers.empty()) numbers += ',';
    numbers += std::to_string(s.number);
  }
  // Adds the comma-separated shipped stage numbers, for example "1,2,5", to the report's context.
  benchmark::AddCustomContext("shipped_stages", numbers);
  const ShippedStage busiest = BusiestStage(stages);
  const ShippedStage apples = MostApplesStage(stages);
  RegisterShippedStage("busiest", busiest);
  // A stage that is both the busiest and the one with the most apples is registered only once.
  if (apples.number != busiest.number) RegisterShippedStage("most_apples", apples);
  if (stages.empty()) {
    std::fprintf(stderr, "no shipped stage in %s: the synthetic full stage stands in\n",
                 DataFolder().c_str());
  }
  // The scratch folder is a local of main, so it lasts until the benchmarks have run.
  const ScratchFolder logs("bench");
  UseShippedData(logs);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
