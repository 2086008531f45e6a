// Route replays on the headless backend: what a route passes, and how it
// fares with each press moved a frame.
#include "tools/routecheck/route_check.h"

#include <algorithm>
#include <cstring>

#include "app/app.h"
#include "platform/headless/headless.h"
#include "stagemodel/tiles.h"
#include "tools/headless/runner.h"

namespace {

// Entry i of kKeyNames is bit i of a FrameKeys, so at most 16 keys fit.
constexpr int kKeyCount = static_cast<int>(std::size(kKeyNames));
static_assert(kKeyCount <= 16, "a frame's keys are 16 bits");
// Copies of the game kept while the route plays, one every this many frames
// (more apart on a route so long that they would pass kMaxSnapshots).
constexpr int64_t kSnapshotStride = 32;
constexpr int64_t kMaxSnapshots = 1024;

// A code with no entry gives no bit, so ParseRouteFrames drops it from the frame.
FrameKeys KeyBit(int code) {
  for (int i = 0; i < kKeyCount; ++i) {
    if (kKeyNames[i].code == code) return static_cast<FrameKeys>(1u << i);
  }
  return 0;
}

// The game played one scene pass at a time with the keys of each frame.
struct Player {
  int stage;
  // On the heap; CheckMargin copies the whole game and compares it byte for byte.
  std::unique_ptr<Game> game = std::make_unique<Game>();
  std::vector<int> codes;  // scratch

  // Resets the headless backend before the game starts. Given stage bytes are served at the
  // stage's file path, so the game loads them instead of the file under dataRoot.
  explicit Player(const RouteTarget& target) : stage(target.stage) {
    HeadlessReset();
    HeadlessSetRecording(false, false);
    if (!target.stageBytes.empty()) {
      char path[32];
      if (StagePath(target.stage, path, sizeof path) > 0) HeadlessServeFile(path, target.stageBytes);
    }
    ResetGame(*game);
    StartUp(*game, target.dataRoot.c_str());
  }
  // Shuts the game down before resetting the backend it ran on.
  ~Player() {
    ShutDown(*game);
    HeadlessReset();
  }
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // One presented frame; false if the window closed instead.
  bool Step(FrameKeys keys) {
    codes.clear();
    for (int i = 0; i < kKeyCount; ++i) {
      if (keys & (1u << i)) codes.push_back(kKeyNames[i].code);
    }
    // The backend reads the keys of the frame after those presented so far.
    HeadlessSetScript({{HeadlessPresentedFrames(), {}}, {1, codes}});
    // The script is rebuilt every frame: a keyless run over the frames already presented, then
    // this one frame. A false result ends the replay loops.
    return RunScenePass(*game);
  }
  // The pass just run was a play frame of the stage (not the title frame that took Enter).
  bool InPlay() const {
    // The loop and scene say a play frame ran; the stage number holds it to the route's stage.
    return game->loop == kLoopPlay && game->app.scene == kScenePlay && game->app.stageNumber == stage;
  }
  bool ClearedAlive() const { return game->play.cleared == 1 && game->play.lives >= 1; }
};

// Bytes in the target come before the file; otherwise the stage needs a path and a readable file
// under dataRoot, and each failure leaves a message.
bool ReadStageBytes(const RouteTarget& target, std::string& bytes, std::string& error) {
  if (!target.stageBytes.empty()) {
    bytes = target.stageBytes;
    return true;
  }
  char path[32];
  if (StagePath(target.stage, path, sizeof path) == 0) {
    error = "stage " + std::to_string(target.stage) + " has no file";
    return false;
  }
  if (!ReadWholeFile(target.dataRoot + "/" + path, bytes)) {
    error = "cannot read " + target.dataRoot + "/" + path;
    return false;
  }
  return true;
}

// A code as far as a route can change it: a colour switch and a flip's
// turning of spikes are not the route's doing.
int32_t Settled(int32_t code) {
  // Used on both sides of a comparison, so a colour's on and off tiles compare equal, and so do
  // the two spike directions.
  switch (code) {
    case TILE_RED_ON: return TILE_RED_OFF;
    case TILE_BLUE_ON: return TILE_BLUE_OFF;
    case TILE_SPIKE_DOWN: return TILE_SPIKE_UP;
    default: return code;
  }
}

// Where a source row is in the grid: flips mirror the used rows.
int64_t GridRow(int64_t row, int32_t height, const PlayState& play) {
  // An odd flip count turns the used rows upside down: with height 10, source row 2 is grid row 7.
  return (play.flipCount & 1) != 0 ? height - 1 - row : row;
}

// The player's box grown by a pixel on every side overlaps the cell.
bool Touches(const PlayState& play, int64_t gridRow, int64_t col) {
  const int64_t x = play.x, y = play.y;
  const int64_t cx = col * kTileSize, cy = gridRow * kTileSize;
  // Both ends are inclusive: a box whose left edge is at cx + kTileSize, just right of the cell,
  // touches it; a pixel further right it does not.
  return x - 1 <= cx + kTileSize - 1 && x + kTileSize >= cx && y - 1 <= cy + kTileSize - 1 && y + kTileSize >= cy;
}

// Watches what one replay of the stage passes.
struct Watch {
  RouteRun& run;
  std::unique_ptr<Stage> start = std::make_unique<Stage>();  // the stage as its file has it

