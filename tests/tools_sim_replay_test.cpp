// stormcrest-sim --record and --replay [--verify], run as a developer runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/RunProgram.h"

namespace fs = std::filesystem;
using sc::test::Quoted;
using sc::test::ReadFile;
using sc::test::TRun;

namespace {

// Runs the simulator as a child program on recordings of one short flight and checks its exit
// status, its two output streams and the files it leaves. Record writes a key script to the
// temporary work folder, flies example.mis with it and returns the path of the recording; the
// tests then replay that file as it is, or edit its text first. Exit status 0 stands for a good
// run, 1 for a replay that differs from its recording, and 2 for input that is refused. GameFolder
// lists the program folder before and after, to show that nothing was added there.
class SimReplay : public ::testing::Test {
protected:
  TRun Run(const std::string& args) { return sc::test::RunProgram(STORMCREST_SIM, args, work_); }
  std::string Game(const std::string& name) { return Quoted(std::string(STORMCREST_GAME_DIR) + name); }
  std::string Work(const std::string& name) { return work_ / name; }

  // What the program folder holds: a refused or verified replay adds nothing to it.
  std::set<std::string> GameFolder() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(STORMCREST_GAME_DIR)) names.insert(e.path().filename().string());
    return names;
  }

  // A short flight of keys and the joystick, recorded.
  std::string Record(const std::string& name) {
    // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
    // closed before the program opens it.
    std::ofstream(Work("keys.txt")) << "1 space down\n1 joystick -1000 0 -\n90 joystick 0 0 2\n92 joystick 0 0 -\n"
                                       "120 up down\n121 up up\n150 space up\n300 escape down\n";
    TRun run = Run(Game("example.mis") + " --seed 9 --difficulty 2 --input " + Quoted(Work("keys.txt")) +
                   " --frame-ms 16,20,33 --record " + Quoted(Work(name)));
    // EXPECT, because the fatal ASSERT macros return void and cannot stand in a function that
    // returns a string. After a failed recording the path is still returned.
    EXPECT_EQ(run.Exit, 0) << run.Err;
    return Work(name);
  }

  sc::test::TempFolder work_{"simreplay"};
};

