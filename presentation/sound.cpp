// The sound catalogue: which file each event plays, and the effect volume.
#include "platform/platform.h"
#include "presentation/presentation.h"
#include "state/asset_files.h"

const char* const kSoundPaths[kEffectSoundCount + kMusicCount] = {
    assetfiles::kJumpSound,       assetfiles::kDamageSound,     assetfiles::kLifeUpSound,
    assetfiles::kDoubleJumpSound, assetfiles::kCheckpointSound, assetfiles::kBlockRevealSound,
    assetfiles::kTimerBeepSound,  assetfiles::kTimeItemSound,   assetfiles::kCoinSound,
    assetfiles::kClearSound,      assetfiles::kDeathSound,      assetfiles::kRetrySound,
    assetfiles::kOutSound,        assetfiles::kWarningSound,    assetfiles::kMusic[0],
    assetfiles::kMusic[1],        assetfiles::kMusic[2],        assetfiles::kMusic[3],
    assetfiles::kMusic[4],        assetfiles::kMusic[5],
};

namespace {
// The effect fields in catalogue order.
int32_t GameAssets::* const kEffectFields[kEffectSoundCount] = {
    &GameAssets::jumpSound,        &GameAssets::damageSound,    &GameAssets::lifeUpSound,
    &GameAssets::doubleJumpSound,  &GameAssets::checkpointSound, &GameAssets::blockRevealSound,
    &GameAssets::timerBeepSound,   &GameAssets::timeItemSound,  &GameAssets::coinSound,
    &GameAssets::clearSound,       &GameAssets::deathSound,     &GameAssets::retrySound,
    &GameAssets::outSound,         &GameAssets::warningSound,
};
}  // namespace

void LoadSounds(GameAssets& assets) {
  constexpr int kCopies = 3;  // each sound plays this many times over itself
  for (int i = 0; i < kEffectSoundCount; ++i) assets.*kEffectFields[i] = LoadSound(kSoundPaths[i], kCopies, -1);
  // The music is played while it is decoded; effects are decoded whole at load.
  for (int i = 0; i < kMusicCount; ++i) {
    assets.music[i] = LoadSound(kSoundPaths[kEffectSoundCount + i], kCopies, kLoadAsMusic);
  }
}

void EffectSounds(const GameAssets& assets, int32_t out[kEffectSoundCount]) {
  for (int i = 0; i < kEffectSoundCount; ++i) out[i] = assets.*kEffectFields[i];
}

void ApplyEffectVolume(const Game& game) {
  int32_t effects[kEffectSoundCount];
  EffectSounds(game.assets, effects);
  for (int32_t h : effects) SetSoundVolume(game.app.seVolume, h);
}
