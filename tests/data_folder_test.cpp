// Where the game reads its files and keeps its log: the working folder's
// data as before, the installed data from anywhere else, and a log that
// never lands in the installed data.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/data_folder.h"
#include "tools/scratch/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(FolderChoice, DataAndLogForEveryStart) {
  struct Case {
    const char* what;
    StartFacts facts;
    FolderChoice want;
  };
  // From these cases: game folders in a writable working folder give data "." and an empty log
  // folder. Otherwise data comes from the executable folder's ../share/<name> when that folder is
  // absolute, and from "." when it is not. The log goes to an absolute XDG_STATE_HOME, else to an
  // absolute HOME's .local/state, else to kNoLogFolder.
  const Case cases[] = {
      {"a source tree's data/, as play.sh starts it",
       {true, true, "/src/build-release", "/xdg/state", "/home/p"},
       {".", ""}},
      {"game folders, but the folder cannot be written",
       {true, false, "/usr/bin", "/xdg/state", "/home/p"},
       {".", "/xdg/state/sorakake"}},
      {"a menu launch: no game folders in the working folder",
       {false, true, "/usr/bin", "/xdg/state", "/home/p"},
       {"/usr/bin/../share/sorakake", "/xdg/state/sorakake"}},
      {"another prefix",
       {false, false, "/opt/sorakake/bin", "", "/home/p"},
       {"/opt/sorakake/bin/../share/sorakake", "/home/p/.local/state/sorakake"}},
      {"a relative XDG_STATE_HOME is ignored",
       {false, true, "/usr/bin", "state", "/home/p"},
       {"/usr/bin/../share/sorakake", "/home/p/.local/state/sorakake"}},
      {"trailing slashes",
       {false, true, "/usr/bin/", "/xdg/state/", "/home/p/"},
       {"/usr/bin/../share/sorakake", "/xdg/state/sorakake"}},
      {"an executable in the root folder",
       {false, true, "/", "", "/home/p"},
       {"/../share/sorakake", "/home/p/.local/state/sorakake"}},
      {"no executable folder: the working folder, log in the state folder",
       {false, true, "", "/xdg/state", "/home/p"},
       {".", "/xdg/state/sorakake"}},
      {"a relative executable folder is not trusted",
       {false, true, "bin", "/xdg/state", "/home/p"},
       {".", "/xdg/state/sorakake"}},
      {"no state folder at all: no log rather than one in the data",
       {false, true, "/usr/bin", "", ""},
       {"/usr/bin/../share/sorakake", kNoLogFolder}},
      {"a relative HOME is no state folder either",
       {true, false, "/usr/bin", "relative", "home/p"},
       {".", kNoLogFolder}},
      {"with data and writable, no state folder is needed",
       {true, true, "/usr/bin", "", ""},
       {".", ""}},
  };
  for (const Case& c : cases) {
    const FolderChoice got = ChooseFolders(c.facts);
    EXPECT_EQ(got.dataRoot, c.want.dataRoot) << c.what;
    EXPECT_EQ(got.logFolder, c.want.logFolder) << c.what;
  }
}

TEST(FolderProbe, GameFoldersAreFoldersByTheirOwnNames) {
  struct Case {
    const char* folder;  // made as a folder; "" for none
    const char* file;    // made as a plain file; "" for none
    bool holds;
  };
  // Only a real folder with exactly one of the three names counts. A plain file of that name, a
  // plural, another name or a different case does not.
  const Case cases[] = {
      {"", "", false},         {"stage", "", true},     {"画像", "", true},
      {"サウンド", "", true},  {"", "stage", false},    {"stages", "", false},
      {"data", "", false},     {"Stage", "", false},
  };
  for (const Case& c : cases) {
    ScratchFolder tmp("folders");
    // An empty name means nothing of that kind is made for the case.
    if (c.folder[0]) fs::create_directory(tmp.path / c.folder);
    if (c.file[0]) std::ofstream(tmp.path / c.file) << "1\n";
    EXPECT_EQ(HoldsGameFolder(tmp.path), c.holds) << "folder '" << c.folder << "', file '" << c.file << "'";
  }
  // A path that does not exist holds no game folder and raises no error.
  EXPECT_FALSE(HoldsGameFolder("/nonexistent/sorakake"));
}

TEST(FolderProbe, TheLogStaysOnlyInAFolderThePlayerOwnsAndCanWrite) {
  ScratchFolder tmp("folders");
  EXPECT_TRUE(OwnedAndWritable(tmp.path));
  EXPECT_FALSE(OwnedAndWritable(tmp.path / "missing"));
  std::ofstream(tmp.path / "file") << "x";
  EXPECT_FALSE(OwnedAndWritable(tmp.path / "file"));

  // Root may write anywhere, so for root the folder is given away instead.
  const fs::path other = tmp.path / "other";
  fs::create_directory(other);
  // Root passes permission checks, so under root the folder is handed to another owner to fail the
  // ownership test. Anyone else loses the write bit instead.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
  } else {
    fs::permissions(other, fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_FALSE(OwnedAndWritable(other));
}

TEST(FolderProbe, ExecutableFolderIsThisTestsFolder) {
  // On Linux, /proc/self/exe resolves to the running test binary, so its parent is the folder
  // expected.
  EXPECT_EQ(fs::path(ExecutableFolder()), fs::canonical("/proc/self/exe").parent_path());
}

}  // namespace
