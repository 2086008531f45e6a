// The game's sound effects and music, written into the sound folder.
#pragma once
#include <string>

namespace assetgen {

void MakeSounds(const std::string& sourceDir, const std::string& dataDir);

}  // namespace assetgen
