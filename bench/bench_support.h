// Helpers the benchmark programs share: the shipped stages and data, a played state.
#pragma once

#include <string>
#include <vector>

#include "state/game_state.h"
#include "tools/scratch/scratch_folder.h"

struct ShippedStage {
  int number = 0;
  int cells = 0;   // cells that are not empty
  int apples = 0;  // moving apples
};

// The game's data folder, absolute: $SORAKAKE_DATA, else the one in the source tree.
std::string DataFolder();

// Every stage file in the data folder, read by the game's own loader.
std::vector<ShippedStage> ShippedStages();
// The stage with the most non-empty cells (ties: more apples), and the one
// with the most moving apples; number 0 when no stage is shipped.
ShippedStage BusiestStage(const std::vector<ShippedStage>& stages);
ShippedStage MostApplesStage(const std::vector<ShippedStage>& stages);

// From now on the game's files are read from the data folder and Log.txt is
// written into `logs`, so nothing lands in the tree.
void UseShippedData(const ScratchFolder& logs);

// The keys a player holds on frame `frame` of a run: right with a jump every
// 24 frames, a short step back every 300.
void SetPlayerKeys(KeyCounters& keys, int frame);

// Puts the camera, among every shipped stage and every tile-aligned position,
// where the most tiles are drawn, with the player in the middle of the view.
// Returns that number of tiles (0 and no change of stage when none is shipped).
int ShowBusiestView(Game& game, const std::vector<ShippedStage>& stages);
// Drawable tiles inside the camera's view.
int VisibleTiles(const Game& game);
