// A small chiptune synthesiser: band-limited pulse, triangle, saw, sine and LFSR noise
// voices with ADSR envelopes, rendered into float buffers at 44.1 kHz.
#pragma once
#include <cstdint>
#include <vector>

namespace assetgen {

inline constexpr int kRate = 44100;
using Wave = std::vector<float>;

enum class Shape { Pulse, Triangle, Saw, Sine, Noise, MetalNoise };

class Osc {
 public:
  explicit Osc(Shape shape, double duty = 0.5) : shape_(shape), duty_(duty) {}
  // One sample at this frequency (for noise: the shift-register clock rate).
  double Next(double freq);
  void SetDuty(double duty) { duty_ = duty; }

 private:
  Shape shape_;
  double duty_;
  double phase_ = 0;
  uint16_t lfsr_ = 1;
  double noiseOut_ = 1;
};

struct Envelope {
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.05;
  // Level at time t (seconds) of a note whose key is held for `gate` seconds;
  // it reaches exactly zero at gate + release.
  double At(double t, double gate) const;
};

double NoteFrequency(double semitone);  // MIDI numbering, 69 = A4 = 440 Hz

struct Voice {
  Shape shape = Shape::Pulse;
  double duty = 0.5;
  double volume = 0.3;
  Envelope env;
  double vibratoDepth = 0, vibratoRate = 5.5, vibratoDelay = 0.2;  // depth in semitones
  double bend = 0, bendTime = 0.03;  // starts `bend` semitones off and glides home
  double dutySweep = 0;              // duty change per second, for a little movement
};

// Mixes a note into `out` at sample `start`; with wrap the buffer is a loop and the
// release tail continues from its beginning.
void AddNote(Wave& out, long start, double gate, double semitone, double velocity, const Voice& v,
             bool wrap);

// Echo in place: each repeat `delay` seconds later and `feedback` times as loud.
void AddEcho(Wave& w, double delay, double feedback, int repeats, bool wrap);

// Changes the level by `db` decibels.
void Amplify(Wave& w, double db);
// Turns the gain down for a few milliseconds around every sample beyond `ceiling`, just
// enough that none passes it, instead of clipping.
void Limit(Wave& w, double ceiling);
// Linear fades of the first and last samples.
void FadeEnds(Wave& w, double inSeconds, double outSeconds);

}  // namespace assetgen
