// Presses still queued when the keyboard and gamepad snapshots are taken: a
// tap shorter than a frame is seen once.
#pragma once

#include <cstdint>

namespace queuedpresses {

// A key or button event still waiting in the queue when the snapshot is taken.
struct QueuedPress {
  int index = 0;        // its byte in the snapshot: a DirectInput scan code, or a PadButton
  bool down = false;    // a press (else a release)
  bool repeat = false;  // the keyboard's autorepeat, not a new press
};

// `snapshot` (`size` bytes) holds what is down now. A press still queued
// makes its byte 1 even if it was already released, so a tap shorter than a
// frame is seen once; an autorepeat never does, since it is no new press.
void SeeQueuedPresses(uint8_t* snapshot, int size, const QueuedPress* queued, int count);

}  // namespace queuedpresses
