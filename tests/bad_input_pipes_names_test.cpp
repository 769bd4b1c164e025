// Bad files of a kind the other bad-input tests leave out: named pipes in the
// place of the logs and of mission files, names that would break the score
// log's lines, and the simulator's temporary folder when it is killed or when
// TMPDIR names no folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "mission/MissionFiles.h"
#include "platform/OS.h"
#include "shell/Logs.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"
#include "support/Menus.h"
#include "world/TextSprites.h"

using namespace sc;
using sc::test::Occurrences;
using sc::test::Quoted;
using sc::test::ReadFile;
using sc::test::TempFolder;
using sc::test::TRun;
using sc::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Used as a plain prefix, as in kGame + "example.mis", so the defined folder has to end with a
// slash.
const std::string kGame = STORMCREST_GAME_DIR;
const std::string kWrongFormat = "のファイル形式が違います。";

void MakePipe(const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0) << path; }

// A pipe nobody writes to would hold the reader for ever: the alarm ends a test that blocks.
struct TWatchdog {
  // SIGALRM ends the whole test program, not just the one test. A process has only one such alarm:
  // a second watchdog would replace the first one's, and its end would cancel it.
  TWatchdog() { ::alarm(60); }
  ~TWatchdog() { ::alarm(0); }
};


class PipeAndNameTest : public sc::test::MenuFixture {
protected:
  // Flies a mission file, wins it at once and runs the frame that ends it.
  void WinAndEnd(const std::string& mission) {
    form->ReturnScene = SceneSingleList;
    form->MissionFile = mission;
    form->AircraftName = "一式戦　隼Ⅰ型";
    form->SwitchScene(SceneFlight);
    ASSERT_EQ(form->Scene, SceneFlight);
    // The win is set by hand, with the timer already run up, so that a single frame is enough to
    // reach the success scene.
    form->Flight.SuccessPending = true;
    form->Flight.SuccessTimer = 6001;
    form->DXTimerTimer(16);
    EXPECT_EQ(form->Scene, SceneSuccess) << "the mission ends all the same";
  }
};

}  // namespace

TEST_F(PipeAndNameTest, LogsThatArePipesAreRefusedWithoutWaiting) {
  TWatchdog watchdog;
  std::string scores = folder / "scores.log", errors = folder / "ERRORS.LOG";
  MakePipe(scores);
  WinAndEnd(folder / "example.mis");
  EXPECT_EQ(Occurrences(ErrorLog(), "scores.log に書き込めません"), 1) << ErrorLog();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(fs::status(scores).type(), fs::file_type::fifo) << "left as it was";

  // Now both logs are pipes: the score cannot be written, and neither can the error that says so.
  // Neither attempt may wait for a reader.
  fs::remove(errors);
  MakePipe(errors);
  LogError(std::string("誰も読まない"));
  form->SwitchScene(SceneSingleList);
  WinAndEnd(folder / "example.mis");
  EXPECT_EQ(fs::status(errors).type(), fs::file_type::fifo) << "the failure is dropped, the pipe left";
}

