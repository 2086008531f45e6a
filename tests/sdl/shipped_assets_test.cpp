// Every shipped picture and sound loads through the real backend.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

TEST(ShippedAssets, EveryPictureAndSoundLoadsWithTheRealBackend) {
  char name[] = "/tmp/sorakake-assets-test-XXXXXX";
  fs::path scratch = mkdtemp(name);
  // The game's folders, seen from a private working folder (for Log.txt and the lock).
  fs::path data = fs::path(SORAKAKE_SOURCE_DIR) / "data";
  fs::create_directory_symlink(data / "画像", scratch / "画像");
  fs::create_directory_symlink(data / "サウンド", scratch / "サウンド");
  fs::path cwd = fs::current_path();
  fs::current_path(scratch);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);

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

  fs::current_path(cwd);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
}
