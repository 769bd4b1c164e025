// The synthesis primitives, the ten built-in sound effects and the looped music.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Archive.h"
#include "platform/DXSound.h"
#include "platform/Numbers.h"
#include "platform/Synth.h"
#include "shell/SoundEffects.h"

using namespace sc;
using namespace sc::synth;

namespace {

// Measures sound by numbers instead of by ear: level as RMS or peak, pitch and brightness as the
// rate of zero crossings. The primitives are fed known tones, impulses and constants whose results
// can be worked out by hand. The effects are built once for their suite and then checked for
// length, loudness, clean ends and pitch relative to each other. The music is read from the game's
// archive and examined mostly around its loop point, where the last frame meets the first.
constexpr double kPi = 3.14159265358979323846;

// Level over the half-open range from..to, with the end clamped to the data. An empty range gives
// 0 instead of a division by zero, which lets callers ask for the remainder of a sound that may
// already be over. Summing in double keeps squared 16-bit samples from overflowing.
template <typename T>
double Rms(const std::vector<T>& s, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  if (to <= from) return 0.0;
  double sum = 0.0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// Samples are widened before the sign is dropped, so -32768 counts as 32768.
int32_t Peak(const std::vector<int16_t>& s) {
  int32_t peak = 0;
  for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int32_t>(v)));
  return peak;
}

// Sign changes per second, halved: the frequency of a tone, the brightness of a noise.
double CrossingRate(const std::vector<int16_t>& s, double fromSeconds, double toSeconds, int32_t rate) {
  // Only the end is clamped. The start must lie inside the sound, because the unsigned difference
  // to - from is used as the length.
  size_t from = static_cast<size_t>(fromSeconds * rate);
  size_t to = std::min(s.size(), static_cast<size_t>(toSeconds * rate));
  int32_t crossings = 0;
  for (size_t i = from + 1; i < to; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  // A tone crosses zero twice a cycle: 440 Hz gives about 880 crossings in one second, and halving
  // returns 440.
  return crossings / (static_cast<double>(to - from) / rate) / 2.0;
}

TSignal Tone(double hz, double seconds) {
  TSignal s(SamplesFor(seconds));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(std::sin(2.0 * kPi * hz * i / kRate));
  return s;
}

std::vector<int16_t> ToSamples(const TSignal& s) {
  std::vector<int16_t> out;
  // The factor leaves room above full level: an oscillator peak of 1.15 becomes 11500, well inside
  // 16 bits.
  for (float v : s) out.push_back(static_cast<int16_t>(std::lround(v * 10000.0f)));
  return out;
}

}  // namespace

// --- primitives -------------------------------------------------------------

TEST(Synth, NoiseIsRepeatableBoundedAndCentred) {
  TNoise a(7), b(7), c(8);
  bool differs = false;
  double sum = 0.0;
  // All three generators advance together, one draw a pass, so a and b are compared at the same
  // point of their streams and c differs through its seed alone.
  for (int i = 0; i < 20000; ++i) {
    float x = a.White();
    ASSERT_EQ(x, b.White());
    ASSERT_GE(x, -1.0f);
    ASSERT_LT(x, 1.0f);
    if (x != c.White()) differs = true;
    sum += x;
  }
  EXPECT_TRUE(differs) << "different seeds give different noise";
  EXPECT_NEAR(sum / 20000.0, 0.0, 0.02);
  TNoise zero(0);
  EXPECT_NE(zero.Next(), 0u) << "a zero seed must not stick at zero";
  for (int i = 0; i < 1000; ++i) {
    double u = a.Uniform(3.0, 5.0);
    ASSERT_GE(u, 3.0);
    ASSERT_LT(u, 5.0);
  }
}

