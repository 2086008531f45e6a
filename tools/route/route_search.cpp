// The route finder's best-first search over the game's own frames.
#include "tools/route/route_search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <queue>

#include "app/app.h"
#include "gameplay/gameplay.h"
#include "stagemodel/tiles.h"
#include "state/rules.h"
#include "tools/route/route_heuristic.h"
#include "tools/route/route_versions.h"
#include "tools/route/route_visited.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWaitFrames = 8;  // the step of waiting for colour blocks
constexpr int64_t kCrowdCost = 2;  // what each state found before in the same tile adds
constexpr int64_t kNearApple = 8 * kTileSize;  // apples this near the player count where they are
constexpr int kRouteKeyCount = 4;
constexpr int kRouteKeyCodes[kRouteKeyCount] = {KEY_UP, KEY_LEFT, KEY_RIGHT, KEY_R};

struct Node {
  PlayState play;
  int32_t counts[kRouteKeyCount];  // of kRouteKeyCodes
  uint32_t grid;     // grid version
  uint32_t hazards;  // apple table version
  uint32_t parent;
  int32_t frames;    // play frames from the start
  uint8_t keys;      // held on the first frame; later frames drop Up and R
  uint8_t length;    // frames from the parent
  uint64_t key;      // in the visited table
};

struct Action {
  uint8_t keys;
  std::vector<int> lengths;  // frames to hold them, ascending
};

bool IsLost(const PlayState& p) { return !IsAlive(p) && p.cleared == 0; }

struct Search {
  const RouteSearchOptions& o;
  const std::vector<int> holdFrames;
  const int64_t maxStates;
  const bool freeAir;  // the heuristic lets the player run across the air anywhere
  RouteSearchResult result;
  bool done = false;
  std::unique_ptr<Game> game = std::make_unique<Game>();
  std::unique_ptr<Game> root = std::make_unique<Game>();  // the title has just taken Enter
  RouteHeuristic heuristic;
  VersionTree grid, hazards;
  std::vector<int32_t> gridCandidates, hazardCandidates;
  std::vector<Node> nodes;
  VisitedTable visited;
  std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<uint64_t>> open;
  std::vector<Action> actions;
  std::vector<HazardEntry> restingApples;  // the apple table as the stage starts
  std::vector<uint32_t> crowd;  // per tile, side and lives: states found there
  Action retry{kRouteRetry, {1}};
  bool hasColourBlocks = false;
  int32_t watchedRows = kGridRows;  // rows that may hold tiles a frame takes
  std::vector<int32_t> colourCells;  // grid cells a colour switch may rewrite
  int32_t startRow = 0, startCol = 0;
  int64_t closest = kRouteFar;
  int32_t closestFrames = 0, closestX = 0, closestY = 0;
  std::string fault;

  Search(const RouteSearchOptions& options, const std::vector<int>& hold, bool freeAir, int64_t states)
      : o(options), holdFrames(hold), maxStates(states), freeAir(freeAir) {}

  Game& G() { return *game; }
  const Game& G() const { return *game; }
  int32_t Width() const { return heuristic.width; }
  int32_t Height() const { return heuristic.height; }

