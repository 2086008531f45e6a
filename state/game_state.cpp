// The state before start-up.
#include "state/game_state.h"

#include <cstring>

void ResetGame(Game& game) {
  std::memset(&game, 0, sizeof game);
  std::memset(&game.assets, 0xFF, sizeof game.assets);  // every handle -1
}
