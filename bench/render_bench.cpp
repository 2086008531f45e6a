// Benchmarks of one frame's drawing by the SDL2 backend's software renderer on the whole screen, present excluded.
// With SORAKAKE_BENCH_DUMP=DIR it also saves each measured picture as DIR/play.bmp and
// DIR/title.bmp, so a change to the backend can be checked to draw the same pixels.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/app.h"
#include "bench/bench_support.h"
#include "platform/platform.h"
#include "presentation/presentation.h"
#include "state/rules.h"

namespace {

SDL_Renderer* g_renderer = nullptr;

SDL_Renderer* FirstWindowRenderer() {
  for (Uint32 id = 1; id < 64; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetRenderer(window);
  }
  return nullptr;
}

// SDL queues draws; the flush makes the renderer do them inside the timing.
void Flush() { SDL_RenderFlush(g_renderer); }

void BM_DrawPlayFrame(benchmark::State& state, const Game* game) {
  for (auto _ : state) {
    ClearScreen(0);
    DrawPlayScreen(*game);
    Flush();
  }
}

void BM_DrawTitleFrame(benchmark::State& state, Game* game) {
  for (auto _ : state) {
    ClearScreen(0);
    RunTitleFrame(*game);
    Flush();
  }
}

// The back buffer as drawn so far, saved as a BMP.
void SavePicture(const std::string& path) {
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!shot) return;
  if (SDL_RenderReadPixels(g_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0) {
    SDL_SaveBMP(shot, path.c_str());
  }
  SDL_FreeSurface(shot);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Named explicitly, the backend accepts the invisible drivers.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::vector<ShippedStage> stages = ShippedStages();
  const ScratchFolder logs("bench");
  UseShippedData(logs);

  auto game = std::make_unique<Game>();
  ResetGame(*game);
  ChangeWindowMode(1);
  if (InitLibrary() != 0) {
    std::fprintf(stderr, "render_bench: the SDL backend did not start\n");
    return 1;
  }
  SelectBackBuffer(-2);
  SetWindowTitle("Sorakake bench");
  SetWindowResizable(1, 1);
  LoadAssets(game->assets);
  SetStartValues(*game);
  g_renderer = FirstWindowRenderer();
  if (SDL_RendererInfo info; g_renderer && SDL_GetRendererInfo(g_renderer, &info) == 0) {
    benchmark::AddCustomContext("renderer", info.name);
  }

  auto title = std::make_unique<Game>(*game);
  // The busiest picture: most tiles on screen, three lives, coins and the volume text.
  auto play = std::make_unique<Game>(*game);
  const int tiles = ShowBusiestView(*play, stages);
  StopSound(play->app.currentBgm);  // its decoding would share the machine with the timing
  play->play.lives = 3;
  play->play.coins = 42;
  play->play.volumeShowTimer = kVolumeShowFrames;
  const std::string playName =
      "BM_DrawPlayFrame/stage" + std::to_string(play->app.stageNumber) + "_tiles" + std::to_string(tiles);
  if (const char* dump = std::getenv("SORAKAKE_BENCH_DUMP"); dump && dump[0] && g_renderer) {
    ClearScreen(0);
    DrawPlayScreen(*play);
    SavePicture(std::string(dump) + "/play.bmp");
    auto titleOnce = std::make_unique<Game>(*title);
    ClearScreen(0);
    RunTitleFrame(*titleOnce);
    SavePicture(std::string(dump) + "/title.bmp");
  }
  benchmark::RegisterBenchmark(playName.c_str(), BM_DrawPlayFrame, play.get())
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(10)
      ->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("BM_DrawTitleFrame", BM_DrawTitleFrame, title.get())
      ->Unit(benchmark::kMicrosecond)
      ->Repetitions(10)
      ->ReportAggregatesOnly(true);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  EndLibrary();
  return 0;
}
