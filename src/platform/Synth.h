#pragma once
// Small synthesis building blocks for the game's sound effects and music:
// noise, band-limited oscillators, filters, envelopes, mixing and the final
// conversion to 16-bit samples.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace sc::synth {

constexpr int32_t kRate = 44100;

// A mono signal in floating point, nominally within [-1, 1].
using TSignal = std::vector<float>;

inline int64_t SamplesFor(double seconds, int32_t rate = kRate) {
  return static_cast<int64_t>(seconds * rate + 0.5);
}

// Each sound owns its own generator so that making sounds never disturbs the
// game's shared one and always gives the same samples (xorshift32).
class TNoise {
public:
  explicit TNoise(uint32_t seed) : state_(seed ? seed : 0x9E3779B9u) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform in [-1, 1).
  float White() { return static_cast<float>(Next() / 2147483648.0 - 1.0); }
  // Uniform in [lo, hi).
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() / 4294967296.0); }

private:
  uint32_t state_;
};

namespace detail {

// Smooths the step of a saw or square edge over one sample on either side.
inline double PolyBlep(double t, double dt) {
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

// sin(2 pi t) for t in [0, 1): odd polynomial on the quarter wave, error below 1e-6.
inline double SineOfTurn(double t) {
  double x = t < 0.5 ? t : t - 1.0;  // -0.5 .. 0.5
  if (x > 0.25) x = 0.5 - x;         // fold onto -0.25 .. 0.25
  else if (x < -0.25) x = -0.5 - x;
  double a = 2.0 * std::numbers::pi * x;  // -pi/2 .. pi/2
  double a2 = a * a;
  return a * (1.0 + a2 * (-1.0 / 6 + a2 * (1.0 / 120 + a2 * (-1.0 / 5040 + a2 * (1.0 / 362880 - a2 / 39916800)))));
}

}  // namespace detail

enum class TWave { Sine, Triangle, Saw, Square };

// Phase-accumulating oscillator; saw and square edges are smoothed (polyBLEP)
// so that high notes do not alias. Stepped inline: it runs for every sample of every note.
class TOscillator {
public:
  explicit TOscillator(TWave wave, double phase = 0.0, int32_t rate = kRate)
      : wave_(wave), phase_(phase), rate_(rate) {}
  // Returns the current sample and advances by one sample at the given frequency.
  float Next(double frequency) {
    double dt = std::clamp(frequency / rate_, 0.0, 0.5);
    double t = phase_;
    double v = 0.0;
    switch (wave_) {
      case TWave::Sine:
        v = detail::SineOfTurn(t);
        break;
      case TWave::Triangle:
        v = t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
        break;
      case TWave::Saw:
        v = 2.0 * t - 1.0 - detail::PolyBlep(t, dt);
        break;
      case TWave::Square: {
        double shifted = t + 0.5;
        if (shifted >= 1.0) shifted -= 1.0;
        v = (t < 0.5 ? 1.0 : -1.0) + detail::PolyBlep(t, dt) - detail::PolyBlep(shifted, dt);
        break;
      }
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return static_cast<float>(v);
  }

private:
  TWave wave_;
  double phase_;  // 0..1
  int32_t rate_;
};

// One-pole low-pass; the high-pass is what the low-pass leaves out.
class TOnePole {
public:
  explicit TOnePole(double cutoff, int32_t rate = kRate) : rate_(rate) { SetCutoff(cutoff); }
  void SetCutoff(double cutoff);
  float LowPass(float x) { return state_ += a_ * (x - state_); }
  float HighPass(float x) { return x - LowPass(x); }

private:
  int32_t rate_;
  float a_ = 1.0f;
  float state_ = 0.0f;
};

struct TFilterOutput {
  float Low, Band, High;
};

// State-variable filter (trapezoidal), stable while its cutoff sweeps every sample.
class TFilter {
public:
  explicit TFilter(double cutoff = 1000.0, double q = 0.707, int32_t rate = kRate) : rate_(rate) { Set(cutoff, q); }
  void Set(double cutoff, double q);
  TFilterOutput Process(float x) {
    double v3 = x - ic2_;
    double v1 = a1_ * ic1_ + a2_ * v3;
    double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {static_cast<float>(v2), static_cast<float>(v1), static_cast<float>(x - k_ * v1 - v2)};
  }
  float LowPass(float x) { return Process(x).Low; }
  float BandPass(float x) { return Process(x).Band; }
  float HighPass(float x) { return Process(x).High; }

private:
  int32_t rate_;
  double g_ = 0.0, k_ = 1.0, a1_ = 0.0, a2_ = 0.0, a3_ = 0.0;
  double ic1_ = 0.0, ic2_ = 0.0;
};

// Linear rise over `attack` seconds, then exponential fall with time constant
// `tau` (exp(-t / tau)); stepped once per sample, cheaply.
class TAttackDecay {
public:
  TAttackDecay(double attack, double tau, int32_t rate = kRate);
  float Next() {
    float v = static_cast<float>(value_);
    if (rising_) {
      value_ += rise_;
      if (value_ >= 1.0) {
        value_ = 1.0;
        rising_ = false;
      }
    } else {
      value_ *= factor_;
    }
    return v;
  }

private:
  double rise_;  // per sample; 0 = starts at full level
  double factor_;
  double value_;
  bool rising_;
};

// Exponential glide from `from` toward `to` with time constant `tau`, stepped once per sample.
class TGlide {
public:
  TGlide(double from, double to, double tau, int32_t rate = kRate);
  double Next() {
    double v = to_ + offset_;
    offset_ *= factor_;
    return v;
  }

private:
  double to_, offset_, factor_;
};

// A small room (parallel damped combs into series all-passes); returns the reverberation only.
class TReverb {
public:
  explicit TReverb(float feedback = 0.78f, float damping = 0.3f, int32_t rate = kRate);
  float Process(float x);

private:
  struct TLine {
    std::vector<float> Buffer;
    size_t At = 0;
    float Store = 0.0f;
  };
  std::vector<TLine> combs_, allPasses_;
  float feedback_, damping_;
};

// A held note: rise, fall to the sustain level, hold while the note lasts, then release.
struct TAdsr {
  double Attack = 0.01, DecayTime = 0.1, Sustain = 0.7, Release = 0.1;
  double At(double t, double duration) const;
  double Length(double duration) const { return duration + Release; }
};

// tanh-like saturation in place (drive up to 3); a full-scale sample stays at full scale.
void SoftClip(TSignal& signal, float drive);

// Adds `gain * src` into `dst` starting at `offset`, growing `dst` as needed.
void MixInto(TSignal& dst, const TSignal& src, int64_t offset, float gain = 1.0f);
// Adds `gain * src` into `dst` starting at `offset`, wrapping past the end to
// the start: what sounds across the end of a loop carries on at its beginning.
void MixWrapped(TSignal& dst, const TSignal& src, int64_t offset, float gain = 1.0f);
// Raised-cosine fade-in over the first `fadeIn` samples and fade-out over the last `fadeOut`.
void Fade(TSignal& signal, int64_t fadeIn, int64_t fadeOut);
// Adds the room to a loop as it sounds when played over and over: the reverb
// hears the loop repeated until its own tail has died away before the kept
// pass, so the start already carries the echo of the end.
void AddRoomLooped(TSignal& loop, float wet, TReverb room = TReverb());
// Adds a delayed, darkened copy of the signal to itself (an outdoor echo), growing it by the delay.
void AddEcho(TSignal& signal, double delaySeconds, float gain, double cutoff, int32_t rate = kRate);

// Scaled so the loudest sample is 1, for mixing layers by their relative peaks; silence stays silent.
TSignal Normalised(TSignal signal);

// Scales the signal so its loudest sample reaches `peak` of full scale (0 < peak <= 1)
// and converts it; nothing is clipped. A silent signal stays silent.
std::vector<int16_t> ToInt16(const TSignal& signal, double peak);

}  // namespace sc::synth
