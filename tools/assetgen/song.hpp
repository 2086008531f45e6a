// Songs written as text: voices, sections of MML-like note lines, and a play order.
#pragma once
#include <string>

#include "synth.hpp"

namespace assetgen {

// Renders the bars of the play order. A loop is exactly that long, every release tail
// and echo wrapped round to the start so the loop point is seamless; otherwise (a
// jingle) the tails ring out after the last bar.
Wave RenderSong(const std::string& path, bool loop);

}  // namespace assetgen
