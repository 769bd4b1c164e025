// The shipped missions as the balance tool sees them when the simulator's
// pilot flies each on easy and on realistic with the hayabusa, five seeds,
// and an idle player (circling, never firing) flies the first two seeds for
// fifteen minutes; and at standard, two seeds, for the length of the whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "world/Fighter.h"

namespace {

// Runs the balance program as a separate process and holds the numbers it prints to limits.
// Balance turns the tab-separated output into rows through Split, Number and ReadCounts, and the
// first two tests compare or add up those rows. The later tests start the program themselves, to
// read the kills column, which the rows leave out, or to look at a refusal. Lengths are in frames
// of 16 ms, so a minute is 60000 / 16 = 3750 of them.
constexpr int32_t kFramesPerMinute = 60000 / 16;
constexpr int32_t kSeeds = 5;
// Balance passes no aircraft option, so this has to stay the aircraft the tool flies by default;
// the hit point shares are worked out against it.
constexpr uint8_t kHayabusa = 15;

struct TRow {
  std::string Mission;
  std::string Difficulty;
  int32_t Won = 0, Lost = 0, Running = 0;
  int32_t MeanFramesToWin = 0;  // 0 when never won
  int32_t FirstOutcome = 0;     // 0 when never decided
  double HitPoints = 0;
  int32_t IdleWon = 0, IdleLost = 0, IdleRunning = 0;
  int32_t IdleFirstOutcome = 0;
};

// An empty cell between two separators is kept, but one after the last separator is dropped:
// "a//b" gives three cells and "a/b/" two. A row with an empty last column therefore comes out one
// cell short.
std::vector<std::string> Split(const std::string& line, char by) {
  std::vector<std::string> cells;
  std::stringstream s(line);
  for (std::string cell; std::getline(s, cell, by);) cells.push_back(cell);
  return cells;
}

// The tool's dash for "no value" becomes 0, which is why the frame fields of TRow read 0 as
// "never".
int32_t Number(const std::string& cell) { return cell == "-" ? 0 : std::atoi(cell.c_str()); }

// Reads a cell such as "3/1/1" as won, lost and still running. The assertion leaves this helper
// alone, not the calling test, so after a malformed cell the three counts keep their old values
// and the caller goes on.
void ReadCounts(const std::string& cell, int32_t& won, int32_t& lost, int32_t& running) {
  std::vector<std::string> n = Split(cell, '/');
  ASSERT_EQ(n.size(), 3u) << cell;
  won = Number(n[0]);
  lost = Number(n[1]);
  running = Number(n[2]);
}

// The tool's rows, by mission and difficulty, flown one flight a core; fails the test on a broken run.
std::vector<TRow> Balance(const std::string& options) {
  sc::test::TempFolder scratch{"sc-balance"};
  sc::test::TRun run = sc::test::RunProgram(STORMCREST_BALANCE, "--tsv " + options, scratch);
  EXPECT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(run.Err, "") << "the game logged errors";
  std::vector<TRow> rows;
  std::vector<std::string> lines = Split(run.Out, '\n');
  for (size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] == '#') continue;
    std::vector<std::string> c = Split(lines[i], '\t');
    EXPECT_EQ(c.size(), 12u) << lines[i];
    if (c.size() != 12) continue;
    TRow r;
    r.Mission = c[0];
    r.Difficulty = c[1];
    ReadCounts(c[3], r.Won, r.Lost, r.Running);
    r.MeanFramesToWin = Number(c[5]);
    r.FirstOutcome = Number(c[6]);
    r.HitPoints = std::atof(c[7].c_str());
    if (c[9] != "-") ReadCounts(c[9], r.IdleWon, r.IdleLost, r.IdleRunning);
    r.IdleFirstOutcome = Number(c[10]);
    rows.push_back(r);
  }
  return rows;
}

}  // namespace

