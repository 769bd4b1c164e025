// Music is streamed from its archive, not decoded whole: what reaches the
// device is still every sample of the piece, looped without a gap.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/Archive.h"
#include "platform/DXSound.h"
#include "support/TempFolder.h"

using namespace sc;

namespace {

std::atomic<int64_t> mixedFrames{0};
void CountMixed(int, void*, int bytes, void*) { mixedFrames += bytes / 8; }  // float stereo

TSoundSamples Piece(int32_t frames) {
  TSoundSamples s;
  s.Name = "Theme";
  s.Rate = 44100;
  s.Looped = true;
  for (int32_t i = 0; i < frames; ++i) s.Samples.push_back(static_cast<int16_t>((i * 37) % 30001 - 15000 + (i == 0) * 7));
  return s;
}

// Plays the archive's music through SDL's disk driver until `frames` have been mixed;
// returns the mismatches against the piece repeated, or a negative code for a setup fault.
int StreamAndCompare(const test::TempFolder& folder, const TSoundSamples& piece, int32_t loops) {
  std::string raw = folder / "out.raw", archive = folder / "music.dxw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "0", 1);
  WriteSoundArchive(archive, {piece});
  {
    TDXSound sound;
    if (!sound.Initialize()) return -1;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    if (rate != 44100 || format != AUDIO_F32SYS || channels != 2) return -2;
    Mix_RegisterEffect(MIX_CHANNEL_POST, CountMixed, nullptr, nullptr);
    TDXWaveList music(&sound);
    music.LoadFromFile(archive, TWaveKeeping::Music);
    if (music.Count() != 1 || music[0].Playing()) return -3;
    music[0].Play();
    if (!music[0].Playing() || !music[0].PlayingChannels().empty()) return -4;
    const int64_t want = mixedFrames + static_cast<int64_t>(piece.Samples.size()) * (loops + 1);
    while (mixedFrames < want) SDL_Delay(1);
    music[0].Stop();
    if (music[0].Playing()) return -5;
    sound.Finalize();
  }
  std::string bytes = test::ReadFile(raw);
  std::vector<float> out(bytes.size() / 4);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  size_t start = 0;
  while (start < out.size() && out[start] == 0.0f) ++start;
  const size_t n = piece.Samples.size();
  if (out.size() < start + 2 * n * loops) return -6;
  int mismatches = 0;
  for (size_t i = 0; i < n * loops; ++i) {
    const float want = piece.Samples[i % n] / 32768.0f;
    mismatches += out[start + 2 * i] != want;
    mismatches += out[start + 2 * i + 1] != want;
  }
  return mismatches;
}

}  // namespace

// In a process of its own, so the disk driver set here is the one opened.
TEST(MusicStreaming, EverySampleReachesTheDeviceAndThePieceLoopsWithoutAGap) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        test::TempFolder folder("sc_music");
        int r = StreamAndCompare(folder, Piece(4410), 3);
        std::fprintf(stderr, "result %d\n", r);
        std::exit(r == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "result 0");
}

TEST(MusicStreaming, TheNamedSoundIsReadAloneAndAMissingOneIsAnError) {
  test::TempFolder folder("sc_music");
  TSoundSamples a = Piece(100), b = Piece(300);
  b.Name = "Patrol";
  b.Looped = false;
  WriteSoundArchive(folder / "m.dxw", {a, b});
  TArchiveSound patrol = ReadSoundArchiveEntry(folder / "m.dxw", "PATROL");
  EXPECT_EQ(patrol.Name, "Patrol");
  EXPECT_FALSE(patrol.Looped);
  EXPECT_EQ(DecodeWav(patrol.Wav, "Patrol").Samples, b.Samples);
  EXPECT_THROW(ReadSoundArchiveEntry(folder / "m.dxw", "Nothing"), EArchiveError);
}
