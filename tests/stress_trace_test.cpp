// The stress mission flown by the simulator's pilot from a fixed seed: every
// sprite of the world, frame by frame, must stay what it was when the trace
// was recorded. A change meant to alter the game records it anew
// (STORMCREST_RECORD_TRACE=1) and says why in its commit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Bot.h"
#include "platform/Application.h"
#include "platform/Numbers.h"
#include "platform/OS.h"
#include "shell/HeadlessGame.h"
#include "stress/StressMission.h"
#include "support/TempFolder.h"
#include "support/World.h"
#include "world/WorldHash.h"

namespace sc::test {
namespace {

constexpr int32_t TraceFrames = 3000;
const std::string GoldenTrace = std::string(STORMCREST_SOURCE_DIR) + "tests/golden/stress_trace.txt";

// One line a frame: the sprite count and the hash of the whole world.
std::string FrameLine(TMainForm& form) {
  std::ostringstream line;
  line << form.SpriteEngine.Count() << ' ' << std::hex << WorldHash(form.SpriteEngine, form.Flight.Score);
  return line.str();
}

class GoldenStressTraceTest : public GameFolderFixture {
protected:
  GoldenStressTraceTest() : GameFolderFixture("sc_trace") {}
};

TEST_F(GoldenStressTraceTest, TheStressMissionFliesAsRecordedFrameByFrame) {
  std::string mission = folder / "stress.mis";
  stress::WriteStressMission(STORMCREST_GAME_DIR, mission);
  SetMessageBoxHook([](const std::string&, const std::string&, int32_t) { return idOK; });
  SetFixedSeed(1);
  // Debris lives while it is on the desktop: the desktop is the picture's size whatever ran before.
  SetDesktopSizeOverride(std::pair{640, 480});
  auto form = StartHeadlessGame();
  ASSERT_TRUE(HeadlessTakeOff(*form, mission, SceneSingleList));

  sim::TBot bot;
  std::vector<std::string> lines;
  for (int32_t frame = 0; frame < TraceFrames && form->Scene == SceneFlight; ++frame) {
    bot.Fly(*form);
    HeadlessTick(*form);
    lines.push_back(FrameLine(*form));
  }
  SetFixedSeed(std::nullopt);
  SetDesktopSizeOverride(std::nullopt);
  SetMessageBoxHook(nullptr);

  if (std::getenv("STORMCREST_RECORD_TRACE")) {
    std::ofstream out(GoldenTrace);
    for (const std::string& l : lines) out << l << '\n';
    GTEST_SKIP() << "trace recorded in " << GoldenTrace;
  }
  std::istringstream golden(ReadFile(GoldenTrace));
  std::string want;
  size_t frame = 0;
  while (std::getline(golden, want)) {
    ASSERT_LT(frame, lines.size()) << "the flight ended early, at frame " << frame;
    ASSERT_EQ(lines[frame], want) << "first difference at frame " << frame + 1;
    ++frame;
  }
  EXPECT_EQ(frame, lines.size()) << "the recorded trace is shorter than the flight";
  EXPECT_GE(frame, static_cast<size_t>(TraceFrames / 2));
}

}  // namespace
}  // namespace sc::test
