// The application shell: start-up, the scene loop as one pass a frame, the
// keys and the title screen. Every program that runs the game (the real
// window, the browser, the trace runner, the tools) drives it through
// StartUp, RunScenePass and ShutDown.
#pragma once

#include <string>
#include <vector>

#include "state/game_state.h"

// Opens the window, loads every picture and sound from `dataRoot` (stage
// files are read from there too), gives the state its start values and sets
// the start volumes. `game` must have been through ResetGame.
void StartUp(Game& game, const char* dataRoot);
// One pass of the scene loop: exactly one presented frame of whichever scene
// is current (a title frame; or a play frame, with the stage start before the
// first one and the title frame after one that left Play). False once the
// program is to end (the window was closed); nothing was presented then.
bool RunScenePass(Game& game);
// After the last pass: closes the library. Returns the program's status, 0.
int ShutDown(Game& game);
// The whole program: StartUp, passes until the window closes, ShutDown.
// Returns 0.
int StartGame(Game& game, const char* dataRoot);

// Start-up: every image and sound into the asset handles, in the fixed order.
void LoadAssets(GameAssets& assets);
// Every picture file, in load order (for tools and tests).
std::vector<const char*> ImageFilePaths();
// The values every run starts with (stage 1, volumes 5 and 10, one life).
void SetStartValues(Game& game);

// Head of every pass: takes the keyboard and gamepad snapshots and advances
// every counter. A gamepad button counts as the key PadButtonKey gives for
// the scene it went down in, until it is released: held into the other scene
// it goes on as that key, as a held key would. Always 0.
int UpdateKeyCounters(KeyCounters& keys, int32_t scene);
// The rule for one key: one more while held, 0 once released.
void AdvanceKeyCounter(int32_t& count, bool held);

// The keys the game reads, by the names key scripts use.
struct KeyName {
  const char* name;
  int code;
};
extern const KeyName kKeyNames[12];
// The key a gamepad button (PadButton) stands for when it goes down in this
// scene, or -1 for none.
int PadButtonKey(int32_t scene, int button);

// The code of a key name, or -1.
int KeyCodeOfName(const std::string& name);
// The name of a key code, or nullptr.
const char* KeyNameOfCode(int code);

// A title frame, between ProcessMessages and PresentFrame: stage keys,
// Enter, drawing.
void RunTitleFrame(Game& game);
// Background and music of a stage (the title's Enter).
void SelectStageMedia(Game& game, int stageNumber);
// The title frames that choose stage n starting from stage 1 and start it:
// one key code per frame, 0 for a frame with no key (Down moves five on,
// Right one, and a key must be up for a frame before it counts again), Enter
// on the last.
std::vector<int> StageSelectKeys(int stageNumber);
// Stage n started as choosing it on the title and taking Enter would, without
// the frames: for benchmarks that measure play on a chosen stage.
void StartStageAsChosen(Game& game, int stageNumber);

// One play frame without its drawing (every step up to the interactions).
// Returns false when the frame left Play; nothing more of it may run then.
bool UpdatePlayFrame(Game& game);
// One whole play frame, drawn and presented. False when it left Play.
bool RunPlayFrame(Game& game);
