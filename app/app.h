// The application shell: start-up, the scene loop, keys and the title screen.
#pragma once

#include <vector>

#include "gameplay/game_state.h"

// The program: opens the window, loads everything, runs the scene loop until
// the window is closed, shuts down. Returns 0.
int StartGame(Game& game);

// Loads every image and sound into the asset handles, in the fixed order.
void LoadAssets(GameAssets& assets);
// Every picture file, in load order (for tools and tests).
std::vector<const char*> ImageFilePaths();
// The values every run starts with (stage 1, volumes 5 and 10, one life).
void SetStartValues(Game& game);

// Takes the keyboard snapshot and advances every counter. Always 0.
int UpdateKeyCounters(KeyCounters& keys);
// The rule for one key: one more while held, 0 once released.
void AdvanceKeyCounter(int32_t& count, bool held);

// One title frame: stage keys, Enter, drawing.
void RunTitleFrame(Game& game);
// Background and music of a stage.
void SelectStageMedia(Game& game, int stageNumber);

// One play frame without its drawing (steps up to the interaction block).
// Returns false when the frame left Play; nothing more of it may run then.
bool UpdatePlayFrame(Game& game);
// One whole play frame, drawn and presented. False when it left Play.
bool RunPlayFrame(Game& game);
