// Every file the game loads, relative to its data root: the one list that the
// game's asset catalogue and the asset generator that makes the files share.
// Plain constants, so the generator can use them without linking the game.
#pragma once

namespace assetfiles {

// Every path below starts with one of these folder names and a slash, so renaming a folder means
// changing each path under it. kStageFolder is the folder of StagePath's "stage/stage<n>.txt".
constexpr const char* kImageFolder = "画像";
constexpr const char* kSoundFolder = "サウンド";
constexpr const char* kStageFolder = "stage";

constexpr const char* kPlayer = "画像/主人公.bmp";
constexpr const char* kFloor = "画像/床.bmp";
constexpr const char* kLife1 = "画像/Life1.bmp";
constexpr const char* kLife2 = "画像/Life2.bmp";
constexpr const char* kLife3 = "画像/Life3.bmp";
constexpr const char* kGoal = "画像/ゴール.bmp";
constexpr const char* kCoin = "画像/パープルコイン.bmp";
constexpr const char* kTimer = "画像/タイマー.bmp";
constexpr const char* kLifeUp = "画像/ライフアップ.bmp";
constexpr const char* kApple = "画像/りんご.bmp";
constexpr const char* kHiddenBlock = "画像/隠しブロック.bmp";
constexpr const char* kSpikeUp = "画像/針上.bmp";
constexpr const char* kSpikeDown = "画像/針下.bmp";
constexpr const char* kCheckpoint = "画像/中間取得前.bmp";
constexpr const char* kFlip = "画像/上下反転.bmp";
constexpr const char* kCheckpointTaken = "画像/中間取得後.bmp";
constexpr const char* kRedOff = "画像/赤消滅.bmp";
constexpr const char* kBlueOff = "画像/青消滅.bmp";
constexpr const char* kRedOn = "画像/赤.bmp";
constexpr const char* kBlueOn = "画像/青.bmp";
constexpr const char* kArrowDown = "画像/矢印下.bmp";
// One image holds all ten digits: 10 x 30 = 300 pixels wide by 60 high. GameAssets has ten
// digitImages entries for them.
constexpr const char* kDigits = "画像/数字.bmp";
// The digit strip: ten digits 0 to 9 side by side, each this many pixels.
constexpr int kDigitWidth = 30;
constexpr int kDigitHeight = 60;
constexpr const char* kGameOver = "画像/がめおべら.bmp";
constexpr const char* kClear = "画像/クリア.bmp";
// Five entries, matching kBackgroundCount. The one at index 3 has a different extension from the
// others, so the extension belongs to each path.
constexpr const char* kBackgrounds[5] = {
    "画像/back01.jpg", "画像/back02.jpg", "画像/back03.jpg", "画像/back04.bmp", "画像/back05.jpg",
};
constexpr const char* kTitle = "画像/title.jpg";
constexpr const char* kTitleLogo = "画像/たいとる.bmp";

// The 14 effects, in the order that kSoundPaths lists them and LoadSounds loads them into the
// GameAssets effect fields. Reordering them here does not change that mapping, which follows
// kSoundPaths.
constexpr const char* kJumpSound = "サウンド/se_zunkoro_retro03.mp3";
constexpr const char* kDamageSound = "サウンド/se_zunkoro_battle09.mp3";
constexpr const char* kLifeUpSound = "サウンド/se_zunkoro_se_drink02.mp3";
constexpr const char* kDoubleJumpSound = "サウンド/se_zunkoro_retro04.mp3";
constexpr const char* kCheckpointSound = "サウンド/se_zunkoro_retro16.mp3";
constexpr const char* kBlockRevealSound = "サウンド/se_zunkoro_retro25.mp3";
constexpr const char* kTimerBeepSound = "サウンド/monokaitoubottun.wav";
constexpr const char* kTimeItemSound = "サウンド/se_byuin.mp3";
constexpr const char* kCoinSound = "サウンド/itemitemkakutokushoutakarabako.wav";
constexpr const char* kClearSound = "サウンド/muci_fan_01.mp3";
constexpr const char* kDeathSound = "サウンド/muci_bara_07.mp3";
constexpr const char* kRetrySound = "サウンド/ata_a47.mp3";
constexpr const char* kOutSound = "サウンド/アウト音.wav";
constexpr const char* kWarningSound = "サウンド/se_zunkoro_system41.mp3";
// Six tracks, matching kMusicCount. kSoundPaths puts them after the 14 effects, so assets.music[i]
// is loaded from kMusic[i] at index 14 + i.
constexpr const char* kMusic[6] = {
    "サウンド/yasashii01-061201-machideokaimono-mp3.mp3",
    "サウンド/tanoshii19-110124-jikanganai-mp3.mp3",
    "サウンド/tanoshii20-110124-letschallenge-mp3.mp3",
    "サウンド/mus006.mp3",
    "サウンド/hageshii04-061222-boukensyanotabidachi-mp3.mp3",
    "サウンド/hageshii42-110921-wakuseinodekaimushi-mp3.mp3",
};

}  // namespace assetfiles
