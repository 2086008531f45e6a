// The game's entry in the browser: start-up on the data the page preloaded,
// then the scene passes the web backend asks for in each animation frame.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <memory>

#include "app/app.h"
#include "platform/web/web.h"

namespace {

// Where the page's preloaded copy of data/ sits in the virtual file system.
constexpr const char* kDataRoot = "/data";

std::unique_ptr<Game> game;

// What the page's debug view shows of the game after a pass, for tests and
// benchmarks: the one list of these names.
void ReportGame(const Game& g) {
  const struct {
    const char* name;
    int value;
  } values[] = {
      {"scene", g.app.scene},       {"stage", g.app.stageNumber},   {"x", g.play.x},
      {"y", g.play.y},              {"cameraX", g.play.cameraX},    {"cameraY", g.play.cameraY},
      {"timeLeft", g.play.timeLeft}, {"lives", g.play.lives},
  };
  for (const auto& v : values) WebReportValue(v.name, v.value);
}

EM_BOOL AnimationFrame(double milliseconds, void*) {
  const int passes = WebPassesDue(milliseconds);
  for (int i = 0; i < passes; ++i) {
    const double start = emscripten_get_now();
    if (!RunScenePass(*game)) {
      ShutDown(*game);
      return EM_FALSE;
    }
    const double took = emscripten_get_now() - start;
    ReportGame(*game);
    WebPassDone(took);
  }
  return EM_TRUE;
}

}  // namespace

int main() {
  game = std::make_unique<Game>();
  ResetGame(*game);
  StartUp(*game, kDataRoot);
  emscripten_request_animation_frame_loop(AnimationFrame, nullptr);
  return 0;
}
