// Where the game reads its files and writes its log, chosen by the program
// entry before start-up. Started in a folder that holds the game's folders
// (a source tree's data/), the game plays from there as it always has;
// started anywhere else (a desktop menu, a terminal in the home folder) it
// plays the data installed beside its executable, and then keeps its log in
// the player's state folder so it never writes into /usr/share.
#pragma once

#include <string>

// What start-up finds out, for the choice: plain values so tests can give any.
struct StartFacts {
  bool workingHasGameFolder = false;  // stage/, 画像/ or サウンド/ in the working folder
  bool workingWritable = false;       // the player can write the log there
  std::string executableFolder;       // absolute; "" when unknown
  std::string xdgStateHome;           // $XDG_STATE_HOME; "" when unset
  std::string home;                   // $HOME, or the password entry's; "" when unknown
};

struct FolderChoice {
  std::string dataRoot;   // for SetDataRoot
  std::string logFolder;  // for SetLogFolder; "" keeps the log beside the data
};

// The installed data, relative to the folder of the executable.
constexpr const char* kInstalledDataFromExecutable = "../share/sorakake";
// The log folder when no state folder is known: nothing can ever be made
// under it, so the library writes no log rather than one in the data.
constexpr const char* kNoLogFolder = "/dev/null";

// The choice itself, with no file system in it.
FolderChoice ChooseFolders(const StartFacts& facts);

// The file-system probing behind StartFacts.
// True when `folder` has stage/, 画像/ or サウンド/ as a folder.
bool HoldsGameFolder(const std::string& folder);
// True when the player owns `folder` and may write to it: a log is not left
// in a folder someone else owns (a shared /tmp), even where writing works.
bool OwnedAndWritable(const std::string& folder);
// The folder of the running executable, from /proc/self/exe; "" when unknown.
std::string ExecutableFolder();
// Every fact, for the working folder and this process's environment.
StartFacts ProbeStartFacts();
