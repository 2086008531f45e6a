// The SDL backend's sound on the dummy drivers: effects with their copies,
// music that streams, volumes, and files that must not be played.
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <thread>

#include "tests/sdl/sdl_test_support.h"

namespace sdltest {
namespace {

// The loudest sample the mixer has put out since it was last reset.
std::atomic<int> g_loudest{0};

void Listen(void*, Uint8* stream, int length) {
  const auto* samples = reinterpret_cast<const int16_t*>(stream);
  int loudest = 0;
  for (int i = 0; i < length / 2; ++i) loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
  int seen = g_loudest.load();
  while (loudest > seen && !g_loudest.compare_exchange_weak(seen, loudest)) {
  }
}

class Audio : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    Mix_SetPostMix(Listen, nullptr);
  }
  void TearDown() override {
    Mix_SetPostMix(nullptr, nullptr);
    BackendTest::TearDown();
  }

  // The loudest the game sounds over the next moment; the test sounds are
  // square waves of +-2000 at full volume.
  static int Loudest() {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));  // what was queued before
    g_loudest = 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return g_loudest.load();
  }

  int Sound(const char* name, const std::string& bytes, int flags) const {
    WriteFile(Path(name), bytes);
    return LoadSound(Path(name).c_str(), 3, flags);
  }

  // An MP3 made by lame from a WAV, or "" without lame.
  std::string Mp3(const char* name, double seconds) const {
    if (!HaveTool("lame")) return "";
    const fs::path wav = Path("source.wav"), mp3 = Path(name);
    WriteFile(wav, Wav(44100, 2, seconds));
    const std::string command = "lame --quiet -b 64 " + wav.string() + " " + mp3.string();
    return std::system(command.c_str()) == 0 ? mp3.string() : "";
  }
};

constexpr int kHeard = 1000;
constexpr int kSilent = 10;

