// Entry point of the route checker.
#include <cstdio>

#include "tools/routecheck/routecheck_cli.h"

int main(int argc, char** argv) { return RunRouteCheck(argc, argv, stdout, stderr); }
