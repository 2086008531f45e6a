// The image catalogue and the start values of a run.
#include <iterator>
#include <vector>

#include "app/app.h"
#include "platform/platform.h"
#include "presentation/presentation.h"
#include "state/asset_files.h"
#include "state/rules.h"

namespace {
// Pairs a GameAssets member, as a pointer to member, with its file, so LoadAssets and
// ImageFilePaths walk one table and cannot disagree on which path fills which handle.
struct ImageFile {
  int32_t GameAssets::*field;
  const char* path;
};
// Loaded in this order, before the sounds.
const ImageFile kTileAndHudImages[] = {
    {&GameAssets::playerImage, assetfiles::kPlayer},
    {&GameAssets::floorImage, assetfiles::kFloor},
    {&GameAssets::lifeIcon1, assetfiles::kLife1},
    {&GameAssets::lifeIcon2, assetfiles::kLife2},
    {&GameAssets::lifeIcon3, assetfiles::kLife3},
    {&GameAssets::goalImage, assetfiles::kGoal},
    {&GameAssets::coinImage, assetfiles::kCoin},
    {&GameAssets::timerImage, assetfiles::kTimer},
    {&GameAssets::lifeUpImage, assetfiles::kLifeUp},
    {&GameAssets::appleImage, assetfiles::kApple},
    {&GameAssets::hiddenBlockImage, assetfiles::kHiddenBlock},
    {&GameAssets::spikeUpImage, assetfiles::kSpikeUp},
    {&GameAssets::spikeDownImage, assetfiles::kSpikeDown},
    {&GameAssets::checkpointImage, assetfiles::kCheckpoint},
    {&GameAssets::flipImage, assetfiles::kFlip},
    {&GameAssets::checkpointTakenImage, assetfiles::kCheckpointTaken},
    {&GameAssets::redOffImage, assetfiles::kRedOff},
    {&GameAssets::blueOffImage, assetfiles::kBlueOff},
    {&GameAssets::redOnImage, assetfiles::kRedOn},
    {&GameAssets::blueOnImage, assetfiles::kBlueOn},
    {&GameAssets::arrowDownImage, assetfiles::kArrowDown},
};
// Named once so LoadAssets and ImageFilePaths use the same path for each of these single pictures.
const char* const kDigitStripPath = assetfiles::kDigits;
const char* const kGameOverPath = assetfiles::kGameOver;
const char* const kClearPath = assetfiles::kClear;
const char* const kTitlePath = assetfiles::kTitle;
const char* const kTitleLogoPath = assetfiles::kTitleLogo;
const auto& kBackgroundPaths = assetfiles::kBackgrounds;
// LoadAssets indexes backgroundImages up to kBackgroundCount; this makes the build fail if the
// path table and that count ever differ in length.
static_assert(std::size(assetfiles::kBackgrounds) == kBackgroundCount);
}  // namespace

void LoadAssets(GameAssets& a) {
  // `a.*f.field` stores the loaded handle in whichever member the table entry names.
  for (const ImageFile& f : kTileAndHudImages) a.*f.field = LoadImage(f.path, 0);
  LoadImageStrip(kDigitStripPath, 10, 10, 1, assetfiles::kDigitWidth, assetfiles::kDigitHeight, a.digitImages, 0);
  a.gameOverImage = LoadImage(kGameOverPath, 0);
  a.clearImage = LoadImage(kClearPath, 0);
  // Sounds load between the clear picture and the backgrounds; ImageFilePaths lists pictures only,
  // so its order is this one with the sounds left out.
  LoadSounds(a);
  for (int i = 0; i < kBackgroundCount; ++i) a.backgroundImages[i] = LoadImage(kBackgroundPaths[i], 0);
  a.titleImage = LoadImage(kTitlePath, 0);
  a.titleLogoImage = LoadImage(kTitleLogoPath, 0);
}

// Keep this in step with LoadAssets: same files, same order, sounds excluded.
std::vector<const char*> ImageFilePaths() {
  std::vector<const char*> paths;
  for (const ImageFile& f : kTileAndHudImages) paths.push_back(f.path);
  paths.insert(paths.end(), {kDigitStripPath, kGameOverPath, kClearPath});
  paths.insert(paths.end(), std::begin(kBackgroundPaths), std::end(kBackgroundPaths));
  paths.insert(paths.end(), {kTitlePath, kTitleLogoPath});
  return paths;
}

void SetStartValues(Game& game) {
  // Reads handles out of game.assets, so LoadAssets must already have run; before that the title's
  // background and music would be whatever the assets held.
  game.app = {kSceneTitle, 1, game.assets.backgroundImages[0], game.assets.music[0], kStartMusicVolume,
              kStartEffectVolume};
  // Play is cleared to its zero values first, then given the one life a run starts with.
  game.play = {};
  game.play.lives = 1;
  // Every key counter and pad binding starts at 0, so no key counts as held on the first pass.
  game.keys = {};
}
