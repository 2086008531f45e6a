// Control of the web backend for the page's entry, which drives the game from
// the browser's animation frames instead of a loop of its own.
#pragma once

// Pictures handed to the browser at start-up are still being decoded: the
// first frame would come out with holes.
bool WebStillLoading();
// The page is visible and has the keyboard. While it is not, no pass runs.
bool WebActive();
// True once after the page was hidden or lost the focus: the time away is
// not the game's.
bool WebCameBack();

// What the page's debug view shows of the game after a pass (read-only, for
// tests and benchmarks).
struct WebGameView {
  int scene = 0;
  int stage = 0;
  int x = 0, y = 0;
  int cameraX = 0, cameraY = 0;
  int timeLeft = 0;
  int lives = 0;
};
// After every scene pass: how long it took (ms) and where the game stands.
void WebPassDone(double milliseconds, const WebGameView& view);
