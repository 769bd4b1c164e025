#pragma once
// The game's ten sound effects, synthesised at start-up (no file at run time).
#include <cstdint>
#include <vector>

#include "platform/Archive.h"
#include "platform/DXSound.h"

namespace sc {

struct TSoundEffect {
  TSoundSamples Sound;
  int32_t VoiceCount = 0;  // most copies sounding at once; 0 = no limit
};

// Always the same samples, in the order of the effect table.
std::vector<TSoundEffect> MakeSoundEffects();

// Replaces the list's contents with the ten effects and their voice limits.
void LoadSoundEffects(TDXWaveList& list);

}  // namespace sc