  // Loads the unchanged stage once, to list its checkpoints in reading order and to keep each idea
  // cell's starting tile; a negative width or height lists none.
  Watch(RouteRun& r, const std::string& bytes, const std::vector<IdeaCell>& ideas) : run(r) {
    LoadStageFromBytes(*start, bytes.data(), bytes.size());
    for (int32_t row = 0; row < std::max(start->header.height, 0); ++row) {
      for (int32_t col = 0; col < std::max(start->header.width, 0); ++col) {
        if (start->grid.cells[row * kGridCols + col] == TILE_CHECKPOINT) run.checkpoints.push_back({{row, col}, 0});
      }
    }
    for (const IdeaCell& cell : ideas) run.ideas.push_back({cell, 0});
  }

  // Keeps first times only: an entry that already has a frame is skipped, and frames count from 1,
  // so 0 keeps meaning never. Checkpoint rows go through GridRow, since a flip moves them.
  void AfterPlayFrame(const Game& game, int64_t playFrame) {
    const PlayState& play = game.play;
    const int32_t height = start->header.height;
    for (CellVisit& v : run.checkpoints) {
      if (v.playFrame != 0) continue;
      if (CellAt(game.stage.grid, GridRow(v.cell.row, height, play), v.cell.col) == TILE_CHECKPOINT_TAKEN) {
        v.playFrame = playFrame;
      }
    }
    for (CellVisit& v : run.ideas) {
      if (v.playFrame != 0) continue;
      const int64_t row = GridRow(v.cell.row, height, play);
      const bool changed = Settled(CellAt(game.stage.grid, row, v.cell.col)) !=
                           Settled(CellAt(start->grid, v.cell.row, v.cell.col));
      // Counts when the settled tile differs from the start, or a living player touches the cell.
      if (changed || (IsAlive(play) && Touches(play, row, v.cell.col))) v.playFrame = playFrame;
    }
    // Only the first clear is kept; whether the route ends cleared is judged apart, in Finish.
    if (run.clearFrame == 0 && play.cleared == 1 && play.lives >= 1) run.clearFrame = playFrame;
  }
};

// A clear needs the game still on the route's stage at the last frame, cleared with a life left.
void Finish(RouteRun& run, const Player& player) {
  run.clears = player.game->app.stageNumber == player.stage && player.ClearedAlive();
  run.endX = player.game->play.x;
  run.endY = player.game->play.y;
  run.endLives = player.game->play.lives;
}

std::string Where(const PlayState& play) {
  return "(x " + std::to_string(play.x) + ", y " + std::to_string(play.y) + ")";
}

}  // namespace

