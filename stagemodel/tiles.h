// The tile codes that mean something. Every other code is inert.
#pragma once

#include <cstdint>

enum : int32_t {
  TILE_FLOOR = 1,
  TILE_INVISIBLE_WALL = 13,
  TILE_FLIP = 33,
  TILE_TIMER = 34,
  TILE_CHECKPOINT = 40,
  TILE_CHECKPOINT_TAKEN = 41,
  TILE_CAMERA_ANCHOR = 42,
  TILE_ARROW_DOWN = 56,
  TILE_FAKE_FLOOR = 57,
  TILE_HIDDEN_BLOCK = 63,
  TILE_COIN = 64,
  TILE_GOAL = 65,
  TILE_LIFE_UP = 66,
  TILE_REVEALED_BLOCK = 70,
  TILE_FAKE_GOAL = 75,
  TILE_FAKE_BLUE_OFF = 76,
  TILE_START = 128,
  TILE_APPLE = 130,
  TILE_SPIKE_UP = 131,
  TILE_SPIKE_DOWN = 132,
  TILE_DROP_APPLE = 135,
  TILE_RISE_APPLE = 136,
  TILE_DASH_APPLE = 137,
  TILE_SLOW_DASH_APPLE = 139,
  TILE_RED_OFF = 201,
  TILE_RED_ON = 202,
  TILE_BLUE_OFF = 203,
  TILE_BLUE_ON = 204,
  TILE_EMPTY = 255,
};

inline bool IsSolidTile(int32_t code) {
  return code == TILE_FLOOR || code == TILE_INVISIBLE_WALL || code == TILE_REVEALED_BLOCK ||
         code == TILE_RED_ON || code == TILE_BLUE_ON;
}

inline bool IsMovingApple(int32_t code) {
  // 135 to 139 but 138, in one range test: the grid walks call this a lot.
  const uint32_t offset = static_cast<uint32_t>(code) - TILE_DROP_APPLE;
  return offset <= TILE_SLOW_DASH_APPLE - TILE_DROP_APPLE && offset != 3;
}

// The red and blue blocks, on or off: what the colour toggle rewrites.
inline bool IsColourBlock(int32_t code) {
  return code == TILE_RED_OFF || code == TILE_RED_ON || code == TILE_BLUE_OFF || code == TILE_BLUE_ON;
}

// Every code that has a meaning, in code order (for tools and tests).
constexpr int32_t kNamedTiles[] = {
    TILE_FLOOR,      TILE_INVISIBLE_WALL, TILE_FLIP,           TILE_TIMER,         TILE_CHECKPOINT,
    TILE_CHECKPOINT_TAKEN, TILE_CAMERA_ANCHOR, TILE_ARROW_DOWN, TILE_FAKE_FLOOR,  TILE_HIDDEN_BLOCK,
    TILE_COIN,       TILE_GOAL,           TILE_LIFE_UP,        TILE_REVEALED_BLOCK, TILE_FAKE_GOAL,
    TILE_FAKE_BLUE_OFF, TILE_START,       TILE_APPLE,          TILE_SPIKE_UP,      TILE_SPIKE_DOWN,
    TILE_DROP_APPLE, TILE_RISE_APPLE,     TILE_DASH_APPLE,     TILE_SLOW_DASH_APPLE, TILE_RED_OFF,
    TILE_RED_ON,     TILE_BLUE_OFF,       TILE_BLUE_ON,        TILE_EMPTY,
};
