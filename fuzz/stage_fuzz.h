// One fuzz input: a stage file's bytes, loaded and then played for a few
// frames with keys taken from the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

void FuzzStageOnce(const uint8_t* data, size_t size);