bool ParseRouteFrames(const std::string& text, std::vector<FrameKeys>& frames, std::string& error) {
  std::vector<HeadlessKeyRun> runs;
  if (!ParseKeyScript(text, runs, error)) return false;
  frames.clear();
  for (const HeadlessKeyRun& run : runs) {
    // Written as a subtraction so that the size plus a huge run cannot overflow: with 999990
    // frames so far, a run of 20 is refused.
    if (run.frames > kMaxCheckedFrames - static_cast<int64_t>(frames.size())) {
      error = "longer than " + std::to_string(kMaxCheckedFrames) + " frames";
      return false;
    }
    FrameKeys keys = 0;
    for (int code : run.keys) keys |= KeyBit(code);
    frames.insert(frames.end(), static_cast<size_t>(run.frames), keys);
  }
  return true;
}

// Writes each run of equal frames as its length, then its key names in kKeyNames order; a keyless
// frame gives a bare number. Example: two frames of one key, then an empty one, give that length
// and name, then 1.
std::string RouteFramesScript(const std::vector<FrameKeys>& frames) {
  std::string out;
  for (size_t i = 0; i < frames.size();) {
    size_t j = i;
    while (j < frames.size() && frames[j] == frames[i]) ++j;
    out += std::to_string(j - i);
    for (int k = 0; k < kKeyCount; ++k) {
      if (frames[i] & (1u << k)) out += std::string(" ") + kKeyNames[k].name;
    }
    out += "\n";
    i = j;
  }
  return out;
}

// Frames that are not play frames of the stage, such as the title, still advance f, so firstPlay
// is a script index while playFrames counts only play frames.
RouteRun ReplayRoute(const RouteTarget& target, const std::vector<FrameKeys>& frames, const std::vector<IdeaCell>& ideas) {
  RouteRun run;
  std::string bytes;
  if (!ReadStageBytes(target, bytes, run.error)) return run;
  Watch watch(run, bytes, ideas);
  Player player(target);
  for (size_t f = 0; f < frames.size(); ++f) {
    if (!player.Step(frames[f])) break;
    if (!player.InPlay()) continue;
    if (run.firstPlay < 0) run.firstPlay = static_cast<int64_t>(f);
    watch.AfterPlayFrame(*player.game, ++run.playFrames);
  }
  Finish(run, player);
  return run;
}

Stretch LongestStretch(const RouteRun& run) {
  Stretch longest;
  // Marks are the start, the checkpoints taken before the clear, sorted, and the clear; the widest
  // gap wins, the first on ties. Example: checkpoints at 300 and 100, clear at 500: gaps 100, 200,
  // 200, so the stretch is 100 to 300.
  if (run.clearFrame == 0) return longest;
  std::vector<int64_t> marks = {0};
  for (const CellVisit& v : run.checkpoints) {
    if (v.playFrame != 0 && v.playFrame < run.clearFrame) marks.push_back(v.playFrame);
  }
  std::sort(marks.begin(), marks.end());
  marks.push_back(run.clearFrame);
  for (size_t i = 1; i < marks.size(); ++i) {
    if (marks[i] - marks[i - 1] > longest.frames) longest = {marks[i] - marks[i - 1], marks[i - 1], marks[i]};
  }
  return longest;
}

