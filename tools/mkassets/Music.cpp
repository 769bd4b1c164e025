// The music: "Theme", a brass march in D minor, and "Patrol", a calm piece in
// F major for flute and strings. Each loops without a seam: every note is mixed
// into a circular buffer, so whatever rings past the last bar carries on into
// the first, exactly as it does when the loop plays again.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Assets.h"
#include "platform/Synth.h"

namespace mkassets {

namespace {

using sc::synth::kRate;
using sc::synth::Normalised;
using sc::synth::SamplesFor;
using sc::synth::TAdsr;
using sc::synth::TAttackDecay;
using sc::synth::TFilter;
using sc::synth::TGlide;
using sc::synth::TNoise;
using sc::synth::TOscillator;
using sc::synth::TSignal;
using sc::synth::TWave;

constexpr int kBeatsPerBar = 4;
constexpr int kSectionBars = 8;
constexpr size_t kControl = 16;  // samples between filter retunings

// The march: 120 beats a minute; theme, theme doubled, bridge, theme doubled.
constexpr double kMarchBeat = 0.5;
constexpr int kMarchBars = 4 * kSectionBars;
// The patrol: 90 beats a minute; tune, second tune, tune again.
constexpr double kPatrolBeat = 2.0 / 3.0;
constexpr int kPatrolBars = 3 * kSectionBars;

double Hz(int pitch) { return 440.0 * std::pow(2.0, (pitch - 69) / 12.0); }

// Pitches as MIDI note numbers.
enum : int {
  D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69, Bb4 = 70, C5 = 72, Cs5 = 73, D5 = 74, E5 = 76, F5 = 77,
  G5 = 79, A5 = 81, Bb5 = 82, C6 = 84
};

struct TNote {
  int Pitch;
  double Beat;  // within the bar
  double Length;  // beats
};
using TBar = std::vector<TNote>;

const std::vector<TBar> kTheme = {
    {{A4, 0, 0.75}, {A4, 0.75, 0.25}, {D5, 1, 1.5}, {E5, 2.5, 0.5}, {F5, 3, 1}},
    {{F5, 0, 0.75}, {E5, 0.75, 0.25}, {D5, 1, 1}, {Bb4, 2, 1}, {D5, 3, 1}},
    {{C5, 0, 0.75}, {Bb4, 0.75, 0.25}, {A4, 1, 1}, {G4, 2, 1}, {E4, 3, 1}},
    {{F4, 0, 0.75}, {E4, 0.75, 0.25}, {D4, 1, 2}, {A4, 3, 1}},
    {{A4, 0, 0.75}, {A4, 0.75, 0.25}, {D5, 1, 1.5}, {E5, 2.5, 0.5}, {F5, 3, 1}},
    {{G5, 0, 1.5}, {F5, 1.5, 0.5}, {E5, 2, 0.5}, {D5, 2.5, 0.5}, {Bb4, 3, 1}},
    {{D5, 0, 0.75}, {C5, 0.75, 0.25}, {Bb4, 1, 1}, {A4, 2, 1}, {Cs5, 3, 1}},
    {{E5, 0, 2}, {D5, 2, 0.5}, {Cs5, 2.5, 0.5}, {A4, 3, 1}},
};

const std::vector<TBar> kBridge = {
    {{C5, 0, 0.75}, {C5, 0.75, 0.25}, {F5, 1, 1}, {A5, 2, 1.5}, {G5, 3.5, 0.5}},
    {{G5, 0, 1}, {E5, 1, 1}, {C5, 2, 1}, {E5, 3, 1}},
    {{F5, 0, 0.75}, {E5, 0.75, 0.25}, {D5, 1, 1}, {A4, 2, 1}, {D5, 3, 1}},
    {{D5, 0, 2}, {C5, 2, 0.5}, {Bb4, 2.5, 0.5}, {A4, 3, 0.5}, {Bb4, 3.5, 0.5}},
    {{C5, 0, 0.75}, {C5, 0.75, 0.25}, {F5, 1, 1}, {A5, 2, 1.5}, {Bb5, 3.5, 0.5}},
    {{C6, 0, 1.5}, {Bb5, 1.5, 0.5}, {A5, 2, 1}, {G5, 3, 1}},
    {{Bb5, 0, 0.75}, {A5, 0.75, 0.25}, {G5, 1, 1}, {F5, 2, 0.5}, {E5, 2.5, 0.5}, {D5, 3, 1}},
    {{Cs5, 0, 2}, {E5, 2, 1}, {A4, 3, 1}},
};

struct TChord {
  int Root;      // bass register
  int Tones[3];  // close voicing around middle C
};
constexpr TChord kDm{38, {57, 62, 65}}, kBb{46, {58, 62, 65}}, kC{36, {55, 60, 64}}, kGm{43, {55, 58, 62}},
    kA{45, {57, 61, 64}}, kF{41, {57, 60, 65}}, kAm{45, {57, 60, 64}};

// Two chords a bar: first and second half.
const TChord kThemeChords[kSectionBars][2] = {{kDm, kDm}, {kBb, kBb}, {kC, kC}, {kDm, kDm},
                                              {kDm, kDm}, {kGm, kGm}, {kBb, kA}, {kA, kA}};
const TChord kBridgeChords[kSectionBars][2] = {{kF, kF}, {kC, kC}, {kDm, kDm}, {kBb, kBb},
                                               {kF, kF}, {kC, kC}, {kGm, kGm}, {kA, kA}};

// Brass: two detuned oscillators through a filter that opens with the note's
// loudness, so each note blares on its attack and mellows as it is held. Saws
// give the trumpets' edge, squares the hollower horns.
TSignal Brass(TWave wave, double hz, double seconds, double brightness, double vibratoDepth, double attack) {
  TAdsr adsr{attack, 0.15, 0.75, 0.12};
  TSignal s(SamplesFor(adsr.Length(seconds)));
  TOscillator osc1(wave), osc2(wave, 0.37), vibrato(TWave::Sine);
  TFilter lp;
  double low = hz * 1.2, high = std::min(5500.0, hz * brightness);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = adsr.At(t, seconds);
    if (i % kControl == 0) lp.Set(low + (high - low) * env, 0.9);
    double depth = vibratoDepth * std::clamp((t - 0.2) / 0.3, 0.0, 1.0);  // held notes only
    double f = hz * (1.0 + depth * vibrato.Next(5.2));
    s[i] = static_cast<float>(lp.LowPass(0.5f * (osc1.Next(f * 1.003) + osc2.Next(f * 0.997))) * env);
  }
  return s;
}

// Tuba: a darker saw with a sine underneath for weight.
TSignal Tuba(double hz, double seconds) {
  TAdsr adsr{0.02, 0.12, 0.6, 0.08};
  TSignal s(SamplesFor(adsr.Length(seconds)));
  TOscillator saw(TWave::Saw), sine(TWave::Sine);
  TFilter lp(std::min(900.0, hz * 5.0), 0.8);
  for (size_t i = 0; i < s.size(); ++i) {
    double env = adsr.At(static_cast<double>(i) / kRate, seconds);
    s[i] = static_cast<float>((0.7f * lp.LowPass(saw.Next(hz)) + 0.5f * sine.Next(hz)) * env);
  }
  return Normalised(s);
}

// Snare: a burst of bright noise over a short drum-head tone.
TSignal Snare(TNoise& noise) {
  TSignal s(SamplesFor(0.25));
  TFilter hp(1500.0, 0.7);
  TOscillator head(TWave::Triangle);
  TGlide pitch(190.0, 165.0, 0.03);
  TAttackDecay rattle(0.0005, 0.07), thud(0.0005, 0.035);
  for (float& v : s)
    v = 0.8f * hp.HighPass(noise.White()) * rattle.Next() + 0.5f * head.Next(pitch.Next()) * thud.Next();
  return Normalised(s);
}

// Bass drum: a falling sine with a soft beater click.
TSignal Kick(TNoise& noise) {
  TSignal s(SamplesFor(0.5));
  TOscillator sine(TWave::Sine);
  TGlide pitch(100.0, 50.0, 0.03);
  TFilter lp(1500.0, 0.7);
  TAttackDecay body(0.001, 0.16), click(0.0, 0.006);
  for (float& v : s) v = sine.Next(pitch.Next()) * body.Next() + 0.3f * lp.LowPass(noise.White()) * click.Next();
  return Normalised(s);
}

// Crash cymbal: bright noise with a long shimmer.
TSignal Crash(TNoise& noise) {
  TSignal s(SamplesFor(2.2));
  TFilter hp(3500.0, 0.7), bp(6500.0, 1.2);
  TAttackDecay env(0.002, 0.55);
  for (float& v : s) {
    float white = noise.White();
    v = (hp.HighPass(white) + 0.6f * bp.BandPass(white)) * env.Next();
  }
  return Normalised(s);
}

// Timpani: a few near-harmonic partials and the thump of the stick.
TSignal Timpani(TNoise& noise, double hz) {
  TSignal s(SamplesFor(1.4));
  struct TPartial {
    double Ratio, Level, Tau;
  };
  for (TPartial p : {TPartial{1.0, 1.0, 0.45}, {1.504, 0.5, 0.3}, {1.987, 0.3, 0.22}, {2.44, 0.15, 0.15}}) {
    TOscillator sine(TWave::Sine);
    TAttackDecay env(0.003, p.Tau);
    for (float& v : s) v += static_cast<float>(p.Level * sine.Next(hz * p.Ratio) * env.Next());
  }
  TFilter lp(600.0, 0.7);
  TAttackDecay stick(0.0005, 0.03);
  for (float& v : s) v += 0.6f * lp.LowPass(noise.White()) * stick.Next();
  return Normalised(s);
}

class TScore {
public:
  TScore(double beatSeconds, int bars) : beat_(beatSeconds), mix_(SamplesFor(bars * kBeatsPerBar * beatSeconds)) {}
  double Beat() const { return beat_; }
  void Put(const TSignal& s, double beat, double gain) {
    sc::synth::MixWrapped(mix_, s, SamplesFor(beat * beat_), static_cast<float>(gain));
  }
  // The room is added as the loop sounds when repeated: its start already hears the end's echo.
  TSignal Finish(float wet) const {
    TSignal out = mix_;
    sc::synth::AddRoomLooped(out, wet);
    return out;
  }

private:
  double beat_;
  TSignal mix_;
};

void PlayTune(TScore& score, const TBar& tune, double barBeat, bool doubled) {
  for (const TNote& note : tune) {
    double seconds = note.Length * score.Beat() - 0.04;  // detached, as a march is played
    score.Put(Brass(TWave::Saw, Hz(note.Pitch), seconds, 7.0, 0.006, 0.03), barBeat + note.Beat, 0.5);
    if (doubled)
      score.Put(Brass(TWave::Saw, Hz(note.Pitch - 12), seconds, 5.0, 0.004, 0.03), barBeat + note.Beat, 0.3);
  }
}

// Oom-pah: bass on the strong beats, short chords on the off beats; the bridge
// broadens into held horn chords over half-note bass.
void PlayHarmony(TScore& score, const TChord (&chords)[2], double barBeat, bool broad) {
  for (int half = 0; half < 2; ++half) {
    const TChord& chord = chords[half];
    double at = barBeat + 2 * half;
    bool repeat = half == 1 && chords[0].Root == chord.Root;
    int bass = repeat ? chord.Root + 7 : chord.Root;
    if (broad) {
      score.Put(Tuba(Hz(bass), 1.8 * score.Beat()), at, 0.45);
      for (int tone : chord.Tones)
        score.Put(Brass(TWave::Square, Hz(tone), 1.9 * score.Beat(), 3.0, 0.003, 0.12), at, 0.1);
    } else {
      score.Put(Tuba(Hz(bass), 0.8 * score.Beat()), at, 0.45);
      for (int tone : chord.Tones)
        score.Put(Brass(TWave::Square, Hz(tone), 0.35 * score.Beat(), 4.0, 0.0, 0.015), at + 1, 0.15);
    }
  }
}

struct TDrums {
  TSignal Snare, Kick, Crash;
};

constexpr int kMarchBridge = 2;  // the section of the march that is the bridge

void PlayDrums(TScore& score, const TDrums& kit, TNoise& noise, int bar, double barBeat) {
  int inSection = bar % kSectionBars;
  score.Put(kit.Kick, barBeat, 0.6);
  score.Put(kit.Kick, barBeat + 2, 0.5);
  if (inSection == 0) {
    score.Put(kit.Crash, barBeat, 0.25);
    score.Put(Timpani(noise, Hz(bar / kSectionBars == kMarchBridge ? kF.Root + 12 : kDm.Root + 12)), barBeat, 0.4);
  }
  // Sixteenth steps of the march cadence: accents on two and four, ghost notes between.
  struct THit {
    int Step;
    double Level;
  };
  for (THit hit : {THit{4, 1.0}, {7, 0.35}, {10, 0.35}, {12, 1.0}, {14, 0.35}, {15, 0.35}}) {
    if (inSection == kSectionBars - 1 && hit.Step >= 8) break;  // the fill takes over
    score.Put(kit.Snare, barBeat + hit.Step * 0.25, 0.35 * hit.Level);
  }
  if (inSection != kSectionBars - 1) return;
  if (bar == kMarchBars - 1) {
    // Into the top of the loop: a snare and timpani roll swelling to the crash.
    for (int i = 0; i < 16; ++i) score.Put(kit.Snare, barBeat + 2 + i * 0.125, 0.35 * (0.3 + 0.7 * i / 15.0));
    for (int i = 0; i < 12; ++i)
      score.Put(Timpani(noise, Hz(kA.Root)), barBeat + 2 + i / 6.0, 0.4 * (0.25 + 0.65 * i / 11.0));
  } else {
    for (int i = 0; i < 8; ++i) score.Put(kit.Snare, barBeat + 2 + i * 0.25, 0.35 * (0.45 + 0.45 * i / 7.0));
  }
}

TSignal March() {
  TNoise noise(0x54686d65u);
  TDrums kit{Snare(noise), Kick(noise), Crash(noise)};
  TScore score(kMarchBeat, kMarchBars);
  for (int bar = 0; bar < kMarchBars; ++bar) {
    int section = bar / kSectionBars, inSection = bar % kSectionBars;
    bool bridge = section == kMarchBridge;
    double barBeat = bar * kBeatsPerBar;
    PlayTune(score, bridge ? kBridge[inSection] : kTheme[inSection], barBeat, section > 0 && !bridge);
    PlayHarmony(score, bridge ? kBridgeChords[inSection] : kThemeChords[inSection], barBeat, bridge);
    PlayDrums(score, kit, noise, bar, barBeat);
  }
  return score.Finish(0.22f);
}

// --- the patrol ---------------------------------------------------------------

const std::vector<TBar> kPatrolTune = {
    {{A4, 0, 2}, {C5, 2, 1}, {F5, 3, 1}},
    {{E5, 0, 1.5}, {D5, 1.5, 0.5}, {A4, 2, 2}},
    {{Bb4, 0, 1}, {D5, 1, 1}, {F5, 2, 1.5}, {E5, 3.5, 0.5}},
    {{D5, 0, 1}, {C5, 1, 1}, {G4, 2, 2}},
    {{A4, 0, 2}, {C5, 2, 1}, {F5, 3, 1}},
    {{G5, 0, 1.5}, {F5, 1.5, 0.5}, {E5, 2, 1}, {C5, 3, 1}},
    {{D5, 0, 1.5}, {C5, 1.5, 0.5}, {Bb4, 2, 1}, {A4, 3, 1}},
    {{G4, 0, 2}, {C5, 2, 2}},
};

const std::vector<TBar> kPatrolSecond = {
    {{D5, 0, 2}, {F5, 2, 1}, {A5, 3, 1}},
    {{G5, 0, 1.5}, {E5, 1.5, 0.5}, {C5, 2, 2}},
    {{D5, 0, 1}, {F5, 1, 1}, {Bb5, 2, 1.5}, {A5, 3.5, 0.5}},
    {{A5, 0, 2}, {G5, 2, 1}, {F5, 3, 1}},
    {{G5, 0, 1.5}, {F5, 1.5, 0.5}, {D5, 2, 2}},
    {{F5, 0, 1.5}, {E5, 1.5, 0.5}, {D5, 2, 1}, {A4, 3, 1}},
    {{Bb4, 0, 1}, {D5, 1, 1}, {F5, 2, 1}, {D5, 3, 1}},
    {{E5, 0, 3}, {C5, 3, 1}},
};

const TChord kPatrolChords[kSectionBars] = {kF, kDm, kBb, kC, kF, kAm, kBb, kC};
const TChord kPatrolSecondChords[kSectionBars] = {kDm, kAm, kBb, kF, kGm, kDm, kBb, kC};

// Flute: a sine with a little octave and breath, vibrato coming in as the note is held.
TSignal Flute(TNoise& noise, double hz, double seconds) {
  TAdsr adsr{0.07, 0.2, 0.8, 0.25};
  TSignal s(SamplesFor(adsr.Length(seconds)));
  TOscillator tone(TWave::Sine), octave(TWave::Sine), vibrato(TWave::Sine);
  TFilter breath(hz * 2.0, 1.5);
  for (size_t i = 0; i < s.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double depth = 0.005 * std::clamp((t - 0.25) / 0.4, 0.0, 1.0);
    double f = hz * (1.0 + depth * vibrato.Next(4.8));
    float air = breath.BandPass(noise.White());
    s[i] = static_cast<float>((tone.Next(f) + 0.18 * octave.Next(2.0 * f) + 0.12 * air) * adsr.At(t, seconds));
  }
  return s;
}

// Strings: a pair of detuned saws, softened, swelling in and dying away slowly.
TSignal Strings(double hz, double seconds) {
  TAdsr adsr{0.45, 0.3, 0.85, 0.7};
  TSignal s(SamplesFor(adsr.Length(seconds)));
  TOscillator saw1(TWave::Saw, 0.0), saw2(TWave::Saw, 0.61);
  TFilter lp(std::min(2400.0, hz * 4.0), 0.6);
  for (size_t i = 0; i < s.size(); ++i) {
    double env = adsr.At(static_cast<double>(i) / kRate, seconds);
    s[i] = static_cast<float>(lp.LowPass(0.5f * (saw1.Next(hz * 1.004) + saw2.Next(hz * 0.996))) * env);
  }
  return s;
}

// Plucked bass: a round tone that fades as it is held.
TSignal Pizzicato(double hz) {
  TSignal s(SamplesFor(1.2));
  TOscillator saw(TWave::Saw), sine(TWave::Sine);
  TFilter lp(std::min(700.0, hz * 4.0), 0.7);
  TAttackDecay env(0.006, 0.28);
  for (float& v : s) v = (0.5f * lp.LowPass(saw.Next(hz)) + 0.7f * sine.Next(hz)) * env.Next();
  sc::synth::Fade(s, 0, SamplesFor(0.2));
  return s;
}

// Brushes on a snare: a soft sweep of bright noise.
TSignal Brush(TNoise& noise) {
  TSignal s(SamplesFor(0.35));
  TFilter bp(4500.0, 0.8);
  TAttackDecay env(0.015, 0.07);
  for (float& v : s) v = bp.BandPass(noise.White()) * env.Next();
  sc::synth::Fade(s, 0, SamplesFor(0.05));
  return Normalised(s);
}

TSignal Patrol() {
  TNoise noise(0x5061746cu);
  TSignal brush = Brush(noise), kick = Kick(noise);
  TScore score(kPatrolBeat, kPatrolBars);
  const double beat = score.Beat();
  for (int bar = 0; bar < kPatrolBars; ++bar) {
    int section = bar / kSectionBars, inSection = bar % kSectionBars;
    bool second = section == 1;
    double barBeat = bar * kBeatsPerBar;
    for (const TNote& note : (second ? kPatrolSecond : kPatrolTune)[inSection]) {
      double seconds = note.Length * beat - 0.03;  // legato
      score.Put(Flute(noise, Hz(note.Pitch), seconds), barBeat + note.Beat, 0.42);
      if (section == 2)  // the last time round a horn sings along an octave down
        score.Put(Brass(TWave::Square, Hz(note.Pitch - 12), seconds, 2.5, 0.003, 0.08), barBeat + note.Beat, 0.16);
    }
    const TChord& chord = (second ? kPatrolSecondChords : kPatrolChords)[inSection];
    for (int tone : chord.Tones) score.Put(Strings(Hz(tone), kBeatsPerBar * beat - 0.1), barBeat, 0.12);
    score.Put(Pizzicato(Hz(chord.Root)), barBeat, 0.4);
    score.Put(Pizzicato(Hz(chord.Root + 7)), barBeat + 2, 0.3);
    score.Put(kick, barBeat, 0.18);
    for (double b : {1.0, 3.0}) score.Put(brush, barBeat + b, 0.1);
    score.Put(brush, barBeat + 3.5, 0.05);
  }
  return score.Finish(0.3f);
}

// `peak` as a share of full scale: the calm piece sits a little under the march, and both
// leave room for the effects sounding over them.
sc::TSoundSamples Looped(const char* name, const TSignal& signal, double peak) {
  sc::TSoundSamples music;
  music.Name = name;
  music.Rate = kRate;
  music.Channels = 1;
  music.Samples = sc::synth::ToInt16(signal, peak);
  music.Looped = true;
  return music;
}

}  // namespace

// The first piece is the title music.
std::vector<sc::TSoundSamples> MakeMusic() {
  return {Looped("Theme", March(), 0.7), Looped("Patrol", Patrol(), 0.6)};
}

}  // namespace mkassets
