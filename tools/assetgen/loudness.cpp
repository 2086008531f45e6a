// BS.1770 loudness: a two-stage K-weighting filter, mean squares over 200 ms blocks
// every 50 ms (the ear sums a short sound over about that long), an absolute gate at -70 LUFS and a relative gate 10 LU down.
#include "loudness.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace assetgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Biquad {
  double b0, b1, b2, a1, a2;
  double z1 = 0, z2 = 0;
  double Run(double x) {
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// The filters are specified at 48 kHz; these are their analogue prototypes, so any
// rate gets the same response.
Biquad HeadShelf(double rate) {
  const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
  const double k = std::tan(kPi * f0 / rate), vh = std::pow(10.0, gainDb / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416), a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad LowCut(double rate) {
  const double f0 = 38.13547087602444, q = 0.5003270373238773;
  const double k = std::tan(kPi * f0 / rate), a0 = 1.0 + k / q + k * k;
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double Lufs(double meanSquare) { return -0.691 + 10.0 * std::log10(meanSquare); }

}  // namespace

double Loudness(const Wave& w) {
  const size_t block = size_t(kRate) / 5, hop = size_t(kRate) / 20;
  // Heard out of silence and back into it: the blocks that straddle the start and the
  // end count, whether or not the file itself carries silence there.
  const size_t pad = block - hop, n = w.size() + 2 * pad;
  // Squared K-weighted samples, with running sums so each block is one subtraction.
  Biquad shelf = HeadShelf(kRate), cut = LowCut(kRate);
  std::vector<double> sum(n + 1, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const double y = cut.Run(shelf.Run(i >= pad && i - pad < w.size() ? double(w[i - pad]) : 0.0));
    sum[i + 1] = sum[i] + y * y;
  }
  std::vector<double> blocks;
  for (size_t start = 0; start + block <= n; start += hop) blocks.push_back((sum[start + block] - sum[start]) / double(block));

  auto gatedMean = [&](double floorLufs) {
    double total = 0;
    size_t count = 0;
    for (double z : blocks)
      if (z > 0 && Lufs(z) > floorLufs) total += z, ++count;
    return count ? total / double(count) : 0.0;
  };
  const double ungated = gatedMean(-70.0);
  if (ungated <= 0) return kSilentLufs;
  const double gated = gatedMean(Lufs(ungated) - 10.0);
  return Lufs(gated);
}

double Peak(const Wave& w) {
  float top = 0;
  for (float s : w) top = std::max(top, std::abs(s));
  return top;
}

}  // namespace assetgen
