// The single-instance lock.
#include "platform/sdl/instance_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/own_files.h"

namespace instancelock {

namespace {

// Someone else's file in a shared folder must not decide whether we run.
int OpenLockFile(const std::string& path) {
  const char* why = "";
  return ownfiles::OpenOwnFile(AT_FDCWD, path.c_str(), O_RDWR, 0600, why);
}

}  // namespace

Taken Take(const char* lockName, int& fd) {
  fd = -1;
  const std::string name = lockName ? lockName : "";
  int file = -1;
  const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
  if (runtimeDir && runtimeDir[0] == '/') file = OpenLockFile(std::string(runtimeDir) + "/" + name + ".lock");
  if (file < 0) file = OpenLockFile("/tmp/" + name + "-" + std::to_string(getuid()) + ".lock");
  if (file < 0) return Taken::Unguarded;
  if (flock(file, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    close(file);
    return held ? Taken::AlreadyRunning : Taken::Unguarded;  // else a file system without locks
  }
  fd = file;
  return Taken::Held;
}

void Release(int& fd) {
  if (fd < 0) return;
  flock(fd, LOCK_UN);
  close(fd);
  fd = -1;
}

}  // namespace instancelock
