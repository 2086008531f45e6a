// Every shipped picture and sound loads through the real backend.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "platform/platform.h"
#include "tools/scratch/scratch_folder.h"

namespace fs = std::filesystem;

TEST(ShippedAssets, EveryPictureAndSoundLoadsWithTheRealBackend) {
  // The game's data, with Log.txt and the lock in a private folder.
  const ScratchFolder scratch("assets-test");
  SetDataRoot((fs::path(SORAKAKE_SOURCE_DIR) / "data").c_str());
  SetLogFolder(scratch.path.c_str());
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("XDG_RUNTIME_DIR", scratch.path.c_str(), 1);

  ChangeWindowMode(1);
  InitLibrary();
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  LoadAssets(game->assets);
  const int32_t* handles = &game->assets.playerImage;
  const size_t count = sizeof(GameAssets) / sizeof(int32_t);
  for (size_t i = 0; i < count; ++i) EXPECT_NE(handles[i], -1) << "asset " << i << " in load order failed";
  SetStartValues(*game);
  RunTitleFrame(*game);  // draws every title picture and text once
  PresentFrame();
  EndLibrary();
  SetDataRoot(".");
  SetLogFolder(nullptr);
}
