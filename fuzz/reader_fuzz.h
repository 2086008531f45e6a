// One fuzz input for the readers alone: the same bytes as a stage file, as a
// picture header and as a sound header. Fast enough to try tens of thousands
// of inputs a second.
#pragma once

#include <cstddef>
#include <cstdint>

void FuzzReadersOnce(const uint8_t* data, size_t size);
