// The effects and the music leave headroom: the mixer adds several voices together, so
// no single sound comes near full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Archive.h"
#include "shell/SoundEffects.h"

using namespace sc;

namespace {

// Measures each sound's highest sample as a share of full scale and holds effects and music to
// separate limits. The effects also have a lower limit, so that none is drowned.
double PeakShare(const std::vector<int16_t>& samples) {
  int32_t peak = 0;
  for (int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int32_t>(v)));
  return peak / 32767.0;
}

TEST(SoundHeadroom, NoEffectPeaksAboveSixTenthsOfFullScale) {
  // The starting values give way to the first effect. With no effects at all, loudest stays 0 and
  // the last check fails.
  double loudest = 0, quietest = 1;
  for (const TSoundEffect& e : MakeSoundEffects()) {
    double share = PeakShare(e.Sound.Samples);
    EXPECT_LE(share, 0.6) << e.Sound.Name;
    loudest = std::max(loudest, share);
    quietest = std::min(quietest, share);
  }
  EXPECT_GT(quietest, 0.3) << "and none is lost under the others";
  EXPECT_GE(loudest, 0.5) << "the big blasts still fill their share";
}

TEST(SoundHeadroom, MusicLeavesRoomForTheEffectsOverIt) {
  // Each piece is decoded from the archive's WAV data before it is measured.
  for (const TArchiveSound& archived : ReadSoundArchive(std::string(STORMCREST_GAME_DIR) + "/DefMusic.dxw")) {
    TSoundSamples music = DecodeWav(archived.Wav, archived.Name);
    EXPECT_LE(PeakShare(music.Samples), 0.72) << archived.Name;
  }
}

}  // namespace