  // --- change detection ---
  void Compare(int64_t rowLo, int64_t rowHi, int64_t colLo, int64_t colHi) {
    colLo = std::max<int64_t>(colLo, 0);
    colHi = std::min<int64_t>(colHi, kGridCols - 1);
    rowLo = std::max<int64_t>(rowLo, 0);
    rowHi = std::min<int64_t>(rowHi, kGridRows - 1);
    const int32_t* w = grid.working;
    const int32_t* m = grid.mirror.data();
    for (int64_t row = rowLo; row <= rowHi; ++row) {
      for (int64_t col = colLo; col <= colHi; ++col) {
        int64_t i = row * kGridCols + col;
        if (w[i] != m[i]) gridCandidates.push_back(static_cast<int32_t>(i));
      }
    }
  }
  // A frame takes items and reveals blocks only in the player's columns and
  // only where such tiles are (the used rows, unless the file put codes
  // below them), writes the scripted cells, rewrites the colour blocks
  // when it switches them (the frame counter reaches 240 or 480, stored as
  // 0), and the used area when it flips the stage or reloads it for a retry.
  void DetectChanges(int32_t xBefore, int32_t flipsBefore, bool retried) {
    const PlayState& p = G().play;
    int64_t lo = std::min(xBefore, p.x) - int64_t{kRunStep};
    int64_t hi = std::max(xBefore, p.x) + int64_t{kRunStep};
    Compare(0, watchedRows - 1, lo / kTileSize, (hi - 1) / kTileSize + 1);
    for (int32_t i : heuristic.scriptedCells) {
      if (grid.working[i] != grid.mirror[i]) gridCandidates.push_back(i);
    }
    if (retried) {
      CompareAll(grid, gridCandidates);
    } else if (p.flipCount != flipsBefore) {
      Compare(0, Height() - 1, 0, Width() - 1);
    } else if (p.frameCounter == 0 || p.frameCounter == kColourPeriod) {
      for (int32_t i : colourCells) {
        if (grid.working[i] != grid.mirror[i]) gridCandidates.push_back(i);
      }
    }
  }
  // Once an action's changes are undone the working grid must be its
  // version's again; a cell the detection missed would still differ.
  void CheckNothingMissed() {
    for (VersionTree* tree : {&grid, &hazards}) {
      for (int32_t i = 0; i < tree->size; ++i) {
        if (tree->working[i] == tree->mirror[i]) continue;
        fault = tree == &grid ? "internal fault: cell " + std::to_string(i / kGridCols) + "," +
                                    std::to_string(i % kGridCols) + " changed unseen"
                              : "internal fault: apple word " + std::to_string(i) + " changed unseen";
        return;
      }
    }
  }

  // --- states ---
  // What decides the future: the camera is recomputed every frame, time
  // left is compared instead, the volume text is never shown, and only
  // whether a key is held matters of the key counters. Every phase of the
  // fast fall falls alike. Coins only count where a hundred are there.
  // The frame counter only times the colour blocks, whose state is in the
  // grid; states that differ in it by less than a few frames are taken as
  // one, so that waiting for a block costs a few states instead of
  // hundreds. A lost attempt is only a retry away from its checkpoint:
  // where it was lost and what it had taken no longer count.
  uint64_t StateKey(const PlayState& play, const int32_t counts[], uint32_t gridVersion) const {
    PlayState p = play;
    p.cameraX = p.cameraY = p.timeLeft = p.volumeShowTimer = 0;
    p.frameCounter = hasColourBlocks ? p.frameCounter / kWaitFrames : 0;
    p.jumpPhase = std::max(p.jumpPhase, kFastFallHigh);
    if (!grid.uncounted.empty()) p.coins = 0;
    uint64_t h = 0x5EED;
    for (int k = 0; k < kRouteKeyCount; ++k) h = MixBits(h ^ (counts[k] != 0 ? k + 1 : 0));
    const bool lost = IsLost(p);
    if (lost) {
      p.x = p.y = p.coins = p.frameCounter = 0;
      gridVersion = 0;
    }
    uint32_t words[sizeof p / 4];
    std::memcpy(words, &p, sizeof p);
    for (uint32_t w : words) h = MixBits(h ^ w);
    h = MixBits(h ^ grid.versions[gridVersion].keyHash);
    if (!lost) h = MixBits(h ^ ApplesKey());
    return h;
  }
  // The apples of the working table as far as they decide the future:
  // those near the player exactly; of the others only whether they left
  // their place, so that an apple flying far away does not make every
  // frame of its flight a new state wherever the player waits.
  uint64_t ApplesKey() const {
    const HazardEntry* slots = G().stage.hazards.slots;
    const int64_t px = G().play.x, py = G().play.y;
    uint64_t h = 0;
    for (size_t i = 0; i < restingApples.size(); ++i) {
      const HazardEntry& e = slots[i];
      if (std::abs(e.x - px) <= kNearApple && std::abs(e.y - py) <= kNearApple) {
        h = MixBits(h ^ (uint64_t{i} << 32 | static_cast<uint32_t>(e.x)));
        h = MixBits(h ^ (uint64_t{static_cast<uint32_t>(e.y)} << 32 | static_cast<uint32_t>(e.countdown)));
      } else {
        bool moved = e.x != restingApples[i].x || e.y != restingApples[i].y;
        h = MixBits(h ^ (uint64_t{i} << 1 | moved));
      }
    }
    return h;
  }
  int32_t TimeLeftOf(const PlayState& p) const { return IsLost(p) ? 0 : p.timeLeft; }
  void Restore(const Node& n) {
    G().play = n.play;
    for (int k = 0; k < kRouteKeyCount; ++k) G().keys.count[kRouteKeyCodes[k]] = n.counts[k];
  }
  // The first play frame comes from the scene loop itself: it starts the
  // stage and reads the keys twice on the way from the title.
  void RunFirstPlayPass(uint8_t keys) {
    *game = *root;
    // The keys of the next presented frame, however many came before.
    HeadlessSetScript({{HeadlessPresentedFrames(), {}}, {1, RouteKeyCodes(keys)}});
    RunScenePass(G());
  }
  // How many states were found in the player's tile before, with as many
  // lives and the stage the same way up: a pocket that holds many states
  // without a way on (a dead end the distance cannot see) grows costlier,
  // until the search tries a line it put off.
  int64_t Crowd(const PlayState& p) {
    // Over the used area and the row below it, small enough to stay in cache.
    const int64_t width = std::max(Width(), 1), height = Height() + 1;
    int64_t col = std::clamp<int64_t>(p.x / kTileSize, 0, width - 1);
    int64_t row = std::clamp<int64_t>(p.y / kTileSize, 0, height - 1);
    size_t i = static_cast<size_t>(((row * width + col) * 2 + (p.flipCount & 1)) * (kMaxLives + 1) +
                                   std::clamp(p.lives, 0, kMaxLives));
    if (crowd.empty()) crowd.assign(static_cast<size_t>(width * height * 2 * (kMaxLives + 1)), 0);
    return crowd[i]++;
  }
  // 4 x frames + weight x pixels: at weight 4 a pixel to go counts what
  // running it takes (4 px a frame). Ties go to the newest state, which
  // keeps a promising line going.
  void Push(uint32_t id, int64_t distancePx) {
    int64_t f = int64_t{nodes[id].frames} * 4 + o.weight * distancePx + kCrowdCost * Crowd(nodes[id].play);
    f = std::clamp<int64_t>(f, 0, UINT32_MAX);
    open.push((static_cast<uint64_t>(f) << 32) | (UINT32_MAX - id));
  }

