// Gameplay: the attempt, player motion, tile interactions, moving apples and
// the scripted traps. Called by the play frame in a fixed order.
#pragma once

#include "gameplay/game_state.h"

// Loads the chosen stage, puts the player on its start tile, starts the music.
void StartStage(Game& game);
// Head of every play frame: mercy, time, colour-block schedule and its
// warning beeps, the volume-text timer.
void UpdatePlayTimers(Game& game);
// K: lose a life (running only).
void HandleLoseLifeKey(Game& game);
// R and G. Returns false when the frame left Play.
bool HandleAttemptKeys(Game& game);
void RetryFromCheckpoint(Game& game);
// Back to the title: stops the music and changes the scene.
void LeavePlay(Game& game);

void MovePlayerHorizontally(Game& game);
void HandleJumpKey(Game& game);
void MovePlayerVertically(Game& game);

// One life less and a second of invulnerability, unless already invulnerable.
void TakeDamage(Game& game);
void ApplyTileInteractions(Game& game);
void UpdateMovingApples(Game& game);
void RunStageEvents(Game& game);
