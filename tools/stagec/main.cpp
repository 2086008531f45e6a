// Entry point of the stage compiler.
#include <cstdio>

#include "tools/stagec/stagec.h"

int main(int argc, char** argv) { return RunStagec(argc, argv, stderr); }
