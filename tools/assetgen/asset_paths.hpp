// Where each made file goes: the game's own list of its files, under the data
// folder being written.
#pragma once
#include <string>

#include "state/asset_files.h"

namespace assetgen {

inline std::string At(const std::string& dataDir, const char* file) { return dataDir + "/" + file; }

}  // namespace assetgen