  // Adds the state the working game is in, reached from `parent` (node
  // `id`) by holding `keys` for `length` frames, unless a state like it was
  // already reached with as much time left.
  void Emit(const Node& parent, uint32_t id, uint8_t keys, int length, bool cleared) {
    int64_t distancePx = cleared ? 0 : RouteDistance(heuristic, G());
    uint32_t gridVersion = InternWorking(grid, gridCandidates);
    hazardCandidates.clear();
    CompareAll(hazards, hazardCandidates);
    uint32_t hazardVersion = InternWorking(hazards, hazardCandidates);
    Node child{G().play, {}, gridVersion, hazardVersion, id, parent.frames + length, keys, static_cast<uint8_t>(length), 0};
    for (int k = 0; k < kRouteKeyCount; ++k) child.counts[k] = G().keys.count[kRouteKeyCodes[k]];
    const uint64_t key = child.key = StateKey(child.play, child.counts, gridVersion);
    int32_t timeLeft = TimeLeftOf(child.play);
    if (!cleared && SeenVisited(visited, key, timeLeft)) return;
    PutVisited(visited, key, timeLeft);
    nodes.push_back(child);
    if (cleared) return;
    uint32_t childId = static_cast<uint32_t>(nodes.size() - 1);
    if (distancePx < closest || (distancePx == closest && child.frames < closestFrames)) {
      closest = distancePx;
      closestFrames = child.frames;
      closestX = G().play.x;
      closestY = G().play.y;
    }
    Push(childId, distancePx);
  }

  // A lost attempt is worth a retry only from a checkpoint past the start.
  bool RetryHelps(const PlayState& p) const {
    return p.checkpointRow != startRow || p.checkpointCol != startCol || p.checkpointFlipCount != 0;
  }

