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

using CellValues = std::vector<std::pair<int32_t, int32_t>>;  // used-area cell, value

bool IsColourBlock(int32_t code) {
  return code == TILE_RED_OFF || code == TILE_RED_ON || code == TILE_BLUE_OFF || code == TILE_BLUE_ON;
}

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

// Per cell, how many rows down the nearest tile the player could stand on
// is (kUnreachable for none): rising is only possible that close to one.
std::vector<int32_t> Footing(const RouteHeuristic& h, const Stage& stage) {
  std::vector<int32_t> f(static_cast<size_t>(h.width) * h.height, kUnreachable);
  for (int32_t c = 0; c < h.width; ++c) {
    int32_t below = kUnreachable;
    for (int32_t r = h.height - 1; r >= 0; --r) {
      if (below != kUnreachable) ++below;
      f[r * h.width + c] = below;
      int32_t code = stage.grid.cells[r * kGridCols + c];
      if (IsSolidTile(code) || IsColourBlock(code) || code == TILE_HIDDEN_BLOCK) below = 0;
    }
  }
  return f;
}

// Tiles to the goal over the stage's lasting walls (colour blocks open and
// close, so they are not walls), from every cell; rising counts kUpCost a
// tile and, with `footing`, is only possible within a jump of something to
// stand on. `sources` are cells with their starting distance.
void BuildDistance(const RouteHeuristic& h, const Stage& stage, const std::vector<int32_t>* footing,
                   const CellValues& sources, std::vector<int32_t>& d) {
  d.assign(static_cast<size_t>(h.width) * h.height, kUnreachable);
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
    return !IsSolidTile(code) || IsColourBlock(code);
  };
  while (!queue.empty()) {
    auto [value, cell] = queue.top();
    queue.pop();
    if (value != d[cell]) continue;
    int32_t r = cell / h.width, c = cell % h.width;
    const int32_t dr[] = {-1, 1, 0, 0}, dc[] = {0, 0, -1, 1};
    for (int k = 0; k < 4; ++k) {
      int32_t nr = r + dr[k], nc = c + dc[k];
      if (nr < 0 || nr >= h.height || nc < 0 || nc >= h.width || !open(nr, nc)) continue;
      // The player would go from the neighbour to this cell: up when it lies below.
      bool up = dr[k] == 1;
      if (up && footing && (*footing)[cell] > h.riseTiles + 1) continue;
      int32_t step = up ? kUpCost : 1;
      if (value + step < d[nr * h.width + nc]) {
        d[nr * h.width + nc] = value + step;
        queue.push({value + step, nr * h.width + nc});
      }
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

// The goal's distance in both orientations. A flip tile leads on to the
// distance from the same place turned over, a scripted move to the distance
// from where it lands; a few rounds let them lead to each other.
void BuildDistances(const RouteHeuristic& h, const Stage* sides[2], const std::vector<int32_t>* footing[2],
                    const CellValues& teleports, std::vector<int32_t> out[2]) {
  const Stage& upright = *sides[0];
  for (int side = 0; side < 2; ++side) {
    BuildDistance(h, *sides[side], footing[side], CellsOf(h, *sides[side], TILE_GOAL), out[side]);
  }
  for (int round = 0; round < 3; ++round) {
    std::vector<int32_t> before[2] = {out[0], out[1]};
    for (int side = 0; side < 2; ++side) {
      CellValues sources = CellsOf(h, *sides[side], TILE_GOAL);
      for (auto [cell, zero] : CellsOf(h, *sides[side], TILE_FLIP)) {
        int32_t r = cell / h.width, c = cell % h.width;
        int32_t turned = MirrorY(upright.header, r * kTileSize) / kTileSize;
        if (turned < 0 || turned >= h.height) continue;
        int32_t after = before[1 - side][turned * h.width + c];
        if (after != kUnreachable) sources.push_back({cell, after + 1});
      }
      for (auto [from, to] : teleports) {
        if (before[side][to] != kUnreachable) sources.push_back({from, before[side][to] + 1});
      }
      BuildDistance(h, *sides[side], footing[side], sources, out[side]);
    }
  }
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
void BuildRouteHeuristic(RouteHeuristic& h, const Game& start) {
  const StageHeader& header = start.stage.header;
  h.width = std::max(header.width, 0);
  h.height = std::max(header.height, 0);
  auto flipped = std::make_unique<Stage>(start.stage);
  FlipStage(*flipped);
  const Stage* sides[2] = {&start.stage, flipped.get()};
  const CellValues teleports = FindScriptedEvents(h, start);
  h.riseTiles = MeasureRise(start);
  std::vector<int32_t> footing[2] = {Footing(h, start.stage), Footing(h, *flipped)};
  const std::vector<int32_t>* withFooting[2] = {&footing[0], &footing[1]};
  const std::vector<int32_t>* anywhere[2] = {nullptr, nullptr};
  std::vector<int32_t> plain[2];
  BuildDistances(h, sides, withFooting, teleports, h.distance);
  BuildDistances(h, sides, anywhere, teleports, plain);
  for (int side = 0; side < 2; ++side) {
    for (size_t i = 0; i < h.distance[side].size(); ++i) {
      if (h.distance[side][i] == kUnreachable && plain[side][i] != kUnreachable) {
        h.distance[side][i] = plain[side][i] + kDetourTiles;
      }
    }
  }
  // A player in the air comes down, so it is as near as where it lands:
  // a hop costs nothing, while a climb still counts its height.
  for (int side = 0; side < 2; ++side) {
    std::vector<int32_t>& d = h.distance[side];
    for (int32_t c = 0; c < h.width; ++c) {
      int32_t landing = kUnreachable;
      for (int32_t r = h.height - 1; r >= 0; --r) {
        int32_t cell = r * h.width + c;
        if (footing[side][cell] == 1 || r == h.height - 1) landing = d[cell];
        if (IsSolidTile(sides[side]->grid.cells[r * kGridCols + c])) landing = kUnreachable;
        d[cell] = std::min(d[cell], landing);
      }
    }
  }
  ListCoins(h, start.stage, h.coinCells[0]);
  ListCoins(h, *flipped, h.coinCells[1]);
  h.coinMode = false;
  h.coinMode = RouteDistance(h, start) >= kRouteFar &&
               static_cast<int64_t>(h.coinCells[0].size()) >= kCoinsToClear;
}

int64_t RouteDistance(const RouteHeuristic& h, const Game& game) {
  const PlayState& p = game.play;
  int32_t x = p.x, y = p.y, side = p.flipCount & 1, coins = p.coins;
  if (!IsAlive(p) && p.cleared == 0) {
    x = Saturate32(int64_t{p.checkpointCol} * kTileSize);
    y = Saturate32(int64_t{p.checkpointRow} * kTileSize);
    side = p.checkpointFlipCount & 1;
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
  const std::vector<int32_t>& d = h.distance[side];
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
