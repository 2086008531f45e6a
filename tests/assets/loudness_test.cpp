// The loudness measure and limiter the generator levels sounds with, then every committed
// sound measured the same way, decoded as the game hears it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio_out.hpp"
#include "loudness.hpp"
#include "synth.hpp"

namespace {

using assetgen::kRate;
using assetgen::Wave;

Wave Sine(double freq, double amplitude, double seconds) {
  Wave w(size_t(seconds * kRate));
  // The constant is 2π, so each sample is the sine at time i / kRate.
  for (size_t i = 0; i < w.size(); ++i) w[i] = float(amplitude * std::sin(6.283185307179586 * freq * double(i) / kRate));
  return w;
}

// Takes a by value and appends b, so the caller's first wave is left unchanged.
Wave Then(Wave a, const Wave& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

Wave Silence(double seconds) { return Wave(size_t(seconds * kRate), 0.0f); }

// Reference points: a full-scale 997 Hz tone is -3.01 LUFS, and the K-weighting barely
// touches 1 kHz but cuts the deep bass and lifts the treble.
TEST(Loudness, MeasuresTonesOnTheReferenceScale) {
  // Each case gives a range in LUFS that its measured loudness must fall within.
  const struct {
    const char* what;
    Wave wave;
    double lo, hi;
  } cases[] = {
      {"full-scale 997 Hz", Sine(997, 1.0, 10), -3.11, -2.91},
      {"997 Hz 20 dB down", Sine(997, 0.1, 10), -23.11, -22.91},
      {"25 Hz, under the bass cut", Sine(25, 1.0, 10), -60, -8},
      {"8 kHz, on the treble shelf", Sine(8000, 1.0, 10), 0.2, 1.2},
  };
  for (const auto& c : cases) {
    const double lufs = assetgen::Loudness(c.wave);
    EXPECT_GE(lufs, c.lo) << c.what;
    EXPECT_LE(lufs, c.hi) << c.what;
  }
}

TEST(Loudness, IgnoresSilenceAndQuietTailsButHearsShortBlips) {
  const Wave tone = Sine(660, 0.5, 0.6);
  const double held = assetgen::Loudness(tone);
  EXPECT_NEAR(assetgen::Loudness(Then(tone, Silence(3))), held, 0.05) << "a silent tail";
  EXPECT_NEAR(assetgen::Loudness(Then(Silence(1), tone)), held, 0.05) << "silence before";
  EXPECT_NEAR(assetgen::Loudness(Then(tone, Sine(660, 0.05, 2))), held, 0.05) << "a tail 20 dB down";
  // Shorter than a 200 ms block: heard for its energy, so 50 ms is 6 dB under the tone held.
  EXPECT_NEAR(assetgen::Loudness(Sine(660, 0.5, 0.05)), assetgen::Loudness(Sine(660, 0.5, 20)) - 6.02, 0.1);
  // Silence and an empty wave both report the fixed kSilentLufs value rather than a computed one.
  EXPECT_EQ(assetgen::Loudness(Silence(1)), assetgen::kSilentLufs);
  EXPECT_EQ(assetgen::Loudness(Wave{}), assetgen::kSilentLufs);
}

TEST(Limit, HoldsEveryPeakUnderTheCeilingAndLeavesQuietPartsAlone) {
  // A quiet tone with a loud burst in the middle, and a lone spike at the very end.
  Wave w = Then(Then(Sine(440, 0.3, 0.5), Sine(440, 1.5, 0.1)), Sine(440, 0.3, 0.5));
  // A lone spike on the last sample checks that the limiter reaches the very end of the wave.
  w.back() = -2.0f;
  const Wave before = w;
  assetgen::Limit(w, 0.8);
  EXPECT_LE(assetgen::Peak(w), 0.8 + 1e-6);
  // Samples at 0 s, at 0.25 s and 0.25 s before the end all lie well outside the burst (0.5 to 0.6
  // s) and the final spike.
  for (size_t i : {size_t(0), size_t(kRate / 4), w.size() - size_t(kRate / 4)})
    EXPECT_EQ(w[i], before[i]) << "sample " << i << " is far from any peak";
  // The burst is turned down, not flattened: it keeps its shape.
  const size_t mid = size_t(kRate * 0.55);
  EXPECT_GT(std::abs(w[mid]), 0.4 * std::abs(before[mid]));
}

// Names a file in the system temporary directory, so the test writes nowhere else.
std::string Scratch(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("sorakake-loudness-test-" + name)).string();
}

TEST(ReadWav, RefusesFilesItCannotTrust) {
  const std::string good = Scratch("good.wav");
  assetgen::WriteWav(Sine(440, 0.5, 0.1), good);
  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(assetgen::ReadWav(good).size(), size_t(kRate / 10));

  // Copies the good file and overwrites bytes at one offset; 22, 24 and 40 are the channel count,
  // sample rate and data size fields of a standard 44-byte WAV header.
  auto patched = [&](size_t at, const std::string& with) {
    std::string b = bytes;
    b.replace(at, with.size(), with);
    return b;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not RIFF", patched(0, "RIFX")},
      {"stereo", patched(22, std::string("\x02\x00", 2))},
      {"22050 Hz", patched(24, std::string("\x22\x56\x00\x00", 4))},
      {"data chunk longer than the file", patched(40, std::string("\xff\xff\xff\x7f", 4))},
      {"cut off inside the header", bytes.substr(0, 30)},
  };
  for (const auto& c : cases) {
    const std::string path = Scratch("bad.wav");
    // Every case rewrites the same scratch file before it is read.
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_ANY_THROW(assetgen::ReadWav(path)) << c.what;
  }
  EXPECT_ANY_THROW(assetgen::ReadWav(Scratch("missing.wav")));
  std::filesystem::remove(good);
  std::filesystem::remove(Scratch("bad.wav"));
}

// Every effect at one loudness, the two repeated beeps a little under; the songs under
// the effects. Durations as each sound's use allows.
constexpr double kEffect = -14, kBeep = -16, kSong = -16;
const struct {
  const char* name;
  double minSeconds, maxSeconds, lufs;
  bool song;
} kSounds[] = {
    {"se_zunkoro_retro03.mp3", 0.05, 0.6, kEffect, false},
    {"se_zunkoro_battle09.mp3", 0.05, 0.8, kEffect, false},
    {"se_zunkoro_se_drink02.mp3", 0.05, 1.0, kEffect, false},
    {"se_zunkoro_retro04.mp3", 0.05, 0.6, kEffect, false},
    {"se_zunkoro_retro16.mp3", 0.05, 1.2, kEffect, false},
    {"se_zunkoro_retro25.mp3", 0.05, 1.0, kEffect, false},
    {"monokaitoubottun.wav", 0.03, 0.3, kBeep, false},
    {"se_byuin.mp3", 0.05, 1.0, kEffect, false},
    {"itemitemkakutokushoutakarabako.wav", 0.05, 1.0, kEffect, false},
    {"muci_fan_01.mp3", 2.0, 4.0, kEffect, false},
    {"muci_bara_07.mp3", 0.8, 4.0, kEffect, false},
    {"ata_a47.mp3", 0.05, 1.5, kEffect, false},
    {"アウト音.wav", 0.05, 1.0, kEffect, false},
    {"se_zunkoro_system41.mp3", 0.05, 0.6, kBeep, false},
    {"yasashii01-061201-machideokaimono-mp3.mp3", 30, 90, kSong, true},
    {"tanoshii19-110124-jikanganai-mp3.mp3", 30, 90, kSong, true},
    {"tanoshii20-110124-letschallenge-mp3.mp3", 30, 90, kSong, true},
    {"mus006.mp3", 30, 90, kSong, true},
    {"hageshii04-061222-boukensyanotabidachi-mp3.mp3", 30, 90, kSong, true},
    {"hageshii42-110921-wakuseinodekaimushi-mp3.mp3", 30, 90, kSong, true},
};

TEST(CommittedSounds, EachAtItsLoudnessUnclippedAndAsLongAsItsUseAllows) {
  const std::string dir = std::string(SORAKAKE_DATA_DIR) + "/サウンド/";
  // songLo starts at 0 and songHi at -200, so the first song's loudness sets both.
  double songLo = 0, songHi = -200;
  for (const auto& s : kSounds) {
    SCOPED_TRACE(s.name);
    Wave w;
    ASSERT_NO_THROW(w = assetgen::ReadSound(dir + s.name));
    const double seconds = double(w.size()) / kRate, lufs = assetgen::Loudness(w), peak = assetgen::Peak(w);
    std::printf("%-48s %6.2f LUFS (wanted %g)  peak %.3f  %.3f s\n", s.name, lufs, s.lufs, peak, seconds);
    EXPECT_GE(seconds, s.minSeconds);
    EXPECT_LE(seconds, s.maxSeconds);
    // 32767 / 32768 is the largest positive 16-bit sample, so a peak under it never reaches full
    // scale.
    EXPECT_LT(peak, 32767.0 / 32768.0) << "reaches full scale";
    EXPECT_NEAR(lufs, s.lufs, 2.0);
    if (s.song) songLo = std::min(songLo, lufs), songHi = std::max(songHi, lufs);
  }
  // Beyond each song lying within 2 LU of its target, all songs must sit within 1 LU of one
  // another.
  EXPECT_LE(songHi - songLo, 1.0) << "one song is louder than another";
}

}  // namespace
