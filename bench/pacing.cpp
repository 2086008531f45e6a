// Frame pacing of the SDL2 backend in a real window: title frames through PresentFrame, timed
// after each present. Prints one JSON line.
// Usage: sorakake_pacing [--sleep-only] [FRAMES [RAW_FILE]]
//   FRAMES periods (default 600) after a one-second warm-up; RAW_FILE receives each
//   period in milliseconds. --sleep-only keeps the same 60 Hz schedule with
//   clock_nanosleep alone (no SDL): the machine's own wake-up jitter, for comparison.
// Linked with --wrap=SDL_RenderPresent, so the time inside the present (the X round trip)
// can be told apart from how late the backend woke up for it.
#include <SDL.h>
#include <errno.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/app.h"
#include "bench/bench_support.h"
#include "platform/platform.h"
#include "presentation/presentation.h"

namespace {

constexpr long kWarmUp = 60;  // the first frames map the window and set up shared memory
constexpr double kPeriodMs = 1000.0 / kFramesPerSecond;

// Entry and exit of every SDL_RenderPresent the backend makes.
std::vector<int64_t> g_presentIn, g_presentOut;
int64_t g_origin = 0;

int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = static_cast<size_t>(std::ceil(p * static_cast<double>(v.size()))) - 1;
  return v[std::min(i, v.size() - 1)];
}

// Calls frame() kWarmUp + frames + 1 times and returns the time after each measured call.
template <typename Frame>
std::vector<int64_t> Run(long frames, long& involuntarySwitches, Frame frame) {
  std::vector<int64_t> at;
  at.reserve(static_cast<size_t>(frames) + 1);
  rusage before{}, after{};
  for (long i = 0; i <= frames + kWarmUp; ++i) {
    if (!frame()) break;
    if (i == kWarmUp) getrusage(RUSAGE_SELF, &before);
    if (i >= kWarmUp) at.push_back(NowNs());
  }
  getrusage(RUSAGE_SELF, &after);
  // Other programs took the CPU from this one this many times.
  involuntarySwitches = after.ru_nivcsw - before.ru_nivcsw;
  return at;
}

std::vector<int64_t> RunGame(long frames, long& involuntarySwitches) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  EnterWorkFolder();
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  ChangeWindowMode(1);
  std::vector<int64_t> at;
  if (InitLibrary() == 0) {
    SelectBackBuffer(-2);
    SetWindowTitle("Sorakake pacing");
    SetWindowResizable(1, 1);
    LoadAssets(game->assets);
    SetStartValues(*game);
    g_presentIn.reserve(static_cast<size_t>(frames + kWarmUp) + 2);
    g_presentOut.reserve(static_cast<size_t>(frames + kWarmUp) + 2);
    at = Run(frames, involuntarySwitches, [&] {
      ClearScreen(0);
      if (ProcessMessages() != 0) return false;
      RunTitleFrame(*game);
      if (g_origin == 0) g_origin = NowNs();  // the backend's schedule starts inside this present
      PresentFrame();
      return true;
    });
  } else {
    std::fprintf(stderr, "sorakake_pacing: the SDL backend did not start\n");
  }
  EndLibrary();
  LeaveWorkFolder();
  return at;
}

std::vector<int64_t> RunSleepOnly(long frames, long& involuntarySwitches) {
  const int64_t origin = NowNs();
  int64_t frame = 0;
  return Run(frames, involuntarySwitches, [&] {
    const int64_t deadline = origin + frame++ * 1000000000 / kFramesPerSecond;
    const timespec until{static_cast<time_t>(deadline / 1000000000),
                         static_cast<long>(deadline % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    return true;
  });
}

}  // namespace

extern "C" void __real_SDL_RenderPresent(SDL_Renderer* renderer);
extern "C" void __wrap_SDL_RenderPresent(SDL_Renderer* renderer) {
  g_presentIn.push_back(NowNs());
  __real_SDL_RenderPresent(renderer);
  g_presentOut.push_back(NowNs());
}

int main(int argc, char** argv) {
  bool sleepOnly = false;
  if (argc > 1 && std::strcmp(argv[1], "--sleep-only") == 0) {
    sleepOnly = true;
    --argc;
    ++argv;
  }
  const long frames = argc > 1 ? std::atol(argv[1]) : 600;
  if (frames < 2) {
    std::fprintf(stderr, "usage: sorakake_pacing [--sleep-only] [FRAMES >= 2 [RAW_FILE]]\n");
    return 2;
  }
  long switches = 0;
  const std::vector<int64_t> at = sleepOnly ? RunSleepOnly(frames, switches) : RunGame(frames, switches);
  if (at.size() < 2) return 1;

  std::vector<double> period, deviation;
  for (size_t i = 1; i < at.size(); ++i) {
    period.push_back((at[i] - at[i - 1]) / 1e6);
    deviation.push_back(std::fabs(period.back() - kPeriodMs));
  }
  if (argc > 2) {
    if (std::FILE* raw = std::fopen(argv[2], "w")) {
      for (double p : period) std::fprintf(raw, "%.4f\n", p);
      std::fclose(raw);
    }
  }
  // Per measured frame: how late SDL_RenderPresent was entered against the 60 Hz
  // schedule, and how long it took. Only the game mode has them.
  std::vector<double> wakeLate, presentTime;
  if (!sleepOnly && g_presentIn.size() == g_presentOut.size()) {
    for (size_t k = kWarmUp + 1; k < g_presentIn.size(); ++k) {
      const double deadline = static_cast<double>(g_origin) + static_cast<double>(k) * 1e9 / kFramesPerSecond;
      wakeLate.push_back((static_cast<double>(g_presentIn[k]) - deadline) / 1e6);
      presentTime.push_back((g_presentOut[k] - g_presentIn[k]) / 1e6);
    }
  }
  const double n = static_cast<double>(period.size());
  const double elapsedMs = (at.back() - at.front()) / 1e6;
  const double late = static_cast<double>(
      std::count_if(deviation.begin(), deviation.end(), [](double d) { return d > 2.0; }));
  std::printf(
      "{\"mode\":\"%s\",\"frames\":%zu,\"mean_period_ms\":%.4f,\"mean_error_pct\":%.4f,\"p50_deviation_ms\":%"
      ".4f,"
      "\"p99_deviation_ms\":%.4f,\"max_deviation_ms\":%.4f,\"over_2ms_pct\":%.2f,\"drift_ms\":%.3f,"
      "\"involuntary_switches\":%ld,\"p99_present_entry_late_ms\":%.4f,\"p50_present_call_ms\":%.4f,"
      "\"p99_present_call_ms\":%.4f}\n",
      sleepOnly ? "sleep-only" : "game", period.size(), elapsedMs / n,
      100.0 * (elapsedMs / n - kPeriodMs) / kPeriodMs, Percentile(deviation, 0.5),
      Percentile(deviation, 0.99), Percentile(deviation, 1.0), 100.0 * late / n, elapsedMs - n * kPeriodMs,
      switches, Percentile(wakeLate, 0.99), Percentile(presentTime, 0.5), Percentile(presentTime, 0.99));
  return 0;
}
