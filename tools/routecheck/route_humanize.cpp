// Reworking a frame-exact route into one with a person's margin: a greedy
// search over small edits around the first press that fails.
#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>

#include "app/app.h"
#include "tools/routecheck/route_check.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// Presses starting this many frames before the failing one may be edited too
// (at most kNearPresses of them, nearest first).
constexpr int64_t kNearFrames = 120;
constexpr int kNearPresses = 6;
// Frames a route goes on for after its clear.
constexpr int64_t kEndPadFrames = 20;

// More presses in a row from the first that keep their margin; then fewer
// failing presses in all; then a shorter route. Counting presses rather than
// frames keeps a wait before a failing press from passing for progress.
struct Score {
  bool clears = false;
  int64_t sound = -1;  // presses before the first that fails
  int64_t failures = kNever;
  int64_t length = kNever;
  bool BetterThan(const Score& o) const {
    if (clears != o.clears) return clears;
    if (sound != o.sound) return sound > o.sound;
    if (failures != o.failures) return failures < o.failures;
    return length < o.length;
  }
};

// With `quick`, only up to the first failing press (enough to tell a worse
// route); its failure count is then a floor.
Score Evaluate(const RouteTarget& target, const std::vector<FrameKeys>& frames, bool quick, MarginReport& report) {
  report = CheckMargin(target, frames, quick ? 0 : -1);
  Score s;
  if (!report.error.empty()) return s;
  s.clears = true;
  const std::vector<Press> presses = RoutePresses(frames, report.run.firstPlay);
  s.sound = static_cast<int64_t>(presses.size());
  for (const PressFailure& f : report.failures) {
    for (size_t i = 0; i < presses.size(); ++i) {
      if (presses[i].key == f.press.key && presses[i].first == f.press.first) s.sound = std::min(s.sound, static_cast<int64_t>(i));
    }
  }
  s.failures = static_cast<int64_t>(report.failures.size());
  s.length = static_cast<int64_t>(frames.size());
  return s;
}

void SetKey(std::vector<FrameKeys>& frames, int64_t from, int64_t to, int key, bool held) {
  const FrameKeys bit = static_cast<FrameKeys>(1u << key);
  for (int64_t f = std::max<int64_t>(from, 0); f <= to && f < static_cast<int64_t>(frames.size()); ++f) {
    frames[static_cast<size_t>(f)] = held ? frames[static_cast<size_t>(f)] | bit
                                          : frames[static_cast<size_t>(f)] & static_cast<FrameKeys>(~bit);
  }
}

// The edits tried around a failing press, small ones first: on the press,
// the presses before it, and those between it and where its moved route went
// wrong (a later move may be what has no frame to spare).
void ForEachEdit(const std::vector<FrameKeys>& frames, int64_t firstPlay, const PressFailure& failure,
                 const std::function<bool(std::vector<FrameKeys>)>& tryRoute) {
  const Press& failing = failure.press;
  std::vector<Press> before, after;
  for (const Press& p : RoutePresses(frames, firstPlay)) {
    if (p.first <= failing.last && p.first >= failing.first - kNearFrames) before.push_back(p);
    if (p.first > failing.last && p.first <= failure.at) after.push_back(p);
  }
  // The failing press first, then those before it, nearest first; then those after it, nearest the failure first.
  std::stable_sort(before.begin(), before.end(), [&](const Press& a, const Press& b) {
    const bool aIs = a.key == failing.key && a.first == failing.first, bIs = b.key == failing.key && b.first == failing.first;
    if (aIs != bIs) return aIs;
    return a.first > b.first;
  });
  if (before.size() > static_cast<size_t>(kNearPresses)) before.resize(kNearPresses);
  std::reverse(after.begin(), after.end());
  if (after.size() > static_cast<size_t>(kNearPresses)) after.resize(kNearPresses);
  std::vector<Press> near = before;
  near.insert(near.end(), after.begin(), after.end());
  for (const Press& q : near) {
    for (int step : {1, 2, 3, 4, 6, 8, 10, 12}) {
      for (int sign : {-1, 1}) {
        if (q.first + sign * step < firstPlay) continue;
        if (tryRoute(MovePress(frames, q, sign * step))) return;
      }
    }
    for (int step = 1; step <= 4; ++step) {
      std::vector<FrameKeys> edited = frames;
      SetKey(edited, q.first - step, q.first - 1, q.key, true);  // pressed sooner
      if (q.first - step >= firstPlay && tryRoute(edited)) return;
      edited = frames;
      SetKey(edited, q.last + 1, q.last + step, q.key, true);  // let go later
      if (tryRoute(edited)) return;
      if (q.last - q.first >= step) {
        edited = frames;
        SetKey(edited, q.first, q.first + step - 1, q.key, false);  // pressed later
        if (tryRoute(edited)) return;
        edited = frames;
        SetKey(edited, q.last - step + 1, q.last, q.key, false);  // let go sooner
        if (tryRoute(edited)) return;
      }
    }
  }
  for (const Press& q : near) {
    const size_t at = static_cast<size_t>(q.first);
    for (int wait : {2, 4, 8, 16, 32}) {
      // Standing still, or going on with what was held, before the press.
      std::vector<FrameKeys> edited = frames;
      edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(wait), FrameKeys{0});
      if (tryRoute(edited)) return;
      if (q.first > firstPlay && frames[at - 1] != 0) {
        edited = frames;
        edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), static_cast<size_t>(wait), frames[at - 1]);
        if (tryRoute(edited)) return;
      }
    }
    for (int cut : {1, 2, 4, 8}) {
      if (q.first - cut < firstPlay) continue;
      std::vector<FrameKeys> edited = frames;
      edited.erase(edited.begin() + static_cast<std::ptrdiff_t>(at) - cut, edited.begin() + static_cast<std::ptrdiff_t>(at));
      if (tryRoute(edited)) return;
    }
  }
}

