// The route finder's best-first search and its compact store of game states.
#include "tools/route/route_search.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <queue>
#include <unordered_map>

#include "app/app.h"
#include "gameplay/gameplay.h"
#include "stagemodel/tiles.h"
#include "state/rules.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kUnreachable = INT32_MAX;
constexpr int64_t kFar = int64_t{1} << 22;  // the distance of a place the goal cannot be reached from
constexpr int64_t kCoinWorth = 20 * kTileSize;  // a coin left counts as this far
constexpr int kWaitFrames = 8;                  // the step of waiting for colour blocks
// Rising takes jumps, so a tile up counts as this many across.
constexpr int32_t kUpCost = 3;
// What a way to the goal that seems to need more than a jump's rise adds.
constexpr int32_t kDetourTiles = 4096;

uint64_t Mix(uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Over whole 32-bit words.
uint64_t HashWords(const void* data, size_t bytes, uint64_t h) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = Mix(h ^ w);
  }
  if (i < bytes) {
    uint32_t w;
    std::memcpy(&w, p + i, 4);
    h = Mix(h ^ w);
  }
  return h;
}

// A cell's part of the grid hash, which is the sum over every cell.
uint64_t CellHash(int32_t index, int32_t code) {
  return Mix((uint64_t{static_cast<uint32_t>(index)} << 32) | static_cast<uint32_t>(code));
}

std::vector<int> KeyCodes(uint8_t keys) {
  std::vector<int> codes;
  if (keys & kRouteLeft) codes.push_back(KEY_LEFT);
  if (keys & kRouteRight) codes.push_back(KEY_RIGHT);
  if (keys & kRouteUp) codes.push_back(KEY_UP);
  return codes;
}

void AdvanceRouteKeys(KeyCounters& keys, uint8_t held) {
  AdvanceKeyCounter(keys.count[KEY_LEFT], held & kRouteLeft);
  AdvanceKeyCounter(keys.count[KEY_RIGHT], held & kRouteRight);
  AdvanceKeyCounter(keys.count[KEY_UP], held & kRouteUp);
}

struct Node {
  PlayState play;
  int32_t up, left, right;
  uint32_t grid;     // grid version
  uint32_t hazards;  // hazard table
  uint32_t parent;
  int32_t frames;    // play frames from the start
  uint8_t keys;      // held on the first frame; later frames drop Up
  uint8_t length;    // frames from the parent
  uint64_t key;      // the dedup key
};

// The grid is stored as a tree of versions, each the cells it changes from
// its parent; the working grid moves between versions along the tree.
struct CellChange {
  int32_t index, before, after;
};
struct GridVersion {
  uint32_t parent, depth;
  uint64_t hash;
  uint32_t first, count;  // its changes
};

// Dedup keys to the most time left any state with the key had.
struct VisitedTable {
  std::vector<uint64_t> keys;
  std::vector<int32_t> timeLeft;
  size_t used = 0;

  VisitedTable() : keys(1 << 16, 0), timeLeft(1 << 16, 0) {}
  size_t Slot(uint64_t key) const {
    size_t mask = keys.size() - 1;
    size_t i = static_cast<size_t>(key) & mask;
    while (keys[i] != 0 && keys[i] != key) i = (i + 1) & mask;
    return i;
  }
  void Grow() {
    VisitedTable bigger;
    bigger.keys.assign(keys.size() * 2, 0);
    bigger.timeLeft.assign(keys.size() * 2, 0);
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] != 0) bigger.Put(keys[i], timeLeft[i]);
    }
    *this = std::move(bigger);
  }
  void Put(uint64_t key, int32_t t) {
    size_t i = Slot(key);
    if (keys[i] == 0) {
      keys[i] = key;
      ++used;
    }
    timeLeft[i] = t;
    if (used * 2 > keys.size()) Grow();
  }
  // True when the key was seen with at least as much time left.
  bool Seen(uint64_t key, int32_t t) const {
    size_t i = Slot(key);
    return keys[i] != 0 && timeLeft[i] >= t;
  }
};

struct Action {
  uint8_t keys;
  std::vector<int> lengths;  // frames to hold them, ascending
};

