// The route finder's search: best-first over snapshots of the game state.
//
// Each frame is run by the game's own code, from the title screen of a fresh run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "state/game_state.h"
#include "tools/route/route_script.h"

struct RouteSearchOptions {
  int stageNumber = 1;
  std::string dataRoot = ".";  // holds stage/stageN.txt
  // States kept, over all the searches (each about 230 bytes with its
  // bookkeeping, so the default stays under 5 GB).
  int64_t maxStates = 20000000;
  // The hardest stages (timed colour crossings, the 300-column finale)
  // take three to six minutes on a 2-core machine, with room to spare.
  double seconds = 600;
  // The search orders states by 4 x frames used + weight x pixels to go:
  // 4 is an A* search, more is greedier.
  int weight = 24;
  // Each pass searches afresh, holding every action for one of its frame
  // counts: coarse steps find most routes fast, single frames find the
  // tight ones. A pass joins the turns once a third of the time (of two
  // minutes at most) has gone to the passes before it.
  std::vector<std::vector<int>> passes = {{2, 6}, {1}};
  // Compares the whole grid and apple table after every action to prove
  // that the cheap change detection missed nothing (slow; for tests).
  bool checkGridChanges = false;
  std::FILE* progress = nullptr;  // a line a second, or nothing
};

struct RouteSearchResult {
  bool found = false;
  std::vector<HeadlessKeyRun> title;  // the title frames up to and with Enter
  std::vector<uint8_t> play;          // the keys of every play frame
  int64_t statesExplored = 0;         // states whose successors were tried
  int64_t statesKept = 0;
  int64_t framesSimulated = 0;
  double seconds = 0;
  std::string report;  // why nothing was found, or an internal fault
};

RouteSearchResult FindRoute(const RouteSearchOptions& options);

// The smallest piece of the search, for benchmarks: a snapshot of what a
// play frame can change except the grid, taken and put back.
struct RouteSnapshot {
  PlayState play;
  int32_t up, left, right;
  HazardTable hazards;
  int hazardCount;
};
void TakeRouteSnapshot(const Game& game, RouteSnapshot& snapshot);
void RestoreRouteSnapshot(Game& game, const RouteSnapshot& snapshot);
// One play frame with these keys held (counters advanced as the game does).
bool StepRouteFrame(Game& game, uint8_t keys);