// For each key, finds each maximal run of frames holding it from firstPlay on, so a run crossing
// firstPlay starts there. Sorting by first frame, then key, puts the presses in time order.
std::vector<Press> RoutePresses(const std::vector<FrameKeys>& frames, int64_t firstPlay) {
  std::vector<Press> presses;
  if (firstPlay < 0) return presses;
  const int64_t n = static_cast<int64_t>(frames.size());
  for (int k = 0; k < kKeyCount; ++k) {
    const FrameKeys bit = static_cast<FrameKeys>(1u << k);
    for (int64_t f = firstPlay; f < n;) {
      if (!(frames[static_cast<size_t>(f)] & bit)) {
        ++f;
        continue;
      }
      int64_t last = f;
      while (last + 1 < n && (frames[static_cast<size_t>(last + 1)] & bit)) ++last;
      presses.push_back({k, f, last});
      f = last + 1;
    }
  }
  std::sort(presses.begin(), presses.end(),
            [](const Press& a, const Press& b) { return a.first != b.first ? a.first < b.first : a.key < b.key; });
  return presses;
}

std::vector<FrameKeys> MovePress(const std::vector<FrameKeys>& frames, const Press& press, int shift) {
  std::vector<FrameKeys> moved = frames;
  const FrameKeys bit = static_cast<FrameKeys>(1u << press.key);
  // Empty frames are added when a press moved later would pass the end.
  if (press.last + shift >= static_cast<int64_t>(moved.size())) moved.resize(static_cast<size_t>(press.last + shift + 1), 0);
  // Clears the old frames, then sets the shifted ones, so the overlap keeps the bit and frames
  // moved before 0 are dropped: a press over 10-12 moved by -1 holds 9-11.
  for (int64_t f = press.first; f <= press.last; ++f) moved[static_cast<size_t>(f)] &= static_cast<FrameKeys>(~bit);
  for (int64_t f = press.first + shift; f <= press.last + shift; ++f) {
    if (f >= 0) moved[static_cast<size_t>(f)] |= bit;
  }
  return moved;
}

// The route is first replayed whole, keeping a copy of the game before every stride-th frame and
// one at the end; then each moved press is replayed from a copy.
MarginReport CheckMargin(const RouteTarget& target, const std::vector<FrameKeys>& frames, int64_t stopAfter) {
  MarginReport report;
  std::string bytes;
  if (!ReadStageBytes(target, bytes, report.error)) return report;
  RouteRun& run = report.run;
  Watch watch(run, bytes, {});
  Player player(target);
  Game& game = *player.game;
  // The route itself, with a copy of the game before every stride-th frame and at the end.
  const int64_t n = static_cast<int64_t>(frames.size());
  // Copies stay 32 frames apart until 1024 would not cover the route: 100000 frames give a stride
  // of ceil(100000 / 1024) = 98.
  const int64_t stride = std::max(kSnapshotStride, (n + kMaxSnapshots - 1) / kMaxSnapshots);
  std::vector<std::unique_ptr<Game>> copies;
  for (int64_t f = 0; f < n; ++f) {
    if (f % stride == 0) copies.push_back(std::make_unique<Game>(game));
    if (!player.Step(frames[static_cast<size_t>(f)])) break;
    if (!player.InPlay()) continue;
    if (run.firstPlay < 0) run.firstPlay = f;
    watch.AfterPlayFrame(game, ++run.playFrames);
  }
  Finish(run, player);
  const auto end = std::make_unique<Game>(game);
  if (!run.clears) {
    report.error = run.firstPlay < 0 ? "the script never starts stage " + std::to_string(target.stage)
                                     : "the route itself does not clear stage " + std::to_string(target.stage);
    return report;
  }

  for (const Press& press : RoutePresses(frames, run.firstPlay)) {
    // Tests the failures so far, so with stopAfter 0 the loop stops before the next press once one
    // has failed; both shifts of a press are still tried.
    if (stopAfter >= 0 && static_cast<int64_t>(report.failures.size()) > stopAfter) break;
    for (int shift : {-1, 1}) {
      // A press may not move before the first play frame.
      if (press.first + shift < run.firstPlay) continue;
      const std::vector<FrameKeys> moved = MovePress(frames, press, shift);
      ++report.variants;
      const int64_t from = std::min(press.first, press.first + shift);
      // From here on the moved route holds what the route holds.
      const int64_t same = std::max(press.last, press.last + shift) + 1;
      // Starts from the copy at or before the earlier of the old and new first frames: a press at
      // 100 moved to 99, stride 32, starts from the copy at 96.
      const int64_t start = from / stride;
      // Assigning puts the whole game back into the object the player steps, so the replay runs on
      // the copy's state.
      game = *copies[static_cast<size_t>(start)];
      const int64_t length = static_cast<int64_t>(moved.size());
      bool rejoined = false;
      int64_t lostAt = 0;
      PlayState lost{};
      for (int64_t f = start * stride; f < length; ++f) {
        // Checked only on stride frames at or past `same` that have a copy: a byte-equal game
        // means the rest plays as the route did, which clears.
        if (f >= same && f % stride == 0 && f / stride < static_cast<int64_t>(copies.size()) &&
            std::memcmp(&game, copies[static_cast<size_t>(f / stride)].get(), sizeof game) == 0) {
          rejoined = true;
          break;
        }
        // Read before the step, so a loss is the frame going from alive to not, numbered like
        // playFrames from firstPlay.
        const bool alive = IsAlive(game.play);
        if (!player.Step(moved[static_cast<size_t>(f)])) break;
        if (lostAt == 0 && alive && !IsAlive(game.play) && player.InPlay()) {
          lostAt = f - run.firstPlay + 1;
          lost = game.play;
        }
      }
      // A moved route of the route's own length can also rejoin by ending byte-equal to the
      // route's end.
      if (!rejoined && length == n && std::memcmp(&game, end.get(), sizeof game) == 0) rejoined = true;
      if (rejoined || (game.app.stageNumber == target.stage && player.ClearedAlive())) continue;
      std::string why = lostAt != 0 ? "lost at play frame " + std::to_string(lostAt) + " " + Where(lost)
                                    : "ends without the clear " + Where(game.play);
      // The failure's frame is the script frame of the loss, or else the moved route's last frame.
      report.failures.push_back({press, shift, why, lostAt != 0 ? run.firstPlay + lostAt - 1 : length - 1});
    }
  }
  return report;
}

