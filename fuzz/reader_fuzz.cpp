// The body shared by the reader fuzz target and the corpus replay test.
#include "fuzz/reader_fuzz.h"

#include <cstdlib>
#include <memory>

#include "platform/common/asset_checks.h"
#include "stagemodel/stage.h"

void FuzzReadersOnce(const uint8_t* data, size_t size) {
  // Kept between inputs, as in the game: a header field the file cannot set keeps the last one.
  static auto stage = std::make_unique<Stage>();
  LoadStageFromBytes(*stage, reinterpret_cast<const char*>(data), size);

  const assetchecks::Check picture = assetchecks::CheckPicture(data, size);
  const assetchecks::Check sound = assetchecks::CheckSound(data, size);
  if (!picture.why || !sound.why) std::abort();
}