TEST(Synth, OscillatorsPlayTheirFrequencyWithinRange) {
  for (TWave wave : {TWave::Sine, TWave::Triangle, TWave::Saw, TWave::Square}) {
    for (double hz : {110.0, 440.0, 2000.0}) {
      TOscillator osc(wave, 0.1);
      // One full second of samples, so the crossing rate is taken over many cycles even at 110 Hz.
      TSignal s(kRate);
      for (float& v : s) v = osc.Next(hz);
      float top = *std::max_element(s.begin(), s.end()), bottom = *std::min_element(s.begin(), s.end());
      EXPECT_LE(top, 1.15f) << static_cast<int>(wave) << " at " << hz;
      EXPECT_GE(bottom, -1.15f) << static_cast<int>(wave) << " at " << hz;
      // The swing must cover most of the range from -1 to 1, which rules out a silent or one-sided
      // wave that would pass the two limits above.
      EXPECT_GT(top - bottom, 1.5f) << static_cast<int>(wave) << " at " << hz;
      // The tolerance is one percent plus 1 Hz: 2.1 Hz at 110 and 21 Hz at 2000.
      EXPECT_NEAR(CrossingRate(ToSamples(s), 0.0, 1.0, kRate), hz, hz * 0.01 + 1.0)
          << static_cast<int>(wave) << " at " << hz;
    }
  }
  // A quarter turn is the sine's crest, so the first value must be 1. This also shows that Next
  // returns the current phase before it advances.
  TOscillator sine(TWave::Sine, 0.25);
  EXPECT_NEAR(sine.Next(100.0), 1.0f, 1e-5f) << "the phase is a fraction of a turn";
}

TEST(Synth, FiltersPassTheirBandAndStopTheRest) {
  struct Case {
    const char* kind;
    double cutoff, toneHz;
    bool passes;
  };
  for (Case c : {Case{"low", 1000.0, 100.0, true}, {"low", 500.0, 5000.0, false}, {"high", 1000.0, 8000.0, true},
                 {"high", 3000.0, 100.0, false}, {"band", 1000.0, 1000.0, true}, {"band", 1000.0, 8000.0, false},
                 {"band", 1000.0, 60.0, false}, {"onepole-low", 200.0, 50.0, true},
                 {"onepole-low", 200.0, 6000.0, false}, {"onepole-high", 2000.0, 8000.0, true},
                 {"onepole-high", 2000.0, 40.0, false}}) {
    std::string kind = c.kind;
    // Filters carry state from sample to sample, so each case gets fresh ones.
    TFilter svf(c.cutoff, 0.707);
    TOnePole pole(c.cutoff);
    TSignal in = Tone(c.toneHz, 0.5), out(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
      if (kind == "low") out[i] = svf.LowPass(in[i]);
      else if (kind == "high") out[i] = svf.HighPass(in[i]);
      else if (kind == "band") out[i] = svf.BandPass(in[i]);
      else if (kind == "onepole-low") out[i] = pole.LowPass(in[i]);
      else out[i] = pole.HighPass(in[i]);
    }
    // Judged after the filter has settled.
    double gain = Rms(out, in.size() / 2) / Rms(in, in.size() / 2);
    // Apart from the band-pass at its centre, each tone lies at least a factor of four from the
    // cutoff. The wide gap between 0.6 and 0.2 therefore tests which side passes, not the exact
    // slope.
    if (c.passes) EXPECT_GT(gain, 0.6) << kind << " " << c.cutoff << " with " << c.toneHz << " Hz";
    else EXPECT_LT(gain, 0.2) << kind << " " << c.cutoff << " with " << c.toneHz << " Hz";
  }
}