struct Search {
  const RouteSearchOptions& o;
  const std::vector<int>& holdFrames;
  RouteSearchResult& result;
  std::unique_ptr<Game> game = std::make_unique<Game>();
  std::unique_ptr<StageGrid> mirror = std::make_unique<StageGrid>();  // the grid of version `current`
  std::unique_ptr<Game> root = std::make_unique<Game>();  // the title has just taken Enter
  std::vector<Node> nodes;
  std::vector<GridVersion> versions;
  std::vector<CellChange> changes;
  std::unordered_map<uint64_t, uint32_t> versionByHash;
  uint32_t current = 0;
  int hazardCount = 0;
  std::vector<HazardEntry> hazardPool;
  std::vector<uint64_t> hazardHashes;
  bool hasColourBlocks = false;
  bool coinMode = false;
  int32_t width = 0, height = 0;
  int32_t watchedRows = kGridRows;    // rows that may hold tiles a frame takes
  std::vector<int32_t> scriptedCells;  // cells the stage's scripted events write
  int32_t riseTiles = 0;               // the highest jump, in tiles
  std::vector<int32_t> distance[2];     // tiles to the goal, upright and flipped
  std::vector<int32_t> coinCells[2];    // where the coins start, upright and flipped
  VisitedTable visited;
  std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<uint64_t>> open;
  std::vector<Action> actions;
  std::vector<int32_t> candidates;
  std::vector<CellChange> diffs;
  std::vector<uint32_t> path;
  int64_t closest = kFar;
  int32_t closestFrames = 0, closestX = 0, closestY = 0;
  Clock::time_point start = Clock::now();
  std::string fault;

  Search(const RouteSearchOptions& options, const std::vector<int>& hold, RouteSearchResult& r)
      : o(options), holdFrames(hold), result(r) {}

  Game& G() { return *game; }
  int32_t* Cells() { return game->stage.grid.cells; }

  // --- grid versions ---
  void Undo(uint32_t v) {
    const GridVersion& gv = versions[v];
    for (uint32_t i = gv.first + gv.count; i-- > gv.first;) {
      Cells()[changes[i].index] = changes[i].before;
      mirror->cells[changes[i].index] = changes[i].before;
    }
  }
  void Apply(uint32_t v) {
    const GridVersion& gv = versions[v];
    for (uint32_t i = gv.first; i < gv.first + gv.count; ++i) {
      Cells()[changes[i].index] = changes[i].after;
      mirror->cells[changes[i].index] = changes[i].after;
    }
  }
  void SwitchGrid(uint32_t target) {
    if (target == current) return;
    uint32_t a = current, b = target;
    path.clear();
    while (versions[a].depth > versions[b].depth) {
      Undo(a);
      a = versions[a].parent;
    }
    while (versions[b].depth > versions[a].depth) {
      path.push_back(b);
      b = versions[b].parent;
    }
    while (a != b) {
      Undo(a);
      a = versions[a].parent;
      path.push_back(b);
      b = versions[b].parent;
    }
    for (size_t i = path.size(); i-- > 0;) Apply(path[i]);
    current = target;
  }
  uint32_t InternVersion(uint32_t parent, const std::vector<CellChange>& cellChanges) {
    uint64_t hash = versions[parent].hash;
    for (const CellChange& c : cellChanges) hash += CellHash(c.index, c.after) - CellHash(c.index, c.before);
    auto it = versionByHash.find(hash);
    if (it != versionByHash.end()) return it->second;
    uint32_t id = static_cast<uint32_t>(versions.size());
    versions.push_back({parent, versions[parent].depth + 1, hash, static_cast<uint32_t>(changes.size()),
                        static_cast<uint32_t>(cellChanges.size())});
    changes.insert(changes.end(), cellChanges.begin(), cellChanges.end());
    versionByHash.emplace(hash, id);
    return id;
  }

