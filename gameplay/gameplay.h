// Gameplay: the attempt, player motion, tile interactions, moving apples and
// the scripted traps. Each is one step of the play frame, called by the frame
// (app/) in a fixed order, and reads and writes only the shared game state.
#pragma once

#include <cstddef>

#include "state/game_state.h"

// Reads stage n's file under the data root, whole, and hands its bytes to the
// stage reader (the grid emptied first; a missing or refused file leaves it
// empty and keeps the header). Called by a stage start and a retry.
void LoadStage(Stage& stage, int stageNumber);
// The most of a stage file that is read: as much as the game library reads of
// any file, so a file it opens is never cut short (bytes).
constexpr size_t kMaxStageFileBytes = size_t{64} << 20;
// Puts the player, and the first checkpoint, on the stage's start tile.
// Called by a stage start, after the load.
void PlacePlayerAtStart(Game& game);
// Called by the scene loop when the title has chosen a stage: loads it, puts
// the player on its start tile, starts the music.
void StartStage(Game& game);
// The same from the bytes of a stage file in memory (for tools and tests; a
// retry still reads the stage's file).
void StartStageFromBytes(Game& game, const char* data, size_t size);

// Head of every play frame: mercy, time, colour-block schedule and its
// warning beeps, the volume-text timer.
void UpdatePlayTimers(Game& game);
// K: lose a life. Called while running, after the jump key.
void HandleLoseLifeKey(Game& game);
// R and G, every play frame after the running keys. Returns false when the
// frame left Play; nothing more of it may run then.
bool HandleAttemptKeys(Game& game);
// R before a clear: the stage again from the last checkpoint taken.
void RetryFromCheckpoint(Game& game);
// Back to the title (R after a clear, G before one): stops the music and
// changes the scene.
void LeavePlay(Game& game);

// While running, after the timers: Left and Right, then Up.
void MovePlayerHorizontally(Game& game);
void HandleJumpKey(Game& game);
// Every play frame, after R and G: the jump bands and the fall-out rule.
void MovePlayerVertically(Game& game);

// One life less and a second of invulnerability, unless already
// invulnerable. Called by the tile interactions and the moving apples.
void TakeDamage(Game& game);
// The interaction block, while running, after the camera, in this order.
void ApplyTileInteractions(Game& game);
void UpdateMovingApples(Game& game);
void RunStageEvents(Game& game);
