// The route heuristic: distance fields built once per search, read per state.
#include "tools/route/route_heuristic.h"

#include <algorithm>
#include <memory>
#include <queue>
#include <utility>

#include "app/app.h"
#include "gameplay/gameplay.h"
#include "stagemodel/tiles.h"
#include "state/rules.h"
#include "tools/route/route_script.h"

namespace {

constexpr int32_t kUnreachable = INT32_MAX;
constexpr int64_t kCoinWorth = 20 * kTileSize;  // a coin left counts as this far
// Rising takes jumps, so a tile up counts as this many across.
constexpr int32_t kUpCost = 3;
// What a way to the goal that seems to need more than a jump's rise adds.
constexpr int32_t kDetourTiles = 4096;
// Waiting for the colours to switch takes a few seconds at most: in
// frames it counts against the route, here only as a short way.
constexpr int32_t kWaitTiles = 1;
// How many columns beside what it stands on a jump carries the player at any height.
constexpr int32_t kHoverReach = 2;

using CellValues = std::vector<std::pair<int32_t, int32_t>>;  // used-area cell, value

CellValues CellsOf(const RouteHeuristic& h, const Stage& stage, int32_t code);

// The highest the player rises above a floor, in whole tiles, measured by
// jumping on a scratch stage with every timing of the second jump.
int32_t MeasureRise(const Game& start) {
  auto scratch = std::make_unique<Game>(start);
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
  base->play.jumpPhase = kStandingPhase;
  base->play.timeLeft = kClockCeiling;
  base->keys = {};
  for (int second = 1; second <= 60; ++second) {
    *scratch = *base;
    for (int frame = 0; frame < 120; ++frame) {
      AdvanceRouteKeys(scratch->keys, frame == 0 || frame == second ? kRouteUp : 0);
      UpdatePlayFrame(*scratch);
      highest = std::min(highest, scratch->play.y);
    }
  }
  return (ground - highest) / kTileSize;
}

// What can be stood on: colour blocks only while on, hidden blocks once
// struck from below.
bool IsFooting(int32_t code) { return IsSolidTile(code) || code == TILE_HIDDEN_BLOCK; }

// Per cell, how many rows down the nearest tile the player could stand on
// is (kUnreachable for none): rising is only possible that close to one.
std::vector<int32_t> Footing(const RouteHeuristic& h, const Stage& stage) {
  std::vector<int32_t> f(static_cast<size_t>(h.width) * h.height, kUnreachable);
  for (int32_t c = 0; c < h.width; ++c) {
    int32_t below = kUnreachable;
    for (int32_t r = h.height - 1; r >= 0; --r) {
      if (below != kUnreachable) ++below;
      f[r * h.width + c] = below;
      if (IsFooting(stage.grid.cells[r * kGridCols + c])) below = 0;
    }
  }
  return f;
}

// The stage in each of its four layers: upright or flipped, colour blocks
// as they start or switched.
struct Layers {
  const Stage* stage[kRouteLayers];
  std::vector<int32_t> footing[kRouteLayers];
  // Per cell, 1 when a jump from near by reaches it: the player runs
  // across only there, and elsewhere only while falling.
  std::vector<uint8_t> hover[kRouteLayers];
};

std::vector<uint8_t> Hover(const RouteHeuristic& h, const std::vector<int32_t>& footing) {
  std::vector<uint8_t> hover(footing.size(), 0);
  for (int32_t r = 0; r < h.height; ++r) {
    for (int32_t c = 0; c < h.width; ++c) {
      for (int32_t near = std::max(c - kHoverReach, 0); near <= std::min(c + kHoverReach, h.width - 1); ++near) {
        if (footing[r * h.width + near] <= h.riseTiles + 1) hover[r * h.width + c] = 1;
      }
    }
  }
  return hover;
}

// Tiles to the goal from every cell of every layer, over the walls of each
// layer; rising counts kUpCost a tile and, with `useFooting`, is only
// possible within a jump of something to stand on. Layers meet at flip
// tiles (the same place turned over), at the scripted lift (where it
// lands), and wherever the colours may switch around the player. Found
// backwards from the goals, so each edge is taken from the cell the
// player would reach.
void BuildDistance(const RouteHeuristic& h, const Layers& layers, bool useFooting, const CellValues& teleports,
                   std::vector<int32_t> out[kRouteLayers]) {
  const int32_t cells = h.width * h.height;
  for (int l = 0; l < kRouteLayers; ++l) out[l].assign(static_cast<size_t>(cells), kUnreachable);
  using Entry = std::pair<int32_t, int32_t>;  // distance, layer x cells + cell
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  auto relax = [&](int layer, int32_t cell, int32_t value) {
    if (value < out[layer][cell]) {
      out[layer][cell] = value;
      queue.push({value, layer * cells + cell});
    }
  };
  auto code = [&](int layer, int32_t cell) {
    return layers.stage[layer]->grid.cells[(cell / h.width) * kGridCols + cell % h.width];
  };
  // Flip tiles by the cell they send the player to, per layer.
  std::vector<std::vector<std::pair<int32_t, int32_t>>> flipsTo(kRouteLayers);  // to, from
  for (int l = 0; l < kRouteLayers; ++l) {
    for (auto [cell, zero] : CellsOf(h, *layers.stage[l], TILE_GOAL)) relax(l, cell, 0);
    for (auto [cell, zero] : CellsOf(h, *layers.stage[l], TILE_FLIP)) {
      int32_t turned = MirrorY(layers.stage[0]->header, (cell / h.width) * kTileSize) / kTileSize;
      if (turned >= 0 && turned < h.height) flipsTo[l].push_back({turned * h.width + cell % h.width, cell});
    }
  }
  while (!queue.empty()) {
    auto [value, node] = queue.top();
    queue.pop();
    const int layer = node / cells;
    const int32_t cell = node % cells;
    if (value != out[layer][cell]) continue;
    const int32_t r = cell / h.width, c = cell % h.width;
    auto open = [&](int32_t row, int32_t col) {
      return row >= 0 && row < h.height && col >= 0 && col < h.width && !IsSolidTile(code(layer, row * h.width + col));
    };
    // The neighbour the player would come from: below (a rise), above (a
    // fall), beside, or above and beside (a fall while running).
    const int32_t dr[] = {1, -1, 0, 0, -1, -1}, dc[] = {0, 0, -1, 1, -1, 1};
    for (int k = 0; k < 6; ++k) {
      int32_t nr = r + dr[k], nc = c + dc[k];
      if (!open(nr, nc)) continue;
      int32_t next = nr * h.width + nc;
      int32_t step = 1;
      if (k == 0) {
        if (useFooting && layers.footing[layer][cell] > h.riseTiles + 1) continue;
        step = kUpCost;
      } else if (k == 2 || k == 3) {
        if (useFooting && !layers.hover[layer][cell] && !layers.hover[layer][next]) continue;
      } else if (k >= 4) {  // both ways round the corner closed: no way
        if (!open(r, nc) && !open(nr, c)) continue;
        step = 2;
      }
      relax(layer, next, value + step);
    }
    // The colours switch wherever the player is, standing or in a jump.
    const int other = layer ^ 1;
    if (!IsSolidTile(code(other, cell))) relax(other, cell, value + kWaitTiles);
    const int turned = layer ^ 2;
    for (auto [to, from] : flipsTo[turned]) {
      if (to == cell) relax(turned, from, value + 1);
    }
    for (auto [from, to] : teleports) {
      if (to == cell) relax(layer, from, value + 1);
    }
  }
}

CellValues CellsOf(const RouteHeuristic& h, const Stage& stage, int32_t code) {
  CellValues out;
  for (int32_t r = 0; r < h.height; ++r) {
    for (int32_t c = 0; c < h.width; ++c) {
      if (stage.grid.cells[r * kGridCols + c] == code) out.push_back({r * h.width + c, 0});
    }
  }
  return out;
}

// What the stage's scripted events do: found by running them on a copy of
// the game at every place the player can be (x and y move in steps of 4 px,
// and may reach a row below the stage). Returns where they carry the player,
// as cell pairs, and notes the cells they write.
CellValues FindScriptedEvents(RouteHeuristic& h, const Game& start) {
  CellValues out;
  auto scratch = std::make_unique<Game>(start);
  for (int32_t y = 0; y <= (h.height + 1) * kTileSize; y += kRunStep) {
    for (int32_t x = 0; x < h.width * kTileSize; x += kRunStep) {
      scratch->play.x = x;
      scratch->play.y = y;
      RunStageEvents(*scratch);
      if (scratch->play.x == x && scratch->play.y == y) continue;
      int32_t toRow = scratch->play.y / kTileSize, toCol = scratch->play.x / kTileSize;
      if (y / kTileSize >= h.height || toRow < 0 || toRow >= h.height || toCol < 0 || toCol >= h.width) continue;
      std::pair<int32_t, int32_t> pair{(y / kTileSize) * h.width + x / kTileSize, toRow * h.width + toCol};
      if (std::find(out.begin(), out.end(), pair) == out.end()) out.push_back(pair);
    }
  }
  h.scriptedCells.clear();
  for (int32_t i = 0; i < kGridCells; ++i) {
    if (scratch->stage.grid.cells[i] != start.stage.grid.cells[i]) h.scriptedCells.push_back(i);
  }
  return out;
}

void ListCoins(const RouteHeuristic& h, const Stage& stage, std::vector<int32_t>& list) {
  list.clear();
  for (int32_t r = 0; r < h.height; ++r) {
    for (int32_t c = 0; c < h.width; ++c) {
      if (stage.grid.cells[r * kGridCols + c] == TILE_COIN) list.push_back(r * kGridCols + c);
    }
  }
}

}  // namespace