  // Holds the action's keys from node `id` for its longest length, adding
  // the state reached after each of its lengths (Up and R only on the first
  // frame). Returns the frames after which the stage was cleared, or 0.
  int Try(uint32_t id, const Action& a) {
    const Node parent = nodes[id];
    const bool fromRoot = id == 0;
    if (!fromRoot) Restore(parent);
    gridCandidates.clear();
    int cleared = 0;
    size_t next = 0;
    for (int j = 0; j < a.lengths.back(); ++j) {
      uint8_t keys = j == 0 ? a.keys : a.keys & ~(kRouteUp | kRouteRetry);
      int32_t xBefore = G().play.x, flipsBefore = G().play.flipCount;
      if (fromRoot && j == 0) {
        RunFirstPlayPass(keys);
      } else {
        AdvanceRouteKeys(G().keys, keys);
        UpdatePlayFrame(G());
      }
      ++result.framesSimulated;
      DetectChanges(xBefore, flipsBefore, (keys & kRouteRetry) != 0);
      const PlayState& p = G().play;
      if (p.cleared != 0 && p.lives >= 1) {
        cleared = j + 1;
        Emit(parent, id, a.keys, cleared, true);
        break;
      }
      if (IsLost(p) && RetryHelps(p)) {
        Emit(parent, id, a.keys, j + 1, false);
        break;
      }
      if (!IsRunning(p) || p.y > int64_t{Height() + 1} * kTileSize || p.x < -kTileSize ||
          p.x > int64_t{Width()} * kTileSize) {
        break;
      }
      if (j + 1 == a.lengths[next]) {
        Emit(parent, id, a.keys, j + 1, false);
        ++next;
      }
    }
    ResetWorking(grid, gridCandidates);
    if (hazards.size != 0) std::memcpy(hazards.working, hazards.mirror.data(), sizeof(int32_t) * hazards.size);
    if (o.checkGridChanges) CheckNothingMissed();
    return cleared;
  }

  // `same`: a search of an earlier pass with this search's heuristic, whose
  // distances are then copied rather than built again.
  bool Setup(const Search* same) {
    HeadlessReset();
    HeadlessSetRecording(false, false);
    ResetGame(G());
    result.title = StageSelectFrames(o.stageNumber);
    HeadlessSetScript(result.title);
    StartUp(G(), o.dataRoot.c_str());
    for (size_t f = 0; f < result.title.size(); ++f) RunScenePass(G());
    if (G().app.scene != kScenePlay || G().app.stageNumber != o.stageNumber) {
      fault = "internal fault: the title frames did not start stage " + std::to_string(o.stageNumber);
      return false;
    }
    *root = G();
    // What the search reasons about: the stage as it starts.
    StartStage(G());
    if (same) {
      heuristic = same->heuristic;
    } else {
      BuildRouteHeuristic(heuristic, G(), freeAir);
    }
    FindStartCell(G().stage, startRow, startCol);
    watchedRows = Height();
    for (int32_t i = Height() * kGridCols; i < kGridCells; ++i) {
      if (G().stage.grid.cells[i] != TILE_EMPTY) watchedRows = kGridRows;
    }
    // Too few coins to clear by: which were taken makes no difference.
    if (static_cast<int64_t>(heuristic.coinCells[0].size()) < kCoinsToClear) {
      grid.uncounted.assign(kGridCells, 0);
      for (const std::vector<int32_t>& side : heuristic.coinCells) {
        for (int32_t i : side) grid.uncounted[i] = 1;
      }
      for (int32_t i : heuristic.scriptedCells) grid.uncounted[i] = 0;
    }
    StartVersions(grid, G().stage.grid.cells, kGridCells);
    int hazardCount = 0;
    while (hazardCount < kHazardSlots && G().stage.hazards.slots[hazardCount].type != 0) ++hazardCount;
    static_assert(sizeof(HazardEntry) == 4 * sizeof(int32_t));
    StartVersions(hazards, reinterpret_cast<int32_t*>(G().stage.hazards.slots), hazardCount * 4);
    restingApples.assign(G().stage.hazards.slots, G().stage.hazards.slots + hazardCount);
    // Where colour blocks are, either way up: all that a switch rewrites.
    auto flipped = std::make_unique<Stage>(G().stage);
    FlipStage(*flipped);
    for (int32_t r = 0; r < Height(); ++r) {
      for (int32_t c = 0; c < Width(); ++c) {
        int32_t i = r * kGridCols + c;
        if (IsColourBlock(G().stage.grid.cells[i]) || IsColourBlock(flipped->grid.cells[i])) colourCells.push_back(i);
      }
    }
    hasColourBlocks = !colourCells.empty();
    StartVisited(visited);

    Node first{G().play, {}, 0, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < kRouteKeyCount; ++k) first.counts[k] = G().keys.count[kRouteKeyCodes[k]];
    first.key = StateKey(first.play, first.counts, 0);
    nodes.push_back(first);
    PutVisited(visited, first.key, first.play.timeLeft);
    closest = RouteDistance(heuristic, G());
    Push(0, closest);

    std::vector<int> lengths;
    for (int length : holdFrames) {
      if (length >= 1 && length <= 255) lengths.push_back(length);
    }
    if (lengths.empty()) lengths.push_back(1);
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    for (uint8_t keys : {uint8_t{0}, kRouteRight, kRouteLeft, uint8_t(kRouteRight | kRouteUp),
                         uint8_t(kRouteLeft | kRouteUp), kRouteUp}) {
      actions.push_back({keys, lengths});
    }
    // Waiting for colour blocks: standing still for the step of the frame
    // counter that states are told apart by.
    if (hasColourBlocks && lengths.back() < kWaitFrames) actions[0].lengths.push_back(kWaitFrames);
    return true;
  }

