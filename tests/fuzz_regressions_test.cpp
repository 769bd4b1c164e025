// The inputs kept beside the fuzz programs, replayed through their targets:
// the seeds, and every input that once crashed the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "mission/MissionRecord.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using sc::fuzz::TFuzzTarget;

// The files of tests/fuzz/<kind>/<target>, by name; hidden files keep empty folders in the tree.
std::vector<std::string> KeptInputs(const std::string& kind, const std::string& target) {
  std::vector<std::string> files;
  fs::path folder = fs::path(STORMCREST_SOURCE_DIR) / "tests" / "fuzz" / kind / target;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// True when the target took the input; a failure naming the file when anything escaped it.
bool Replay(const TFuzzTarget& target, const std::string& file) {
  std::string bytes = sc::test::ReadFile(file);
  bool taken = false;
  EXPECT_NO_THROW(taken = target.Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) << file;
  return taken;
}

class FuzzRegressionTest : public ::testing::TestWithParam<TFuzzTarget> {
protected:
  static void TearDownTestSuite() { sc::fuzz::EndFuzzSession(); }
};

}  // namespace

TEST_P(FuzzRegressionTest, ReplaysItsSeedsAndItsCrashes) {
  const TFuzzTarget& target = GetParam();
  std::vector<std::string> seeds = KeptInputs("corpus", target.Name);
  ASSERT_FALSE(seeds.empty()) << "no seeds in tests/fuzz/corpus/" << target.Name;
  int32_t taken = 0;
  for (const std::string& file : seeds) taken += Replay(target, file);
  // A target that refuses every seed would fuzz nothing past its first check.
  EXPECT_GT(taken, 0) << target.Name << " took none of its seeds";
  for (const std::string& file : KeptInputs("crashes", target.Name)) Replay(target, file);
}

INSTANTIATE_TEST_SUITE_P(FuzzTargets, FuzzRegressionTest, ::testing::ValuesIn(sc::fuzz::FuzzTargets),
                         [](const ::testing::TestParamInfo<TFuzzTarget>& info) { return std::string(info.param.Name); });

namespace {

// Stands in for libFuzzer's mutation: turns every byte it is given.
size_t TurnEveryByte(uint8_t* data, size_t size, size_t) {
  for (size_t i = 0; i < size; ++i) data[i] ^= 0xFF;
  return size;
}

}  // namespace

TEST(FuzzMissionMutator, ChangesOneGroupOfFieldsAndKeepsTheRecordWhole) {
  auto record = sc::NewMissionRecord();
  const auto* original = reinterpret_cast<const uint8_t*>(record.get());
  constexpr size_t kSize = sizeof(sc::TMissionRecord);
  constexpr size_t kUnits = offsetof(sc::TMissionRecord, Units), kUnitsEnd = offsetof(sc::TMissionRecord, GoalWinDisabled);
  int32_t whole = 0, unitParts = 0, other = 0;
  for (unsigned seed = 0; seed < 400; ++seed) {
    std::vector<uint8_t> bytes(original, original + kSize);
    ASSERT_EQ(sc::fuzz::MutateMissionFile(bytes.data(), kSize, kSize + 100, seed, TurnEveryByte), kSize);
    size_t first = 0, last = kSize;
    while (first < kSize && bytes[first] == original[first]) ++first;
    while (last > first && bytes[last - 1] == original[last - 1]) --last;
    ASSERT_LT(first, last) << "seed " << seed << " changed nothing";
    if (first == 0 && last == kSize) {
      ++whole;
    } else if (first >= kUnits && last <= kUnitsEnd) {
      ++unitParts;
      EXPECT_EQ((first - kUnits) / sizeof(sc::TUnitEntry), (last - 1 - kUnits) / sizeof(sc::TUnitEntry))
          << "seed " << seed << " reached across two unit slots";
    } else {
      ++other;
      EXPECT_TRUE(last <= kUnits || first >= kUnitsEnd) << "seed " << seed << " mixed the header with the units";
    }
  }
  EXPECT_GT(whole, 0);
  EXPECT_GT(unitParts, other);
  EXPECT_GT(other, whole);

  // A file that is not one whole record is handed over as it is.
  std::vector<uint8_t> shorter(100, 0);
  EXPECT_EQ(sc::fuzz::MutateMissionFile(shorter.data(), shorter.size(), 200, 7, TurnEveryByte), 100u);
  EXPECT_EQ(shorter, std::vector<uint8_t>(100, 0xFF));
}