TEST_F(Audio, ShortSoundPlaysThreeCopiesInTurn) {
  const int jump = Sound("jump.wav", Wav(22050, 1, 2.0), -1);
  ASSERT_GE(jump, 0);
  EXPECT_EQ(Mix_Playing(-1), 0);
  for (int plays = 1; plays <= 5; ++plays) {
    EXPECT_EQ(StartSound(jump, kPlayOnce, 1), 0);
    EXPECT_EQ(Mix_Playing(-1), std::min(plays, 3)) << "after " << plays << " starts";
  }
  EXPECT_EQ(StopSound(jump), 0);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(Audio, VolumeAppliesToEveryCopyAndLaterPlays) {
  const int coin = Sound("coin.wav", Wav(44100, 2, 0.5), -1);
  ASSERT_GE(coin, 0);
  EXPECT_EQ(Mix_Volume(-1, -1), 128) << "full level until told otherwise";
  struct Case {
    int volume, mixer;
  };
  for (const Case c : {Case{5, 18}, Case{0, 0}, Case{-3, 0}, Case{1000, 128}, Case{128, 91}}) {
    EXPECT_EQ(SetSoundVolume(c.volume, coin), 0);
    EXPECT_EQ(StartSound(coin, kPlayOnce, 1), 0);
    for (int channel = 0; channel < 3; ++channel) EXPECT_EQ(Mix_Volume(channel, -1), c.mixer) << c.volume;
  }
}

TEST_F(Audio, PlayOnceEndsAndLoopGoesOn) {
  const int tick = Sound("tick.wav", Wav(44100, 2, 0.05), -1);
  const int hum = Sound("hum.wav", Wav(44100, 2, 0.05), -1);
  ASSERT_GE(tick, 0);
  ASSERT_GE(hum, 0);
  StartSound(hum, kPlayLoop, 1);
  StartSound(tick, kPlayOnce, 1);
  EXPECT_EQ(Mix_Playing(-1), 2);
  EXPECT_TRUE(Eventually([] { return Mix_Playing(-1) == 1; })) << "the single play never ended";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // several more loops of hum
  EXPECT_EQ(Mix_Playing(-1), 1);
  StopSound(tick);
  EXPECT_EQ(Mix_Playing(-1), 1) << "stopping one sound leaves the other";
  StopSound(hum);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

// A long effect (a 6.5 s retry sound, say) is an effect like any other: it
// plays beside the stage music, and stopping it leaves the music playing.
TEST_F(Audio, LongEffectLeavesTheMusicPlaying) {
  const int music = Sound("music.wav", Wav(8000, 1, 6.0), kLoadAsMusic);
  const int effect = Sound("retry.wav", Wav(8000, 1, 6.5), -1);
  ASSERT_GE(music, 0);
  ASSERT_GE(effect, 0);
  SetSoundVolume(255, music);
  SetSoundVolume(0, effect);  // what is heard is the music alone
  ASSERT_EQ(StartSound(music, kPlayLoop, 1), 0);
  EXPECT_GT(Loudest(), kHeard);
  EXPECT_EQ(StartSound(effect, kPlayOnce, 1), 0);
  EXPECT_EQ(StartSound(effect, kPlayOnce, 1), 0);
  EXPECT_GT(Loudest(), kHeard) << "starting the effect stopped the music";
  EXPECT_EQ(StopSound(effect), 0);
  EXPECT_GT(Loudest(), kHeard) << "stopping the effect stopped the music";
  EXPECT_EQ(StopSound(music), 0);
  EXPECT_LT(Loudest(), kSilent);
}

// Two tracks started together (the game never does, but may) are started,
// stopped and given a volume each on its own; WAV music is decoded whole,
// MP3 music streams, and both behave alike.
TEST_F(Audio, MusicTracksPlayEachOnItsOwn) {
  struct Kind {
    const char* what;
    std::string first, second;
  };
  WriteFile(Path("a.wav"), Wav(8000, 1, 6.0));
  WriteFile(Path("b.wav"), Wav(8000, 1, 7.0));
  std::vector<Kind> kinds = {{"WAV", Path("a.wav").string(), Path("b.wav").string()}};
  const std::string mp3a = Mp3("a.mp3", 6.0), mp3b = Mp3("b.mp3", 7.0);
  if (!mp3a.empty() && !mp3b.empty()) kinds.push_back({"MP3", mp3a, mp3b});
  for (const Kind& kind : kinds) {
    const int a = LoadSound(kind.first.c_str(), 3, kLoadAsMusic);
    const int b = LoadSound(kind.second.c_str(), 3, kLoadAsMusic);
    ASSERT_GE(a, 0) << kind.what;
    ASSERT_GE(b, 0) << kind.what;
    SetSoundVolume(255, a);
    SetSoundVolume(0, b);
    StartSound(a, kPlayLoop, 1);
    StartSound(b, kPlayLoop, 1);
    EXPECT_GT(Loudest(), kHeard) << kind.what << ": the second start silenced the first";
    StopSound(a);
    EXPECT_LT(Loudest(), kSilent) << kind.what << ": the second track has its own volume";
    SetSoundVolume(255, b);
    EXPECT_GT(Loudest(), kHeard) << kind.what << ": stopping the first stopped the second";
    StopSound(b);
    EXPECT_LT(Loudest(), kSilent) << kind.what;
  }
}

TEST_F(Audio, StreamedMusicFollowsItsVolumeAndStops) {
  const std::string file = Mp3("stage.mp3", 8.0);
  if (file.empty()) GTEST_SKIP() << "lame is not installed";
  const int music = LoadSound(file.c_str(), 3, kLoadAsMusic);
  ASSERT_GE(music, 0);
  SetSoundVolume(8, music);  // under a fifth of the amplitude
  ASSERT_EQ(StartSound(music, kPlayLoop, 1), 0);
  const int quiet = Loudest();
  SetSoundVolume(255, music);
  const int loud = Loudest();
  EXPECT_GT(quiet, 100);
  EXPECT_GT(loud, quiet * 3) << "the volume does not reach the playing stream: " << quiet << " then " << loud;
  EXPECT_EQ(StartSound(music, kPlayLoop, 1), 0) << "starting it over";
  EXPECT_GT(Loudest(), kHeard);
  EXPECT_EQ(StopSound(music), 0);
  EXPECT_LT(Loudest(), kSilent);
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(Audio, StreamedMusicLoopsOrEnds) {
  const std::string file = Mp3("short.mp3", 0.4);
  if (file.empty()) GTEST_SKIP() << "lame is not installed";
  const int music = LoadSound(file.c_str(), 3, kLoadAsMusic);
  ASSERT_GE(music, 0);
  SetSoundVolume(255, music);
  ASSERT_EQ(StartSound(music, kPlayLoop, 1), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(900));  // two turns and more
  EXPECT_GT(Loudest(), kHeard) << "the loop did not start over";
  ASSERT_EQ(StartSound(music, kPlayOnce, 1), 0);
  EXPECT_TRUE(Eventually([] { return Mix_Playing(-1) == 0; })) << "a single play never ended";
  EXPECT_LT(Loudest(), kSilent);
}

// Streamed music is read from the file opened at load: a song removed
// afterwards still plays, and one emptied afterwards plays nothing instead
// of looping on nothing or reading past its end.
TEST_F(Audio, StreamedMusicReadsTheFileItOpened) {
  const std::string removed = Mp3("removed.mp3", 4.0);
  if (removed.empty()) GTEST_SKIP() << "lame is not installed";
  const std::string cut = Mp3("cut.mp3", 4.0);
  const int a = LoadSound(removed.c_str(), 3, kLoadAsMusic);
  const int b = LoadSound(cut.c_str(), 3, kLoadAsMusic);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  fs::remove(removed);
  fs::resize_file(cut, 0);
  SetSoundVolume(255, a);
  SetSoundVolume(255, b);
  ASSERT_EQ(StartSound(a, kPlayLoop, 1), 0);
  EXPECT_GT(Loudest(), kHeard) << "the removed song did not play";
  StopSound(a);
  StartSound(b, kPlayLoop, 1);  // may be refused at once: nothing decodes
  EXPECT_TRUE(Eventually([] { return Mix_Playing(-1) == 0; })) << "an emptied song kept playing";
  EXPECT_LT(Loudest(), kSilent);
}

TEST_F(Audio, BadSoundHandlesDoNothing) {
  const int sound = Sound("beep.wav", Wav(44100, 2, 0.1), -1);
  ASSERT_GE(sound, 0);
  for (int bad : {-1, 12345, INT_MIN, INT_MAX, sound + 1}) {
    EXPECT_EQ(StartSound(bad, kPlayLoop, 1), -1) << bad;
    EXPECT_EQ(SetSoundVolume(128, bad), -1) << bad;
    EXPECT_EQ(StopSound(bad), -1) << bad;
  }
  EXPECT_EQ(Mix_Playing(-1), 0);
}

TEST_F(Audio, BadSoundFilesGiveMinusOne) {
  WriteFile(Path("empty.wav"), "");
  WriteFile(Path("junk.mp3"), std::string(5000, 'x'));
  WriteFile(Path("cut.wav"), Wav(44100, 2, 1.0).substr(0, 30));
  for (int flags : {-1, kLoadAsMusic}) {
    for (const char* name : {"empty.wav", "junk.mp3", "cut.wav", "missing.wav"}) {
      EXPECT_EQ(LoadSound(Path(name).c_str(), 3, flags), -1) << name;
    }
  }
  EXPECT_EQ(LoadSound(nullptr, 3, -1), -1);
  EXPECT_EQ(LoadSound("サウンド/none.mp3", 3, -1), -1);
  // Said as for pictures, not as the decoder's complaint about its input.
  EXPECT_NE(Log().find("cannot load サウンド/none.mp3: missing\n"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("Parameter"), std::string::npos) << Log();
}

// Files that would hang a read, or that a decoder would divide by, load as
// missing ones, and the log says why.
TEST_F(Audio, HostileSoundsLoadAsMissing) {
  fs::create_directory(Path("folder.wav"));
  WriteFile(Path("mute.wav"), Wav(44100, 0, 0.1));
  fs::create_symlink("/dev/zero", Path("zero.mp3"));
  ASSERT_EQ(mkfifo(Path("pipe.wav").c_str(), 0600), 0);
  for (int flags : {-1, kLoadAsMusic}) {
    for (const char* name : {"folder.wav", "mute.wav", "zero.mp3", "pipe.wav"}) {
      EXPECT_EQ(LoadSound(Path(name).c_str(), 3, flags), -1) << name;
      EXPECT_NE(Log().find("cannot load " + Path(name).string() + ": "), std::string::npos) << name << "\n" << Log();
    }
  }
  EXPECT_NE(Log().find("channels"), std::string::npos) << Log();
  EXPECT_NE(Log().find("not a regular file"), std::string::npos) << Log();
}

}  // namespace
}  // namespace sdltest
