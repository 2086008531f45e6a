// Moving apples: they rest until the player enters the window in front of
// them, then fly off in a fixed direction and hurt on contact.
#include "gameplay/gameplay.h"
#include "stagemodel/tiles.h"

namespace {
constexpr int32_t kRunFrames = 1000;

bool Within(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

bool Triggered(int32_t type, int64_t dx, int64_t dy) {
  switch (type) {
    case TILE_DROP_APPLE: return Within(dx, -31, 31) && Within(dy, 32, 160);
    case TILE_RISE_APPLE: return Within(dx, -31, 31) && Within(dy, -160, -32);
    case TILE_DASH_APPLE: return Within(dy, -31, 31) && Within(dx, 0, 160);
    case TILE_SLOW_DASH_APPLE: return Within(dy, -31, 31) && Within(dx, 0, 224);
    default: return false;
  }
}

void Move(HazardEntry& e) {
  auto add = [](int32_t v, int d) { return Saturate32(static_cast<int64_t>(v) + d); };
  switch (e.type) {
    case TILE_DROP_APPLE: e.y = add(e.y, 9); break;
    case TILE_RISE_APPLE: e.y = add(e.y, -9); break;
    case TILE_DASH_APPLE: e.x = add(e.x, 9); break;
    case TILE_SLOW_DASH_APPLE: e.x = add(e.x, 5); break;
    default: break;
  }
}
}  // namespace

void UpdateMovingApples(Game& game) {
  const PlayState& play = game.play;
  for (HazardEntry& e : game.stage.hazards.slots) {
    if (!IsMovingApple(e.type)) continue;
    bool triggered = Triggered(e.type, int64_t{play.x} - e.x, int64_t{play.y} - e.y);
    if (triggered) e.countdown = kRunFrames;
    if (triggered || e.countdown > 0) {
      Move(e);
      e.countdown -= 1;
    }
    // Resting apples hurt too; the hit is tested where the apple now is.
    if (Within(int64_t{play.x} - e.x, -31, 31) && Within(int64_t{play.y} - e.y, -31, 31)) TakeDamage(game);
  }
}