// Where no route within a jump's reach of footing is seen, the plain
// distance still points the way, well behind every such route.
void BuildRouteHeuristic(RouteHeuristic& h, const Game& start, bool freeAir) {
  const StageHeader& header = start.stage.header;
  h.width = std::max(header.width, 0);
  h.height = std::max(header.height, 0);
  std::unique_ptr<Stage> stages[kRouteLayers];
  Layers layers;
  for (int l = 0; l < kRouteLayers; ++l) {
    stages[l] = std::make_unique<Stage>(start.stage);
    if (l & 2) FlipStage(*stages[l]);
    if (l & 1) ToggleColorBlocks(*stages[l]);
    layers.stage[l] = stages[l].get();
  }
  const CellValues teleports = FindScriptedEvents(h, start);
  h.riseTiles = MeasureRise(start);
  for (int l = 0; l < kRouteLayers; ++l) {
    layers.footing[l] = Footing(h, *stages[l]);
    layers.hover[l] = freeAir ? std::vector<uint8_t>(layers.footing[l].size(), 1) : Hover(h, layers.footing[l]);
  }
  std::vector<int32_t> plain[kRouteLayers];
  BuildDistance(h, layers, true, teleports, h.distance);
  BuildDistance(h, layers, false, teleports, plain);
  for (int l = 0; l < kRouteLayers; ++l) {
    std::vector<int32_t>& d = h.distance[l];
    for (size_t i = 0; i < d.size(); ++i) {
      if (d[i] == kUnreachable && plain[l][i] != kUnreachable) d[i] = plain[l][i] + kDetourTiles;
    }
    // A player in the air comes down, so it is as near as where it lands:
    // a hop costs nothing, while a climb still counts its height.
    for (int32_t c = 0; c < h.width; ++c) {
      int32_t landing = kUnreachable;
      for (int32_t r = h.height - 1; r >= 0; --r) {
        int32_t cell = r * h.width + c;
        if (layers.footing[l][cell] == 1 || r == h.height - 1) landing = d[cell];
        if (IsSolidTile(stages[l]->grid.cells[r * kGridCols + c])) landing = kUnreachable;
        d[cell] = std::min(d[cell], landing);
      }
    }
  }
  ListCoins(h, *stages[0], h.coinCells[0]);
  ListCoins(h, *stages[2], h.coinCells[1]);
  h.coinMode = false;
  h.coinMode = RouteDistance(h, start) >= kRouteFar &&
               static_cast<int64_t>(h.coinCells[0].size()) >= kCoinsToClear;
}

