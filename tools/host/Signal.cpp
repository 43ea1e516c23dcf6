/*
 * Synthesises a stereo drum loop and measures the peak and RMS level of an Audio.
 * GenerateTestSignal walks the loop in sixteenth steps, lets AddStep mix hits into both channels,
 * turns every second bar down and then scales the whole to a fixed peak. All hits draw on one
 * generator with a fixed seed, so equal arguments give the same signal from run to run.
 */
#include "Audio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace host {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct Noise {
  // Must not be zero: shifts and xors of zero stay zero, and the noise would be a constant.
  uint32_t state = 0x9E3779B9u;
  double next() {  // xorshift32, uniform in [-1, 1)
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

// Adds one hit starting at frame `at`, shaped by `voice(t, noise)` for `length` seconds.
template <class Voice>
void AddHit(std::vector<double>& left, std::vector<double>& right, size_t at, double rate, double length,
            double pan, Noise& noise, Voice voice) {
  // The inner min keeps the unsigned subtraction from wrapping when the hit starts past the end; n
  // is then 0. A hit near the end is cut: with 1000 frames, at = 900 and 0.06 s at 48000 Hz, n is
  // 100, not 2880.
  const size_t n = std::min(left.size() - std::min(at, left.size()), static_cast<size_t>(length * rate));
  // Equal-power panning: the squares of the two gains add up to 1, so a hit is as loud at the side
  // as in the middle. 0 is left, 1 is right and 0.5 gives about 0.707 on both.
  const double gainLeft = std::cos(pan * std::numbers::pi / 2), gainRight = std::sin(pan * std::numbers::pi / 2);
  for (size_t i = 0; i < n; ++i) {
    const double v = voice(static_cast<double>(i) / rate, noise);
    left[at + i] += gainLeft * v;
    right[at + i] += gainRight * v;
  }
}

// Step 0 gets kick and hat, step 4 snare and hat, step 2 only a hat, and odd steps stay empty.
void AddStep(std::vector<double>& l, std::vector<double>& r, size_t at, int step, double rate, Noise& noise) {
  if (step % 8 == 0) {  // kick on beats 1 and 3
    double phase = 0;
    AddHit(l, r, at, rate, 0.45, 0.5, noise, [&phase, rate](double t, Noise&) {
      // The pitch falls from 158 Hz towards 48 Hz, so the phase is summed up frame by frame; this
      // relies on AddHit calling the voice once per frame, in order.
      phase += kTwoPi * (48.0 + 110.0 * std::exp(-t / 0.03)) / rate;
      return 0.9 * std::exp(-t / 0.22) * std::sin(phase);
    });
  }
  if (step % 8 == 4) {  // snare on beats 2 and 4
    AddHit(l, r, at, rate, 0.3, 0.5, noise, [](double t, Noise& n) {
      return std::exp(-t / 0.07) * (0.45 * n.next() + 0.35 * std::sin(kTwoPi * 185.0 * t));
    });
  }
  if (step % 2 == 0) {  // hats on the eighths, alternating sides
    double previous = 0;
    AddHit(l, r, at, rate, 0.06, step % 4 == 0 ? 0.3 : 0.7, noise, [&previous](double t, Noise& n) {
      // The difference of neighbouring noise values weakens the low frequencies, which leaves a
      // bright hiss.
      const double white = n.next(), bright = white - previous;
      previous = white;
      return 0.18 * std::exp(-t / 0.015) * bright;
    });
  }
}

}  // namespace

Audio GenerateTestSignal(double rate, double seconds) {
  Audio audio;
  audio.rate = rate;
  const auto frames = static_cast<size_t>(std::llround(rate * seconds));
  audio.channels.assign(2, std::vector<double>(frames, 0.0));
  auto& left = audio.channels[0];
  auto& right = audio.channels[1];
  Noise noise;
  const double stepSeconds = 60.0 / 120.0 / 4.0;  // sixteenths at 120 BPM
  for (int step = 0; step * stepSeconds < seconds; ++step)
    AddStep(left, right, static_cast<size_t>(step * stepSeconds * rate), step, rate, noise);
  // A bar is 16 steps of 0.125 s, so 2 s or 96000 frames at 48000 Hz. Odd bars drop to 0.14, about
  // 17 dB down.
  const auto barFrames = static_cast<size_t>(16 * stepSeconds * rate);
  for (auto& channel : audio.channels)
    for (size_t i = 0; i < frames; ++i) channel[i] *= (i / barFrames) % 2 == 0 ? 1.0 : 0.14;
  double peak = 0;
  for (const auto& channel : audio.channels)
    for (double v : channel) peak = std::max(peak, std::abs(v));
  // Brings the peak to -1 dB, about 0.891. A silent signal gets gain 0 instead of a division by
  // zero.
  const double gain = peak > 0 ? std::pow(10.0, -1.0 / 20.0) / peak : 0.0;
  for (auto& channel : audio.channels)
    for (double& v : channel) v *= gain;
  return audio;
}

Levels MeasureLevels(const Audio& audio) {
  double peak = 0, sum = 0;
  size_t count = 0;
  for (const auto& channel : audio.channels) {
    for (double v : channel) {
      peak = std::max(peak, std::abs(v));
      sum += v * v;
    }
    count += channel.size();
  }
  // One RMS over the samples of all channels together. Silence gives log10(0), minus infinity,
  // which FormatDb prints as "-inf dB".
  const double rms = count ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
  return {20.0 * std::log10(peak), 20.0 * std::log10(rms)};
}

std::string FormatDb(double db) {
  if (!std::isfinite(db)) return db < 0 ? "-inf dB" : "nan";
  if (std::fabs(db) < 0.005) db = 0.0;  // never "-0.00"
  char text[32];
  std::snprintf(text, sizeof text, "%.2f dB", db);
  return text;
}

}  // namespace host
