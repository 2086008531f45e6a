// The fixed traps of stages 11 to 13: two spikes that appear under the
// player and a floor that carries the player elsewhere.
#include "gameplay/gameplay.h"
#include "stagemodel/tiles.h"
#include "state/rules.h"

void RunStageEvents(Game& game) {
  const int stage = game.app.stageNumber;
  if (stage < kFirstTrapStage || stage > kLastTrapStage) return;
  PlayState& play = game.play;
  // Only the first rule whose column matches is considered.
  for (const ScriptedSpike& spike : kScriptedSpikes) {
    if (play.x != spike.x) continue;
    if (play.y >= spike.yLow && play.y <= spike.yHigh) SetCell(game.stage.grid, spike.row, spike.col, TILE_SPIKE_UP);
    return;
  }
  const ScriptedLift& lift = kScriptedLift;
  if (play.x == lift.x && play.y >= lift.yLow && play.y <= lift.yHigh) {
    play.x = lift.toX;
    play.y = lift.toY;
  }
}