  // --- change detection ---
  void Compare(int64_t rowLo, int64_t rowHi, int64_t colLo, int64_t colHi) {
    colLo = std::max<int64_t>(colLo, 0);
    colHi = std::min<int64_t>(colHi, kGridCols - 1);
    rowLo = std::max<int64_t>(rowLo, 0);
    rowHi = std::min<int64_t>(rowHi, kGridRows - 1);
    const int32_t* w = Cells();
    const int32_t* m = mirror->cells;
    for (int64_t row = rowLo; row <= rowHi; ++row) {
      for (int64_t col = colLo; col <= colHi; ++col) {
        int64_t i = row * kGridCols + col;
        if (w[i] != m[i]) candidates.push_back(static_cast<int32_t>(i));
      }
    }
  }
  // A frame takes items and reveals blocks only in the player's columns and
  // only where such tiles are (the used rows, unless the file put codes
  // below them), writes the scripted cells, and rewrites the used area
  // when it toggles the colour blocks (the frame counter reaches 240 or
  // 480, stored as 0) or flips the stage.
  void DetectChanges(int32_t xBefore, int32_t flipsBefore) {
    const PlayState& p = G().play;
    int64_t lo = std::min(xBefore, p.x) - int64_t{4};
    int64_t hi = std::max(xBefore, p.x) + int64_t{4};
    Compare(0, watchedRows - 1, lo / kTileSize, (hi - 1) / kTileSize + 1);
    for (int32_t i : scriptedCells) {
      if (Cells()[i] != mirror->cells[i]) candidates.push_back(i);
    }
    if (p.flipCount != flipsBefore || p.frameCounter == 0 || p.frameCounter == kColourPeriod) {
      Compare(0, height - 1, 0, width - 1);
    }
  }
  // Once an action's changes are undone the working grid must be its
  // version's again; a cell the detection missed would still differ.
  bool CheckNothingMissed() {
    if (std::memcmp(Cells(), mirror->cells, sizeof mirror->cells) == 0) return true;
    for (int32_t i = 0; i < kGridCells; ++i) {
      if (Cells()[i] != mirror->cells[i]) {
        fault = "internal fault: cell " + std::to_string(i / kGridCols) + "," + std::to_string(i % kGridCols) +
                " changed unseen";
        break;
      }
    }
    return false;
  }

