// The music and effect volumes and their keys.
#include "platform/platform.h"
#include "presentation/presentation.h"
#include "state/rules.h"

namespace {

struct VolumeKey {
  int key;
  int32_t AppState::*volume;
  int step;
};
// Tested in this order, each on what the earlier ones left.
constexpr VolumeKey kVolumeKeys[] = {
    {KEY_U, &AppState::bgmVolume, -1},
    {KEY_I, &AppState::bgmVolume, +1},
    {KEY_O, &AppState::seVolume, -1},
    {KEY_P, &AppState::seVolume, +1},
};
}  // namespace

void HandleVolumeKeys(Game& game) {
  AppState& app = game.app;
  for (const VolumeKey& k : kVolumeKeys) {
    if (!RepeatTrigger(game.keys, k.key, kVolumeRepeat)) continue;
    int v = app.*k.volume + k.step;
    app.*k.volume = v < 0 ? 0 : v > kMaxVolume ? kMaxVolume : v;
    game.play.volumeShowTimer = kVolumeShowFrames;
    if (k.volume == &AppState::bgmVolume) {
      SetSoundVolume(app.bgmVolume, app.currentBgm);
    } else {
      ApplyEffectVolume(game);
    }
  }
}
