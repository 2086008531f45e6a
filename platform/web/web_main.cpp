// The game's entry in the browser: start-up on the data the page preloaded,
// then scene passes from the animation frames, 60 a second whatever the
// display's rate, none while the page is hidden or has lost the focus.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <memory>

#include "app/app.h"
#include "platform/web/web.h"
#include "platform/web/web_pure.h"

namespace {

// Where the page's preloaded copy of data/ sits in the virtual file system.
constexpr const char* kDataRoot = "/data";

struct Driver {
  std::unique_ptr<Game> game;
  webpure::PaceClock clock;
};

Driver d;

WebGameView ViewOf(const Game& game) {
  WebGameView v;
  v.scene = game.app.scene;
  v.stage = game.app.stageNumber;
  v.x = game.play.x;
  v.y = game.play.y;
  v.cameraX = game.play.cameraX;
  v.cameraY = game.play.cameraY;
  v.timeLeft = game.play.timeLeft;
  v.lives = game.play.lives;
  return v;
}

EM_BOOL AnimationFrame(double milliseconds, void*) {
  if (WebStillLoading()) return EM_TRUE;
  // A hidden page gets no animation frames at all, so the pause is also
  // taken when it comes back.
  if (!WebActive() || WebCameBack()) webpure::PacePause(d.clock);
  if (!WebActive()) return EM_TRUE;
  const int passes = webpure::PaceTick(d.clock, std::llround(milliseconds * 1000.0));
  for (int i = 0; i < passes; ++i) {
    const double start = emscripten_get_now();
    if (!RunScenePass(*d.game)) {
      ShutDown(*d.game);
      return EM_FALSE;
    }
    WebPassDone(emscripten_get_now() - start, ViewOf(*d.game));
  }
  return EM_TRUE;
}

}  // namespace

int main() {
  d.game = std::make_unique<Game>();
  ResetGame(*d.game);
  StartUp(*d.game, kDataRoot);
  emscripten_request_animation_frame_loop(AnimationFrame, nullptr);
  return 0;
}
