#include "shell/SoundEffects.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>

#include "platform/Synth.h"

namespace sc {

namespace {

using synth::Normalised;
using synth::TFilter;
using synth::TNoise;
using synth::TOnePole;
using synth::TOscillator;
using synth::TSignal;
using synth::TWave;

constexpr double kDt = 1.0 / synth::kRate;
// Swept filters are retuned every this many samples: inaudible, and far cheaper.
constexpr size_t kControl = 16;

double TimeOf(int64_t i) { return static_cast<double>(i) * kDt; }

// A smooth random wobble in [-1, 1]: new targets at `rate` per second, eased between.
class TWobble {
public:
  TWobble(TNoise& noise, double rate) : noise_(noise), step_(rate * kDt), from_(noise.White()), to_(noise.White()) {}
  float Next() {
    double ease = phase_ * phase_ * (3.0 - 2.0 * phase_);
    float v = static_cast<float>(from_ + (to_ - from_) * ease);
    phase_ += step_;
    if (phase_ >= 1.0) {
      phase_ -= 1.0;
      from_ = to_;
      to_ = noise_.White();
    }
    return v;
  }

private:
  TNoise& noise_;
  double step_;
  double phase_ = 0.0;
  float from_, to_;
};

// The air-splitting edge of a shot or blast: bright noise gone within milliseconds.
TSignal Crack(TNoise& noise, double seconds, double highPass, double tau) {
  TSignal s(synth::SamplesFor(seconds));
  TFilter hp(highPass, 0.8);
  synth::TAttackDecay env(0.0, tau);
  for (float& v : s) v = hp.HighPass(noise.White()) * env.Next();
  return Normalised(s);
}

// The body of a blast: noise whose brightness falls away as it decays.
TSignal Blast(TNoise& noise, double seconds, double cutoffFrom, double cutoffTo, double sweepTau, double attack,
              double tau) {
  TSignal s(synth::SamplesFor(seconds));
  TFilter lp1, lp2;
  synth::TGlide cutoff(cutoffFrom, cutoffTo, sweepTau);
  synth::TAttackDecay env(attack, tau);
  for (size_t i = 0; i < s.size(); ++i) {
    double fc = cutoff.Next();
    if (i % kControl == 0) {
      lp1.Set(fc, 0.7);
      lp2.Set(fc, 0.7);
    }
    s[i] = lp2.LowPass(lp1.LowPass(noise.White())) * env.Next();
  }
  return Normalised(s);
}

// The chest-felt part: a sine dropping in pitch.
TSignal Thump(double seconds, double fromHz, double toHz, double glideTau, double tau) {
  TSignal s(synth::SamplesFor(seconds));
  TOscillator sine(TWave::Sine);
  synth::TGlide pitch(fromHz, toHz, glideTau);
  synth::TAttackDecay env(0.002, tau);
  for (float& v : s) v = sine.Next(pitch.Next()) * env.Next();
  return Normalised(s);
}

// A low rolling tail: deep noise swelling and sagging at random.
TSignal Rumble(TNoise& noise, double seconds, double cutoff, double attack, double tau, double wobbleRate) {
  TSignal s(synth::SamplesFor(seconds));
  TFilter lp1(cutoff, 0.7), lp2(cutoff, 0.7);
  TWobble wobble(noise, wobbleRate);
  synth::TAttackDecay env(attack, tau);
  for (float& v : s) v = lp2.LowPass(lp1.LowPass(noise.White())) * (0.65f + 0.35f * wobble.Next()) * env.Next();
  return Normalised(s);
}

// A short tuned knock of filtered noise (a bark, a clank, a piece of debris).
TSignal Knock(TNoise& noise, double seconds, double centre, double q, double attack, double tau) {
  TSignal s(synth::SamplesFor(seconds));
  TFilter bp(centre, q);
  synth::TAttackDecay env(attack, tau);
  for (float& v : s) v = bp.BandPass(noise.White()) * env.Next();
  return Normalised(s);
}

// Struck metal: a few inharmonic partials, the higher ones dying sooner.
TSignal Ring(TNoise& noise, double seconds, double base, const std::vector<double>& ratios) {
  TSignal s(synth::SamplesFor(seconds));
  for (size_t p = 0; p < ratios.size(); ++p) {
    double f = base * ratios[p] * noise.Uniform(0.995, 1.005);
    double tau = 0.17 / (1.0 + 0.45 * p);
    double amp = 1.0 / (1.0 + 0.3 * p);
    TOscillator sine(TWave::Sine, noise.Uniform(0.0, 1.0));
    synth::TAttackDecay env(0.0005, tau);
    for (float& v : s) v += static_cast<float>(amp * sine.Next(f) * env.Next());
  }
  return Normalised(s);
}

// Sparse little pops scattered over a span, fading as they go.
TSignal Crackle(TNoise& noise, double seconds, int32_t count, double from, double to) {
  TSignal s(synth::SamplesFor(seconds));
  for (int32_t n = 0; n < count; ++n) {
    double at = from + (to - from) * std::pow(noise.Uniform(0.0, 1.0), 1.5);
    double level = noise.Uniform(0.3, 1.0) * (1.0 - 0.8 * (at - from) / (to - from));
    double centre = noise.Uniform(1500.0, 5000.0);
    double tau = noise.Uniform(0.002, 0.006);
    synth::MixInto(s, Knock(noise, 0.03, centre, 1.5, 0.0003, tau), synth::SamplesFor(at), static_cast<float>(level));
  }
  return Normalised(s);
}

struct TLayer {
  TSignal Signal;
  float Gain;
  double At = 0.0;  // seconds
};

// Mixes the layers, saturates for weight and fades the ends so nothing clicks.
TSignal Finish(const std::vector<TLayer>& layers, float drive, double fadeInSeconds, double fadeOutSeconds) {
  TSignal s;
  for (const TLayer& layer : layers) synth::MixInto(s, layer.Signal, synth::SamplesFor(layer.At), layer.Gain);
  s = Normalised(s);
  synth::SoftClip(s, drive);
  synth::Fade(s, synth::SamplesFor(fadeInSeconds), synth::SamplesFor(fadeOutSeconds));
  return s;
}

// A big deep boom with a long rolling tail.
TSignal Baku(TNoise& noise) {
  return Finish({{Crack(noise, 0.08, 1800.0, 0.012), 0.45f},
                 {Blast(noise, 1.6, 2400.0, 170.0, 0.25, 0.004, 0.35), 1.0f},
                 {Thump(1.0, 95.0, 32.0, 0.18, 0.3), 0.9f},
                 {Rumble(noise, 2.6, 110.0, 0.06, 0.8, 7.0), 0.75f}},
                1.8f, 0.001, 0.25);
}

// A sharper, brighter explosion.
TSignal Explosion(TNoise& noise) {
  return Finish({{Crack(noise, 0.05, 2500.0, 0.006), 0.7f},
                 {Blast(noise, 1.2, 4500.0, 350.0, 0.12, 0.002, 0.18), 1.0f},
                 {Thump(0.5, 140.0, 50.0, 0.08, 0.12), 0.7f},
                 {Crackle(noise, 1.1, 30, 0.05, 0.9), 0.3f},
                 {Rumble(noise, 1.4, 180.0, 0.02, 0.35, 11.0), 0.45f}},
                1.5f, 0.001, 0.15);
}

// Guns repeat every 96 to 176 ms on two voices, so every round is over
// within about a tenth of a second: a voice is free again before it is
// needed and overlapping rounds do not smear into a hiss.

// One rifle-calibre round: a dry, bright crack and a small muzzle puff.
TSignal Cal30(TNoise& noise) {
  return Finish({{Crack(noise, 0.03, 2600.0, 0.003), 1.0f},
                 {Knock(noise, 0.06, 1900.0, 1.4, 0.0004, 0.009), 0.6f},
                 {Blast(noise, 0.08, 3200.0, 1000.0, 0.015, 0.0008, 0.014), 0.35f}},
                2.0f, 0.0005, 0.025);
}

// One heavy machine-gun round: a lower crack with a short punch of body.
TSignal Cal50(TNoise& noise) {
  return Finish({{Crack(noise, 0.04, 1600.0, 0.004), 0.9f},
                 {Blast(noise, 0.12, 2600.0, 500.0, 0.02, 0.001, 0.024), 1.0f},
                 {Thump(0.12, 150.0, 75.0, 0.02, 0.028), 0.85f}},
                2.2f, 0.0005, 0.035);
}

// A cannon round: a hard crack with a throaty bark and a deep thud under it.
TSignal Cannon20(TNoise& noise) {
  return Finish({{Crack(noise, 0.04, 1100.0, 0.005), 0.4f},
                 {Knock(noise, 0.16, 220.0, 2.5, 0.001, 0.03), 0.9f},
                 {Blast(noise, 0.16, 1200.0, 200.0, 0.03, 0.001, 0.032), 0.8f},
                 {Thump(0.16, 90.0, 42.0, 0.03, 0.04), 1.0f}},
                2.5f, 0.0005, 0.05);
}

// A bullet striking metal: a click, a short clank and a ringing ping.
TSignal Kan(TNoise& noise) {
  return Finish({{Crack(noise, 0.01, 3000.0, 0.0015), 0.8f},
                 {Ring(noise, 0.5, 1320.0, {1.0, 1.593, 2.136, 2.296, 2.653, 3.156}), 0.8f},
                 {Knock(noise, 0.08, 700.0, 3.0, 0.0005, 0.02), 0.4f}},
                1.2f, 0.0003, 0.08);
}

// A rocket leaving the tube: ignition pop, then a rushing roar that recedes.
TSignal Bazooka(TNoise& noise) {
  const double seconds = 1.3;
  TSignal roar(synth::SamplesFor(seconds));
  TFilter bp;
  TWobble motor(noise, 60.0);
  synth::TGlide recede(2600.0, 650.0, 0.45);
  synth::TAttackDecay env(0.05, 0.45);
  for (size_t i = 0; i < roar.size(); ++i) {
    double t = TimeOf(i);
    // Rising while it leaves the tube, then falling as it flies off.
    double centre = t < 0.12 ? 500.0 * std::pow(2600.0 / 500.0, t / 0.12) : recede.Next();
    if (i % kControl == 0) bp.Set(centre, 1.5);
    roar[i] = bp.BandPass(noise.White()) * (0.75f + 0.25f * motor.Next()) * env.Next();
  }
  TSignal hiss(synth::SamplesFor(0.9));
  TFilter hp(4000.0, 0.7);
  synth::TAttackDecay hissEnv(0.03, 0.25);
  for (float& v : hiss) v = hp.HighPass(noise.White()) * hissEnv.Next();
  return Finish({{Crack(noise, 0.05, 1500.0, 0.008), 0.8f},
                 {Thump(0.15, 180.0, 90.0, 0.03, 0.04), 0.6f},
                 {Normalised(roar), 1.0f, 0.01},
                 {Normalised(hiss), 0.3f, 0.01}},
                1.3f, 0.001, 0.2);
}

// A bomb let go: the clack of the release, then a short whistle sliding down
// as it falls away and fades.
TSignal BombDrop(TNoise& noise) {
  const double start = 0.07, seconds = 0.95;
  TSignal whistle(synth::SamplesFor(seconds));
  TOscillator tone(TWave::Sine), vibrato(TWave::Sine);
  TFilter air;
  TOnePole dull(3000.0);
  for (size_t i = 0; i < whistle.size(); ++i) {
    double u = TimeOf(i) / seconds;
    double pitch = 2300.0 * std::pow(900.0 / 2300.0, u * std::sqrt(u));
    double f = pitch * (1.0 + 0.006 * vibrato.Next(5.5));
    if (i % kControl == 0) air.Set(f, 6.0);
    double swell = std::min(1.0, u / 0.2) * (1.0 - 0.6 * u);
    float white = noise.White();
    whistle[i] = static_cast<float>(swell * (tone.Next(f) + 0.06 * air.BandPass(white) + 0.08 * dull.LowPass(white)));
  }
  return Finish({{Knock(noise, 0.05, 650.0, 4.0, 0.0003, 0.01), 0.9f},
                 {Ring(noise, 0.08, 1700.0, {1.0, 1.47, 2.09}), 0.35f, 0.004},
                 {Thump(0.07, 170.0, 110.0, 0.02, 0.015), 0.5f},
                 {Normalised(whistle), 0.55f, start}},
                1.2f, 0.0005, 0.2);
}

// Something giving way: a crunching collapse, a thud and debris clattering down.
TSignal Destroyed(TNoise& noise) {
  TSignal crunch(synth::SamplesFor(1.0));
  TFilter lp(1800.0, 0.8);
  float grain = 1.0f;
  int64_t grainLeft = 0;
  synth::TAttackDecay env(0.003, 0.18);
  for (float& v : crunch) {
    // Breaking material comes in bursts, not as a steady hiss.
    if (grainLeft-- <= 0) {
      grain = static_cast<float>(noise.Uniform(0.15, 1.0));
      grainLeft = synth::SamplesFor(noise.Uniform(0.008, 0.025));
    }
    v = lp.LowPass(noise.White()) * grain * env.Next();
  }
  TSignal debris;
  for (int32_t n = 0; n < 28; ++n) {
    double at = 0.08 + 1.4 * std::pow(noise.Uniform(0.0, 1.0), 1.6);
    double level = noise.Uniform(0.4, 1.0) * (1.0 - 0.6 * at / 1.5);
    TSignal piece;
    if (n % 3 == 0) {
      double base = noise.Uniform(900.0, 2200.0);
      piece = Ring(noise, 0.12, base, {1.0, 1.47});
    } else {
      double centre = noise.Uniform(700.0, 4200.0);
      double q = noise.Uniform(3.0, 8.0);
      double tau = noise.Uniform(0.006, 0.025);
      piece = Knock(noise, 0.1, centre, q, 0.0005, tau);
    }
    synth::MixInto(debris, piece, synth::SamplesFor(at), static_cast<float>(level));
  }
  return Finish({{Normalised(crunch), 1.0f},
                 {Thump(0.5, 90.0, 45.0, 0.06, 0.15), 0.8f},
                 {Blast(noise, 0.8, 1500.0, 200.0, 0.1, 0.003, 0.2), 0.6f},
                 {Rumble(noise, 1.5, 150.0, 0.01, 0.4, 9.0), 0.3f},
                 {Normalised(debris), 0.55f}},
                1.6f, 0.001, 0.12);
}

// A tank gun: a sharp report, a heavy boom and its echo off the terrain.
TSignal TankHou(TNoise& noise) {
  TSignal s = Finish({{Crack(noise, 0.05, 1800.0, 0.004), 0.6f},
                      {Blast(noise, 1.0, 2400.0, 200.0, 0.07, 0.001, 0.16), 1.0f},
                      {Thump(0.8, 85.0, 34.0, 0.09, 0.22), 1.0f},
                      {Rumble(noise, 1.9, 130.0, 0.03, 0.45, 8.0), 0.5f}},
                     2.0f, 0.0005, 0.3);
  synth::AddEcho(s, 0.23, 0.28f, 900.0);
  synth::Fade(s, 0, synth::SamplesFor(0.2));
  return s;
}

struct TEffectRecipe {
  const char* Name;
  int32_t VoiceCount;
  uint32_t Seed;
  double Peak;  // share of full scale: the rapid small shots sit under the blasts
  TSignal (*Make)(TNoise&);
};

// Several effects sound at once on the mixer: even the loudest stays near half of full scale.
constexpr TEffectRecipe kEffects[] = {
    {"baku", 1, 0x6261u, 0.55, Baku},
    {"Explosion", 2, 0x4578u, 0.53, Explosion},
    {"30cal", 2, 0x3330u, 0.37, Cal30},
    {"50cal", 2, 0x3530u, 0.43, Cal50},
    {"kan", 2, 0x6b61u, 0.33, Kan},
    {"bazooka", 1, 0x627au, 0.45, Bazooka},
    {"bomb_drop", 0, 0x626du, 0.36, BombDrop},
    {"destroyed", 0, 0x6465u, 0.51, Destroyed},
    {"tank_hou", 2, 0x7461u, 0.54, TankHou},
    {"20mm", 2, 0x3230u, 0.48, Cannon20},
};

TSoundEffect Make(const TEffectRecipe& recipe) {
  TNoise noise(recipe.Seed);
  TSoundEffect effect;
  effect.Sound.Name = recipe.Name;
  effect.Sound.Rate = synth::kRate;
  effect.Sound.Channels = 1;
  effect.Sound.Samples = synth::ToInt16(recipe.Make(noise), recipe.Peak);
  effect.Sound.Looped = false;
  effect.VoiceCount = recipe.VoiceCount;
  return effect;
}

}  // namespace

std::vector<TSoundEffect> MakeSoundEffects() {
  // Each effect has its own generator, so they are made side by side to keep
  // start-up short; where no thread can be had, one runs after the other.
  std::vector<std::future<TSoundEffect>> jobs;
  for (const TEffectRecipe& recipe : kEffects)
    jobs.push_back(std::async(std::launch::async | std::launch::deferred, Make, std::cref(recipe)));
  std::vector<TSoundEffect> effects;
  for (std::future<TSoundEffect>& job : jobs) effects.push_back(job.get());
  return effects;
}

void LoadSoundEffects(TDXWaveList& list) {
  list.Clear();
  for (const TSoundEffect& effect : MakeSoundEffects()) list.Add(effect.Sound, effect.VoiceCount);
}

}  // namespace sc
