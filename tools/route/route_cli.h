// sorakake-route: finds key input that clears a stage and prints it as a trace-runner script.
#pragma once

#include <cstdio>
#include <string>

// The whole program: the script goes to `out`, progress and the report to
// `err`. 0 when a route was found and replayed, 1 when none was found, 2 on
// bad arguments.
int RunRoute(int argc, char** argv, std::FILE* out, std::FILE* err);

// Replays a script through the trace runner on the data folder and checks
// that its last frame shows stage `stage` cleared with a life left.
bool ReplayClears(const std::string& script, int stage, const std::string& dataRoot, std::string& report);