TEST(Synth, EnvelopesRiseFallAndGlideOnTime) {
  // The attack is a straight line, half way up at half its time. The decay is exponential, down to
  // about 0.37 after one time constant and 0.05 after three.
  TAttackDecay env(0.01, 0.1);
  int64_t attack = SamplesFor(0.01), tau = SamplesFor(0.1);
  std::vector<float> curve;
  for (int64_t i = 0; i < attack + 3 * tau; ++i) curve.push_back(env.Next());
  EXPECT_EQ(curve[0], 0.0f);
  EXPECT_NEAR(curve[attack / 2], 0.5f, 0.01f);
  EXPECT_NEAR(curve[attack], 1.0f, 1e-6f);
  EXPECT_NEAR(curve[attack + tau], std::exp(-1.0f), 0.01f);
  EXPECT_NEAR(curve[attack + 3 * tau - 1], std::exp(-3.0f), 0.01f);
  // Sorted in descending order from the top of the attack, so the decay never rises again.
  EXPECT_TRUE(std::is_sorted(curve.begin() + attack, curve.end(), std::greater<float>()));

  TAttackDecay hit(0.0, 0.05);
  EXPECT_EQ(hit.Next(), 1.0f) << "no attack starts at full level";

  // The distance to the target shrinks exponentially: after one time constant 900 Hz has become
  // about 331, which puts the pitch near 431.
  TGlide glide(1000.0, 100.0, 0.1);
  std::vector<double> path;
  for (int64_t i = 0; i <= 5 * tau; ++i) path.push_back(glide.Next());
  EXPECT_DOUBLE_EQ(path[0], 1000.0);
  EXPECT_NEAR(path[tau], 100.0 + 900.0 * std::exp(-1.0), 2.0);
  // After five time constants about 6 Hz of the 900 remain, hence the tolerance of 7.
  EXPECT_NEAR(path.back(), 100.0, 7.0);

  // Attack, decay and release are times in seconds; the third value is the sustain level. At takes
  // the time and how long the note is held, and keeps no state, so times can be asked in any
  // order.
  TAdsr adsr{0.1, 0.2, 0.5, 0.3};
  struct Case {
    double t, level;
  };
  // For a note held 1 s, 0.2 is half way down from 1 to the sustain level of 0.5, giving 0.75. At
  // 1.15 half of the release has passed, giving 0.25.
  for (Case c : {Case{-0.1, 0.0}, {0.0, 0.0}, {0.05, 0.5}, {0.1, 1.0}, {0.2, 0.75}, {0.3, 0.5}, {0.9, 0.5},
                 {1.15, 0.25}, {1.3, 0.0}, {2.0, 0.0}})
    EXPECT_NEAR(adsr.At(c.t, 1.0), c.level, 1e-6) << "t = " << c.t;
  EXPECT_DOUBLE_EQ(adsr.Length(1.0), 1.3);
  // Held for 0.05 s, the note has climbed only to 0.5. Half the release later it stands at 0.25,
  // where a release from full level would give 0.5.
  EXPECT_NEAR(adsr.At(0.05 + 0.15, 0.05), 0.25, 1e-6) << "a short note releases from where it got to";
}

TEST(Synth, MixingGrowsOrWrapsAndFadesReachSilence) {
  TSignal dst = {1.0f, 1.0f};
  // Starting at index 1 with gain 2, the second sample becomes 1 + 2 = 3, and the two past the old
  // end extend the signal to 4 and 6.
  MixInto(dst, {1.0f, 2.0f, 3.0f}, 1, 2.0f);
  EXPECT_EQ(dst, (TSignal{1.0f, 3.0f, 4.0f, 6.0f}));

  TSignal loop(5, 0.0f);
  // From index 3 of 5, the values 1 and 2 fill the last two places while 3 and 4 land at the
  // start; the length stays the same.
  MixWrapped(loop, {1.0f, 2.0f, 3.0f, 4.0f}, 3, 1.0f);
  EXPECT_EQ(loop, (TSignal{3.0f, 4.0f, 0.0f, 1.0f, 2.0f})) << "the tail carries on at the start";
  // Start -1 means the last place, which already holds 2 and becomes 3.
  MixWrapped(loop, {1.0f}, -1, 1.0f);
  EXPECT_EQ(loop.back(), 3.0f) << "a start before the loop counts back from its end";

  TSignal s(1000, 1.0f);
  // The first 100 samples fade in and the last 200 fade out; what lies between keeps its level.
  Fade(s, 100, 200);
  EXPECT_EQ(s.front(), 0.0f);
  EXPECT_EQ(s.back(), 0.0f);
  EXPECT_NEAR(s[50], 0.5f, 0.01f);
  EXPECT_EQ(s[500], 1.0f);
  EXPECT_TRUE(std::is_sorted(s.begin(), s.begin() + 100));

  TSignal echo(100, 0.0f);
  echo[0] = 1.0f;
  // The signal grows by the delay, 100 + 50 samples, so the echo's tail is kept. The single spike
  // must come back weaker than the plain gain of 0.5.
  AddEcho(echo, 50.0 / kRate, 0.5f, 10000.0);
  EXPECT_EQ(echo.size(), 150u);
  EXPECT_GT(echo[50], 0.3f);
  EXPECT_LT(echo[50], 0.5f);
}

