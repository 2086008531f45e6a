// libFuzzer entry for the stage reader and the rules that read the stage.
#include <cstddef>
#include <cstdint>

#include "fuzz/stage_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzStageOnce(data, size);
  return 0;
}
