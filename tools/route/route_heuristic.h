// How far a state is from clearing its stage: a tile distance to the goal in
// both orientations and both colour phases, through flip tiles, the scripted
// lift and waits for the colours to switch; or, on a stage only coins can
// clear, the coins left.
#pragma once

#include <cstdint>
#include <vector>

#include "state/game_state.h"

// The distance of a state the goal cannot be reached from.
constexpr int64_t kRouteFar = int64_t{1} << 22;
// Upright or flipped (2), colour blocks as they start or switched (1).
constexpr int kRouteLayers = 4;

struct RouteHeuristic {
  int32_t width = 0, height = 0;      // the used area
  int32_t riseTiles = 0;              // the highest jump, in tiles
  std::vector<int32_t> distance[kRouteLayers];  // per layer and used cell, tiles to the goal
  std::vector<int32_t> coinCells[2];  // grid cells of the coins, upright and flipped
  bool coinMode = false;              // no goal is reachable, but enough coins are there
  std::vector<int32_t> scriptedCells;  // grid cells the stage's scripted events write
};

// From the game as its stage starts (a scratch copy of it is played). With
// `freeAir` the player may run across the air anywhere; without, only within
// a jump of something to stand on, and elsewhere only fall.
void BuildRouteHeuristic(RouteHeuristic& h, const Game& start, bool freeAir);

// Pixels to the goal (or coins left, each worth a long way, and pixels to the
// nearest), for the game as a frame left it; kRouteFar when out of reach.
// A lost attempt counts from where a retry puts the player.
int64_t RouteDistance(const RouteHeuristic& h, const Game& game);
