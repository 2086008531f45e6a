// Moving apples: they rest until the player enters the window in front of
// them, then fly off in a fixed direction and hurt on contact.
#include "gameplay/gameplay.h"
#include "stagemodel/tiles.h"
#include "state/rules.h"

namespace {
bool Within(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

const AppleKind* KindOf(int32_t type) {
  for (const AppleKind& kind : kAppleKinds) {
    if (kind.code == type) return &kind;
  }
  return nullptr;
}

bool Triggered(const AppleKind& kind, int64_t dx, int64_t dy) {
  return Within(dx, kind.dxLow, kind.dxHigh) && Within(dy, kind.dyLow, kind.dyHigh);
}

void Move(HazardEntry& e, const AppleKind& kind) {
  e.x = Saturate32(static_cast<int64_t>(e.x) + kind.stepX);
  e.y = Saturate32(static_cast<int64_t>(e.y) + kind.stepY);
}
}  // namespace

void UpdateMovingApples(Game& game) {
  const PlayState& play = game.play;
  for (HazardEntry& e : game.stage.hazards.slots) {
    const AppleKind* kind = KindOf(e.type);
    if (!kind) continue;
    bool triggered = Triggered(*kind, int64_t{play.x} - e.x, int64_t{play.y} - e.y);
    if (triggered) e.countdown = kAppleRunFrames;
    if (triggered || e.countdown > 0) {
      Move(e, *kind);
      e.countdown -= 1;
    }
    // Resting apples hurt too; the hit is tested where the apple now is.
    if (Within(int64_t{play.x} - e.x, -kBoxOverlap, kBoxOverlap) &&
        Within(int64_t{play.y} - e.y, -kBoxOverlap, kBoxOverlap)) {
      TakeDamage(game);
    }
  }
}
