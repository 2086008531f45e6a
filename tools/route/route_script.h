// A route's keys and its text: the title frames that choose the stage, the
// keys of every play frame, and the trace-runner script they make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "state/game_state.h"

// The keys a play frame of a route may hold, as bits.
constexpr uint8_t kRouteLeft = 1;
constexpr uint8_t kRouteRight = 2;
constexpr uint8_t kRouteUp = 4;
constexpr uint8_t kRouteRetry = 8;  // R: back to the checkpoint after a lost attempt

// The game's key codes of a frame's bits, in a fixed order.
std::vector<int> RouteKeyCodes(uint8_t keys);
// Advances the counters of the keys a route holds, by the game's own rule.
void AdvanceRouteKeys(KeyCounters& counters, uint8_t held);

// The title's stage choice (StageSelectKeys) as runs of the trace runner.
std::vector<HeadlessKeyRun> StageSelectFrames(int stageNumber);

// The route as a sorakake-headless script, identical frames joined into runs.
std::string RouteScript(const std::vector<HeadlessKeyRun>& title, const std::vector<uint8_t>& play);
