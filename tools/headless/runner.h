// sorakake-headless: runs the real game on the headless backend with keys
// from a script and prints one JSON line of state after every frame.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

// Parses a key script. On error returns false with a message naming the line.
bool ParseKeyScript(const std::string& text, std::vector<HeadlessKeyRun>& script, std::string& error);

// The whole program: arguments as main gets them, output and messages to the
// given streams. Returns the exit status.
int RunHeadless(int argc, char** argv, std::FILE* out, std::FILE* err);

// What an in-process program entry returned and wrote to its two streams.
struct CapturedRun {
  int status = 0;
  std::string out;
  std::string err;
};
using ProgramEntry = std::function<int(int argc, char** argv, std::FILE* out, std::FILE* err)>;
// Runs an entry such as RunHeadless on the arguments (argv[0] first).
CapturedRun RunCaptured(const ProgramEntry& entry, std::vector<std::string> args);
