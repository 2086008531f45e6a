// sorakake-headless: runs the real game on the headless backend with keys
// from a script and prints one JSON line of state after every frame.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"

// Parses a key script. On error returns false with a message naming the line.
bool ParseKeyScript(const std::string& text, std::vector<HeadlessKeyRun>& script, std::string& error);

// The whole program: arguments as main gets them, output and messages to the
// given streams. Returns the exit status.
int RunHeadless(int argc, char** argv, std::FILE* out, std::FILE* err);