TEST_F(SimReplay, ARecordedFlightPlaysBackToTheSameResult) {
  // Taken before Record, so the comparison at the end covers the recording run as well as the
  // replay.
  std::set<std::string> before = GameFolder();
  std::string path = Record("flight.screp");
  std::string text = ReadFile(path);
  EXPECT_NE(text.find("\ndifficulty 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ntime real\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" s"), std::string::npos) << "the joystick's states are recorded: " << text;
  TRun replayed = Run("--replay " + Quoted(path) + " --verify");
  EXPECT_EQ(replayed.Exit, 0) << replayed.Err;
  // Escape at frame 300 of the key script ends the flight as a failure, and the playback has to
  // come to the same outcome.
  EXPECT_NE(replayed.Out.find("\"outcome\":\"failure\""), std::string::npos) << replayed.Out;
  EXPECT_EQ(GameFolder(), before);
}

TEST_F(SimReplay, AChangedEndIsReportedWithTheFirstDifference) {
  std::string path = Record("flight.screp");
  std::string text = ReadFile(path);
  // Searching from the back with the leading newline finds the last line that starts with these
  // words. They are 13 characters long counting the newline and both spaces, hence the offset
  // added below to reach the frame number.
  size_t end = text.rfind("\nend failure ");
  ASSERT_NE(end, std::string::npos) << text;
  // One frame more than was flown: the playback ends before.
  size_t frame = end + 13;
  // stoi stops at the first character that is not a digit, so the rest of the file may follow the
  // number.
  int32_t n = std::stoi(text.substr(frame));
  // The length replaced is that of the old number, so 999 can grow to 1000 without eating the next
  // character.
  text.replace(frame, std::to_string(n).size(), std::to_string(n + 1));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  TRun run = Run("--replay " + Quoted(path) + " --verify");
  EXPECT_EQ(run.Exit, 1) << run.Err;
  EXPECT_NE(run.Err.find(path), std::string::npos) << run.Err;
  // The message must name n, the frame where playback really ended, and not the n + 1 now in the
  // file.
  EXPECT_NE(run.Err.find("再生ではフレーム " + std::to_string(n) + " で飛行が終わりました"), std::string::npos) << run.Err;
  // Without --verify the result is printed all the same.
  EXPECT_EQ(Run("--replay " + Quoted(path)).Exit, 0);
}

TEST_F(SimReplay, RecordingsThatCannotBePlayedAreRefusedWithStatusTwo) {
  std::string good = ReadFile(Record("flight.screp"));
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(Work(name), std::ios::binary) << text;
    return Work(name);
  };
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    // The text to replace must occur in the recording: otherwise find gives npos and replace
    // throws. Only the first occurrence changes.
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  std::string otherHash = replaced("mission-sha256 ", "mission-sha256 0");
  // Drops the last digit to make up for the 0 put in front: abcd becomes 0abcd, then 0abc. The
  // length stays right, so the refusal is about the value.
  otherHash.erase(otherHash.find('\n', otherHash.find("mission-sha256")) - 1, 1);
  // Each file is paired with a piece of the complaint it must cause. The noise needs its explicit
  // length of 11, since it holds zero bytes that would otherwise end the string early;
  // absent.screp is a path that is never written.
  struct TCase {
    std::string File, Reason;
  } cases[] = {
      {write("other.screp", otherHash), "SHA-256"},
      {write("missing.screp", replaced("mission example.mis", "mission nowhere.mis")), "nowhere.mis が見つかりません"},
      {write("newer.screp", replaced("RECORDING 1", "RECORDING 9")), "新しい形式 9"},
      {write("cut.screp", good.substr(0, good.size() * 2 / 3)), "途中で切れています"},
      {write("noise.screp", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11)), "フライトレコーディングではありません"},
      {Work("absent.screp"), "開けません"},
  };
  std::set<std::string> before = GameFolder();
  for (const TCase& c : cases) {
    // A trace is asked for so that its absence afterwards shows the refusal came before any
    // output.
    TRun run = Run("--replay " + Quoted(c.File) + " --verify --trace " + Quoted(Work("trace.json")));
    EXPECT_EQ(run.Exit, 2) << c.File << ": " << run.Err;
    EXPECT_NE(run.Err.find(c.File), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find(c.Reason), std::string::npos) << c.Reason << " / " << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_FALSE(fs::exists(Work("trace.json"))) << "nothing is written for " << c.File;
  }
  EXPECT_EQ(GameFolder(), before);
}

TEST_F(SimReplay, TheOptionsOfAReplayAreChecked) {
  std::string path = Record("flight.screp");
  // In turn: a mission beside a replay, a bot beside a replay, --verify without a replay, and an
  // empty entry in the list of frame times.
  for (const std::string& args : {"--replay " + Quoted(path) + " " + Game("example.mis"),
                                  "--replay " + Quoted(path) + " --bot", std::string("--verify ") + Game("example.mis"),
                                  Game("example.mis") + " --frame-ms 16,,17"}) {
    TRun run = Run(args);
    EXPECT_EQ(run.Exit, 2) << args;
    EXPECT_NE(run.Err.find("使い方"), std::string::npos) << run.Err;
  }
  // The recorded flight uses -1000 for this axis and is accepted; 2000 is refused, with the file
  // name and line number in the message.
  std::ofstream(Work("bad.txt")) << "5 joystick 2000 0 -\n";
  TRun run = Run(Game("example.mis") + " --input " + Quoted(Work("bad.txt")));
  EXPECT_EQ(run.Exit, 2);
  EXPECT_NE(run.Err.find("bad.txt:1"), std::string::npos) << run.Err;
}

}  // namespace