TEST_F(PipeAndNameTest, MissionFilesThatArePipesAreNamedAndTheListComesBack) {
  TWatchdog watchdog;
  fs::remove(folder / "1.cap");
  MakePipe(folder / "1.cap");
  MakePipe(folder / "pipe.mis");
  auto record = NewMissionRecord();
  EXPECT_THROW(ReadMissionFile(*record, folder / "pipe.mis"), EMissionFileError);

  form->SwitchScene(SceneCampaignList);
  form->DXTimerTimer(16);
  // Finds the campaign by its caption and clicks the middle of its text. If no caption matches,
  // nothing is clicked and the message count below fails.
  for (int32_t i = 0; i < form->SpriteEngine_fixed.Count(); ++i)
    if (auto* item = dynamic_cast<TMojiIconSprite*>(form->SpriteEngine_fixed[i]); item && item->Caption == "１、訓練(1.msr)")
      form->DXDrawMouseDown(TMouseButton::Left, 0, static_cast<int32_t>(item->X) + item->TextWidth / 2,
                            static_cast<int32_t>(item->Y) + item->TextHeight / 2);
  for (int32_t i = 0; i < 3; ++i) form->DXTimerTimer(16);
  ASSERT_EQ(messages.size(), 1u);
  // rfind from position 0 gives 0 only when the message starts with this text; more may follow it.
  EXPECT_EQ(messages[0].rfind(folder / "1.cap" + kWrongFormat, 0), 0u) << messages[0];
  EXPECT_EQ(form->Scene, SceneCampaignList);
  EXPECT_EQ(fs::status(folder / "1.cap").type(), fs::file_type::fifo);

  form->SwitchScene(SceneSingleList);
  for (const std::string& path : ListMissionFiles(folder.Path())) EXPECT_NE(path, folder / "pipe.mis") << "not listed";

  TempFolder work{"sc_pipe_sim"};
  // The alarm does not reach a child process, so timeout guards this one. It exits with 124 when
  // the time runs out, which the check for 2 tells apart.
  TRun run = test::RunProgram("timeout", "30 " + Quoted(STORMCREST_SIM) + " " + Quoted(folder / "pipe.mis") +
                                             " --frames 20 --program-folder " + Quoted(kGame),
                              work);
  EXPECT_EQ(run.Exit, 2) << run.Err;
  EXPECT_NE(run.Err.find(kWrongFormat), std::string::npos) << run.Err;
}

TEST(ScoreLogNames, NoCharacterOfANameCanEndALine) {
  struct Case { std::string name, written; };
  // One ? stands for one character, not one byte: C2 85 and E2 80 A8 each give a single ?, \r\n
  // gives two. Letters are raised and commas stay. In a new case, mind that a \x escape takes in
  // every hex digit after it.
  const Case cases[] = {
      {"a\r\n2001-01-01 00:00:00,FORGED.MIS,999999\r\n.mis", "A??2001-01-01 00:00:00,FORGED.MIS,999999??.MIS"},
      {"cr\ronly.mis", "CR?ONLY.MIS"},
      {"lf\nonly.mis", "LF?ONLY.MIS"},
      {"tab\tvt\vff\f.mis", "TAB?VT?FF?.MIS"},
      {"sep\x1c\x1d\x1e.mis", "SEP???.MIS"},
      {"nel\xC2\x85.mis", "NEL?.MIS"},
      {"ls\xE2\x80\xA8ps\xE2\x80\xA9.mis", "LS?PS?.MIS"},
      {"del\x7f.mis", "DEL?.MIS"},
      {"空襲.mis", "空襲.MIS"},
      {"ÄÖ€ ok.mis", "ÄÖ€ OK.MIS"},
  };
  for (const Case& c : cases) {
    std::string line = ScoreLogLine("2026/12/18 22:00:00", "/game/" + c.name, 1234);
    EXPECT_EQ(line, "2026/12/18 22:00:00," + c.written + ",1234") << c.written;
  }
}

TEST_F(PipeAndNameTest, MissionNamedWithLineBreaksWritesOneScoreLine) {
  std::string forged = folder / "x\r\n2001-01-01 00:00:00,FORGED.MIS,999999\r\ny.mis";
  fs::copy_file(folder / "example.mis", forged);
  WriteFile(folder / "scores.log", "2001/06/19 22:05:09,EXAMPLE.MIS,1000\r\n");
  WinAndEnd(forged);
  std::string log = ReadFile(folder / "scores.log");
  // The old line and the new one each end in \r\n, which makes 2 of each. The name's own two
  // pairs, if let through, would make 4.
  EXPECT_EQ(Occurrences(log, "\n"), 2) << log;
  EXPECT_EQ(Occurrences(log, "\r"), 2) << log;
  EXPECT_EQ(log.find("\r\n2001-01-01"), std::string::npos) << "no forged line";
}

// ---- the simulator's temporary folder ---------------------------------------------------

// A flight that never ends: no units, no win by goals, the player circling left.
void WriteEndlessFlight(const TempFolder& work) {
  auto record = NewMissionRecord();
  ReadMissionFile(*record, kGame + "example.mis");
  // Kind 0 marks an empty slot. The game's own mission is just read; the changed record goes to
  // the work folder.
  for (TUnitEntry& u : record->Units) u.Kind = 0;
  record->GoalWinDisabled = 1;
  WriteMissionFile(*record, work / "endless.mis");
  WriteFile(work / "circle.txt", "1 left down\n");
}

