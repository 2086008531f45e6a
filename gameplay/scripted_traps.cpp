// The fixed traps of stages 11 to 13: two spikes that appear under the
// player and a floor that carries the player elsewhere.
#include "gameplay/gameplay.h"
#include "stagemodel/tiles.h"

void RunStageEvents(Game& game) {
  const int stage = game.app.stageNumber;
  if (stage < 11 || stage > 13) return;
  PlayState& play = game.play;
  // Only the first rule whose column matches is considered.
  if (play.x == 608) {
    if (play.y == 768) SetCell(game.stage.grid, 26, 19, TILE_SPIKE_UP);
  } else if (play.x == 448) {
    if (play.y >= 768 && play.y <= 864) SetCell(game.stage.grid, 26, 14, TILE_SPIKE_UP);
  } else if (play.x == 704) {
    if (play.y >= 960 && play.y <= 992) {
      play.x = 1440;
      play.y = 448;
    }
  }
}
