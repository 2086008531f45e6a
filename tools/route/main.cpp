// Entry point of the route finder.
#include <cstdio>

#include "tools/route/route_cli.h"

int main(int argc, char** argv) { return RunRoute(argc, argv, stdout, stderr); }
