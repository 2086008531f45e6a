// Benchmarks of the route finder: a snapshot put back plus one frame, and whole searches.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/app.h"
#include "gameplay/gameplay.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "stagemodel/tiles.h"
#include "tools/route/route_search.h"

namespace fs = std::filesystem;

namespace {

// A wide stage of floors, pillars, pits, items and colour blocks whose goal
// is walled in, so a search runs until its bound.
std::string BusyStage(int width, int height) {
  // A fixed seed gives the same stage on every run. Each rng draw below happens in a fixed order,
  // so changing one branch shifts the whole layout.
  std::mt19937 rng(11);
  // The header line holds width, height and a third value; each row after it lists tile codes,
  // each followed by a comma.
  std::string text = std::to_string(width) + "," + std::to_string(height) + ",59940\n";
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      int code = TILE_EMPTY;
      int roll = static_cast<int>(rng() % 100);
      // The bottom two rows are floor, with pits (8 in 100) only between column 5 and width-7, so
      // both ends stay solid.
      if (r >= height - 2) {
        code = roll < 8 && c > 4 && c < width - 6 ? TILE_EMPTY : TILE_FLOOR;
      } else if (r == height - 3 && c == 2) {
        code = TILE_START;
      } else if (c >= width - 4) {
        // The last four columns form a solid block with the goal set inside it, one row above the
        // floor, so no route reaches it.
        code = c == width - 2 && r == height - 3 ? TILE_GOAL : TILE_FLOOR;
      } else if (roll < 4) {
        code = TILE_FLOOR;
      } else if (roll < 6) {
        // About 2 cells in 1000 get a coin.
        code = rng() % 10 == 0 ? TILE_COIN : TILE_EMPTY;  // too few to clear by
      } else if (roll == 6) {
        code = rng() % 2 ? TILE_RED_ON : TILE_BLUE_OFF;
      } else if (roll == 7 && r < height - 4) {
        code = TILE_HIDDEN_BLOCK;
      }
      text += std::to_string(code) + ",";
    }
    text += "\n";
  }
  return text;
}

// A data folder holding the stage as stage 1, the data root for as long as it lives.
struct BenchFolder {
  std::string path;
  // Makes a unique folder under /tmp, writes the stage as stage/stage1.txt, and points the data
  // root at it. The destructor resets the root to "." and deletes the folder.
  explicit BenchFolder(const std::string& stage) {
    char pattern[] = "/tmp/sorakake-route-bench-XXXXXX";
    path = mkdtemp(pattern);
    fs::create_directories(path + "/stage");
    std::ofstream(path + "/stage/stage1.txt") << stage;
    SetDataRoot(path.c_str());
  }
  ~BenchFolder() {
    SetDataRoot(".");
    fs::remove_all(path);
  }
};

void BM_SnapshotAndFrame(benchmark::State& state) {
  BenchFolder folder(BusyStage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  HeadlessReset();
  HeadlessSetRecording(false, false);
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  SetStartValues(*game);
  game->app.scene = kScenePlay;
  StartStage(*game);
  RouteSnapshot snapshot;
  // The snapshot is taken once at the stage start. Each iteration restores it and runs one frame,
  // so the time measured is one restore plus one frame.
  TakeRouteSnapshot(*game, snapshot);
  const uint8_t keys[] = {kRouteRight, kRouteRight | kRouteUp, kRouteLeft, 0};
  int i = 0;
  for (auto _ : state) {
    RestoreRouteSnapshot(*game, snapshot);
    // i & 3 cycles through the four key sets: right, right with up, left, and none.
    StepRouteFrame(*game, keys[i++ & 3]);
    benchmark::DoNotOptimize(game->play.y);
  }
  // Iterations per second, each being one restore and one frame.
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  HeadlessReset();
}
BENCHMARK(BM_SnapshotAndFrame)->Args({40, 15})->Args({300, 100});

void BM_Search(benchmark::State& state) {
  BenchFolder folder(BusyStage(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  RouteSearchOptions options;
  options.dataRoot = folder.path;
  options.maxStates = 200000;
  options.seconds = 600;
  // range(2) and range(3) are two hold lengths for a single pass. A 0 in range(3) leaves one hold,
  // so {60,15,1,0} searches with holds of 1 only.
  options.passes = {{static_cast<int>(state.range(2))}};
  if (state.range(3) != 0) options.passes[0].push_back(static_cast<int>(state.range(3)));
  int64_t frames = 0, states = 0;
  for (auto _ : state) {
    RouteSearchResult result = FindRoute(options);
    frames += result.framesSimulated;
    states += result.statesExplored;
  }
  // Totals from both runs, divided by the elapsed time, give simulated frames and explored states
  // per second.
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["states/s"] = benchmark::Counter(static_cast<double>(states), benchmark::Counter::kIsRate);
}
// Args are width, height and the two holds. Two iterations each, because a search on the walled-in
// stage runs until the 200000-state cap or the clock stops it.
BENCHMARK(BM_Search)
    ->Args({60, 15, 2, 6})
    ->Args({60, 15, 1, 0})
    ->Args({300, 100, 2, 6})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
