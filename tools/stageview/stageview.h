// sorakake-stageview: draws a whole stage, or a window of it, to a PNG with the game's own drawing code.
#pragma once

#include <cstdio>

// The whole program: arguments as main gets them, messages to `err`.
// 0 when the picture was written, 1 when an input could not be read or the
// picture not written, 2 on bad arguments.
int RunStageView(int argc, char** argv, std::FILE* err);
