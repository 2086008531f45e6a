// Presses still queued when a snapshot is taken.
#include "platform/sdl/queued_presses.h"

namespace queuedpresses {

void SeeQueuedPresses(uint8_t* snapshot, int size, const QueuedPress* queued, int count) {
  if (!snapshot || !queued) return;
  for (int i = 0; i < count; ++i) {
    const QueuedPress& press = queued[i];
    if (press.down && !press.repeat && press.index >= 0 && press.index < size) snapshot[press.index] = 1;
  }
}

}  // namespace queuedpresses
