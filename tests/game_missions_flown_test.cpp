// Every shipped mission flown headless by the simulator: it loads from its list,
// stands its first minute without input, and the built-in pilot can win it on easy.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>

#include "support/RunProgram.h"

namespace {

struct TShippedMission {
  const char* File;
  const char* Seeds;  // the pilot must win with one of them
};

const TShippedMission kMissions[] = {
    {"1.cap", "1 2 3"}, {"2.cap", "1 2 3"},        {"3.cap", "1 2 3"},       {"4.cap", "1 2 3"},
    {"5.cap", "1 2 3"}, {"6.cap", "1 2 3"},        {"7.cap", "1 2 3"},       {"example.mis", "1 2 3"},
    {"dogfight.mis", "1 2 3"}, {"b29.mis", "1 5 9"}, {"tanks.mis", "1 2 3"}, {"fletcher.mis", "1 2 3"},
    {"bunker.mis", "1 2 3"},   {"rangoon.mis", "1 2 3"},  {"rangoon2.mis", "1 2 3"}, {"palembang.mis", "1 2 3"},
    {"imphal.mis", "1 2 3"},   {"wewak.mis", "1 2 3"},    {"newguinea.mis", "1 2 3"}, {"hankow.mis", "1 2 3"},
    {"hengyang.mis", "1 2 3"}, {"leyte.mis", "1 2 3"},    {"luzon.mis", "1 2 3"},    {"tokyo.mis", "1 2 3"},
    {"iwojima.mis", "1 2 3"},  {"okinawa.mis", "1 2 3"},  {"manchuria.mis", "1 2 3"},
};

void PrintTo(const TShippedMission& m, std::ostream* os) { *os << m.File; }

// Runs the simulator on a mission of the game folder and returns its JSON line.
std::string Fly(const std::string& file, const std::string& options, int& exitCode) {
  sc::test::TempFolder scratch{"sc-flown"};
  sc::test::TRun run =
      sc::test::RunProgram(STORMCREST_SIM, sc::test::Quoted(STORMCREST_GAME_DIR + file) + " " + options, scratch);
  exitCode = run.Exit;
  return run.Out;
}

std::string Outcome(const std::string& json) {
  std::smatch m;
  return std::regex_search(json, m, std::regex("\"outcome\":\"([a-z]+)\"")) ? m[1].str() : "?";
}

class MissionFlownTest : public ::testing::TestWithParam<TShippedMission> {};

}  // namespace

TEST_P(MissionFlownTest, StandsItsFirstMinuteAndThePilotWinsItOnEasy) {
  const TShippedMission& m = GetParam();
  int exitCode = 0;
  // A minute of 16-ms frames with nobody at the controls.
  std::string idle = Fly(m.File, "--frames 3750 --seed 1", exitCode);
  ASSERT_EQ(exitCode, 0) << idle;
  EXPECT_EQ(Outcome(idle), "running") << m.File << ": " << idle;

  // Fifteen minutes of game time at most for the pilot.
  std::string seeds = m.Seeds, tried;
  bool won = false;
  for (size_t at = 0; !won && at < seeds.size();) {
    size_t end = seeds.find(' ', at);
    std::string seed = seeds.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? seeds.size() : end + 1;
    std::string run = Fly(m.File, "--bot --difficulty 0 --frames 56250 --seed " + seed, exitCode);
    ASSERT_EQ(exitCode, 0) << run;
    won = Outcome(run) == "success";
    tried += "seed " + seed + ": " + run + "\n";
  }
  EXPECT_TRUE(won) << m.File << "\n" << tried;
}

INSTANTIATE_TEST_SUITE_P(Shipped, MissionFlownTest, ::testing::ValuesIn(kMissions),
                         [](const ::testing::TestParamInfo<TShippedMission>& info) {
                           std::string name = info.param.File;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });
