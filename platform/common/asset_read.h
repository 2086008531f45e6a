// Reading a picture or a sound as every backend that decodes them does: under
// the data root by the file rules, then judged by its header before any
// decoder sees it.
#pragma once

#include <cstdint>
#include <vector>

namespace assetread {

enum class Kind { Picture, Sound };

// The file's bytes, or false with the reason for the log when it is missing,
// refused by the file rules or its header, or empty.
bool ReadChecked(const char* path, Kind kind, std::vector<uint8_t>& bytes, const char*& why);

}  // namespace assetread
