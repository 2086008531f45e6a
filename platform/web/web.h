// Control of the web backend for the browser program's entry, which drives
// the game from the browser's animation frames instead of a loop of its own.
#pragma once

// The number of passes (frames of the program) to run in the animation frame
// at this time (the browser's timestamp, in milliseconds): kFramesPerSecond a
// second whatever the display's rate, and none while pictures are still being
// decoded (the first frame would have holes) or the page is hidden or has lost
// the focus (the time away is not the program's).
int WebPassesDue(double animationFrameMs);
// After every pass: how long it took, in milliseconds.
void WebPassDone(double milliseconds);
// After a pass, for tests and benchmarks: a named number the page's
// read-only debug view shows (as view.<name>) until it is reported again.
void WebReportValue(const char* name, int value);
