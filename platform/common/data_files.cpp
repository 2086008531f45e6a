// Reading the game's files under the data root.
#include "platform/common/data_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace datafiles {

namespace {

// root is joined to relative paths by Resolve. open maps OpenHandle's handles to descriptors, with
// freed slots reused.
struct Files {
  std::string root = ".";
  std::vector<int> open;  // handle -> descriptor, -1 when free
};
Files g;

// Each refusal closes the descriptor it opened. missing is set only when open itself fails.
int OpenAt(const std::string& full, int64_t maxBytes, int64_t& size, Refusal& refusal) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  int fd = open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    refusal.missing = errno == ENOENT;
    refusal.why = refusal.missing ? "missing" : "cannot be opened";
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    refusal.why = "not a regular file";
    close(fd);
    return -1;
  }
  if (info.st_size > maxBytes) {
    refusal.why = "too large";
    close(fd);
    return -1;
  }
  size = info.st_size;
  return fd;
}

}  // namespace

// A null or empty folder falls back to the current directory.
void SetRoot(const char* folder) { g.root = folder && folder[0] ? folder : "."; }

std::string Resolve(const char* path) {
  if (!path) return g.root;
  // With root ".", a relative path comes back unchanged. With root "data", "img/a.bmp" becomes
  // "data/img/a.bmp".
  if (path[0] == '/' || g.root == ".") return path;
  return g.root + "/" + path;
}

int Open(const char* path, int64_t& size, Refusal& refusal) {
  return OpenAt(Resolve(path), kMaxFileBytes, size, refusal);
}

bool ReadWholeAt(const std::string& full, std::vector<uint8_t>& bytes, Refusal& refusal, int64_t maxBytes) {
  bytes.clear();
  int64_t size = 0;
  int fd = OpenAt(full, maxBytes, size, refusal);
  if (fd < 0) return false;
  // Read straight into place. The size is a hint: a file that grows while
  // read gets more room, and still stops at the cap.
  size_t got = 0;
  bytes.resize(static_cast<size_t>(size) + 1);  // the spare byte sees growth without a second read
  for (;;) {
    // When the buffer is full, a count above maxBytes is refused. Otherwise the room doubles,
    // capped at maxBytes + 1 so that one more byte still shows growth past the cap. For example, a
    // 10-byte file gets 11 bytes of room, then 22 if 11 are read.
    if (got == bytes.size()) {
      if (static_cast<int64_t>(got) > maxBytes) {
        refusal.why = "too large";
        close(fd);
        bytes.clear();
        return false;
      }
      bytes.resize(std::min<size_t>(got * 2, static_cast<size_t>(maxBytes) + 1));
    }
    ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
    // A read interrupted by a signal is retried rather than treated as an error.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      refusal.why = "cannot be read";
      close(fd);
      bytes.clear();
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  close(fd);
  // The last read may have filled the spare byte past maxBytes.
  if (static_cast<int64_t>(got) > maxBytes) {
    refusal.why = "too large";
    bytes.clear();
    return false;
  }
  bytes.resize(got);
  return true;
}

bool ReadWhole(const char* path, std::vector<uint8_t>& bytes, Refusal& refusal) {
  return ReadWholeAt(Resolve(path), bytes, refusal);
}

// A short file or a read error just ends the loop early: the result is true, with whatever bytes
// were read.
bool ReadStart(const char* path, std::vector<uint8_t>& bytes, size_t count, Refusal& refusal) {
  bytes.clear();
  int64_t size = 0;
  int fd = OpenAt(Resolve(path), kMaxFileBytes, size, refusal);
  if (fd < 0) return false;
  bytes.resize(count);
  size_t got = 0;
  while (got < count) {
    ssize_t n = read(fd, bytes.data() + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  close(fd);
  return true;
}

// The file size is discarded. The lowest freed slot is taken before the table grows.
int OpenHandle(const char* path, Refusal& refusal) {
  int64_t size = 0;
  int fd = Open(path, size, refusal);
  if (fd < 0) return -1;
  for (size_t h = 0; h < g.open.size(); ++h) {
    if (g.open[h] < 0) {
      g.open[h] = fd;
      return static_cast<int>(h);
    }
  }
  g.open.push_back(fd);
  return static_cast<int>(g.open.size() - 1);
}

int ReadHandle(int handle, char* buffer, int size) {
  // Bad handles, a null buffer or a negative size give -1. Otherwise there is one read, retried
  // only on EINTR: it may return fewer than size bytes, and 0 at the end.
  if (handle < 0 || static_cast<size_t>(handle) >= g.open.size() || g.open[handle] < 0 || !buffer || size < 0) {
    return -1;
  }
  for (;;) {
    ssize_t n = read(g.open[handle], buffer, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    return n < 0 ? -1 : static_cast<int>(n);
  }
}

int CloseHandle(int handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= g.open.size() || g.open[handle] < 0) return -1;
  close(g.open[handle]);
  // Marking the slot -1 frees it for OpenHandle and makes a second close of the handle return -1.
  g.open[handle] = -1;
  return 0;
}

}  // namespace datafiles
