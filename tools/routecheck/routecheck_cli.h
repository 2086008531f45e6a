// sorakake-routecheck: replays a route script and reports what the rules for
// committed routes ask of it.
#pragma once

#include <cstdio>

// The whole program: the report (or, with --humanize, the new script) goes to
// `out`, messages to `err`. 0 when every check holds, 1 when one does not, 2
// on bad arguments or unreadable files.
int RunRouteCheck(int argc, char** argv, std::FILE* out, std::FILE* err);
