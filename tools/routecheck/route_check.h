// Checks of a route script against the rules for committed routes: where it
// goes (the idea cells it passes, the checkpoints it takes and when), and its
// margin: whether it still clears when any one press comes a frame early or
// late, as a person's would.
//
// Every check replays the script through the game's own scene passes on the
// headless backend, as the trace runner does, so "clears" means what the
// route replay test means: the last frame shows the stage cleared with a life
// left.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "state/rules.h"
#include "tools/stagesrc/stage_source.h"

// The keys held in one frame of a script, one bit per entry of kKeyNames.
using FrameKeys = uint16_t;

// Longer scripts are refused (about 4.6 hours of frames).
constexpr int64_t kMaxCheckedFrames = 1000000;

// A script as the keys of each of its frames, title frames included. False
// with a message when the trace runner would refuse it or it is too long.
bool ParseRouteFrames(const std::string& text, std::vector<FrameKeys>& frames, std::string& error);
// The frames as a script, equal frames joined into runs.
std::string RouteFramesScript(const std::vector<FrameKeys>& frames);

// Which stage a route plays, and from where.
struct RouteTarget {
  int stage = 1;
  std::string dataRoot = ".";
  // When not empty: the stage file's bytes, read instead of stage/stageN.txt
  // (a changed copy of the stage, such as one whose colours never switch).
  std::string stageBytes;
};

struct CellVisit {
  IdeaCell cell;          // as the stage source counts rows, before any flip
  int64_t playFrame = 0;  // the first play frame it happened in, from 1; 0: never
};

struct RouteRun {
  std::string error;        // the script or the stage could not be read
  int64_t firstPlay = -1;   // index of the first play frame of the stage in the script; -1: never played
  int64_t playFrames = 0;   // frames played on the stage
  bool clears = false;      // the last frame shows the stage cleared with a life left
  int64_t clearFrame = 0;   // the play frame it was first cleared in with a life left; 0: never
  int32_t endX = 0, endY = 0, endLives = 0;
  // Every checkpoint tile of the stage, in reading order, with the play
  // frame it was first taken in.
  std::vector<CellVisit> checkpoints;
  // Each idea cell asked about, with the first play frame the player's box,
  // grown by a pixel on every side, overlapped it, or its tile changed (a
  // block struck, an item taken; not a colour switch or a flip).
  std::vector<CellVisit> ideas;
};

// Plays the script once and watches the idea cells given.
RouteRun ReplayRoute(const RouteTarget& target, const std::vector<FrameKeys>& frames,
                     const std::vector<IdeaCell>& ideas = {});

// No stretch of a committed route between the start, its checkpoints and
// the clear may be longer than this.
constexpr int64_t kMaxStretchFrames = 20 * kFramesPerSecond;

// The longest stretch of play without a new checkpoint: from the start to
// the first checkpoint taken, between checkpoints in the order taken, and
// from the last one to the clear. Play frames; 0 for a route that does not clear.
struct Stretch {
  int64_t frames = 0;
  int64_t fromFrame = 0, toFrame = 0;  // play frames; fromFrame 0 is the start
};
Stretch LongestStretch(const RouteRun& run);

// One press: a key held over a maximal run of play frames (script frame
// indices, inclusive). Presses of the title frames, up to and with the
// Enter that starts the stage, are not presses of the route.
struct Press {
  int key = 0;  // index into kKeyNames
  int64_t first = 0, last = 0;
};
std::vector<Press> RoutePresses(const std::vector<FrameKeys>& frames, int64_t firstPlay);
// The frames with one press moved by `shift` frames, its length kept and the
// other keys as they were; longer by a frame when a press at the end moves later.
std::vector<FrameKeys> MovePress(const std::vector<FrameKeys>& frames, const Press& press, int shift);

struct PressFailure {
  Press press;
  int shift = 0;     // -1 a frame earlier, +1 a frame later
  std::string why;   // where the moved route went wrong
  int64_t at = 0;    // the script frame it was lost in, or its last frame
};

struct MarginReport {
  std::string error;
  RouteRun run;               // the route as it is
  int64_t variants = 0;       // moved routes tried
  std::vector<PressFailure> failures;
};

// Moves every press of a clearing route a frame earlier and a frame later
// (a press on the first play frame only later) and replays each: all must
// clear. Each replay starts from a copy of the game taken before the press
// and stops as soon as the game is again exactly where the route itself was.
// With `stopAfter` >= 0 it gives up once more presses than that have failed.
MarginReport CheckMargin(const RouteTarget& target, const std::vector<FrameKeys>& frames, int64_t stopAfter = -1);

// Reworks a clearing route towards one that CheckMargin passes: press by
// press from the first that fails, it tries moving, lengthening and
// shortening the presses around it and waiting before them, and keeps each
// change after which more presses in a row keep their margin (or as many,
// and fewer fail in all). Then two presses of a key a frame apart are joined
// or moved apart where the margin allows.
struct HumanizeResult {
  std::vector<FrameKeys> frames;  // the best route found
  MarginReport report;            // its margin
  int64_t changes = 0;            // changes kept
  int64_t tries = 0;              // routes tried
};
HumanizeResult HumanizeRoute(const RouteTarget& target, const std::vector<FrameKeys>& frames, double seconds,
                             std::FILE* progress);

// "Up at play frames 120-125" for messages, counted from 1.
std::string DescribePress(const Press& press, int64_t firstPlay);
// "Up at play frames 120-125, a frame earlier: lost at play frame 140 (x 1000, y 320)"
std::string DescribeFailure(const PressFailure& failure, int64_t firstPlay);

// The stage file's bytes with red and blue blocks frozen as they start: the
// solid ones floor, the open ones empty. A route that clears this copy does
// not need the colours to switch.
std::string FrozenColourStage(const std::string& stageBytes);