std::string DescribePress(const Press& press, int64_t firstPlay) {
  // Script indices become play-frame numbers from 1: with firstPlay 40, a press over 159-164 reads
  // as play frames 120-125. A key index outside kKeyNames shows as "?".
  const int64_t first = press.first - firstPlay + 1, last = press.last - firstPlay + 1;
  std::string name = press.key >= 0 && press.key < kKeyCount ? kKeyNames[press.key].name : "?";
  return name + (first == last ? " at play frame " + std::to_string(first)
                               : " at play frames " + std::to_string(first) + "-" + std::to_string(last));
}

std::string DescribeFailure(const PressFailure& failure, int64_t firstPlay) {
  return DescribePress(failure.press, firstPlay) + (failure.shift < 0 ? ", a frame earlier: " : ", a frame later: ") +
         failure.why;
}

// Writes the stage back as text: width, height and time limit on one line, then one line per row,
// each tile code followed by a comma; on colour tiles become floor, off ones empty.
std::string FrozenColourStage(const std::string& stageBytes) {
  auto stage = std::make_unique<Stage>();
  LoadStageFromBytes(*stage, stageBytes.data(), stageBytes.size());
  const StageHeader& h = stage->header;
  std::string out = std::to_string(h.width) + "," + std::to_string(h.height) + "," + std::to_string(h.timeLimit) + "\n";
  for (int32_t row = 0; row < h.height; ++row) {
    for (int32_t col = 0; col < h.width; ++col) {
      int32_t code = stage->grid.cells[row * kGridCols + col];
      if (code == TILE_RED_ON || code == TILE_BLUE_ON) code = TILE_FLOOR;
      if (code == TILE_RED_OFF || code == TILE_BLUE_OFF) code = TILE_EMPTY;
      out += std::to_string(code) + ",";
    }
    out += "\n";
  }
  return out;
}
