// Entry point of the stage renderer.
#include <cstdio>

#include "tools/stageview/stageview.h"

int main(int argc, char** argv) { return RunStageView(argc, argv, stderr); }