  // --- heuristic ---
  // The highest the player rises above a floor, in whole tiles, measured by
  // jumping on a scratch stage with every timing of the second jump.
  int32_t MeasureRise() {
    auto scratch = std::make_unique<Game>(G());
    ClearStage(scratch->stage);
    scratch->stage.header = {3, kGridRows, kClockCeiling};
    for (int32_t c = 0; c < 3; ++c) scratch->stage.grid.cells[(kGridRows - 1) * kGridCols + c] = TILE_FLOOR;
    scratch->app.stageNumber = 1;  // no scripted events
    const int32_t ground = (kGridRows - 2) * kTileSize;
    int32_t highest = ground;
    auto base = std::make_unique<Game>(*scratch);
    base->play = {};
    base->play.lives = 1;
    base->play.x = kTileSize;
    base->play.y = ground;
    base->play.jumpPhase = 78;
    base->play.timeLeft = kClockCeiling;
    base->keys = {};
    for (int second = 1; second <= 60; ++second) {
      *scratch = *base;
      for (int frame = 0; frame < 120; ++frame) {
        StepRouteFrame(*scratch, frame == 0 || frame == second ? kRouteUp : 0);
        highest = std::min(highest, scratch->play.y);
      }
    }
    return (ground - highest) / kTileSize;
  }
  // Per cell, how many rows down the nearest tile the player could stand on
  // is (kUnreachable for none): rising is only possible that close to one.
  std::vector<int32_t> Footing(const Stage& stage) {
    std::vector<int32_t> f(static_cast<size_t>(width) * height, kUnreachable);
    for (int32_t c = 0; c < width; ++c) {
      int32_t below = kUnreachable;
      for (int32_t r = height - 1; r >= 0; --r) {
        if (below != kUnreachable) ++below;
        f[r * width + c] = below;
        int32_t code = stage.grid.cells[r * kGridCols + c];
        if (IsSolidTile(code) || code == TILE_RED_OFF || code == TILE_BLUE_OFF || code == TILE_HIDDEN_BLOCK) {
          below = 0;
        }
      }
    }
    return f;
  }
  // Tiles to the goal over the stage's lasting walls (colour blocks open
  // and close, so they are not walls), from every cell; rising counts
  // kUpCost a tile and, with `footing`, is only possible within a jump of
  // something to stand on. `sources` are cells with their starting distance.
  void BuildDistance(const Stage& stage, const std::vector<int32_t>* footing,
                     const std::vector<std::pair<int32_t, int32_t>>& sources, std::vector<int32_t>& d) {
    d.assign(static_cast<size_t>(width) * height, kUnreachable);
    using Entry = std::pair<int32_t, int32_t>;  // distance, cell
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    for (auto [cell, value] : sources) {
      if (value < d[cell]) {
        d[cell] = value;
        queue.push({value, cell});
      }
    }
    auto open = [&](int32_t r, int32_t c) {
      int32_t code = stage.grid.cells[r * kGridCols + c];
      return !IsSolidTile(code) || code == TILE_RED_ON || code == TILE_BLUE_ON;
    };
    while (!queue.empty()) {
      auto [value, cell] = queue.top();
      queue.pop();
      if (value != d[cell]) continue;
      int32_t r = cell / width, c = cell % width;
      const int32_t dr[] = {-1, 1, 0, 0}, dc[] = {0, 0, -1, 1};
      for (int k = 0; k < 4; ++k) {
        int32_t nr = r + dr[k], nc = c + dc[k];
        if (nr < 0 || nr >= height || nc < 0 || nc >= width || !open(nr, nc)) continue;
        // The player would go from the neighbour to this cell: up when it lies below.
        bool up = dr[k] == 1;
        if (up && footing && (*footing)[cell] > riseTiles + 1) continue;
        int32_t step = up ? kUpCost : 1;
        if (value + step < d[nr * width + nc]) {
          d[nr * width + nc] = value + step;
          queue.push({value + step, nr * width + nc});
        }
      }
    }
  }
  std::vector<std::pair<int32_t, int32_t>> CellsOf(const Stage& stage, int32_t code) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t r = 0; r < height; ++r) {
      for (int32_t c = 0; c < width; ++c) {
        if (stage.grid.cells[r * kGridCols + c] == code) out.push_back({r * width + c, 0});
      }
    }
    return out;
  }
  // What the stage's scripted events do: found by running them on a copy
  // of the game at every place the player can be (x and y move in steps
  // of 4 px, and may reach a row below the stage). Returns where they carry
  // the player, as cell pairs, and notes the cells they write.
  std::vector<std::pair<int32_t, int32_t>> FindScriptedEvents() {
    std::vector<std::pair<int32_t, int32_t>> out;
    auto scratch = std::make_unique<Game>(G());
    for (int32_t y = 0; y <= (height + 1) * kTileSize; y += 4) {
      for (int32_t x = 0; x < width * kTileSize; x += 4) {
        scratch->play.x = x;
        scratch->play.y = y;
        RunStageEvents(*scratch);
        if (scratch->play.x == x && scratch->play.y == y) continue;
        int32_t toRow = scratch->play.y / kTileSize, toCol = scratch->play.x / kTileSize;
        if (y / kTileSize >= height || toRow < 0 || toRow >= height || toCol < 0 || toCol >= width) continue;
        std::pair<int32_t, int32_t> pair{(y / kTileSize) * width + x / kTileSize, toRow * width + toCol};
        if (std::find(out.begin(), out.end(), pair) == out.end()) out.push_back(pair);
      }
    }
    for (int32_t i = 0; i < kGridCells; ++i) {
      if (scratch->stage.grid.cells[i] != G().stage.grid.cells[i]) scriptedCells.push_back(i);
    }
    return out;
  }
  // The goal's distance in both orientations. A flip tile leads on to the
  // distance from the same place turned over, a scripted move to the
  // distance from where it lands; two rounds let one lead to the other.
  void BuildDistances(const Stage* sides[2], const std::vector<int32_t>* footing[2],
                      const std::vector<std::pair<int32_t, int32_t>>& teleports, std::vector<int32_t> out[2]) {
    const Stage& upright = *sides[0];
    for (int side = 0; side < 2; ++side) BuildDistance(*sides[side], footing[side], CellsOf(*sides[side], TILE_GOAL), out[side]);
    for (int round = 0; round < 2; ++round) {
      std::vector<int32_t> before[2] = {out[0], out[1]};
      for (int side = 0; side < 2; ++side) {
        std::vector<std::pair<int32_t, int32_t>> sources = CellsOf(*sides[side], TILE_GOAL);
        for (auto [cell, zero] : CellsOf(*sides[side], TILE_FLIP)) {
          int32_t r = cell / width, c = cell % width;
          int32_t turned = MirrorY(upright.header, r * kTileSize) / kTileSize;
          if (turned < 0 || turned >= height) continue;
          int32_t after = before[1 - side][turned * width + c];
          if (after != kUnreachable) sources.push_back({cell, after + 1});
        }
        for (auto [from, to] : teleports) {
          if (before[side][to] != kUnreachable) sources.push_back({from, before[side][to] + 1});
        }
        BuildDistance(*sides[side], footing[side], sources, out[side]);
      }
    }
  }
  // Where no route within a jump's reach of footing is seen, the plain
  // distance still points the way, well behind every such route.
  void BuildHeuristic(const Stage& upright, const Stage& flipped) {
    const Stage* sides[2] = {&upright, &flipped};
    const std::vector<std::pair<int32_t, int32_t>> teleports = FindScriptedEvents();
    riseTiles = MeasureRise();
    std::vector<int32_t> footing[2] = {Footing(upright), Footing(flipped)};
    const std::vector<int32_t>* withFooting[2] = {&footing[0], &footing[1]};
    const std::vector<int32_t>* anywhere[2] = {nullptr, nullptr};
    std::vector<int32_t> plain[2];
    BuildDistances(sides, withFooting, teleports, distance);
    BuildDistances(sides, anywhere, teleports, plain);
    for (int side = 0; side < 2; ++side) {
      for (size_t i = 0; i < distance[side].size(); ++i) {
        if (distance[side][i] == kUnreachable && plain[side][i] != kUnreachable) {
          distance[side][i] = plain[side][i] + kDetourTiles;
        }
      }
    }
  }
  void ListCoins(const Stage& stage, std::vector<int32_t>& list) {
    for (int32_t r = 0; r < height; ++r) {
      for (int32_t c = 0; c < width; ++c) {
        if (stage.grid.cells[r * kGridCols + c] == TILE_COIN) list.push_back(r * kGridCols + c);
      }
    }
  }
  // Pixels to the goal, or coins left and pixels to the nearest, for the
  // working state (its grid as the frame left it).
  int64_t Distance() {
    const PlayState& p = G().play;
    int side = p.flipCount & 1;
    if (coinMode) {
      int64_t nearest = kFar;
      for (int32_t i : coinCells[side]) {
        if (Cells()[i] != TILE_COIN) continue;
        int64_t d = std::abs(int64_t{p.x} - (i % kGridCols) * kTileSize) +
                    std::abs(int64_t{p.y} - (i / kGridCols) * kTileSize);
        nearest = std::min(nearest, d);
      }
      return (kCoinsToClear - p.coins) * kCoinWorth + (nearest == kFar ? 0 : nearest);
    }
    const std::vector<int32_t>& d = distance[side];
    ProbeCells cells = ProbeCellsOf(p.x, p.y);
    int64_t best = kFar;
    for (int i = 0; i < 4; ++i) {
      int64_t r = cells.row[i], c = cells.col[i];
      if (r < 0 || r >= height || c < 0 || c >= width) continue;
      int32_t tiles = d[r * width + c];
      if (tiles == kUnreachable) continue;
      best = std::min(best, int64_t{tiles} * kTileSize + std::abs(p.x - c * kTileSize) + std::abs(p.y - r * kTileSize));
    }
    return best;
  }

  // --- states ---
  uint64_t HazardHash(const HazardEntry* table) const {
    return HashWords(table, sizeof(HazardEntry) * static_cast<size_t>(hazardCount), 0x5EED);
  }
  uint32_t StoreHazards(uint32_t parentId) {
    if (hazardCount == 0) return 0;
    const HazardEntry* now = G().stage.hazards.slots;
    const HazardEntry* before = &hazardPool[static_cast<size_t>(parentId) * hazardCount];
    if (std::memcmp(now, before, sizeof(HazardEntry) * hazardCount) == 0) return parentId;
    uint32_t id = static_cast<uint32_t>(hazardHashes.size());
    hazardPool.insert(hazardPool.end(), now, now + hazardCount);
    hazardHashes.push_back(HazardHash(now));
    return id;
  }
  // What decides the future: the camera is recomputed every frame, time
  // left is compared instead, the volume text is never shown, and only
  // whether Up is held matters of the key counters. The frame counter only
  // times the colour blocks, whose state is in the grid; states that differ
  // in it by less than a few frames are taken as one, so that waiting for a
  // block costs a few states instead of hundreds.
  uint64_t StateKey(uint32_t grid, uint32_t hazards) const {
    PlayState p = game->play;
    p.cameraX = p.cameraY = p.timeLeft = p.volumeShowTimer = 0;
    p.frameCounter = hasColourBlocks ? p.frameCounter / kWaitFrames : 0;
    uint64_t h = HashWords(&p, sizeof p, game->keys.count[KEY_UP] != 0 ? 1 : 2);
    h = Mix(h ^ versions[grid].hash);
    if (hazardCount != 0) h = Mix(h ^ hazardHashes[hazards]);
    return h == 0 ? 1 : h;
  }
  void Restore(const Node& n, const HazardEntry* table) {
    G().play = n.play;
    G().keys.count[KEY_UP] = n.up;
    G().keys.count[KEY_LEFT] = n.left;
    G().keys.count[KEY_RIGHT] = n.right;
    if (hazardCount != 0) std::memcpy(G().stage.hazards.slots, table, sizeof(HazardEntry) * hazardCount);
  }
  // The first play frame comes from the scene loop itself: it starts the
  // stage and reads the keys twice on the way from the title.
  void RunFirstPlayPass(uint8_t keys) {
    *game = *root;
    // The keys of the next presented frame, however many came before.
    HeadlessSetScript({{HeadlessPresentedFrames(), {}}, {1, KeyCodes(keys)}});
    RunScenePass(G());
  }
  // 4 x frames + weight x pixels: at weight 4 a pixel to go counts what
  // running it takes (4 px a frame). Ties go to the newest state, which
  // keeps a promising line going.
  void Push(uint32_t id, int64_t distancePx) {
    int64_t f = int64_t{nodes[id].frames} * 4 + o.weight * distancePx;
    f = std::clamp<int64_t>(f, 0, UINT32_MAX);
    open.push((static_cast<uint64_t>(f) << 32) | (UINT32_MAX - id));
  }

  // Adds the state the working game is in, reached from `parent` (node
  // `id`) by holding `keys` for `length` frames, unless a state like it was
  // already reached with as much time left.
  void Emit(const Node& parent, uint32_t id, uint8_t keys, int length, bool cleared) {
    int64_t distancePx = cleared ? 0 : Distance();
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    diffs.clear();
    for (int32_t i : candidates) {
      if (Cells()[i] != mirror->cells[i]) diffs.push_back({i, mirror->cells[i], Cells()[i]});
    }
    uint32_t grid = diffs.empty() ? parent.grid : InternVersion(parent.grid, diffs);
    uint32_t hazards = StoreHazards(parent.hazards);
    uint64_t key = StateKey(grid, hazards);
    if (!cleared && visited.Seen(key, G().play.timeLeft)) return;
    visited.Put(key, G().play.timeLeft);
    const KeyCounters& k = G().keys;
    nodes.push_back({G().play, k.count[KEY_UP], k.count[KEY_LEFT], k.count[KEY_RIGHT], grid, hazards, id,
                     parent.frames + length, keys, static_cast<uint8_t>(length), key});
    if (cleared) return;
    uint32_t child = static_cast<uint32_t>(nodes.size() - 1);
    if (distancePx < closest || (distancePx == closest && nodes[child].frames < closestFrames)) {
      closest = distancePx;
      closestFrames = nodes[child].frames;
      closestX = G().play.x;
      closestY = G().play.y;
    }
    Push(child, distancePx);
  }

  // Holds the action's keys from node `id` for its longest length, adding
  // the state reached after each of its lengths (Up only on the first
  // frame). Returns the frames after which the stage was cleared, or 0.
  int Try(uint32_t id, const Action& a, const HazardEntry* parentTable) {
    const Node parent = nodes[id];
    const bool fromRoot = id == 0;
    if (!fromRoot) Restore(parent, parentTable);
    candidates.clear();
    int cleared = 0;
    size_t next = 0;
    for (int j = 0; j < a.lengths.back(); ++j) {
      uint8_t keys = j == 0 ? a.keys : a.keys & ~kRouteUp;
      int32_t xBefore = G().play.x, flipsBefore = G().play.flipCount;
      if (fromRoot && j == 0) {
        RunFirstPlayPass(keys);
      } else {
        AdvanceRouteKeys(G().keys, keys);
        UpdatePlayFrame(G());
      }
      ++result.framesSimulated;
      DetectChanges(xBefore, flipsBefore);
      const PlayState& p = G().play;
      if (p.cleared != 0 && p.lives >= 1) {
        cleared = j + 1;
        Emit(parent, id, a.keys, cleared, true);
        break;
      }
      if (!IsRunning(p) || p.y > int64_t{height + 1} * kTileSize || p.x < -kTileSize ||
          p.x > int64_t{width} * kTileSize) {
        break;
      }
      if (j + 1 == a.lengths[next]) {
        Emit(parent, id, a.keys, j + 1, false);
        ++next;
      }
    }
    for (int32_t i : candidates) Cells()[i] = mirror->cells[i];
    if (o.checkGridChanges) CheckNothingMissed();
    return cleared;
  }

  bool Setup() {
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
    const StageHeader& h = G().stage.header;
    width = std::max(h.width, 0);
    height = std::max(h.height, 0);
    *mirror = G().stage.grid;
    watchedRows = height;
    for (int32_t i = height * kGridCols; i < kGridCells; ++i) {
      if (G().stage.grid.cells[i] != TILE_EMPTY) watchedRows = kGridRows;
    }

    uint64_t gridHash = 0;
    for (int32_t i = 0; i < kGridCells; ++i) gridHash += CellHash(i, G().stage.grid.cells[i]);
    versions.push_back({0, 0, gridHash, 0, 0});
    versionByHash.emplace(gridHash, 0);
    while (hazardCount < kHazardSlots && G().stage.hazards.slots[hazardCount].type != 0) ++hazardCount;
    if (hazardCount != 0) {
      hazardPool.assign(G().stage.hazards.slots, G().stage.hazards.slots + hazardCount);
      hazardHashes.push_back(HazardHash(G().stage.hazards.slots));
    }

    int coins = 0;
    for (int32_t r = 0; r < height; ++r) {
      for (int32_t c = 0; c < width; ++c) {
        int32_t code = G().stage.grid.cells[r * kGridCols + c];
        hasColourBlocks |= code == TILE_RED_OFF || code == TILE_RED_ON || code == TILE_BLUE_OFF || code == TILE_BLUE_ON;
        coins += code == TILE_COIN;
      }
    }
    auto flipped = std::make_unique<Stage>(G().stage);
    FlipStage(*flipped);
    BuildHeuristic(G().stage, *flipped);
    ListCoins(G().stage, coinCells[0]);
    ListCoins(*flipped, coinCells[1]);

    const KeyCounters& k = G().keys;
    nodes.push_back({G().play, k.count[KEY_UP], k.count[KEY_LEFT], k.count[KEY_RIGHT], 0, 0, 0, 0, 0, 0, 0});
    int64_t toGoal = Distance();
    coinMode = toGoal >= kFar && coins >= kCoinsToClear;
    nodes[0].key = StateKey(0, 0);
    visited.Put(nodes[0].key, G().play.timeLeft);
    closest = Distance();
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

  double Elapsed() const { return std::chrono::duration<double>(Clock::now() - start).count(); }

  void Progress() {
    if (!o.progress) return;
    std::fprintf(o.progress,
                 "route: %.0f s, %lld states explored, %lld kept, %lld frames simulated, closest %lld px from the goal\n",
                 Elapsed(), static_cast<long long>(result.statesExplored), static_cast<long long>(nodes.size()),
                 static_cast<long long>(result.framesSimulated), static_cast<long long>(closest));
  }

  void Finish(uint32_t last) {
    std::vector<uint8_t> reversed;
    for (uint32_t id = last; id != 0; id = nodes[id].parent) {
      const Node& n = nodes[id];
      for (int j = n.length - 1; j >= 0; --j) reversed.push_back(j == 0 ? n.keys : n.keys & ~kRouteUp);
    }
    result.play.assign(reversed.rbegin(), reversed.rend());
    result.found = true;
  }

  void Run() {
    if (!Setup()) {
      result.report = fault;
      return;
    }
    std::vector<HazardEntry> table(static_cast<size_t>(hazardCount));
    double nextProgress = 1;
    while (!open.empty()) {
      if ((result.statesExplored & 255) == 0) {
        double t = Elapsed();
        if (t >= o.seconds) {
          result.report = "the time limit ran out";
          break;
        }
        if (t >= nextProgress) {
          Progress();
          nextProgress = t + 1;
        }
      }
      if (static_cast<int64_t>(nodes.size()) >= o.maxStates) {
        result.report = "the state limit (" + std::to_string(o.maxStates) + ") was reached";
        break;
      }
      uint32_t id = UINT32_MAX - static_cast<uint32_t>(open.top() & 0xFFFFFFFFu);
      open.pop();
      const Node n = nodes[id];
      if (id != 0 && visited.Seen(n.key, n.play.timeLeft + 1)) continue;  // reached later with more time
      ++result.statesExplored;
      SwitchGrid(n.grid);
      if (hazardCount != 0) {
        std::memcpy(table.data(), &hazardPool[static_cast<size_t>(n.hazards) * hazardCount],
                    sizeof(HazardEntry) * hazardCount);
      }
      for (const Action& a : actions) {
        if ((a.keys & kRouteUp) && n.up != 0) continue;  // Up must be let go before it counts again
        int cleared = Try(id, a, table.data());
        if (!fault.empty()) {
          result.report = fault;
          return;
        }
        if (cleared != 0) {
          Finish(static_cast<uint32_t>(nodes.size() - 1));
          return;
        }
      }
    }
    if (result.report.empty()) result.report = "every reachable state was tried";
    char buf[200];
    std::snprintf(buf, sizeof buf, "; the closest state was %lld px from the %s, at x %d, y %d on play frame %d",
                  static_cast<long long>(closest), coinMode ? "goal (coins left count 640 px each)" : "goal",
                  closestX, closestY, closestFrames);
    if (closest < kFar) result.report += buf;
  }
};

}  // namespace

