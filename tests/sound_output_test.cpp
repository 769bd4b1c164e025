// What reaches the sound device: a battle's mix stays under full scale, and a
// machine without a device starts quietly and runs silent.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "mission/MissionFiles.h"
#include "platform/DXSound.h"
#include "platform/Numbers.h"
#include "stress/StressMission.h"
#include "support/World.h"

using namespace sc;

namespace {

// Frames the device has taken from the mixer so far.
std::atomic<int64_t> mixedFrames{0};
int deviceChannels = 2, deviceBytesPerSample = 4;
void CountMixed(int, void*, int bytes, void*) { mixedFrames += bytes / (deviceBytesPerSample * deviceChannels); }

struct TMixResult {
  int64_t Samples = 0, Clipped = 0;
  double Peak = 0.0;  // share of full scale
};

// Reads the disk driver's raw output in the format the device was opened with.
TMixResult Measure(const std::string& raw, Uint16 format) {
  std::string bytes = test::ReadFile(raw);
  TMixResult r;
  if (format == AUDIO_F32SYS) {
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
      float v;
      std::memcpy(&v, bytes.data() + at, 4);
      double a = std::fabs(v);
      r.Peak = std::max(r.Peak, a);
      r.Clipped += a >= 1.0;
      ++r.Samples;
    }
  } else {
    for (size_t at = 0; at + 2 <= bytes.size(); at += 2) {
      int16_t v;
      std::memcpy(&v, bytes.data() + at, 2);
      r.Peak = std::max(r.Peak, std::abs(v) / 32768.0);
      r.Clipped += v >= 32767 || v <= -32767;
      ++r.Samples;
    }
  }
  return r;
}

// The stress mission flown with the guns held and a turn, its sounds played
// through SDL's disk driver as the game plays them. Each 16-ms frame starts
// when the device has mixed up to its time, so the voices overlap as they
// would in the game (the driver runs faster than real time).
TMixResult MixStressBattle(const test::TempFolder& folder, int32_t frames) {
  std::string raw = folder / "mix.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  setenv("SDL_DISKAUDIODELAY", "3", 1);
  std::string mission = folder / "stress.mis";
  stress::WriteStressMission(folder.Path(), mission);
  auto record = NewMissionRecord();
  ReadMissionFile(*record, mission);
  SetFixedSeed(7);
  Uint16 format = 0;
  {
    TMainForm form(false);
    form.FormCreate();
    form.DXDraw.Finalize();
    form.DXDraw.DisplayBitCount = 8;
    form.DXDraw.Initialize();
    if (!form.DXSound.Initialize()) return {};
    int rate = 0;
    Mix_QuerySpec(&rate, &format, &deviceChannels);
    deviceBytesPerSample = SDL_AUDIO_BITSIZE(format) / 8;
    Mix_RegisterEffect(MIX_CHANNEL_POST, CountMixed, nullptr, nullptr);
    form.MissionFile = mission;
    form.PlayerStartX = record->PlayerStartX;
    form.PlayerStartY = record->PlayerStartY;
    form.PlayerStartHeading = record->PlayerStartHeading;
    form.ReturnScene = SceneSingleList;
    form.Scene = SceneSingleList;
    form.SwitchScene(SceneFlight);
    form.PressKey(vk::Space);
    form.PressKey(vk::Left);
    int64_t start = mixedFrames;
    auto waitFor = [&](int64_t ms) {
      while (mixedFrames - start < ms * rate / 1000) SDL_Delay(1);
    };
    for (int32_t f = 0; f < frames && form.Scene == SceneFlight; ++f) {
      waitFor(int64_t{f} * 16);
      form.DXTimerTimer(16);
    }
    // The last blasts ring out.
    waitFor(int64_t{frames} * 16 + 3000);
    form.DXSound.Finalize();
  }
  SetFixedSeed(std::nullopt);
  return Measure(raw, format);
}

class SoundOutputTest : public test::GameFolderFixture {
protected:
  SoundOutputTest() : GameFolderFixture("sc_sound") { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Each run in a process of its own, so the audio driver chosen here is the one opened.
TEST_F(SoundOutputTest, TheStressMissionsBusiestBattleStaysBelowFullScale) {
  EXPECT_EXIT(
      {
        TMixResult r = MixStressBattle(folder, 3000);
        std::fprintf(stderr, "clipped %lld of %lld samples, peak %.3f\n", static_cast<long long>(r.Clipped),
                     static_cast<long long>(r.Samples), r.Peak);
        // A loud mix, so that the battle was heard at all, and not one sample at full scale.
        std::exit(r.Samples > 0 && r.Peak > 0.5 && r.Clipped == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "clipped 0 of");
}

TEST_F(SoundOutputTest, WithoutADeviceTheGameStartsQuietlyAndRunsSilent) {
  // ALSA is told to use a card that no machine has: the same failure as a machine without sound.
  EXPECT_EXIT(
      {
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        setenv("ALSA_CARD", "StormcrestNoSuchCard", 1);
        TDXSound sound;
        bool opened = sound.Initialize();
        TDXWaveList list(&sound);
        TSoundSamples beep;
        beep.Name = "beep";
        beep.Samples.assign(2205, 1000);
        list.Add(beep, 2).Play();  // silent, not a fault
        TDXSound again;            // a second try says nothing more
        opened = again.Initialize() || opened;
        std::exit(opened ? 3 : 0);
      },
      ::testing::ExitedWithCode(0),
      // One line and nothing else on standard error: no "ALSA lib ..." lines.
      "^[^\n]*音声装置を開けません[^\n]*音なしで続けます。\n$");
}

}  // namespace