TEST(SimulatorTemporaryFolder, KilledItLeavesNoFolderBehind) {
  TempFolder work{"sc_sim_kill"};
  // Used for nothing but TMPDIR, so anything found in it came from the simulator; the script's own
  // files go to the work folder.
  TempFolder temp{"sc_sim_tmp"};
  WriteEndlessFlight(work);
  const std::string flight = Quoted(work / "endless.mis") + " --input " + Quoted(work / "circle.txt");
  for (const char* signal : {"TERM", "INT", "HUP"}) {
    SCOPED_TRACE(signal);
    // Started in the background, killed once its folder is there and it flies; with
    // job control, so that the background job does not start out ignoring INT.
    std::string script = "set -m; TMPDIR=" + Quoted(temp.Path()) + " " + Quoted(STORMCREST_SIM) + " " + flight +
                         " --frames 100000000 --program-folder " + Quoted(kGame) +
                         " >/dev/null 2>&1 </dev/null & pid=$!; "
                         "for i in $(seq 200); do [ -n \"$(ls -A " + Quoted(temp.Path()) + ")\" ] && break; sleep 0.05; done; "
                         "sleep 0.5; kill -" + signal + " $pid; wait $pid; echo $? >" + Quoted(work / "status");
    // The result checked is that of the closing echo; the simulator's own comes through the status
    // file. The script waits up to 200 x 0.05 = 10 seconds for the folder to appear.
    ASSERT_EQ(std::system(("bash -c " + Quoted(script)).c_str()), 0);
    // The shell reports a death by signal as 128 plus its number: 143 for TERM, 130 for INT, 129
    // for HUP.
    int status = std::stoi(ReadFile(work / "status"));
    EXPECT_GT(status, 128) << "ended by the signal, not a normal end";
    EXPECT_TRUE(fs::is_empty(temp.Path())) << "no stormcrest-sim-XXXXXX left";
    // Clearing the folder must remove the links themselves and not follow them into the game's
    // files.
    EXPECT_TRUE(fs::exists(kGame + "example.mis")) << "what the links pointed to is still there";
  }
  // Started ignoring a signal (as nohup does), it goes on ignoring it.
  std::string script = "set -m; TMPDIR=" + Quoted(temp.Path()) + " nohup " + Quoted(STORMCREST_SIM) + " " + flight +
                       " --frames 100000000 --program-folder " + Quoted(kGame) +
                       " >/dev/null 2>&1 </dev/null & pid=$!; sleep 1; kill -HUP $pid; sleep 0.5; "
                       "kill -0 $pid && echo alive >" + Quoted(work / "status") + "; kill -TERM $pid; wait $pid";
  // The result is not checked, as the closing wait gives the status of a process killed by TERM.
  // kill -0 sends nothing and only asks whether the process is there.
  std::system(("bash -c " + Quoted(script)).c_str());
  // If HUP had ended it, the file would still hold the number from the loop above.
  EXPECT_EQ(ReadFile(work / "status"), "alive\n");
  EXPECT_TRUE(fs::is_empty(temp.Path()));
}

TEST(SimulatorTemporaryFolder, MissingTmpdirIsSaidPlainly) {
  TempFolder work{"sc_sim_tmpdir"};
  // Only a name: the folder is never made.
  std::string missing = work / "no-such-folder";
  TRun run = test::RunProgram("env", "TMPDIR=" + Quoted(missing) + " " + Quoted(STORMCREST_SIM) + " " +
                                         Quoted(kGame + "example.mis") + " --frames 5 --program-folder " + Quoted(kGame),
                              work);
  EXPECT_EQ(run.Exit, 2) << run.Err;
  EXPECT_NE(run.Err.find("一時ファイルを置くフォルダ " + missing + " がありません。"), std::string::npos) << run.Err;
  EXPECT_EQ(run.Err.find("temp_directory_path"), std::string::npos) << "not the library's words: " << run.Err;
}
