// The game's entry point: chooses where the files and the log are, then runs
// the scene loop.
#include <memory>

#include "app/app.h"
#include "app/data_folder.h"
#include "platform/platform.h"

int main() {
  const FolderChoice folders = ChooseFolders(ProbeStartFacts());
  // The backend makes the log folder, private, with its parents.
  if (!folders.logFolder.empty()) SetLogFolder(folders.logFolder.c_str());
  auto game = std::make_unique<Game>();
  ResetGame(*game);
  return StartGame(*game, folders.dataRoot.c_str());
}