int64_t RouteDistance(const RouteHeuristic& h, const Game& game) {
  const PlayState& p = game.play;
  int32_t x = p.x, y = p.y, side = p.flipCount & 1, coins = p.coins;
  int32_t switched = p.frameCounter >= kColourPeriod;
  if (!IsAlive(p) && p.cleared == 0) {
    x = Saturate32(int64_t{p.checkpointCol} * kTileSize);
    y = Saturate32(int64_t{p.checkpointRow} * kTileSize);
    side = p.checkpointFlipCount & 1;
    switched = 0;
    coins = 0;
  }
  if (h.coinMode) {
    int64_t nearest = kRouteFar;
    for (int32_t i : h.coinCells[side]) {
      if (game.stage.grid.cells[i] != TILE_COIN) continue;
      int64_t d = std::abs(int64_t{x} - (i % kGridCols) * kTileSize) + std::abs(int64_t{y} - (i / kGridCols) * kTileSize);
      nearest = std::min(nearest, d);
    }
    return (kCoinsToClear - coins) * kCoinWorth + (nearest == kRouteFar ? 0 : nearest);
  }
  const std::vector<int32_t>& d = h.distance[side * 2 + switched];
  ProbeCells cells = ProbeCellsOf(x, y);
  int64_t best = kRouteFar;
  for (int i = 0; i < 4; ++i) {
    int64_t r = cells.row[i], c = cells.col[i];
    if (r < 0 || r >= h.height || c < 0 || c >= h.width) continue;
    int32_t tiles = d[r * h.width + c];
    if (tiles == kUnreachable) continue;
    best = std::min(best, int64_t{tiles} * kTileSize + std::abs(x - c * kTileSize) + std::abs(y - r * kTileSize));
  }
  return best;
}
