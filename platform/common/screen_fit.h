// Fitting pictures in, alike in every backend that scales: the screen into a
// window of any size, and a stretched draw into the screen.
#pragma once

namespace screenfit {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Where a logicalW x logicalH picture goes in a window, kept in shape and centred.
Rect Letterbox(int windowW, int windowH, int logicalW, int logicalH);

// One axis of a stretched draw: source pixels [0, srcLen) spread over
// [a1, a2) on a screen of `screen` pixels. Gives the source run and the
// destination run to hand to the renderer so that only a bounded area near
// the screen is touched, whatever the coordinates.
struct Span {
  bool visible = false;
  int srcStart = 0, srcLen = 0;
  int dstStart = 0, dstLen = 0;
};
Span ClipStretchAxis(int a1, int a2, int srcLen, int screen);

}  // namespace screenfit