TEST(Synth, NormalisingSaturationAndConversionNeverClip) {
  TSignal s = {-1.0f, -0.5f, -0.1f, 0.0f, 0.1f, 0.5f, 1.0f};
  TSignal clipped = s;
  // Full level stays where it is and the order of values is kept, so the curve bends without
  // folding over.
  SoftClip(clipped, 2.0f);
  EXPECT_NEAR(clipped.front(), -1.0f, 1e-6f);
  EXPECT_NEAR(clipped.back(), 1.0f, 1e-6f);
  EXPECT_TRUE(std::is_sorted(clipped.begin(), clipped.end()));
  EXPECT_GT(clipped[4], 0.1f) << "quiet parts come up";

  // Everything is divided by the largest magnitude, here the 2 of the negative sample, so signs
  // and proportions survive. Silence has no peak to divide by and must pass through unchanged.
  EXPECT_EQ(Normalised({0.5f, -2.0f, 1.0f}), (TSignal{0.25f, -1.0f, 0.5f}));
  EXPECT_EQ(Normalised({0.0f, 0.0f}), (TSignal{0.0f, 0.0f}));

  // The loudest value, -4, is scaled to half of 32767 and rounds to -16384; 2 and 1 follow in
  // proportion as 8192 and 4096.
  std::vector<int16_t> out = ToInt16({0.0f, 2.0f, -4.0f, 1.0f}, 0.5);
  EXPECT_EQ(out, (std::vector<int16_t>{0, 8192, -16384, 4096}));
  EXPECT_EQ(ToInt16({0.0f, 0.0f}, 0.9), (std::vector<int16_t>{0, 0}));
  EXPECT_EQ(Peak(ToInt16({0.3f, -0.2f}, 1.0)), 32767);
}

TEST(Synth, ReverbRingsAfterTheSoundAndDiesAway) {
  TReverb room;
  std::vector<float> response;
  // A single unit sample followed by silence, so whatever comes out later is the room's own
  // ringing.
  for (int i = 0; i < kRate * 2; ++i) response.push_back(room.Process(i == 0 ? 1.0f : 0.0f));
  EXPECT_EQ(response[0], 0.0f) << "the room answers after its first echo";
  // Compares the first quarter of a second with the last half of the two seconds.
  double early = Rms(response, 0, kRate / 4), late = Rms(response, kRate * 3 / 2);
  EXPECT_GT(early, 0.0);
  EXPECT_LT(late, early * 0.01);
}

