// Files the backend writes for the player: the log, its folder, the instance
// lock. Never through a symbolic link, never into another user's file, and
// never blocking on a pipe or device that stands where a file should be.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace ownfiles {

// Opens (creating with `mode` if missing) `name` relative to the folder
// descriptor `folderFd` (AT_FDCWD: the working folder) for `access`
// (O_WRONLY or O_RDWR). Only a regular file of this user is taken, as it is:
// nothing is emptied. A descriptor, or -1 with the reason.
int OpenOwnFile(int folderFd, const char* name, int access, mode_t mode, const char*& why);

// Creates `folder` and its missing parents, each 0700, and opens it. The
// folder itself must be a folder of this user, not a link to one. A
// descriptor, or -1 with the reason.
int OpenPrivateFolder(const std::string& folder, const char*& why);

// What refused the log: the folder or the file, and why.
struct Refusal {
  std::string path;
  const char* why = "";
};

// Log.txt in `folder`, emptied, mode 0644 at most. `privateFolder`: the
// folder is made and checked as by OpenPrivateFolder; otherwise it is taken
// as it is (the data root). nullptr with the reason when no log is written.
std::FILE* OpenLog(const std::string& folder, bool privateFolder, Refusal& refusal);

}  // namespace ownfiles
