// The stress mission drawn at 256 and 65536 colours: terrain, some 1600
// sprites (stretched climbing fighters, turrets, debris, rounds), the
// instruments, the radar, the HQ line and the map snapshot. Every fourth
// frame's picture must stay what the drawing code made when the checksums
// were recorded (STORMCREST_RECORD_FRAMES=1). A faster blit must draw the
// same pixels; only a change meant to alter the picture records them anew.
// The texts come from the IPA fonts as installed on the build machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Bot.h"
#include "platform/Application.h"
#include "platform/OS.h"
#include "shell/HeadlessGame.h"
#include "stress/StressMission.h"
#include "support/TempFolder.h"
#include "support/World.h"

namespace sc::test {
namespace {

constexpr int32_t Frames = 1200;
constexpr int32_t MapViewFrom = 700, MapViewTo = 760;
const std::string GoldenFrames = std::string(STORMCREST_SOURCE_DIR) + "tests/golden/drawn_frames.txt";

// FNV-1a over the surface's pixels as stored (palette indices or RGB565).
uint64_t PictureHash(const TSurface& s) {
  uint64_t h = 1469598103934665603ull;
  const size_t rowBytes = static_cast<size_t>(s.Width()) * (s.BitCount() / 8);
  for (int32_t y = 0; y < s.Height(); ++y) {
    const auto* p = s.BitCount() == 8 ? s.Row8(y) : reinterpret_cast<const uint8_t*>(s.Row16(y));
    for (size_t i = 0; i < rowBytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  return h;
}

class DrawnFramesTest : public GameFolderFixture, public ::testing::WithParamInterface<int32_t> {
protected:
  DrawnFramesTest() : GameFolderFixture("sc_frames") {}
};

TEST_P(DrawnFramesTest, TheStressMissionIsDrawnAsRecorded) {
  const int32_t bits = GetParam();
  std::string mission = folder / "stress.mis";
  stress::WriteStressMission(STORMCREST_GAME_DIR, mission);
  SetMessageBoxHook([](const std::string&, const std::string&, int32_t) { return idOK; });
  SetFixedSeed(1);
  // Debris lives while it is on the desktop: the desktop is the picture's size whatever ran before.
  SetDesktopSizeOverride(std::pair{640, 480});
  auto form = StartHeadlessGame({bits, 0});
  ASSERT_TRUE(HeadlessTakeOff(*form, mission, SceneSingleList));

  sim::TBot bot;
  std::vector<std::string> lines;
  for (int32_t frame = 0; frame < Frames && form->Scene == SceneFlight; ++frame) {
    if (frame == MapViewFrom || frame == MapViewTo) form->SetMapView(frame == MapViewFrom);
    bot.Fly(*form);
    HeadlessTick(*form);
    if (frame % 4 == 0) {
      std::ostringstream line;
      line << bits << ' ' << frame << ' ' << std::hex << PictureHash(form->DXDraw.Surface());
      lines.push_back(line.str());
    }
  }
  SetFixedSeed(std::nullopt);
  SetDesktopSizeOverride(std::nullopt);
  SetMessageBoxHook(nullptr);
  ASSERT_EQ(lines.size(), static_cast<size_t>(Frames / 4)) << "the flight ended early";

  // One file for both depths: each run keeps the other depth's lines.
  std::vector<std::string> golden, others;
  std::istringstream in(ReadFile(GoldenFrames));
  const std::string mine = std::to_string(bits) + ' ';
  for (std::string l; std::getline(in, l);) (l.rfind(mine, 0) == 0 ? golden : others).push_back(l);
  if (std::getenv("STORMCREST_RECORD_FRAMES")) {
    std::ofstream out(GoldenFrames);
    for (const std::string& l : others) out << l << '\n';
    for (const std::string& l : lines) out << l << '\n';
    GTEST_SKIP() << "frames recorded in " << GoldenFrames;
  }
  ASSERT_EQ(golden.size(), lines.size()) << "no recorded frames at " << bits << " bits";
  for (size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(lines[i], golden[i]) << "first difference";
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawnFramesTest, ::testing::Values(8, 16));

}  // namespace
}  // namespace sc::test