TEST(Synth, ALoopWithItsRoomJoinsWithoutASeam) {
  // A held tone from 0.2 s to 0.45 s in a 0.3 s loop: it crosses the loop point.
  const size_t n = static_cast<size_t>(SamplesFor(0.3));
  // The tone starts at 0.2 s of a 0.3 s loop, so its last 0.15 s wrap round to the beginning. Its
  // ends are faded so that they add no clicks of their own to the seam measured below.
  TSignal note = Tone(440.0, 0.25);
  Fade(note, SamplesFor(0.01), SamplesFor(0.01));
  TSignal dry(n, 0.0f);
  MixWrapped(dry, note, SamplesFor(0.2));
  TSignal loop = dry;
  AddRoomLooped(loop, 0.3f);

  // Played over and over from silence, the loop with its room settles into exactly this.
  TReverb room;
  // Thirty passes of 0.3 s make 9 s, long enough for the room to settle; only the last pass is
  // compared.
  const int passes = 30;
  TSignal played;
  // The same room runs through all passes without a reset, so each pass starts with the echoes of
  // the one before.
  for (int pass = 0; pass < passes; ++pass)
    for (float v : dry) played.push_back(v + 0.3f * room.Process(v));
  double worst = 0.0;
  for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::fabs(double{played[(passes - 1) * n + i]} - loop[i]));
  EXPECT_LT(worst, 1e-5) << "the start must already hear the end's echo";
  EXPECT_GT(Rms(loop, 0, n / 10), 0.1) << "the room still rings where the note has stopped";

  // The note sounds on both sides of the loop point and steps across it like anywhere else.
  const size_t near = static_cast<size_t>(SamplesFor(0.005));
  EXPECT_GT(Rms(loop, n - near, n), 0.5);
  EXPECT_GT(Rms(loop, 0, near), 0.5);
  // The step across the loop point is compared with the largest step between adjacent samples
  // within 5 ms on either side.
  double seam = std::fabs(loop[0] - loop[n - 1]), neighbours = 0.0;
  for (size_t i = 1; i < near; ++i)
    neighbours = std::max({neighbours, std::fabs(double{loop[i]} - loop[i - 1]),
                           std::fabs(double{loop[n - i]} - loop[n - i - 1])});
  EXPECT_LE(seam, 1.05 * neighbours);
  // A sine of unit level changes by at most 2 * pi * 440 / kRate a sample; the factor 1.5 leaves
  // room for the reverb added to it.
  EXPECT_LT(seam, 2.0 * kPi * 440.0 / kRate * 1.5) << "no step beyond the tone's own slope";

  // An empty loop has no length to wrap around and must simply stay empty.
  TSignal empty;
  AddRoomLooped(empty, 0.3f);
  EXPECT_TRUE(empty.empty());
}

// --- sound effects ----------------------------------------------------------

class SoundEffects : public ::testing::Test {
protected:
  // Synthesis runs once for the whole suite. The tests share the result and must not change it.
  static void SetUpTestSuite() { effects_ = new std::vector<TSoundEffect>(MakeSoundEffects()); }
  static void TearDownTestSuite() {
    delete effects_;
    effects_ = nullptr;
  }
  // Looks a name up in its exact spelling. The reference points into effects_ and holds until the
  // suite is torn down; an unknown name throws, so a typing error in a test fails it at once.
  static const TSoundSamples& Sound(const std::string& name) {
    for (const TSoundEffect& e : *effects_)
      if (e.Sound.Name == name) return e.Sound;
    throw std::runtime_error("no effect " + name);
  }
  // Owned by the suite: null before SetUpTestSuite and again after TearDownTestSuite.
  static std::vector<TSoundEffect>* effects_;
};
std::vector<TSoundEffect>* SoundEffects::effects_ = nullptr;

TEST_F(SoundEffects, TenNamedEffectsWithTheirVoiceLimits) {
  struct Entry {
    const char* name;
    int32_t voices;
  };
  const std::vector<Entry> expected = {{"baku", 1},    {"Explosion", 2}, {"30cal", 2},     {"50cal", 2},
                                       {"kan", 2},     {"bazooka", 1},   {"bomb_drop", 0}, {"destroyed", 0},
                                       {"tank_hou", 2}, {"20mm", 2}};
  ASSERT_EQ(effects_->size(), expected.size());
  // Compared by position, so the order of the effects is fixed as well as their names.
  for (size_t i = 0; i < expected.size(); ++i) {
    const TSoundEffect& e = (*effects_)[i];
    EXPECT_EQ(e.Sound.Name, expected[i].name);
    EXPECT_EQ(e.VoiceCount, expected[i].voices) << e.Sound.Name;
    EXPECT_FALSE(e.Sound.Looped) << e.Sound.Name;
    EXPECT_EQ(e.Sound.Channels, 1) << e.Sound.Name;
    EXPECT_EQ(e.Sound.Rate, 44100) << e.Sound.Name;
  }
}

