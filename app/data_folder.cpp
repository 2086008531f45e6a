// The data-folder and log-folder choice, and the probing that feeds it.
#include "app/data_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "state/asset_files.h"

namespace {

bool IsAbsolute(const std::string& path) { return !path.empty() && path[0] == '/'; }

// `folder`/`name`, with one slash between them however `folder` ends.
std::string Join(std::string folder, const std::string& name) {
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  return folder + "/" + name;
}

// $XDG_STATE_HOME, or ~/.local/state; a relative value of either is ignored,
// as the XDG rules say. "" when neither gives one.
std::string StateHome(const StartFacts& facts) {
  if (IsAbsolute(facts.xdgStateHome)) return facts.xdgStateHome;
  if (IsAbsolute(facts.home)) return Join(facts.home, ".local/state");
  return "";
}

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

FolderChoice ChooseFolders(const StartFacts& facts) {
  FolderChoice choice;
  const bool installed = !facts.workingHasGameFolder && IsAbsolute(facts.executableFolder);
  if (installed) {
    choice.dataRoot = Join(facts.executableFolder, kInstalledDataFromExecutable);
  } else {
    // No installed copy to find: the working folder, where a missing file
    // only means an empty stage or a silent sound.
    choice.dataRoot = ".";
  }
  if (facts.workingHasGameFolder && facts.workingWritable) return choice;
  const std::string state = StateHome(facts);
  choice.logFolder = state.empty() ? kNoLogFolder : Join(state, "sorakake");
  return choice;
}

bool HoldsGameFolder(const std::string& folder) {
  for (const char* name : {assetfiles::kStageFolder, assetfiles::kImageFolder, assetfiles::kSoundFolder}) {
    if (IsFolder(Join(folder, name))) return true;
  }
  return false;
}

bool OwnedAndWritable(const std::string& folder) {
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  return info.st_uid == geteuid() && faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
}

std::string ExecutableFolder() {
  std::vector<char> buffer(4096);
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return "";
  const std::string path(buffer.data(), static_cast<size_t>(length));
  const size_t slash = path.rfind('/');
  if (path[0] != '/' || slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

StartFacts ProbeStartFacts() {
  StartFacts facts;
  facts.workingHasGameFolder = HoldsGameFolder(".");
  facts.workingWritable = OwnedAndWritable(".");
  facts.executableFolder = ExecutableFolder();
  if (const char* state = std::getenv("XDG_STATE_HOME")) facts.xdgStateHome = state;
  if (const char* home = std::getenv("HOME")) facts.home = home;
  if (facts.home.empty()) {
    if (const passwd* entry = getpwuid(getuid())) {
      if (entry->pw_dir) facts.home = entry->pw_dir;
    }
  }
  return facts;
}
