// The log, its folder and the lock file: opened without following links.
#include "platform/sdl/own_files.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ownfiles {

namespace {

const char* OpenFailure(int error) {
  switch (error) {
    case ELOOP:
      return "is a symbolic link";
    case ENXIO:  // a pipe nobody reads, or a device
    case ENOTDIR:
      return "is not a regular file";
    default:
      return "cannot be opened";
  }
}

// "a/b/" opens "a/b" itself: with a trailing slash a link would be followed.
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

int OpenOwnFile(int folderFd, const char* name, int access, mode_t mode, const char*& why) {
  // O_NONBLOCK: a FIFO in the file's place must not hold the game up.
  const int fd = openat(folderFd, name, access | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) {
    why = OpenFailure(errno);
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "is not a regular file";
    close(fd);
    return -1;
  }
  if (info.st_uid != getuid()) {
    why = "belongs to another user";
    close(fd);
    return -1;
  }
  return fd;
}

int OpenPrivateFolder(const std::string& given, const char*& why) {
  const std::string folder = WithoutTrailingSlashes(given);
  if (folder.empty()) {
    why = "is not named";
    return -1;
  }
  // Like mkdir -p, each folder made here private to the user whatever the umask.
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    if (mkdir(part.c_str(), 0700) == 0) {
      const int made = open(part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (made >= 0) {
        fchmod(made, 0700);
        close(made);
      }
    } else if (errno != EEXIST) {
      why = "cannot be created";
      return -1;
    }
    if (end == std::string::npos) break;
  }
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    why = errno == ELOOP ? "is a symbolic link" : errno == ENOTDIR ? "is not a folder" : "cannot be opened";
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_uid != getuid()) {
    why = "belongs to another user";
    close(fd);
    return -1;
  }
  return fd;
}

std::FILE* OpenLog(const std::string& folder, bool privateFolder, Refusal& refusal) {
  const std::string where = folder.empty() ? "." : folder;
  refusal.path = where;
  const int folderFd = privateFolder ? OpenPrivateFolder(where, refusal.why)
                                     : open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    if (!privateFolder) refusal.why = "cannot be opened";
    return nullptr;
  }
  refusal.path = where + "/Log.txt";
  const int fd = OpenOwnFile(folderFd, "Log.txt", O_WRONLY, 0644, refusal.why);
  close(folderFd);
  if (fd < 0) return nullptr;
  // Emptied only now that it is known to be ours: O_TRUNC would have emptied
  // whatever stood there.
  struct stat info;
  if (ftruncate(fd, 0) != 0 || fstat(fd, &info) != 0) {
    refusal.why = "cannot be written";
    close(fd);
    return nullptr;
  }
  if (info.st_mode & 07133) fchmod(fd, info.st_mode & 0644);
  std::FILE* log = fdopen(fd, "w");
  if (!log) {
    refusal.why = "cannot be written";
    close(fd);
  }
  return log;
}

}  // namespace ownfiles
