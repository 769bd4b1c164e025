/*
 * Generates and shapes mono float signals: coefficient setup for the header's inline filters and
 * envelopes, a reverb, a note envelope, and operations on whole buffers. The stepped objects carry
 * state from one sample to the next, so each signal needs its own object, fed in playing order.
 * Most buffer functions change their signal in place, while Normalised and ToInt16 return a new
 * one. ToInt16 belongs at the end of the chain, because it rescales to the requested peak whatever
 * the levels were before.
 */
#include "platform/Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sc::synth {

// Keeps the filter's state, so the cutoff may change mid-signal. 1000 Hz at 44100 gives a_ of
// about 0.133; 0 or less gives 0, which freezes the low-pass output.
void TOnePole::SetCutoff(double cutoff) {
  a_ = static_cast<float>(1.0 - std::exp(-2.0 * std::numbers::pi * std::max(cutoff, 0.0) / rate_));
}

void TFilter::Set(double cutoff, double q) {
  // The tangent below runs off to infinity at half the sample rate, so the cutoff stops just short
  // of it.
  double fc = std::clamp(cutoff, 1.0, 0.49 * rate_);
  g_ = std::tan(std::numbers::pi * fc / rate_);
  k_ = 1.0 / std::max(q, 0.05);
  a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
  a2_ = g_ * a1_;
  a3_ = g_ * a2_;
}

TAttackDecay::TAttackDecay(double attack, double tau, int32_t rate)
    : rise_(attack > 0.0 ? 1.0 / (attack * rate) : 0.0),
      factor_(std::exp(-1.0 / (tau * rate))),
      value_(attack > 0.0 ? 0.0 : 1.0),
      rising_(attack > 0.0) {}

TGlide::TGlide(double from, double to, double tau, int32_t rate)
    : to_(to), offset_(from - to), factor_(std::exp(-1.0 / (tau * rate))) {}

TReverb::TReverb(float feedback, float damping, int32_t rate) : feedback_(feedback), damping_(damping) {
  // Mutually prime lengths (in samples at 22.05 kHz) so the echoes do not pile up into a tone.
  constexpr int64_t kTuningRate = 22050;
  // At 44100 Hz the 558 becomes 1116. At least one sample is kept because Process reads the buffer
  // before writing it.
  for (int32_t length : {558, 594, 639, 678})
    combs_.push_back({std::vector<float>(std::max<int64_t>(1, length * int64_t{rate} / kTuningRate), 0.0f)});
  for (int32_t length : {278, 113})
    allPasses_.push_back({std::vector<float>(std::max<int64_t>(1, length * int64_t{rate} / kTuningRate), 0.0f)});
}

float TReverb::Process(float x) {
  float sum = 0.0f;
  for (TLine& c : combs_) {
    float out = c.Buffer[c.At];
    // Low-passing inside the feedback path makes high frequencies die away sooner with every round
    // trip.
    c.Store = out * (1.0f - damping_) + c.Store * damping_;
    c.Buffer[c.At] = x + c.Store * feedback_;
    if (++c.At == c.Buffer.size()) c.At = 0;
    sum += out;
  }
  float y = 0.25f * sum;
  for (TLine& a : allPasses_) {
    float delayed = a.Buffer[a.At];
    a.Buffer[a.At] = y + 0.5f * delayed;
    if (++a.At == a.Buffer.size()) a.At = 0;
    y = delayed - y;
  }
  return y;
}

double TAdsr::At(double t, double duration) const {
  auto held = [this](double u) {
    if (u < Attack) return u / Attack;
    u -= Attack;
    if (u < DecayTime) return 1.0 - (1.0 - Sustain) * (u / DecayTime);
    return Sustain;
  };
  if (t < 0.0) return 0.0;
  if (t < duration) return held(t);
  double r = t - duration;
  // Also keeps a zero Release from reaching the division below. A note shorter than its attack
  // releases from the level it reached: with the defaults, duration 0.005 gives 0.5.
  if (r >= Release) return 0.0;
  // Cosine release: no corner at the end of the note.
  return held(duration) * 0.5 * (1.0 + std::cos(std::numbers::pi * r / Release));
}

namespace {
// Pade approximation of tanh: the same smooth knee at a fraction of the cost.
float Saturate(float x) {
  // At 3 the fraction is exactly 1 (108 / 108); beyond that it would keep growing.
  x = std::clamp(x, -3.0f, 3.0f);
  return x * (27.0f + x * x) / (27.0f + 9.0f * x * x);
}
}  // namespace

void SoftClip(TSignal& signal, float drive) {
  float norm = 1.0f / Saturate(drive);
  for (float& v : signal) v = Saturate(drive * v) * norm;
}

void MixInto(TSignal& dst, const TSignal& src, int64_t offset, float gain) {
  if (offset < 0) offset = 0;
  if (dst.size() < offset + src.size()) dst.resize(offset + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[offset + i] += gain * src[i];
}

void MixWrapped(TSignal& dst, const TSignal& src, int64_t offset, float gain) {
  int64_t n = static_cast<int64_t>(dst.size());
  if (n == 0) return;
  // The second modulo brings negative offsets into range: -3 in a loop of 10 starts at 7.
  int64_t at = ((offset % n) + n) % n;
  for (float v : src) {
    dst[at] += gain * v;
    if (++at == n) at = 0;
  }
}

void Fade(TSignal& signal, int64_t fadeIn, int64_t fadeOut) {
  int64_t n = static_cast<int64_t>(signal.size());
  fadeIn = std::min(fadeIn, n);
  fadeOut = std::min(fadeOut, n);
  for (int64_t i = 0; i < fadeIn; ++i)
    signal[i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * i / fadeIn));
  for (int64_t i = 0; i < fadeOut; ++i)
    signal[n - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * i / fadeOut));
}

void AddRoomLooped(TSignal& loop, float wet, TReverb room) {
  // An empty loop would never advance the settling count below.
  if (loop.empty()) return;
  // Far longer than the room rings, so the kept pass hears a settled room.
  const size_t settle = static_cast<size_t>(4 * kRate);
  for (size_t heard = 0; heard < settle; heard += loop.size())
    for (float v : loop) room.Process(v);
  for (float& v : loop) v += wet * room.Process(v);
}

void AddEcho(TSignal& signal, double delaySeconds, float gain, double cutoff, int32_t rate) {
  // The copy is taken first, so the echo holds only the dry signal and repeats once.
  TSignal echo = signal;
  TOnePole dark(cutoff, rate);
  for (float& v : echo) v = dark.LowPass(v);
  MixInto(signal, echo, SamplesFor(delaySeconds, rate), gain);
}

TSignal Normalised(TSignal signal) {
  float loudest = 0.0f;
  for (float v : signal) loudest = std::max(loudest, std::fabs(v));
  if (loudest > 0.0f) {
    float scale = 1.0f / loudest;
    for (float& v : signal) v *= scale;
  }
  return signal;
}

std::vector<int16_t> ToInt16(const TSignal& signal, double peak) {
  float loudest = 0.0f;
  for (float v : signal) loudest = std::max(loudest, std::fabs(v));
  std::vector<int16_t> out(signal.size(), 0);
  if (loudest <= 0.0f) return out;
  // With peak 0.5 and loudest 0.5 the scale is 32767, so -0.25 becomes -8192.
  double scale = std::clamp(peak, 0.0, 1.0) * 32767.0 / loudest;
  for (size_t i = 0; i < signal.size(); ++i)
    out[i] = static_cast<int16_t>(std::clamp(std::lrint(signal[i] * scale), -32767L, 32767L));
  return out;
}

}  // namespace sc::synth
