// At most one copy of the game per user: a lock on a file of the user's own.
#pragma once

namespace instancelock {

enum class Taken {
  Held,            // this copy holds the lock
  AlreadyRunning,  // another copy holds it
  Unguarded,       // no lock file could be had: run without the guard
};

// Tries $XDG_RUNTIME_DIR/NAME.lock, then /tmp/NAME-UID.lock. `fd` receives
// the held lock's descriptor (-1 unless Held).
Taken Take(const char* lockName, int& fd);
void Release(int& fd);

}  // namespace instancelock
