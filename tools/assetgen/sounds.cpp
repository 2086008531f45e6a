// Synthesises every sound effect and renders the songs and jingles.
#include <cmath>
#include <functional>

#include "asset_paths.hpp"
#include "audio_out.hpp"
#include "loudness.hpp"
#include "song.hpp"
#include "sounds.hpp"
#include "synth.hpp"

namespace assetgen {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;
// Effects are matched by loudness, not by peak, so a long held beep is not louder than a
// short chirp. The beeps that repeat (the timer and the warning) sit a little under the
// rest so they do not tire; every song loops at one level, under the effects.
constexpr double kEffectLufs = -14.0, kRepeatedBeepLufs = -16.0, kMusicLufs = -16.0;
// No sample passes these; MP3 coding can overshoot a little, so those sit lower.
constexpr double kWavPeak = 0.89, kMp3Peak = 0.87;
constexpr int kKbps = 96;

// A tone whose pitch follows freq(t); mixed in at `start` seconds, growing the wave as needed.
void Tone(Wave& w, double start, double seconds, Shape shape, double duty,
          const std::function<double(double)>& freq, double volume, const Envelope& env) {
  Osc osc(shape, duty);
  const long first = std::lround(start * kRate), length = std::lround(seconds * kRate);
  if (long(w.size()) < first + length) w.resize(size_t(first + length), 0.0f);
  const double gate = seconds - env.release;
  for (long i = 0; i < length; ++i) {
    const double t = double(i) / kRate;
    w[size_t(first + i)] += float(osc.Next(freq(t)) * env.At(t, gate) * volume);
  }
}

auto Rise(double f0, double f1, double seconds) {
  return [=](double t) { return f0 * std::pow(f1 / f0, std::min(t / seconds, 1.0)); };
}
auto Fixed(double f) {
  return [=](double) { return f; };
}

Wave Jump() {
  Wave w;
  Tone(w, 0, 0.17, Shape::Pulse, 0.25, Rise(290, 760, 0.15), 0.6, {0.002, 0.09, 0.5, 0.05});
  return w;
}

Wave DoubleJump() {
  Wave w;
  Tone(w, 0, 0.16, Shape::Pulse, 0.125, Rise(520, 1320, 0.12), 0.55, {0.002, 0.08, 0.5, 0.05});
  Tone(w, 0, 0.16, Shape::Triangle, 0.5, Rise(1040, 2640, 0.12), 0.25, {0.002, 0.06, 0.4, 0.05});
  return w;
}

Wave Damage() {
  Wave w;
  auto wobble = [](double t) {
    double drop = 430 * std::exp(-t * 5.5);
    return drop * (std::sin(kTwoPi * 28 * t) > 0 ? 1.18 : 0.85);
  };
  Tone(w, 0, 0.36, Shape::Pulse, 0.5, wobble, 0.5, {0.001, 0.12, 0.6, 0.1});
  Tone(w, 0, 0.16, Shape::Noise, 0.5, Fixed(9000), 0.45, {0.001, 0.04, 0.2, 0.06});
  return w;
}

Wave LifeUp() {
  Wave w;
  for (int i = 0; i < 2; ++i)  // two gulps
    Tone(w, i * 0.11, 0.09, Shape::Sine, 0.5, Rise(210 + i * 40, 540 + i * 80, 0.08), 0.7, {0.003, 0.05, 0.6, 0.025});
  const double notes[] = {84, 88, 91, 96};  // C6 E6 G6 C7
  for (int i = 0; i < 4; ++i)
    Tone(w, 0.24 + i * 0.055, 0.2, Shape::Pulse, 0.125, Fixed(NoteFrequency(notes[i])), 0.32,
         {0.002, 0.06, 0.3, 0.12});
  return w;
}

Wave Checkpoint() {
  Wave w;
  Tone(w, 0, 0.1, Shape::Pulse, 0.25, Fixed(NoteFrequency(88)), 0.4, {0.002, 0.05, 0.6, 0.03});
  Tone(w, 0.09, 0.42, Shape::Pulse, 0.25, Fixed(NoteFrequency(95)), 0.4, {0.002, 0.12, 0.3, 0.25});
  Tone(w, 0.09, 0.42, Shape::Triangle, 0.5, Fixed(NoteFrequency(83)), 0.3, {0.002, 0.12, 0.3, 0.25});
  w.resize(w.size() + kRate / 4, 0.0f);
  AddEcho(w, 0.09, 0.3, 2, false);
  return w;
}

Wave HiddenBlock() {
  Wave w;
  Tone(w, 0, 0.09, Shape::Triangle, 0.5, Rise(160, 60, 0.08), 0.8, {0.001, 0.04, 0.5, 0.03});
  const double notes[] = {79, 83, 87, 91};  // an augmented climb: something secret
  for (int i = 0; i < 4; ++i)
    Tone(w, 0.04 + i * 0.045, i == 3 ? 0.3 : 0.08, Shape::Pulse, 0.25, Fixed(NoteFrequency(notes[i])), 0.3,
         {0.002, 0.05, 0.5, i == 3 ? 0.2 : 0.03});
  return w;
}

Wave TimerBeep() {
  Wave w;
  Tone(w, 0, 0.09, Shape::Pulse, 0.5, Fixed(NoteFrequency(88)), 0.5, {0.002, 0.05, 0.8, 0.02});
  Tone(w, 0, 0.09, Shape::Triangle, 0.5, Fixed(NoteFrequency(100)), 0.2, {0.002, 0.05, 0.8, 0.02});
  return w;
}

Wave Byuin() {
  Wave w;
  auto whoosh = [](double t) { return 170 * std::pow(14.0, std::min(t / 0.34, 1.0)) * (1 + 0.06 * std::sin(kTwoPi * 24 * t)); };
  Tone(w, 0, 0.44, Shape::Pulse, 0.5, whoosh, 0.5, {0.003, 0.2, 0.7, 0.12});
  Tone(w, 0, 0.44, Shape::Triangle, 0.5, [&](double t) { return whoosh(t) * 0.5; }, 0.35, {0.003, 0.2, 0.7, 0.12});
  return w;
}

Wave Coin() {
  Wave w;
  const double notes[] = {81, 88, 93};  // A5 E6 A6
  for (int i = 0; i < 3; ++i)
    Tone(w, i * 0.05, i == 2 ? 0.4 : 0.07, Shape::Pulse, 0.25, Fixed(NoteFrequency(notes[i])), 0.4,
         {0.002, 0.05, 0.55, i == 2 ? 0.3 : 0.02});
  Tone(w, 0.1, 0.4, Shape::Triangle, 0.5, Fixed(NoteFrequency(105)), 0.12, {0.002, 0.05, 0.3, 0.3});
  return w;
}

Wave Out() {
  Wave w;
  for (int i = 0; i < 2; ++i) {
    double f = i ? 146 : 185;
    Tone(w, i * 0.2, 0.19, Shape::Pulse, 0.5, [f](double t) { return f * (1 - 0.25 * t); }, 0.45,
         {0.002, 0.1, 0.8, 0.04});
    Tone(w, i * 0.2, 0.19, Shape::Pulse, 0.25, [f](double t) { return f * 1.007 * (1 - 0.25 * t); }, 0.3,
         {0.002, 0.1, 0.8, 0.04});
  }
  return w;
}

Wave Warning() {
  Wave w;
  for (int i = 0; i < 2; ++i) {
    double f = NoteFrequency(i ? 88 : 93);
    Tone(w, i * 0.12, 0.08, Shape::Pulse, 0.125, Fixed(f), 0.45, {0.001, 0.05, 0.8, 0.015});
    Tone(w, i * 0.12, 0.08, Shape::Triangle, 0.5, Fixed(f / 2), 0.4, {0.001, 0.05, 0.8, 0.015});
  }
  return w;
}

// Sets the loudness to `lufs`, limiting the peaks that would then pass the ceiling
// (limiting takes a little loudness away, so it is measured again).
void Level(Wave& w, double lufs, double ceiling) {
  for (int pass = 0; pass < 3; ++pass) {
    Amplify(w, lufs - Loudness(w));
    if (Peak(w) <= ceiling) return;
    Limit(w, ceiling);
  }
}

void WriteLeveledWav(Wave w, double lufs, const std::string& path) {
  Level(w, lufs, kWavPeak);
  WriteWav(w, path);
}

// The encoder drops the highest harmonics, so what a player decodes is measured, and
// the difference made up once.
void WriteLeveledMp3(const Wave& w, double lufs, const std::string& path) {
  Wave leveled = w;
  Level(leveled, lufs, kMp3Peak);
  WriteMp3(leveled, path, kKbps);
  const double miss = lufs - Loudness(DecodeMp3(path));
  if (std::abs(miss) < 0.05) return;
  leveled = w;
  Level(leveled, lufs + miss, kMp3Peak);
  WriteMp3(leveled, path, kKbps);
}

// Gapless players loop the wave seamlessly apart from a short dip; players that keep
// the MP3 encoder delay and padding meet silence there, so both ends are faded to avoid
// a click (the fade-out is longer because MP3 smears the last frame into the padding).
Wave FadedLoop(Wave w) {
  FadeEnds(w, 0.003, 0.015);
  return w;
}

}  // namespace

