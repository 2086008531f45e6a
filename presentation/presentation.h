// Presentation: camera, play screen and HUD, sounds and volumes. Each is a
// step of the play frame (app/) or of start-up, over the shared game state.
#pragma once

#include "state/game_state.h"

// Every play frame, after the vertical motion and before the interactions:
// follow the player, clamp to the stage, or fix on a camera anchor near it.
void UpdateCamera(Game& game);

// The last step of every play frame: the background, the visible stage, the
// player and the heads-up display, into the back buffer (the frame presents it).
void DrawPlayScreen(const Game& game);
// The visible cells, moving apples and player, without background or HUD
// (also the stage viewer's picture of a screen).
void DrawStageView(const Game& game);
// The beep of each of the last ten seconds, while running: in every play
// frame, after the picture is drawn and before it is presented.
void SoundTimerBeep(const Game& game);
// The image a tile code is drawn with, or nullptr for codes that are not drawn.
using TileImageField = int32_t GameAssets::*;
TileImageField ImageFieldOfTile(int32_t code);

// Start-up, from LoadAssets: the 20 sounds in their fixed order.
void LoadSounds(GameAssets& assets);
// The 14 effect handles in the order volumes are applied to them.
void EffectSounds(const GameAssets& assets, int32_t out[kEffectSoundCount]);
// Applies the effect volume to every effect (start-up, and the O and P keys).
void ApplyEffectVolume(const Game& game);
// The paths the sounds are loaded from, in load order (effects, then music).
extern const char* const kSoundPaths[kEffectSoundCount + kMusicCount];

// U, I, O and P while running, after K.
void HandleVolumeKeys(Game& game);
