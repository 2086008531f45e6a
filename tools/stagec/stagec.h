// sorakake-stagec: compiles a stage source (stages/stageN.map) to the game's stage file.
#pragma once

#include <cstdio>

// The whole program: arguments as main gets them, messages to `err`.
// 0 on success, 1 when the source is refused or the output is stale, 2 on bad arguments.
int RunStagec(int argc, char** argv, std::FILE* err);
