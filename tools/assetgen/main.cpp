// Entry point: writes every picture and sound of Sorakake into a data folder, and the
// icons for desktop packages into a folder of their own when one is named.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "asset_paths.hpp"
#include "pictures.hpp"
#include "sounds.hpp"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR [SOURCE_DIR [ICON_DIR]]\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  const std::string src = argc >= 3 ? argv[2] : ASSETGEN_SOURCE_DIR;
  const std::string icons = argc == 4 ? argv[3] : "";
  try {
    std::filesystem::create_directories(assetgen::At(out, assetfiles::kImageFolder));
    std::filesystem::create_directories(assetgen::At(out, assetfiles::kSoundFolder));
    assetgen::Kit kit(src, ASSETGEN_TYPEFACE);
    assetgen::MakePictures(kit, out);
    assetgen::MakeBackgrounds(kit, out);
    assetgen::MakeSounds(src, out);
    if (!icons.empty()) {
      std::filesystem::create_directories(icons);
      assetgen::MakeIcons(kit, icons);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sorakake-assetgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