TEST(GameBalance, EveryMissionIsWonOnEasyHarderOnRealisticAndNotWithoutThePlayer) {
  std::vector<TRow> rows = Balance("--difficulties 0,2 --seeds " + std::to_string(kSeeds) +
                                   " --frames 60000 --idle-seeds 2 --idle-frames " + std::to_string(15 * kFramesPerMinute));
  std::map<std::string, TRow> easy, real;
  // Rows are sorted by the tool's Japanese label for easy; any other label counts as realistic,
  // which holds while just difficulties 0 and 2 are asked for.
  for (const TRow& r : rows) (r.Difficulty == "簡単" ? easy : real)[r.Mission] = r;
  ASSERT_GE(easy.size(), 26u) << "seven campaign missions and at least nineteen singles";
  ASSERT_EQ(easy.size(), real.size());

  const sc::TFighterType& hayabusa = sc::FighterType(kHayabusa);
  int32_t harder = 0;
  for (const auto& [mission, e] : easy) {
    SCOPED_TRACE(mission);
    const TRow& r = real.at(mission);
    EXPECT_GE(e.Won, 3) << "the pilot wins on easy in three seeds of five";
    EXPECT_LE(r.Won, e.Won) << "realistic is never easier";
    for (const TRow* row : {&e, &r}) {
      // Neither won nor lost at once, nor while an idle player circles for a minute.
      if (row->FirstOutcome) {
        // 3750 / 6 = 625 frames, ten seconds of flight.
        EXPECT_GT(row->FirstOutcome, kFramesPerMinute / 6);
      }
      if (row->IdleFirstOutcome) {
        EXPECT_GT(row->IdleFirstOutcome, kFramesPerMinute);
      }
      EXPECT_EQ(row->IdleWon, 0) << "the wingmen win it without the player";
    }
    // Each mean is divided by the full hit points of its own difficulty, so that the two shares
    // compare even where the maximum differs.
    double easyShare = e.HitPoints / hayabusa.HitPoints[0], realShare = r.HitPoints / hayabusa.HitPoints[2];
    // Harder means at least two wins fewer, as 5 against 3, or a share lower by more than a
    // quarter, as 0.80 against 0.50.
    if (r.Won <= e.Won - 2 || realShare < easyShare - 0.25) ++harder;
  }
  // Multiplying avoids the rounding of a division: 26 missions need 9 harder ones, since 8 * 3 =
  // 24 falls short.
  EXPECT_GE(harder * 3, static_cast<int32_t>(easy.size())) << "realistic is clearly harder in one mission of three";
}

TEST(GameBalance, CampaignAndSinglesGiveNinetyMinutesOfFlyingAtStandard) {
  std::vector<TRow> rows = Balance("--difficulties 1 --seeds 2 --frames 60000 --idle-frames 0");
  double frames = 0;
  // A mission never won adds 0 frames, so it lowers the total, which must reach 90 * 3750 =
  // 337500.
  for (const TRow& r : rows) frames += r.MeanFramesToWin;
  EXPECT_GE(frames / kFramesPerMinute, 90.0);
}

TEST(GameBalance, CreditsEachKillToWhoeverLastHitIt) {
  // The bunkers are the pilot's alone: the wingmen are told to leave ground
  // targets, so all five fall to the player's bombs, rockets and rounds.
  sc::test::TempFolder scratch{"sc-balance"};
  sc::test::TRun run = sc::test::RunProgram(
      STORMCREST_BALANCE,
      sc::test::Quoted(std::string(STORMCREST_GAME_DIR) + "bunker.mis") +
          " --tsv --difficulties 0 --seeds 1 --idle-seeds 1 --idle-frames 3750 --jobs 2",
      scratch);
  ASSERT_EQ(run.Exit, 0) << run.Err;
  std::vector<std::string> lines = Split(run.Out, '\n');
  ASSERT_GE(lines.size(), 2u) << run.Out;
  std::vector<std::string> c = Split(lines[1], '\t');
  ASSERT_EQ(c.size(), 12u) << lines[1];
  EXPECT_EQ(c[3], "1/0/0");
  std::vector<std::string> kills = Split(c[8], '/');
  ASSERT_EQ(kills.size(), 3u);
  // Kills are credited in three parts. The first must cover all five bunkers, and the second is
  // compared as text, so it depends on the tool printing one decimal.
  EXPECT_GE(std::atof(kills[0].c_str()), 5.0) << c[8];
  EXPECT_EQ(kills[1], "0.0") << c[8];
  EXPECT_EQ(c[9], "0/0/1") << "the idle player's minute decides nothing";
}

