// Writes sounds as 16-bit mono WAV, or as MP3 through the lame encoder.
#pragma once
#include <string>

#include "synth.hpp"

namespace assetgen {

void WriteWav(const Wave& w, const std::string& path);
// Encodes with fixed settings so the same samples always give the same bytes.
void WriteMp3(const Wave& w, const std::string& path, int kbps);

}  // namespace assetgen