void MakeSounds(const std::string& src, const std::string& dir) {
  const std::string music = src + "/music/";
  WriteLeveledMp3(Jump(), kEffectLufs, At(dir, assetfiles::kJumpSound));
  WriteLeveledMp3(Damage(), kEffectLufs, At(dir, assetfiles::kDamageSound));
  WriteLeveledMp3(LifeUp(), kEffectLufs, At(dir, assetfiles::kLifeUpSound));
  WriteLeveledMp3(DoubleJump(), kEffectLufs, At(dir, assetfiles::kDoubleJumpSound));
  WriteLeveledMp3(Checkpoint(), kEffectLufs, At(dir, assetfiles::kCheckpointSound));
  WriteLeveledMp3(HiddenBlock(), kEffectLufs, At(dir, assetfiles::kBlockRevealSound));
  WriteLeveledWav(TimerBeep(), kRepeatedBeepLufs, At(dir, assetfiles::kTimerBeepSound));
  WriteLeveledMp3(Byuin(), kEffectLufs, At(dir, assetfiles::kTimeItemSound));
  WriteLeveledWav(Coin(), kEffectLufs, At(dir, assetfiles::kCoinSound));
  WriteLeveledMp3(RenderSong(music + "fanfare.txt", false), kEffectLufs, At(dir, assetfiles::kClearSound));
  WriteLeveledMp3(RenderSong(music + "death.txt", false), kEffectLufs, At(dir, assetfiles::kDeathSound));
  WriteLeveledMp3(RenderSong(music + "retry.txt", false), kEffectLufs, At(dir, assetfiles::kRetrySound));
  WriteLeveledWav(Out(), kEffectLufs, At(dir, assetfiles::kOutSound));
  WriteLeveledMp3(Warning(), kRepeatedBeepLufs, At(dir, assetfiles::kWarningSound));
  const struct {
    const char* source;
    const char* file;
  } songs[] = {
      {"town_shopping.txt", assetfiles::kMusic[0]},
      {"no_time.txt", assetfiles::kMusic[1]},
      {"lets_challenge.txt", assetfiles::kMusic[2]},
      {"long_run.txt", assetfiles::kMusic[3]},
      {"adventurer.txt", assetfiles::kMusic[4]},
      {"giant_bug.txt", assetfiles::kMusic[5]},
  };
  for (const auto& s : songs)
    WriteLeveledMp3(FadedLoop(RenderSong(music + s.source, true)), kMusicLufs, At(dir, s.file));
}

}  // namespace assetgen
