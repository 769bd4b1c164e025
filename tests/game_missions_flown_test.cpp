// Every shipped mission flown headless by the simulator: it loads from its list,
// stands its first minute without input, and the built-in pilot can win it on easy.
#include <gtest/gtest.h>

#include <future>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

struct TFlown {
  int Exit = -1;
  std::string Json;
};

// Runs the simulator on a mission of the game folder: its exit code and JSON line.
TFlown Fly(const std::string& file, const std::string& options) {
  sc::test::TempFolder scratch{"sc-flown"};
  sc::test::TRun run =
      sc::test::RunProgram(STORMCREST_SIM, sc::test::Quoted(STORMCREST_GAME_DIR + file) + " " + options, scratch);
  return {run.Exit, run.Out};
}

std::string Outcome(const std::string& json) {
  std::smatch m;
  return std::regex_search(json, m, std::regex("\"outcome\":\"([a-z]+)\"")) ? m[1].str() : "?";
}

class MissionFlownTest : public ::testing::TestWithParam<TShippedMission> {};

}  // namespace

TEST_P(MissionFlownTest, StandsItsFirstMinuteAndThePilotWinsItOnEasy) {
  const TShippedMission& m = GetParam();
  std::vector<std::string> seeds;
  std::istringstream words(m.Seeds);
  for (std::string seed; words >> seed;) seeds.push_back(seed);
  ASSERT_FALSE(seeds.empty());
  // Each flight a process of its own, so they fly at once: the minute with
  // nobody at the controls beside the pilot's first seed, then, if that is
  // not won, the other seeds together.
  auto pilot = [&](const std::string& seed) {
    // Fifteen minutes of game time at most for the pilot.
    return std::async(std::launch::async, Fly, m.File, "--bot --difficulty 0 --frames 56250 --seed " + seed);
  };
  // A minute of 16-ms frames with nobody at the controls.
  std::future<TFlown> idle = std::async(std::launch::async, Fly, m.File, "--frames 3750 --seed 1");
  std::vector<std::future<TFlown>> flights;
  flights.push_back(pilot(seeds[0]));
  TFlown minute = idle.get();
  ASSERT_EQ(minute.Exit, 0) << minute.Json;
  EXPECT_EQ(Outcome(minute.Json), "running") << m.File << ": " << minute.Json;

  std::string tried;
  bool won = false;
  for (size_t i = 0; !won && i < seeds.size(); ++i) {
    if (i == 1)
      for (size_t j = 1; j < seeds.size(); ++j) flights.push_back(pilot(seeds[j]));
    TFlown run = flights[i].get();
    ASSERT_EQ(run.Exit, 0) << run.Json;
    won = Outcome(run.Json) == "success";
    tried += "seed " + seeds[i] + ": " + run.Json + "\n";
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
