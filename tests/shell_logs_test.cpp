// The score history and the error log.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/OS.h"
#include "shell/Logs.h"
#include "support/TempFolder.h"

using namespace sc;
using sc::test::ReadFile;
using sc::test::TempFolder;

namespace {
// Writes the score history and the error log into a temporary program folder and compares the
// resulting text. The fixture redirects the global program folder and restores it afterwards,
// which lets a test point it at a folder that does not exist. The two logs differ on failure: the
// score log throws, while the error log swallows the problem. The last test needs no folder and
// checks just the time stamp.
struct LogFixture : ::testing::Test {
  TempFolder folder{"sc_logs"};
  std::string saved = ProgramFolder();
  LogFixture() { SetProgramFolder(folder.Path()); }
  ~LogFixture() override { SetProgramFolder(saved); }
};
}  // namespace

TEST_F(LogFixture, ScoreLogIsCreatedWithOneLineThenAppended) {
  AppendScoreLog("2001/06/19 22:05:09,EXAMPLE.MIS,0");
  EXPECT_EQ(ReadFile(folder / "scores.log"), "2001/06/19 22:05:09,EXAMPLE.MIS,0\r\n");
  AppendScoreLog("2001/06/20 08:00:00,3.CAP,12000");
  EXPECT_EQ(ReadFile(folder / "scores.log"),
            "2001/06/19 22:05:09,EXAMPLE.MIS,0\r\n2001/06/20 08:00:00,3.CAP,12000\r\n");
}

TEST_F(LogFixture, ScoreLineUpperCasesOnlyAsciiLetters) {
  struct Case { std::string file; int32_t score; std::string line; };
  // The folder part is dropped, and letters outside ASCII such as ä keep their form.
  for (const Case& c : {Case{"/games/sc/example.mis", 0, "S,EXAMPLE.MIS,0"},
                        Case{"/games/sc/3.cap", 5000, "S,3.CAP,5000"},
                        Case{"/x/隼mission_ä.mis", 12, "S,隼MISSION_ä.MIS,12"},
                        Case{"plain.mis", 7, "S,PLAIN.MIS,7"}})
    EXPECT_EQ(ScoreLogLine("S", c.file, c.score), c.line);
}

TEST_F(LogFixture, UnwritableScoreLogRaises) {
  SetProgramFolder(folder / "missing/");
  EXPECT_THROW(AppendScoreLog("x"), std::runtime_error);
}

TEST_F(LogFixture, ErrorLogGetsOneStampedLinePerError) {
  LogError(std::runtime_error("サウンド \"zzz\" が見つかりません"));
  // The plain string goes through the same log, and its lone line feed comes out as CR LF.
  LogError(std::string("first\nsecond"));
  std::string log = ReadFile(folder / "ERRORS.LOG");
  std::string stamp = LocalTimeStamp();
  // Lines: the message, " (", the stamp, ")"; a break inside the message makes two lines.
  size_t first = log.find("\r\n");
  // The position is used to cut the text below, so the test must stop if no line end was found.
  ASSERT_NE(first, std::string::npos);
  std::string line1 = log.substr(0, first);
  EXPECT_EQ(line1.rfind("サウンド \"zzz\" が見つかりません (", 0), 0u) << line1;
  EXPECT_EQ(line1.back(), ')');
  EXPECT_EQ(log.substr(first + 2, 8), "first\r\ns");
  size_t lines = 0;
  for (size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) ++lines;
  // One line end for the first error and two for the second, whose message is broken in the
  // middle.
  EXPECT_EQ(lines, 3u);
}

TEST_F(LogFixture, UnwritableErrorLogIsIgnored) {
  SetProgramFolder(folder / "missing/");
  EXPECT_NO_THROW(LogError(std::string("lost")));
}

TEST(TimeStamp, DateThenTimeAndNoTimeAtMidnight) {
  std::tm tm{};
  // Years count from 1900 and months from 0, so 101 and 5 mean June 2001.
  tm.tm_year = 101;
  tm.tm_mon = 5;
  tm.tm_mday = 19;
  tm.tm_hour = 22;
  tm.tm_min = 5;
  tm.tm_sec = 9;
  tm.tm_isdst = -1;
  std::string evening = LocalTimeStamp(std::mktime(&tm));
  tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
  // mktime writes its own answer into this field, so it is set back to -1 to have daylight saving
  // worked out anew for midnight.
  tm.tm_isdst = -1;
  std::string midnight = LocalTimeStamp(std::mktime(&tm));
  EXPECT_EQ(evening.rfind(midnight + " ", 0), 0u) << evening << " / " << midnight;
  EXPECT_EQ(midnight.find(' '), std::string::npos) << midnight;
  // 19 characters are 10 for the date, a space and 8 for the time. A locale with another length
  // skips the exact comparison.
  if (evening.size() == 19) {
    EXPECT_EQ(evening, "2001/06/19 22:05:09");  // the locale-free form
  }
}