std::vector<HeadlessKeyRun> StageSelectFrames(int stageNumber) {
  std::vector<HeadlessKeyRun> runs;
  for (int key : StageSelectKeys(stageNumber)) {
    runs.push_back({1, key == 0 ? std::vector<int>{} : std::vector<int>{key}});
  }
  return runs;
}

std::string RouteScript(const std::vector<HeadlessKeyRun>& title, const std::vector<uint8_t>& play) {
  auto names = [](const std::vector<int>& keys) {
    std::string s;
    for (int k : keys) {
      const char* name = KeyNameOfCode(k);
      s += std::string(" ") + (name ? name : "?");
    }
    return s;
  };
  std::string out;
  for (const HeadlessKeyRun& run : title) out += std::to_string(run.frames) + names(run.keys) + "\n";
  for (size_t i = 0; i < play.size();) {
    size_t j = i;
    while (j < play.size() && play[j] == play[i]) ++j;
    out += std::to_string(j - i) + names(KeyCodes(play[i])) + "\n";
    i = j;
  }
  return out;
}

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

RouteSearchResult FindRoute(const RouteSearchOptions& options) {
  RouteSearchResult result;
  const Clock::time_point start = Clock::now();
  std::string reports;
  for (size_t pass = 0; pass < options.passes.size() && !result.found; ++pass) {
    double left = options.seconds - std::chrono::duration<double>(Clock::now() - start).count();
    if (left <= 0) break;
    RouteSearchOptions o = options;
    o.seconds = pass + 1 < options.passes.size() ? left / 3 : left;
    RouteSearchResult r;
    auto search = std::make_unique<Search>(o, options.passes[pass], r);
    search->Run();
    result.found = r.found;
    result.title = std::move(r.title);
    result.play = std::move(r.play);
    result.statesExplored += r.statesExplored;
    result.statesKept = std::max<int64_t>(result.statesKept, static_cast<int64_t>(search->nodes.size()));
    result.framesSimulated += r.framesSimulated;
    if (!search->fault.empty()) {
      result.report = r.report;
      break;
    }
    std::string steps;
    for (int n : options.passes[pass]) {
      if (!steps.empty()) steps += ",";
      steps += std::to_string(n);
    }
    reports += (reports.empty() ? "" : "; ") + std::string("holding keys ") + steps + " frames: " + r.report;
    result.report = reports;
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  HeadlessReset();
  return result;
}