  int64_t Bytes() const {
    return static_cast<int64_t>(nodes.capacity() * sizeof(Node) + open.size() * sizeof(uint64_t)) +
           VisitedBytes(visited) + VersionBytes(grid) + VersionBytes(hazards);
  }

  void Finish(uint32_t last) {
    done = true;
    std::vector<uint8_t> reversed;
    for (uint32_t id = last; id != 0; id = nodes[id].parent) {
      const Node& n = nodes[id];
      for (int j = n.length - 1; j >= 0; --j) reversed.push_back(j == 0 ? n.keys : n.keys & ~(kRouteUp | kRouteRetry));
    }
    result.play.assign(reversed.rbegin(), reversed.rend());
    result.found = true;
  }

  // Searches on until `until`, a route, a fault or the end of the search;
  // `done` tells the last three.
  void Run(Clock::time_point until) {
    for (int64_t turn = 0; !done; ++turn) {
      if ((turn & 255) == 0 && Clock::now() >= until) return;
      if (open.empty()) {
        End("every reachable state was tried");
        return;
      }
      if (static_cast<int64_t>(nodes.size()) >= maxStates) {
        End("the state limit (" + std::to_string(o.maxStates) + ") was reached");
        return;
      }
      uint32_t id = UINT32_MAX - static_cast<uint32_t>(open.top() & 0xFFFFFFFFu);
      open.pop();
      const Node n = nodes[id];
      // Reached later with more time.
      if (id != 0 && SeenVisited(visited, n.key, TimeLeftOf(n.play) + 1)) continue;
      ++result.statesExplored;
      SwitchVersion(grid, n.grid);
      SwitchVersion(hazards, n.hazards);
      const bool lost = IsLost(n.play);
      static const std::vector<Action> kNoActions;
      for (const Action& a : lost ? kNoActions : actions) {  // both lvalues: no copy
        if ((a.keys & kRouteUp) && n.counts[0] != 0) continue;  // Up must be let go before it counts again
        int cleared = Try(id, a);
        if (!fault.empty()) break;
        if (cleared != 0) {
          Finish(static_cast<uint32_t>(nodes.size() - 1));
          return;
        }
      }
      if (lost && n.counts[3] == 0 && fault.empty()) Try(id, retry);
      if (!fault.empty()) {
        result.report = fault;
        done = true;
      }
    }
  }

  void End(const std::string& why) {
    done = true;
    result.report = why;
    char buf[200];
    std::snprintf(buf, sizeof buf, "; the closest state was %lld px from the %s, at x %d, y %d on play frame %d",
                  static_cast<long long>(closest),
                  heuristic.coinMode ? "goal (coins left count 640 px each)" : "goal", closestX, closestY,
                  closestFrames);
    if (closest < kRouteFar) result.report += buf;
  }
};

}  // namespace

void TakeRouteSnapshot(const Game& game, RouteSnapshot& s) {
  s.play = game.play;
  s.up = game.keys.count[KEY_UP];
  s.left = game.keys.count[KEY_LEFT];
  s.right = game.keys.count[KEY_RIGHT];
  s.hazardCount = 0;
  while (s.hazardCount < kHazardSlots && game.stage.hazards.slots[s.hazardCount].type != 0) ++s.hazardCount;
  std::memcpy(s.hazards.slots, game.stage.hazards.slots, sizeof(HazardEntry) * s.hazardCount);
}

void RestoreRouteSnapshot(Game& game, const RouteSnapshot& s) {
  game.play = s.play;
  game.keys.count[KEY_UP] = s.up;
  game.keys.count[KEY_LEFT] = s.left;
  game.keys.count[KEY_RIGHT] = s.right;
  std::memcpy(game.stage.hazards.slots, s.hazards.slots, sizeof(HazardEntry) * s.hazardCount);
}

