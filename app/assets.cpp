// The image catalogue and the start values of a run.
#include <iterator>
#include <vector>

#include "app/app.h"
#include "platform/platform.h"
#include "presentation/presentation.h"

namespace {
struct ImageFile {
  int32_t GameAssets::*field;
  const char* path;
};
// Loaded in this order, before the sounds.
const ImageFile kTileAndHudImages[] = {
    {&GameAssets::playerImage, "画像/主人公.bmp"},
    {&GameAssets::floorImage, "画像/床.bmp"},
    {&GameAssets::lifeIcon1, "画像/Life1.bmp"},
    {&GameAssets::lifeIcon2, "画像/Life2.bmp"},
    {&GameAssets::lifeIcon3, "画像/Life3.bmp"},
    {&GameAssets::goalImage, "画像/ゴール.bmp"},
    {&GameAssets::coinImage, "画像/パープルコイン.bmp"},
    {&GameAssets::timerImage, "画像/タイマー.bmp"},
    {&GameAssets::lifeUpImage, "画像/ライフアップ.bmp"},
    {&GameAssets::appleImage, "画像/りんご.bmp"},
    {&GameAssets::hiddenBlockImage, "画像/隠しブロック.bmp"},
    {&GameAssets::spikeUpImage, "画像/針上.bmp"},
    {&GameAssets::spikeDownImage, "画像/針下.bmp"},
    {&GameAssets::checkpointImage, "画像/中間取得前.bmp"},
    {&GameAssets::flipImage, "画像/上下反転.bmp"},
    {&GameAssets::checkpointTakenImage, "画像/中間取得後.bmp"},
    {&GameAssets::redOffImage, "画像/赤消滅.bmp"},
    {&GameAssets::blueOffImage, "画像/青消滅.bmp"},
    {&GameAssets::redOnImage, "画像/赤.bmp"},
    {&GameAssets::blueOnImage, "画像/青.bmp"},
    {&GameAssets::arrowDownImage, "画像/矢印下.bmp"},
};
const char* const kDigitStripPath = "画像/数字.bmp";
const char* const kGameOverPath = "画像/がめおべら.bmp";
const char* const kClearPath = "画像/クリア.bmp";
const char* const kTitlePath = "画像/title.jpg";
const char* const kTitleLogoPath = "画像/たいとる.bmp";
const char* const kBackgroundPaths[kBackgroundCount] = {
    "画像/back01.jpg", "画像/back02.jpg", "画像/back03.jpg", "画像/back04.bmp", "画像/back05.jpg",
};
}  // namespace

void LoadAssets(GameAssets& a) {
  for (const ImageFile& f : kTileAndHudImages) a.*f.field = LoadImage(f.path, 0);
  LoadImageStrip(kDigitStripPath, 10, 10, 1, 30, 60, a.digitImages, 0);
  a.gameOverImage = LoadImage(kGameOverPath, 0);
  a.clearImage = LoadImage(kClearPath, 0);
  LoadSounds(a);
  for (int i = 0; i < kBackgroundCount; ++i) a.backgroundImages[i] = LoadImage(kBackgroundPaths[i], 0);
  a.titleImage = LoadImage(kTitlePath, 0);
  a.titleLogoImage = LoadImage(kTitleLogoPath, 0);
}

std::vector<const char*> ImageFilePaths() {
  std::vector<const char*> paths;
  for (const ImageFile& f : kTileAndHudImages) paths.push_back(f.path);
  paths.insert(paths.end(), {kDigitStripPath, kGameOverPath, kClearPath});
  paths.insert(paths.end(), std::begin(kBackgroundPaths), std::end(kBackgroundPaths));
  paths.insert(paths.end(), {kTitlePath, kTitleLogoPath});
  return paths;
}

void SetStartValues(Game& game) {
  game.app = {kSceneTitle, 1, game.assets.backgroundImages[0], game.assets.music[0], 5, 10};
  game.play = {};
  game.play.lives = 1;
  game.keys = {};
}
