// The whole state of a run: plain fixed-size structs, so a snapshot is a copy.
// Gameplay, presentation and the application shell share it through this
// header alone.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "stagemodel/stage.h"

enum Scene : int32_t { kSceneTitle = 1, kScenePlay = 5 };

// Keyboard codes the game reads (DirectInput scan codes).
enum KeyCode : int {
  KEY_ENTER = 28,
  KEY_R = 19,
  KEY_U = 22,
  KEY_I = 23,
  KEY_O = 24,
  KEY_P = 25,
  KEY_G = 34,
  KEY_K = 37,
  KEY_UP = 200,
  KEY_LEFT = 203,
  KEY_RIGHT = 205,
  KEY_DOWN = 208,
};

// Per key, the number of consecutive frames it has been seen down; and per
// gamepad button, the key it stands for while held (0 while up, -1 for
// none), fixed when it went down.
struct KeyCounters {
  int32_t count[256];
  int32_t padKey[kPadButtonCount];
};

struct AppState {
  int32_t scene;
  int32_t stageNumber;
  int32_t background;  // image handle
  int32_t currentBgm;  // sound handle
  int32_t bgmVolume;
  int32_t seVolume;
};

struct PlayState {
  int32_t lives;
  int32_t x;
  int32_t y;
  int32_t mercyTimer;
  int32_t jumpPhase;
  int32_t jumpsUsed;
  int32_t cleared;
  int32_t timeLeft;
  int32_t coins;
  int32_t flipCount;
  int32_t checkpointFlipCount;
  int32_t checkpointRow;
  int32_t checkpointCol;
  int32_t frameCounter;
  int32_t cameraX;
  int32_t cameraY;
  int32_t volumeShowTimer;
};

constexpr int kEffectSoundCount = 14;
constexpr int kMusicCount = 6;
constexpr int kBackgroundCount = 5;

struct GameAssets {
  int32_t playerImage;
  int32_t floorImage;
  int32_t lifeIcon1;
  int32_t lifeIcon2;
  int32_t lifeIcon3;
  int32_t goalImage;
  int32_t coinImage;
  int32_t timerImage;
  int32_t lifeUpImage;
  int32_t appleImage;
  int32_t hiddenBlockImage;
  int32_t spikeUpImage;
  int32_t spikeDownImage;
  int32_t checkpointImage;
  int32_t flipImage;
  int32_t checkpointTakenImage;
  int32_t redOffImage;
  int32_t blueOffImage;
  int32_t redOnImage;
  int32_t blueOnImage;
  int32_t arrowDownImage;
  int32_t digitImages[10];
  int32_t gameOverImage;
  int32_t clearImage;
  int32_t backgroundImages[kBackgroundCount];
  int32_t titleImage;
  int32_t titleLogoImage;

  // The 14 effects, in the order volumes are applied to them (EffectSounds).
  int32_t jumpSound;
  int32_t damageSound;
  int32_t lifeUpSound;
  int32_t doubleJumpSound;
  int32_t checkpointSound;
  int32_t blockRevealSound;
  int32_t timerBeepSound;
  int32_t timeItemSound;
  int32_t coinSound;
  int32_t clearSound;
  int32_t deathSound;
  int32_t retrySound;
  int32_t outSound;
  int32_t warningSound;
  int32_t music[kMusicCount];  // music1 .. music6
};

// Which loop of the scene loop the next pass runs: the title loop goes on
// until a pass finds the scene changed; the play loop until a frame leaves Play.
enum SceneLoop : int32_t { kLoopTitle = 0, kLoopPlay = 1 };

struct Game {
  AppState app;
  PlayState play;
  KeyCounters keys;
  Stage stage;
  GameAssets assets;
  int32_t loop;  // SceneLoop
};

// Every handle -1, every other field 0: the state before start-up sets it up.
void ResetGame(Game& game);

// Key rules over the counters after this frame's update.
inline bool KeyPressed(const KeyCounters& keys, int code) { return keys.count[code] == 1; }
inline bool KeyHeld(const KeyCounters& keys, int code) { return keys.count[code] >= 1; }
// On pressing, then every `period` frames while held.
inline bool RepeatTrigger(const KeyCounters& keys, int code, int period) {
  return keys.count[code] % period == 1;
}

// Play halts on game over and after a clear.
inline bool IsAlive(const PlayState& play) { return play.lives >= 1; }
inline bool IsRunning(const PlayState& play) { return play.lives >= 1 && play.cleared == 0; }
