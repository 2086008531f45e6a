// The sound catalogue: which file each event plays, and the effect volume.
#include "platform/platform.h"
#include "presentation/presentation.h"

const char* const kSoundPaths[kEffectSoundCount + kMusicCount] = {
    "サウンド/se_zunkoro_retro03.mp3",
    "サウンド/se_zunkoro_battle09.mp3",
    "サウンド/se_zunkoro_se_drink02.mp3",
    "サウンド/se_zunkoro_retro04.mp3",
    "サウンド/se_zunkoro_retro16.mp3",
    "サウンド/se_zunkoro_retro25.mp3",
    "サウンド/monokaitoubottun.wav",
    "サウンド/se_byuin.mp3",
    "サウンド/itemitemkakutokushoutakarabako.wav",
    "サウンド/muci_fan_01.mp3",
    "サウンド/muci_bara_07.mp3",
    "サウンド/ata_a47.mp3",
    "サウンド/アウト音.wav",
    "サウンド/se_zunkoro_system41.mp3",
    "サウンド/yasashii01-061201-machideokaimono-mp3.mp3",
    "サウンド/tanoshii19-110124-jikanganai-mp3.mp3",
    "サウンド/tanoshii20-110124-letschallenge-mp3.mp3",
    "サウンド/mus006.mp3",
    "サウンド/hageshii04-061222-boukensyanotabidachi-mp3.mp3",
    "サウンド/hageshii42-110921-wakuseinodekaimushi-mp3.mp3",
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
  for (int i = 0; i < kEffectSoundCount; ++i) assets.*kEffectFields[i] = LoadSound(kSoundPaths[i], 3, -1);
  // The music is played while it is decoded; effects are decoded whole at load.
  for (int i = 0; i < kMusicCount; ++i) {
    assets.music[i] = LoadSound(kSoundPaths[kEffectSoundCount + i], 3, kLoadAsMusic);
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
