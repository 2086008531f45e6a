// Reading pictures and sounds for a decoder.
#include "platform/common/asset_read.h"

#include <cstdint>

#include "platform/common/asset_checks.h"
#include "platform/common/data_files.h"

namespace assetread {

// The file rules come first, then the header check. Only Refused fails; Unknown and Fine both go
// on to the size test.
bool ReadChecked(const char* path, Kind kind, std::vector<uint8_t>& bytes, const char*& why) {
  datafiles::Refusal refusal;
  if (!datafiles::ReadWhole(path, bytes, refusal)) {
    why = refusal.why;
    return false;
  }
  const assetchecks::Check check = kind == Kind::Picture ? assetchecks::CheckPicture(bytes.data(), bytes.size())
                                                         : assetchecks::CheckSound(bytes.data(), bytes.size());
  if (check.verdict == assetchecks::Verdict::Refused) {
    why = check.why;
    return false;
  }
  // Decoders take the size as an int.
  if (bytes.empty() || bytes.size() > INT32_MAX) {
    why = bytes.empty() ? "empty" : "too large";
    return false;
  }
  why = "";
  return true;
}

}  // namespace assetread
