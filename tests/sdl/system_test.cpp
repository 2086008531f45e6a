// The SDL backend's start-up and shutdown on the dummy drivers: what it logs,
// where and how Log.txt is written, the single-instance lock, and running
// with no display at all.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <thread>

#include "tests/sdl/sdl_test_support.h"

namespace sdltest {
namespace {

using System = BackendTest;

// "font: " checks only that a font line is logged, whatever font was found.
TEST_F(System, LogsStartUpFacts) {
  const std::string log = Log();
  for (const char* fact : {"video driver: dummy", "audio driver: dummy", "renderer: software", "pacing: the clock",
                           "mixer: 44100 Hz, 16-bit signed, 2 channels", "font: "}) {
    EXPECT_NE(log.find(fact), std::string::npos) << fact << "\n" << log;
  }
  // The title set in SetUp, with its ideographic space, must come back as the same UTF-8.
  EXPECT_STREQ(SDL_GetWindowTitle(Window()), "Sorakake\u3000ver1.02");
}

// A second InitLibrary after EndLibrary must give a renderer that draws again: a red 1 by 1
// picture drawn at 0,0 reads back as 0xFF0000.
TEST_F(System, RestartsAfterEndLibrary) {
  EndLibrary();
  InitLibrary();
  SelectBackBuffer(-2);
  EXPECT_EQ(ProcessMessages(), 0);
  const int red = Image("red.bmp", SolidBmp(1, 1, 0xFF0000));
  ASSERT_GE(red, 0);
  ClearScreen(0);
  DrawImageStretched(0, 0, 1, 1, red, 0);
  EXPECT_EQ(At(Screen(), 0, 0), 0xFF0000u);
}

// The unknown video driver makes InitLibrary fail. Every later call must then either give -1 or do
// nothing, without crashing.
TEST(BackendWithoutDisplay, EverythingIsAHarmlessNoOp) {
  Scratch scratch;
  UseDummyDrivers(scratch.dir);
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  ChangeWindowMode(1);
  EXPECT_EQ(InitLibrary(), -1);
  SelectBackBuffer(-2);
  SetWindowTitle("Sorakake");
  SetWindowResizable(1, 1);
  EXPECT_EQ(ProcessMessages(), -1);
  WriteFile(scratch.dir / "a.bmp", SolidBmp(2, 2, 0xFFFFFF));
  WriteFile(scratch.dir / "a.wav", Wav(44100, 2, 0.1));
  EXPECT_EQ(LoadImage("a.bmp", 0), -1);
  int handles[3] = {0, 0, 0};
  EXPECT_EQ(LoadImageStrip("a.bmp", 3, 3, 1, 1, 1, handles, 0), -1);
  EXPECT_EQ(handles[0], -1);
  EXPECT_EQ(LoadSound("a.wav", 3, -1), -1);
  EXPECT_EQ(LoadSound("a.wav", 3, kLoadAsMusic), -1);
  // `keys` starts uninitialised, so 256 zeros show that ReadKeyboard cleared the whole array.
  uint8_t keys[256];
  ReadKeyboard(keys);
  EXPECT_EQ(std::count(std::begin(keys), std::end(keys), 0), 256);
  ClearScreen(0);
  DrawImageStretched(0, 0, 10, 10, 0, 1);
  DrawTextAt(0, 0, "text", 0xFFFFFF, 0);
  StartSound(0, kPlayLoop, 1);
  SetSoundVolume(100, 0);
  StopSound(0);
  PresentFrame();
  EXPECT_EQ(ProcessMessages(), -1);
  EndLibrary();
  // The failure is still written to Log.txt as "no display".
  EXPECT_NE(ReadText(scratch.dir / "Log.txt").find("no display"), std::string::npos);
  unsetenv("SDL_VIDEODRIVER");
}

// ---- Log.txt ----

struct LogRun {
  // Everything written to stderr between InitLibrary and EndLibrary.
  std::string stderrText;
  bool started = false;
};

// Starts and ends the backend as the game does, in the scratch folder.
LogRun StartAndEnd(const Scratch& scratch, const char* logFolder) {
  UseDummyDrivers(scratch.dir);
  SetLogFolder(logFolder);
  ::testing::internal::CaptureStderr();
  LogRun run;
  run.started = InitLibrary() == 0;
  EndLibrary();
  run.stderrText = ::testing::internal::GetCapturedStderr();
  SetLogFolder(nullptr);
  return run;
}

// lstat gives the mode of a link itself, not of its target. The mask keeps the permission bits and
// the setuid, setgid and sticky bits, and a failed call gives 0.
mode_t ModeOf(const fs::path& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Giving a file to another user with chown needs root, so those cases are run only as root.
bool RunAsRoot() { return getuid() == 0; }
constexpr uid_t kSomeoneElse = 65534;  // nobody

// Whatever stands where Log.txt goes, the game writes only a file of its
// own: never through a link, never into another user's file, and never
// waits on a pipe. It then runs without a log and says so once.
TEST(LogFile, WrittenOnlyIntoAFileOfItsOwn) {
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir)> prepare;
    bool rootOnly;
  };
  const Case cases[] = {
      {"a link to another file", [](const fs::path& dir) { fs::create_symlink(dir / "victim.txt", dir / "Log.txt"); },
       false},
      {"a link to a missing file",
       [](const fs::path& dir) {
         // With the target gone, the link dangles; following it would create victim.txt.
         fs::remove(dir / "victim.txt");
         fs::create_symlink(dir / "victim.txt", dir / "Log.txt");
       },
       false},
      {"a FIFO", [](const fs::path& dir) { mkfifo((dir / "Log.txt").c_str(), 0600); }, false},
      {"a folder", [](const fs::path& dir) { fs::create_directory(dir / "Log.txt"); }, false},
      {"another user's file",
       [](const fs::path& dir) {
         WriteFile(dir / "Log.txt", "someone else's log\n");
         chmod((dir / "Log.txt").c_str(), 0666);
         if (chown((dir / "Log.txt").c_str(), kSomeoneElse, kSomeoneElse) != 0) ADD_FAILURE() << "chown";
       },
       true},
  };
  for (const Case& c : cases) {
    // Without root the chown in `prepare` would fail, so these cases are skipped.
    if (c.rootOnly && !RunAsRoot()) continue;
    Scratch scratch;
    // victim.txt is written in every case, so a write through any link would show up as changed
    // content.
    WriteFile(scratch.dir / "victim.txt", "precious\n");
    c.prepare(scratch.dir);
    // symlink_status does not follow links, so only a real file's old content is kept for
    // comparison; in the other cases `before` stays empty.
    const std::string before = fs::is_regular_file(fs::symlink_status(scratch.dir / "Log.txt"))
                                   ? ReadText(scratch.dir / "Log.txt")
                                   : "";
    // A blocking open of a FIFO would hang here: first in a child that a timer ends.
    EXPECT_EXIT(
        {
          alarm(20);
          UseDummyDrivers(scratch.dir);
          std::exit(InitLibrary() == 0 && EndLibrary() == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "no Log.txt written: .*Log.txt")
        << c.what;
    // After a failure the in-process run below could hang on a FIFO, so the test stops here.
    if (::testing::Test::HasFailure()) return;
    // In-process again, so stderr can be captured: exactly one newline means the missing log was
    // reported once.
    const LogRun run = StartAndEnd(scratch, nullptr);
    EXPECT_TRUE(run.started) << c.what;
    EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1)
        << c.what << ": not said once\n" << run.stderrText;
    // A dangling link is checked by absence, because its target must not be created.
    if (c.what == std::string("a link to a missing file")) {
      EXPECT_FALSE(fs::exists(scratch.dir / "victim.txt")) << "the link was followed to create its target";
    } else {
      EXPECT_EQ(ReadText(scratch.dir / "victim.txt"), "precious\n") << c.what;
    }
    if (!before.empty()) {
      EXPECT_EQ(ReadText(scratch.dir / "Log.txt"), before) << c.what;
    }
  }
}

TEST(LogFile, CreatedAndKeptAt0644AtMost) {
  Scratch scratch;
  // With no umask, the file's mode is exactly what the backend asks for.
  const mode_t oldMask = umask(0);
  StartAndEnd(scratch, nullptr);
  EXPECT_EQ(ModeOf(scratch.dir / "Log.txt"), 0644u);
  // The setuid bit and full access, which the next start must take away again.
  chmod((scratch.dir / "Log.txt").c_str(), 04777);
  std::string old;
  for (int i = 0; i < 5000; ++i) old += "an old log line\n";
  WriteFile(scratch.dir / "Log.txt", old);
  // A long old log and permissive bits: the restart must empty the file and bring the mode back to
  // 0644, with nothing on stderr.
  const LogRun run = StartAndEnd(scratch, nullptr);
  umask(oldMask);
  EXPECT_EQ(run.stderrText, "");
  EXPECT_EQ(ModeOf(scratch.dir / "Log.txt"), 0644u);
  const std::string log = ReadText(scratch.dir / "Log.txt");
  EXPECT_EQ(log.find("an old log line"), std::string::npos) << "the old log was not emptied";
  EXPECT_NE(log.find("video driver: dummy"), std::string::npos) << log;
}

// The log folder start-up names is made private to the user, parents too,
// and refused when it is a link or someone else's.
TEST(LogFile, GoesToThePrivateLogFolder) {
  {
    Scratch scratch;
    const mode_t oldMask = umask(0);
    // Three missing levels and a trailing slash; with umask 0, each created level must still be
    // 0700.
    const LogRun run = StartAndEnd(scratch, (scratch.dir / "state/sorakake/logs/").c_str());
    umask(oldMask);
    EXPECT_EQ(run.stderrText, "");
    for (const char* folder : {"state", "state/sorakake", "state/sorakake/logs"}) {
      EXPECT_EQ(ModeOf(scratch.dir / folder), 0700u) << folder;
    }
    EXPECT_NE(ReadText(scratch.dir / "state/sorakake/logs/Log.txt").find("video driver: dummy"), std::string::npos);
    EXPECT_FALSE(fs::exists(scratch.dir / "Log.txt")) << "not in the data root as well";
  }
  struct Case {
    const char* what;
    std::function<void(const fs::path& dir)> prepare;
    const char* folder;
    bool rootOnly;
  };
  // The trailing slash matters because path lookup follows a link named with a trailing slash.
  // "logs/more" needs a folder created under a plain file.
  const Case refused[] = {
      {"a link to a folder", [](const fs::path& dir) { fs::create_directory_symlink(dir / "elsewhere", dir / "logs"); },
       "logs", false},
      {"a link, named with a trailing slash",
       [](const fs::path& dir) { fs::create_directory_symlink(dir / "elsewhere", dir / "logs"); }, "logs/", false},
      {"a file", [](const fs::path& dir) { WriteFile(dir / "logs", "x"); }, "logs", false},
      {"a folder under a file", [](const fs::path& dir) { WriteFile(dir / "logs", "x"); }, "logs/more", false},
      {"another user's folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "logs");
         if (chown((dir / "logs").c_str(), kSomeoneElse, kSomeoneElse) != 0) ADD_FAILURE() << "chown";
       },
       "logs", true},
  };
  for (const Case& c : refused) {
    if (c.rootOnly && !RunAsRoot()) continue;
    Scratch scratch;
    // The links point at a folder that exists, so only refusing the link keeps Log.txt out of it.
    fs::create_directory(scratch.dir / "elsewhere");
    c.prepare(scratch.dir);
    const LogRun run = StartAndEnd(scratch, (scratch.dir / c.folder).c_str());
    // A refused log folder must not stop start-up; only the log is skipped.
    EXPECT_TRUE(run.started) << c.what;
    EXPECT_NE(run.stderrText.find("no Log.txt written"), std::string::npos) << c.what << ": " << run.stderrText;
    EXPECT_FALSE(fs::exists(scratch.dir / "elsewhere/Log.txt")) << c.what;
    EXPECT_FALSE(fs::exists(scratch.dir / "Log.txt")) << c.what;
    EXPECT_FALSE(fs::exists(scratch.dir / "logs/Log.txt")) << c.what;
  }
}

// ---- the single-instance lock ----

// Holds a lock file the way a running copy of the game would.
struct HeldLock {
  int fd = -1;
  explicit HeldLock(const fs::path& path) {
    // The flock is retried every 20 ms for up to 10 seconds, so a lock that another process still
    // holds for a moment does not fail the test at once. If the wait runs out, `fd` becomes -1.
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (std::chrono::steady_clock::now() > limit) {
        close(fd);
        fd = -1;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    }
  }
  ~HeldLock() {
    // Closing the descriptor releases the flock.
    if (fd >= 0) close(fd);
  }
};

TEST(SingleInstanceDeathTest, SecondCopyEndsAtOnceWithStatusZero) {
  Scratch scratch;
  UseDummyDrivers(scratch.dir);
  // XDG_RUNTIME_DIR is the scratch folder, so the lock is scratch/sorakake.lock.
  SetSingleInstance("sorakake", "Sorakake is already running");
  HeldLock running(scratch.dir / "sorakake.lock");
  ASSERT_GE(running.fd, 0);
  // The second copy runs in a death-test child; it must exit with status 0 and say "already
  // running" on stderr.
  EXPECT_EXIT(InitLibrary(), ::testing::ExitedWithCode(0), "already running");
  // Log.txt does not exist, so the second copy ended before opening the log.
  EXPECT_FALSE(fs::exists(scratch.dir / "Log.txt")) << "the running copy's log must survive";
}

TEST(SharedLockDeathTest, FallsBackToTmpWithoutAUsableRuntimeDir) {
  Scratch scratch;
  UseDummyDrivers(scratch.dir);
  SetSingleInstance("sorakake", "Sorakake is already running");
  // The fallback lock is shared by the user's whole machine, keyed by the uid.
  HeldLock running("/tmp/sorakake-" + std::to_string(getuid()) + ".lock");
  if (running.fd < 0) GTEST_SKIP() << "a copy of the game holds the shared lock";
  // An empty, relative or missing runtime folder all make the backend use the /tmp lock.
  for (const char* runtimeDir : {"", "relative/dir", "/no/such/dir"}) {
    setenv("XDG_RUNTIME_DIR", runtimeDir, 1);
    EXPECT_EXIT(InitLibrary(), ::testing::ExitedWithCode(0), "already running") << runtimeDir;
  }
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EXIT(InitLibrary(), ::testing::ExitedWithCode(0), "already running") << "unset";
}

TEST(SingleInstance, EndLibraryReleasesTheLock) {
  Scratch scratch;
  UseDummyDrivers(scratch.dir);
  SetSingleInstance("sorakake", "Sorakake is already running");
  ASSERT_EQ(InitLibrary(), 0);
  {
    // Opens the lock without creating it, so success shows that the file is in the runtime folder.
    const int fd = open((scratch.dir / "sorakake.lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << "the lock lives in XDG_RUNTIME_DIR";
    EXPECT_NE(flock(fd, LOCK_EX | LOCK_NB), 0) << "held while the game runs";
    close(fd);
  }
  EndLibrary();
  // After EndLibrary, taking the lock must succeed within HeldLock's wait.
  HeldLock after(scratch.dir / "sorakake.lock");
  EXPECT_GE(after.fd, 0) << "free once the game has ended";
}

TEST(SharedLock, ALinkedLockFileIsNotFollowed) {
  Scratch scratch;
  UseDummyDrivers(scratch.dir);
  SetSingleInstance("sorakake", "Sorakake is already running");
  WriteFile(scratch.dir / "victim.txt", "precious\n");
  // A link stands where the lock file goes; start-up must succeed, and the link's target must stay
  // unchanged.
  fs::create_symlink(scratch.dir / "victim.txt", scratch.dir / "sorakake.lock");
  ASSERT_EQ(InitLibrary(), 0) << "a link in the runtime folder must not stop the game";
  EndLibrary();
  EXPECT_EQ(ReadText(scratch.dir / "victim.txt"), "precious\n");
  SetSingleInstance("", "");
}

}  // namespace
}  // namespace sdltest
