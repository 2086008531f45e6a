// Presentation: camera, play screen and HUD, sounds and volumes.
#pragma once

#include "gameplay/game_state.h"

// Places the camera for this frame: follow the player, clamp to the stage,
// or fix it on a camera anchor near the player.
void UpdateCamera(Game& game);

// Draws the play frame and presents it; also starts the last-ten-seconds beep.
void DrawPlayScreen(const Game& game);
// Everything of DrawPlayScreen but the present.
void DrawPlayPicture(const Game& game);
// The visible cells, moving apples and player, without background or HUD.
void DrawStageView(const Game& game);
// The image a tile code is drawn with, or nullptr for codes that are not drawn.
using TileImageField = int32_t GameAssets::*;
TileImageField ImageFieldOfTile(int32_t code);

// Loads the 20 sounds in their fixed order.
void LoadSounds(GameAssets& assets);
// The 14 effect handles in the order volumes are applied to them.
void EffectSounds(const GameAssets& assets, int32_t out[kEffectSoundCount]);
// Applies the effect volume to every effect.
void ApplyEffectVolume(const Game& game);
// The paths the sounds are loaded from, in load order (effects, then music).
extern const char* const kSoundPaths[kEffectSoundCount + kMusicCount];

// U, I, O and P while running.
void HandleVolumeKeys(Game& game);