TEST_F(SoundEffects, EachIsAudibleUnclippedAndStartsAndEndsQuietly) {
  struct Length {
    const char* name;
    double minSeconds, maxSeconds;
  };
  // Gunfire is played shot by shot, so it must be short; blasts may ring on.
  for (Length l : {Length{"baku", 1.5, 4.0}, {"Explosion", 0.6, 2.5}, {"30cal", 0.05, 0.1}, {"50cal", 0.08, 0.14},
                   {"kan", 0.1, 0.8}, {"bazooka", 0.5, 2.0}, {"bomb_drop", 0.7, 1.4}, {"destroyed", 0.8, 2.5},
                   {"tank_hou", 0.8, 3.0}, {"20mm", 0.1, 0.18}}) {
    const TSoundSamples& s = Sound(l.name);
    double seconds = static_cast<double>(s.Samples.size()) / s.Rate;
    EXPECT_GE(seconds, l.minSeconds) << l.name;
    EXPECT_LE(seconds, l.maxSeconds) << l.name;
    // An empty sound has already failed the length check, and front and back may not be called on
    // it.
    if (s.Samples.empty()) continue;
    EXPECT_GT(Rms(s.Samples), 1000.0) << l.name << " is too quiet";
    EXPECT_GT(Peak(s.Samples), 10000) << l.name << " is too quiet";
    EXPECT_LE(Peak(s.Samples), 31000) << l.name << " reaches full scale";
    EXPECT_LE(std::abs(s.Samples.front()), 100) << l.name << " clicks on";
    EXPECT_LE(std::abs(s.Samples.back()), 100) << l.name << " clicks off";
    // The last 10 ms, 441 samples at 44100 Hz. They must have nearly died away, not just happen to
    // end on a small value.
    size_t tail = static_cast<size_t>(s.Rate / 100);
    EXPECT_LT(Rms(s.Samples, s.Samples.size() - tail), 300.0) << l.name << " is cut off while still sounding";
  }
}

TEST_F(SoundEffects, GunsAreOverBeforeTheirVoiceIsNeededAgain) {
  // The fastest gun fires every 96 ms on two voices: a round must end before
  // its voice is taken again and be all but gone when the next round starts.
  const double interval = 0.096;
  for (const char* name : {"30cal", "50cal", "20mm"}) {
    const TSoundSamples& s = Sound(name);
    ASSERT_FALSE(s.Samples.empty()) << name;
    // With two voices taken in turn, a voice comes round again after 2 * 96 = 192 ms.
    EXPECT_LT(static_cast<double>(s.Samples.size()) / s.Rate, 2 * interval) << name << " is cut off by the next voice";
    double report = Rms(s.Samples, 0, static_cast<size_t>(0.03 * s.Rate));
    // For a round shorter than 96 ms the range is empty and Rms returns 0, so nothing can smear
    // into the next.
    double left = Rms(s.Samples, static_cast<size_t>(interval * s.Rate));
    EXPECT_LT(left, 0.1 * report) << name << " smears into the next round";
  }
  // Three clearly different guns: each heavier one sounds lower and lasts longer.
  const char* lightToHeavy[] = {"30cal", "50cal", "20mm"};
  for (int i = 0; i + 1 < 3; ++i) {
    const TSoundSamples &light = Sound(lightToHeavy[i]), &heavy = Sound(lightToHeavy[i + 1]);
    // Over the first 50 ms each lighter gun must cross zero at least 15 percent more often than
    // the next heavier one.
    EXPECT_GT(CrossingRate(light.Samples, 0.0, 0.05, light.Rate), 1.15 * CrossingRate(heavy.Samples, 0.0, 0.05, heavy.Rate))
        << lightToHeavy[i + 1] << " should sound lower than " << lightToHeavy[i];
    EXPECT_LT(light.Samples.size(), heavy.Samples.size()) << lightToHeavy[i + 1] << " should ring longer";
  }
}