// Two presses of a key one frame apart are no one's timing: join them when the
// route needs only one, or else move one of them off, keeping the margin.
void CloseOneFrameGaps(const RouteTarget& target, Clock::time_point until, HumanizeResult& result) {
  for (bool changed = true; changed && Clock::now() < until;) {
    changed = false;
    const int64_t firstPlay = result.report.run.firstPlay;
    const std::vector<Press> presses = RoutePresses(result.frames, firstPlay);
    for (size_t i = 0; i < presses.size() && !changed; ++i) {
      for (size_t j = i + 1; j < presses.size() && !changed; ++j) {
        const Press& a = presses[i];
        const Press& b = presses[j];
        if (a.key != b.key || b.first != a.last + 2) continue;
        std::vector<std::vector<FrameKeys>> tries;
        tries.push_back(result.frames);
        SetKey(tries.back(), a.last + 1, a.last + 1, a.key, true);  // one press
        for (int step = 1; step <= 3; ++step) tries.push_back(MovePress(result.frames, b, step));
        for (int step = 1; step <= 2; ++step) {
          if (a.first - step >= firstPlay) tries.push_back(MovePress(result.frames, a, -step));
        }
        for (std::vector<FrameKeys>& edited : tries) {
          if (Clock::now() >= until) return;
          MarginReport report;
          Score score = Evaluate(target, edited, true, report);
          ++result.tries;
          if (!score.clears || score.failures != 0) continue;
          result.frames = std::move(edited);
          result.report = std::move(report);
          ++result.changes;
          changed = true;
          break;
        }
      }
    }
  }
}

}  // namespace

HumanizeResult HumanizeRoute(const RouteTarget& target, const std::vector<FrameKeys>& frames, double seconds,
                             std::FILE* progress) {
  const Clock::time_point until =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  HumanizeResult result;
  result.frames = frames;
  Score best = Evaluate(target, frames, false, result.report);
  ++result.tries;
  if (!best.clears) return result;
  // A route that clears on its last frames has nothing to spare there: the
  // moves held as it clears go on for a while, so a press a frame late still gets there.
  if (best.failures > 0) {
    std::vector<FrameKeys> padded = result.frames;
    const int64_t clearAt = result.report.run.firstPlay + result.report.run.clearFrame - 1;
    FrameKeys moving = 0;
    for (int k = 0; k < static_cast<int>(std::size(kKeyNames)); ++k) {
      const int code = kKeyNames[k].code;
      if (code == KEY_LEFT || code == KEY_RIGHT) moving |= static_cast<FrameKeys>(1u << k);
    }
    const FrameKeys held = padded[static_cast<size_t>(clearAt)] & moving;
    for (size_t f = static_cast<size_t>(clearAt); f < padded.size(); ++f) padded[f] |= held;
    padded.insert(padded.end(), static_cast<size_t>(kEndPadFrames), held);
    MarginReport report;
    Score score = Evaluate(target, padded, false, report);
    ++result.tries;
    if (score.BetterThan(best) || (score.clears && score.failures <= best.failures)) {
      best = score;
      result.frames = std::move(padded);
      result.report = std::move(report);
      ++result.changes;
    }
  }
  while (best.failures > 0 && Clock::now() < until) {
    const PressFailure failing = *std::min_element(result.report.failures.begin(), result.report.failures.end(),
                                                   [](const PressFailure& a, const PressFailure& b) {
                                                     return a.press.first < b.press.first;
                                                   });
    bool improved = false;
    ForEachEdit(result.frames, result.report.run.firstPlay, failing, [&](std::vector<FrameKeys> edited) {
      if (Clock::now() >= until) return true;
      MarginReport report;
      Score score = Evaluate(target, edited, true, report);
      ++result.tries;
      if (!score.clears || score.sound < best.sound) return false;
      // As many sound presses: only fewer failures in all will do.
      if (score.sound == best.sound) {
        if (score.failures > best.failures) return false;
        score = Evaluate(target, edited, false, report);
        if (!score.BetterThan(best)) return false;
      } else {
        score = Evaluate(target, edited, false, report);
      }
      best = score;
      result.frames = std::move(edited);
      result.report = std::move(report);
      ++result.changes;
      improved = true;
      return true;
    });
    if (!improved) break;
    if (progress) {
      std::fprintf(progress, "humanize: %lld presses fail, %lld sound before the first (%lld routes tried)\n",
                   static_cast<long long>(best.failures), static_cast<long long>(best.sound),
                   static_cast<long long>(result.tries));
    }
  }
  if (best.failures == 0) CloseOneFrameGaps(target, until, result);
  return result;
}
