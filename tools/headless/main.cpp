// Entry point of the trace runner.
#include <cstdio>

#include "tools/headless/runner.h"

int main(int argc, char** argv) { return RunHeadless(argc, argv, stdout, stderr); }