TEST_F(SoundEffects, SoundLikeWhatTheyAre) {
  // Brightness over the first tenth of a second: heavier weapons and bigger blasts sound lower.
  struct Pair {
    const char* lower;
    const char* brighter;
  };
  for (Pair p : {Pair{"baku", "Explosion"}, {"tank_hou", "20mm"}, {"baku", "kan"}}) {
    const TSoundSamples &low = Sound(p.lower), &bright = Sound(p.brighter);
    EXPECT_LT(CrossingRate(low.Samples, 0.0, 0.1, low.Rate), CrossingRate(bright.Samples, 0.0, 0.1, bright.Rate))
        << p.lower << " should sound lower than " << p.brighter;
  }
  const TSoundSamples& drop = Sound("bomb_drop");
  // The first 50 ms must reach at least half of the whole sound's peak.
  EXPECT_GE(Peak(std::vector<int16_t>(drop.Samples.begin(), drop.Samples.begin() + drop.Rate / 20)),
            Peak(drop.Samples) / 2)
      << "a bomb's release clacks first";
  EXPECT_GT(CrossingRate(drop.Samples, 0.2, 0.35, drop.Rate), 1000.0) << "then it whistles";
  // Level is checked over the same stretch as pitch, 0.2 to 0.35 s, because a faint hiss could
  // also cross zero often enough.
  EXPECT_GT(Rms(drop.Samples, drop.Rate / 5, drop.Rate * 35 / 100), 1500.0) << "then it whistles";
  EXPECT_GT(CrossingRate(drop.Samples, 0.2, 0.35, drop.Rate), 1.5 * CrossingRate(drop.Samples, 0.8, 0.95, drop.Rate))
      << "a falling bomb's whistle slides down";
  const TSoundSamples& ping = Sound("kan");
  EXPECT_GT(CrossingRate(ping.Samples, 0.1, 0.3, ping.Rate), 1000.0) << "a metal hit keeps ringing high";
  EXPECT_GT(Rms(ping.Samples, ping.Rate / 10, ping.Rate * 3 / 10), 300.0) << "a metal hit keeps ringing";
}

TEST_F(SoundEffects, SameSamplesEveryTimeWithoutTouchingTheGameGenerator) {
  // An arbitrary mark in the game's random seed: if the synthesis drew from that generator, the
  // value would have moved.
  RandSeed = 424242u;
  std::vector<TSoundEffect> again = MakeSoundEffects();
  EXPECT_EQ(RandSeed, 424242u);
  ASSERT_EQ(again.size(), effects_->size());
  for (size_t i = 0; i < again.size(); ++i)
    EXPECT_TRUE(again[i].Sound.Samples == (*effects_)[i].Sound.Samples) << again[i].Sound.Name;
  EXPECT_FALSE(Sound("50cal").Samples == Sound("30cal").Samples);
}

TEST_F(SoundEffects, LoadIntoAWaveListFoundByNameInAnyCase) {
  // The device is not initialised here: loading and finding sounds must work without an open audio
  // device.
  TDXSound device;
  TDXWaveList list(&device);
  LoadSoundEffects(list);
  LoadSoundEffects(list);
  ASSERT_EQ(list.Count(), 10) << "loading again replaces, not appends";
  for (const TSoundEffect& e : *effects_) {
    std::string upper = e.Sound.Name, lower = e.Sound.Name;
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    for (const std::string& name : {e.Sound.Name, upper, lower}) {
      TWaveCollectionItem& item = list.Find(name);
      // The item keeps the effect's own spelling whatever case was asked for.
      EXPECT_EQ(item.Name, e.Sound.Name) << name;
      EXPECT_EQ(item.MaxPlayingCount, e.VoiceCount) << name;
      EXPECT_FALSE(item.Looped) << name;
    }
  }
  try {
    list.Find("machinegun");
    FAIL() << "a missing name must raise";
  } catch (const EWaveNotFound& e) {
    // The message must name the missing sound, so that the error can be traced to its request.
    EXPECT_NE(std::string(e.what()).find("machinegun"), std::string::npos) << e.what();
  }
}

