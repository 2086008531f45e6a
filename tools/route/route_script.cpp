// Route keys to the game's key codes and names, and the script text.
#include "tools/route/route_script.h"

#include "app/app.h"

namespace {
// Each bit and the key it holds.
constexpr struct {
  uint8_t bit;
  int code;
} kRouteKeys[] = {{kRouteLeft, KEY_LEFT}, {kRouteRight, KEY_RIGHT}, {kRouteUp, KEY_UP}, {kRouteRetry, KEY_R}};
}  // namespace

std::vector<int> RouteKeyCodes(uint8_t keys) {
  std::vector<int> codes;
  // Codes come out in the table's order whatever the bit order, so 5 (Left and Up) gives KEY_LEFT
  // then KEY_UP.
  for (const auto& k : kRouteKeys) {
    if (keys & k.bit) codes.push_back(k.code);
  }
  return codes;
}

void AdvanceRouteKeys(KeyCounters& counters, uint8_t held) {
  // Every route key's counter advances each frame, held or not, so a release is counted too.
  for (const auto& k : kRouteKeys) AdvanceKeyCounter(counters.count[k.code], (held & k.bit) != 0);
}

std::vector<HeadlessKeyRun> StageSelectFrames(int stageNumber) {
  std::vector<HeadlessKeyRun> runs;
  for (int key : StageSelectKeys(stageNumber)) {
    // Each entry is one frame, and a zero becomes a frame holding nothing.
    runs.push_back({1, key == 0 ? std::vector<int>{} : std::vector<int>{key}});
  }
  return runs;
}

std::string RouteScript(const std::vector<HeadlessKeyRun>& title, const std::vector<uint8_t>& play) {
  auto names = [](const std::vector<int>& keys) {
    std::string s;
    for (int k : keys) {
      const char* name = KeyNameOfCode(k);
      // A code without a name is written as "?".
      s += std::string(" ") + (name ? name : "?");
    }
    return s;
  };
  std::string out;
  for (const HeadlessKeyRun& run : title) out += std::to_string(run.frames) + names(run.keys) + "\n";
  // Equal neighbours join into one run: play {2,2,2,0} gives a 3-frame line with the right key,
  // then a bare "1".
  for (size_t i = 0; i < play.size();) {
    size_t j = i;
    while (j < play.size() && play[j] == play[i]) ++j;
    out += std::to_string(j - i) + names(RouteKeyCodes(play[i])) + "\n";
    i = j;
  }
  return out;
}