TEST(GameBalance, EachFlightFliesAsTheSimulatorFliesItAlone) {
  // The tool forks its flights from one start-up a seed; the simulator starts
  // the game for its one flight. Outcomes and hit points left agree seed by seed.
  const std::string mission = std::string(STORMCREST_GAME_DIR) + "rangoon2.mis";
  const uint8_t difficulties[] = {0, 2};
  constexpr int32_t kFirstSeed = 2, kLastSeed = 4;
  // The simulator's flights at once, a process each, beside the tool's.
  auto alone = [&](uint8_t difficulty, int32_t seed) {
    return std::async(std::launch::async, [=] {
      sc::test::TempFolder scratch{"sc-balance"};
      return sc::test::RunProgram(STORMCREST_SIM,
                                  sc::test::Quoted(mission) + " --bot --frames 60000 --difficulty " +
                                      std::to_string(difficulty) + " --seed " + std::to_string(seed),
                                  scratch);
    });
  };
  std::vector<std::vector<std::future<sc::test::TRun>>> flown(2);
  for (size_t d = 0; d < 2; ++d)
    for (int32_t seed = kFirstSeed; seed <= kLastSeed; ++seed) flown[d].push_back(alone(difficulties[d], seed));
  std::vector<TRow> rows = Balance(sc::test::Quoted(mission) + " --difficulties 0,2 --seeds " +
                                   std::to_string(kFirstSeed) + "-" + std::to_string(kLastSeed) + " --idle-frames 0");
  ASSERT_EQ(rows.size(), 2u);
  for (size_t d = 0; d < 2; ++d) {
    int32_t won = 0, lost = 0, running = 0;
    double hitPoints = 0;
    for (int32_t seed = kFirstSeed; seed <= kLastSeed; ++seed) {
      SCOPED_TRACE("difficulty " + std::to_string(difficulties[d]) + ", seed " + std::to_string(seed));
      sc::test::TRun run = flown[d][static_cast<size_t>(seed - kFirstSeed)].get();
      ASSERT_EQ(run.Exit, 0) << run.Err;
      std::smatch m;
      ASSERT_TRUE(std::regex_search(run.Out, m, std::regex("\"outcome\":\"([a-z]+)\""))) << run.Out;
      (m[1] == "success" ? won : m[1] == "failure" ? lost : running) += 1;
      if (std::regex_search(run.Out, m, std::regex("\"hp\":(-?[0-9]+)"))) hitPoints += std::max(0, std::stoi(m[1]));
    }
    const TRow& r = rows[d];
    EXPECT_EQ(r.Difficulty, d == 0 ? "簡単" : "リアル");
    EXPECT_EQ(std::to_string(r.Won) + "/" + std::to_string(r.Lost) + "/" + std::to_string(r.Running),
              std::to_string(won) + "/" + std::to_string(lost) + "/" + std::to_string(running));
    // The table gives the mean to a tenth.
    EXPECT_NEAR(r.HitPoints, hitPoints / (kLastSeed - kFirstSeed + 1), 0.051) << r.Difficulty;
  }
}

TEST(GameBalance, RefusesAFileThatIsNoMissionBeforeFlyingAnything) {
  sc::test::TempFolder scratch{"sc-balance"};
  std::string bad = scratch / "short.mis";
  sc::test::WriteFile(bad, "too short");
  sc::test::TRun run = sc::test::RunProgram(STORMCREST_BALANCE, sc::test::Quoted(bad), scratch);
  EXPECT_EQ(run.Exit, 2);
  EXPECT_NE(run.Err.find("short.mis"), std::string::npos) << run.Err;
  // Empty output shows that the file was refused before any row was printed, and the next check
  // that the tool left its contents alone.
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(sc::test::ReadFile(bad), "too short");
}

TEST(GameBalance, RefusesBadArgumentsWithTheUsage) {
  for (const char* args : {"--difficulties 3", "--aircraft 99", "--seeds 0", "--seeds 5-2", "--frames x", "--jobs 0",
                           "--bogus", "/no/such/mission.mis"}) {
    SCOPED_TRACE(args);
    sc::test::TempFolder scratch{"sc-balance"};
    sc::test::TRun run = sc::test::RunProgram(STORMCREST_BALANCE, args, scratch);
    EXPECT_EQ(run.Exit, 2);
    EXPECT_NE(run.Err.find("stormcrest-balance: "), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("使い方"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
  }
}