bool StepRouteFrame(Game& game, uint8_t keys) {
  AdvanceRouteKeys(game.keys, keys);
  return UpdatePlayFrame(game);
}

namespace {
// How long each search runs before the next takes its turn.
constexpr double kTurnSeconds = 0.25;
// A later pass joins a third of the way into this span (or into the whole
// time, when shorter): a long search does not keep single frames waiting.
constexpr double kJoinSpan = 120;

std::string SearchName(const Search& search) {
  std::string name = "holding keys ";
  for (size_t i = 0; i < search.holdFrames.size(); ++i) {
    if (i != 0) name += ",";
    name += std::to_string(search.holdFrames[i]);
  }
  name += " frames";
  if (search.freeAir) name += " with free air";
  return name;
}
}  // namespace

// Every pass is searched twice, with each heuristic: one lets the player run
// across the air anywhere, which finds climbs; one only near something to
// stand on, which sees through air that only looks like a way. They take
// turns, so the one that suits the stage finds it in a few turns of each.
RouteSearchResult FindRoute(const RouteSearchOptions& options) {
  RouteSearchResult result;
  const Clock::time_point start = Clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - start).count(); };
  std::vector<std::unique_ptr<Search>> searches;
  std::vector<double> startAt;  // the first passes have the stage to themselves for a while
  const int64_t count = static_cast<int64_t>(options.passes.size()) * 2;
  for (size_t pass = 0; pass < options.passes.size(); ++pass) {
    for (bool freeAir : {true, false}) {
      searches.push_back(std::make_unique<Search>(options, options.passes[pass], freeAir,
                                                  std::max<int64_t>(options.maxStates / count, 1)));
      startAt.push_back(std::min(options.seconds, kJoinSpan) * (1 - std::pow(2.0 / 3, static_cast<double>(pass))));
    }
  }
  for (size_t i = 0; i < searches.size(); ++i) {
    Search* search = searches[i].get();
    const Search* same = i >= 2 ? searches[i - 2].get() : nullptr;  // two searches a pass, one per heuristic
    if (!search->Setup(same)) {
      result.report = search->fault;
      HeadlessReset();
      result.seconds = elapsed();
      return result;
    }
  }
  double nextProgress = 1;
  bool running = true;
  while (running && !result.found) {
    running = false;
    for (size_t i = 0; i < searches.size(); ++i) {
      Search* search = searches[i].get();
      if (search->done) continue;
      double t = elapsed();
      if (t >= options.seconds) break;
      running = true;
      // A later pass waits for its start unless every earlier one has ended.
      bool earlierRunning = false;
      for (size_t j = 0; j < i; ++j) earlierRunning |= !searches[j]->done && startAt[j] < startAt[i];
      if (t < startAt[i] && earlierRunning) continue;
      search->Run(Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                     std::min(kTurnSeconds, options.seconds - t))));
      if (search->result.found) {
        result.found = true;
        result.title = search->result.title;
        result.play = search->result.play;
        break;
      }
      if (!search->fault.empty()) {
        result.report = search->fault;
        running = false;
        break;
      }
    }
    if (options.progress && elapsed() >= nextProgress) {
      int64_t explored = 0, kept = 0, frames = 0, closest = kRouteFar, bytes = 0;
      for (const auto& search : searches) {
        explored += search->result.statesExplored;
        kept += static_cast<int64_t>(search->nodes.size());
        frames += search->result.framesSimulated;
        closest = std::min(closest, search->closest);
        bytes += search->Bytes();
      }
      std::fprintf(options.progress,
                   "route: %.0f s, %lld states explored, %lld kept, %lld frames simulated, closest %lld px from the "
                   "goal, %lld MB\n",
                   elapsed(), static_cast<long long>(explored), static_cast<long long>(kept),
                   static_cast<long long>(frames), static_cast<long long>(closest), static_cast<long long>(bytes >> 20));
      nextProgress = elapsed() + 1;
    }
  }
  std::string reports;
  for (const auto& search : searches) {
    result.statesExplored += search->result.statesExplored;
    result.statesKept += static_cast<int64_t>(search->nodes.size());
    result.framesSimulated += search->result.framesSimulated;
    if (!search->done) search->End("the time limit ran out");
    if (!reports.empty()) reports += "; ";
    reports += SearchName(*search);
    reports += ": ";
    reports += search->result.report;
  }
  if (!result.found && result.report.empty()) result.report = reports;
  if (result.found) result.report.clear();
  result.seconds = elapsed();
  HeadlessReset();
  return result;
}
