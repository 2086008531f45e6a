// Entry point of the route finder.
#include <cstdio>

#include "tools/route/route.h"

int main(int argc, char** argv) { return RunRoute(argc, argv, stdout, stderr); }
