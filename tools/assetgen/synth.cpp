// Oscillators, envelopes and mixing helpers of the chiptune synthesiser.
#include "synth.hpp"

#include <algorithm>
#include <cmath>
#include <deque>

namespace assetgen {

namespace {
constexpr double kTwoPi = 6.28318530717958647692;

// Smooths the jump of a hard edge across one sample, which keeps pulses from aliasing.
double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
}  // namespace

double Osc::Next(double freq) {
  const double dt = std::min(freq / kRate, 0.5);
  double v = 0;
  switch (shape_) {
    case Shape::Pulse: {
      const double d = std::clamp(duty_, 0.05, 0.95);
      v = phase_ < d ? 1.0 : -1.0;
      v += PolyBlep(phase_, dt);
      v -= PolyBlep(std::fmod(phase_ + 1.0 - d, 1.0), dt);
      v -= 2 * d - 1;  // remove the DC a narrow pulse carries
      break;
    }
    case Shape::Triangle:
      v = 4.0 * std::abs(phase_ - 0.5) - 1.0;
      break;
    case Shape::Saw:
      v = 2.0 * phase_ - 1.0 - PolyBlep(phase_, dt);
      break;
    case Shape::Sine:
      v = std::sin(kTwoPi * phase_);
      break;
    case Shape::Noise:
    case Shape::MetalNoise: {
      // A 15-bit shift register like the old sound chips; the short tap gives a metallic buzz.
      double steps = phase_ + freq / kRate;
      while (steps >= 1.0) {
        steps -= 1.0;
        int tap = shape_ == Shape::Noise ? 1 : 6;
        uint16_t bit = ((lfsr_ >> 0) ^ (lfsr_ >> tap)) & 1;
        lfsr_ = uint16_t((lfsr_ >> 1) | (bit << 14));
        noiseOut_ = (lfsr_ & 1) ? 1.0 : -1.0;
      }
      phase_ = steps;
      return noiseOut_;
    }
  }
  phase_ += dt;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return v;
}

double Envelope::At(double t, double gate) const {
  auto held = [&](double u) {
    if (u < attack) return u / attack;
    return sustain + (1.0 - sustain) * std::exp(-(u - attack) / std::max(decay, 1e-4));
  };
  if (t < 0) return 0;
  if (t < gate) return held(t);
  if (t >= gate + release) return 0;
  return held(gate) * (1.0 - (t - gate) / release);
}

double NoteFrequency(double semitone) { return 440.0 * std::pow(2.0, (semitone - 69.0) / 12.0); }

void AddNote(Wave& out, long start, double gate, double semitone, double velocity, const Voice& v,
             bool wrap) {
  Osc osc(v.shape, v.duty);
  const long length = long((gate + v.env.release) * kRate) + 1;
  const long n = long(out.size());
  for (long i = 0; i < length; ++i) {
    long at = start + i;
    if (wrap) at %= n;
    else if (at >= n) break;
    const double t = double(i) / kRate;
    double pitch = semitone;
    if (v.bend != 0) pitch += v.bend * std::exp(-t / v.bendTime);
    if (v.vibratoDepth > 0 && t > v.vibratoDelay) {
      double ramp = std::min(1.0, (t - v.vibratoDelay) / 0.15);
      pitch += ramp * v.vibratoDepth * std::sin(kTwoPi * v.vibratoRate * (t - v.vibratoDelay));
    }
    if (v.dutySweep != 0) osc.SetDuty(v.duty + v.dutySweep * t);
    out[size_t(at)] += float(osc.Next(NoteFrequency(pitch)) * v.env.At(t, gate) * v.volume * velocity);
  }
}

void AddEcho(Wave& w, double delay, double feedback, int repeats, bool wrap) {
  const Wave dry = w;
  const long n = long(w.size());
  const long step = long(delay * kRate);
  double gain = 1.0;
  for (int r = 1; r <= repeats; ++r) {
    gain *= feedback;
    for (long i = 0; i < n; ++i) {
      long at = i + r * step;
      if (wrap) at %= n;
      else if (at >= n) break;
      w[size_t(at)] += float(dry[size_t(i)] * gain);
    }
  }
}

void Amplify(Wave& w, double db) {
  const float k = float(std::pow(10.0, db / 20.0));
  for (float& s : w) s *= k;
}

void Limit(Wave& w, double ceiling) {
  const size_t n = w.size(), reach = kRate / 200;
  std::vector<double> need(n);
  for (size_t i = 0; i < n; ++i) need[i] = std::abs(w[i]) > ceiling ? ceiling / std::abs(w[i]) : 1.0;
  // The lowest need within reach of each sample (a sliding minimum), then averaged over
  // the same reach: every sample near a peak is at or below that peak's need, so the
  // smoothed gain still holds the peak under the ceiling while it ramps in and out.
  std::vector<double> lowest(n);
  std::deque<size_t> window;  // indices whose needs rise from front to back
  for (size_t i = 0, next = 0; i < n; ++i) {
    for (; next < n && next <= i + reach; ++next) {
      while (!window.empty() && need[window.back()] >= need[next]) window.pop_back();
      window.push_back(next);
    }
    while (window.front() + reach < i) window.pop_front();
    lowest[i] = need[window.front()];
  }
  std::vector<double> sum(n + 1, 0.0);
  for (size_t i = 0; i < n; ++i) sum[i + 1] = sum[i] + lowest[i];
  for (size_t i = 0; i < n; ++i) {
    const size_t lo = i > reach ? i - reach : 0, hi = std::min(n, i + reach + 1);
    w[i] = float(w[i] * std::min(1.0, (sum[hi] - sum[lo]) / double(hi - lo)));
  }
}

void FadeEnds(Wave& w, double inSeconds, double outSeconds) {
  const size_t in = std::min(w.size(), size_t(inSeconds * kRate));
  const size_t out = std::min(w.size(), size_t(outSeconds * kRate));
  for (size_t i = 0; i < in; ++i) w[i] *= float(double(i) / in);
  for (size_t i = 0; i < out; ++i) w[w.size() - 1 - i] *= float(double(i) / out);
}

}  // namespace assetgen
