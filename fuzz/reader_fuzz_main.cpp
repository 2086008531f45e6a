// libFuzzer entry for the stage reader and the picture and sound header checks.
#include <cstddef>
#include <cstdint>

#include "fuzz/reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReadersOnce(data, size);
  return 0;
}
