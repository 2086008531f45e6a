// Writes sounds as 16-bit mono WAV, or as MP3 through the lame encoder, and reads them back.
#pragma once
#include <string>

#include "synth.hpp"

namespace assetgen {

void WriteWav(const Wave& w, const std::string& path);
// Encodes with fixed settings so the same samples always give the same bytes.
void WriteMp3(const Wave& w, const std::string& path, int kbps);

// Reads 16-bit mono PCM WAV at kRate; anything else, or a damaged file, throws.
Wave ReadWav(const std::string& path);
// Decodes an MP3 with lame's own decoder, which drops the encoder delay and padding.
Wave DecodeMp3(const std::string& path);
// Either of the two, by the file's extension.
Wave ReadSound(const std::string& path);

}  // namespace assetgen