TEST_F(SoundEffects, EveryEffectPlaysOnTheDevice) {
  TDXSound device;
  if (!device.Initialize()) GTEST_SKIP() << "no audio device";
  TDXWaveList list(&device);
  LoadSoundEffects(list);
  for (int32_t i = 0; i < list.Count(); ++i) {
    list[i].Play();
    EXPECT_EQ(list[i].PlayingChannels().size(), 1u) << list[i].Name << " was not accepted by the mixer";
    // Stopped before the next one starts, so the effects do not compete for mixer channels.
    list[i].Stop();
  }
}

// --- music ------------------------------------------------------------------

TEST(Music, TwoLongPiecesThatLoopSeamlessly) {
  const std::string path = std::string(STORMCREST_GAME_DIR) + "/DefMusic.dxw";
  EXPECT_LT(std::filesystem::file_size(path), 25'000'000u);
  std::vector<TArchiveSound> sounds = ReadSoundArchive(path);
  ASSERT_GE(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].Name, "Theme") << "the title music comes first";
  EXPECT_EQ(sounds[1].Name, "Patrol");
  for (const TArchiveSound& archived : sounds) {
    SCOPED_TRACE(archived.Name);
    EXPECT_TRUE(archived.Looped);
    TSoundSamples music = DecodeWav(archived.Wav, archived.Name);
    EXPECT_TRUE(music.Rate == 44100 || music.Rate == 22050) << music.Rate;
    ASSERT_GE(music.Channels, 1);
    // Samples of the channels are interleaved, so a frame is one sample from each channel.
    const size_t frames = music.Samples.size() / music.Channels;
    EXPECT_GE(static_cast<double>(frames) / music.Rate, 60.0);
    // More than a second of frames is required before going on, because the windows of 50 and 250
    // ms below are cut from both ends without further checks.
    ASSERT_GT(frames, static_cast<size_t>(music.Rate));
    EXPECT_GT(Rms(music.Samples), 1500.0);
    EXPECT_LE(Peak(music.Samples), 31500);

    // Counted in samples, not frames: 50 ms times the number of channels, so the window starts on
    // a whole frame.
    const size_t near = static_cast<size_t>(music.Rate / 20) * music.Channels;
    for (int32_t ch = 0; ch < music.Channels; ++ch) {
      // Steps are taken within one channel; neighbouring entries of the array may belong to
      // different channels. Widening keeps the differences from overflowing.
      auto at = [&](size_t frame) { return static_cast<int32_t>(music.Samples[frame * music.Channels + ch]); };
      // The jump from the last frame back to the first must hide among its neighbours.
      int32_t seam = std::abs(at(frames - 1) - at(0)), neighbours = 0;
      for (size_t f = 1; f < near / music.Channels; ++f) {
        neighbours = std::max(neighbours, std::abs(at(f) - at(f - 1)));
        neighbours = std::max(neighbours, std::abs(at(frames - f) - at(frames - f - 1)));
      }
      EXPECT_LE(seam, neighbours) << "click at the loop point, channel " << ch;
    }
    // No fade and no drop at the loop point: the last and first 50 ms sound alike in strength.
    double whole = Rms(music.Samples);
    double last = Rms(music.Samples, music.Samples.size() - near), first = Rms(music.Samples, 0, near);
    EXPECT_GT(last, 0.3 * whole);
    EXPECT_GT(first, 0.3 * whole);
    EXPECT_LT(std::max(first, last), 3.0 * std::min(first, last));
    // The same check over a quarter of a second, which also catches a slower fade that the short
    // window might miss.
    const size_t quarter = static_cast<size_t>(music.Rate / 4) * music.Channels;
    EXPECT_GT(Rms(music.Samples, 0, quarter), 0.3 * whole);
    EXPECT_GT(Rms(music.Samples, music.Samples.size() - quarter), 0.3 * whole);
  }

  TDXSound device;
  TDXWaveList list(&device);
  // Loaded once more through the wave list, since the loop flag has to survive the way from the
  // archive to the playable item.
  list.LoadFromFile(path);
  EXPECT_EQ(list.Count(), static_cast<int32_t>(sounds.size()));
  for (int32_t i = 0; i < list.Count(); ++i) EXPECT_TRUE(list[i].Looped) << list[i].Name;
}
