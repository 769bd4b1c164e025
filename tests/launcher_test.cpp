// The launcher dialog: settings in and out, the radio groups, the start button and compiling scripts.
#include <FL/Fl_Round_Button.H>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/IniUnit.h"
#include "launcher/LauncherState.h"
#include "launcher/StartForm.h"
#include "mission/MissionFiles.h"
#include "mission/MissionLoader.h"
#include "platform/OS.h"
#include "shell/MainForm.h"
#include "support/TempFolder.h"

using namespace sc;
using sc::test::ReadFile;
using sc::test::TempFolder;
using sc::test::WriteFile;

namespace {

// Drives the start form and the game window through their click handlers, with a temporary folder
// standing in as the program folder and message boxes collected in a list instead of shown.
// Settings travel through Skylance.ini: building a TStartForm reads the file into the shared
// Launcher() state and the radio buttons, and destroying the form writes it back. Tests therefore
// close a form in an inner scope before they look at the file. The program folder, the message
// hook and Launcher() outlive a single test, so the constructor sets all three, and the destructor
// puts back the folder and drops the hook.
class LauncherTest : public ::testing::Test {
protected:
  TempFolder folder{"sc_launcher"};
  // Initialised before the constructor body runs, so it holds the folder in force before the
  // redirection.
  std::string saved = ProgramFolder();
  std::vector<std::string> messages;
  LauncherTest() {
    SetProgramFolder(folder.Path());
    // The launcher state is shared by the whole process; a fresh value keeps one test's choices
    // out of the next.
    Launcher() = TLauncherState{};
    // Answers every box with OK at once. The hook captures this fixture, so it must be cleared
    // before the fixture goes away.
    SetMessageBoxHook([this](const std::string& text, const std::string&, int32_t) {
      messages.push_back(text);
      return idOK;
    });
  }
  ~LauncherTest() override {
    SetMessageBoxHook(nullptr);
    SetProgramFolder(saved);
  }
  std::string Ini() { return ReadFile(folder / "Skylance.ini"); }
};

}  // namespace

TEST_F(LauncherTest, FirstStartUsesTheDefaultsAndClosingWritesThem) {
  {
    // With no Skylance.ini in the folder the form falls back to its defaults and counts this as
    // the first run.
    TStartForm form;
    EXPECT_TRUE(Launcher().FirstRun);
    EXPECT_TRUE(Launcher().UseEightBit);
    EXPECT_TRUE(Launcher().UseFullScreen);
    EXPECT_EQ(Launcher().Difficulty, 0);
    EXPECT_TRUE(form.EightBit->value());
    EXPECT_TRUE(form.FullScr->value());
    EXPECT_TRUE(form.DiffEasy->value());
    EXPECT_FALSE(form.HighCol->value());
  }
  // Compared as a whole text, which fixes the order of sections and keys and the plain line feeds
  // as well as the values. FIRST is now 0, so the next form is no longer a first run.
  EXPECT_EQ(Ini(), "[SYSTEM]\nFIRST=0\nEIGHTBIT=1\nFULLSCR=1\n[GAME]\nDIFFICULTY=0\n");
}

TEST_F(LauncherTest, ValuesReadAsTheSettingsRulesSayAndGoBackClean) {
  // Each entry tries one reading rule: carriage returns are accepted, 5 counts as true, a
  // lower-case key is still found, and 7 is out of range.
  WriteFile(folder / "Skylance.ini", "[SYSTEM]\r\nFIRST=0\r\nFULLSCR=5\r\neightbit=0\r\n[GAME]\r\nDIFFICULTY=7\r\n");
  {
    TStartForm form;
    EXPECT_FALSE(Launcher().FirstRun);
    EXPECT_TRUE(Launcher().UseFullScreen);
    EXPECT_FALSE(Launcher().UseEightBit);
    EXPECT_EQ(Launcher().Difficulty, 0) << "outside 0..2 reads as easy";
    EXPECT_TRUE(form.DiffEasy->value());
    EXPECT_TRUE(form.HighCol->value());
  }
  // Closing stores the values as understood, not as found: FULLSCR goes from 5 to 1 and DIFFICULTY
  // from 7 to 0.
  EXPECT_EQ(IniReadString("Skylance.ini", "SYSTEM", "FULLSCR", ""), "1");
  EXPECT_EQ(IniReadString("Skylance.ini", "GAME", "DIFFICULTY", ""), "0");
  EXPECT_EQ(IniReadString("Skylance.ini", "SYSTEM", "EIGHTBIT", ""), "0");
}

TEST_F(LauncherTest, RadioButtonsSetTheChoicesInTheirGroups) {
  TStartForm form;
  form.HighColClick();
  form.WinScrClick();
  form.DiffRealClick();
  EXPECT_FALSE(Launcher().UseEightBit);
  EXPECT_FALSE(Launcher().UseFullScreen);
  EXPECT_EQ(Launcher().Difficulty, 2);
  EXPECT_TRUE(form.HighCol->value());
  EXPECT_FALSE(form.EightBit->value());
  EXPECT_TRUE(form.WinScr->value());
  EXPECT_TRUE(form.DiffReal->value());
  EXPECT_FALSE(form.DiffEasy->value());
  // Moving within a group must also release the button chosen before, here from 2 to 1.
  form.DiffStdClick();
  EXPECT_EQ(Launcher().Difficulty, 1);
  EXPECT_FALSE(form.DiffReal->value());
}

TEST_F(LauncherTest, StartShowsTheHintOnceAndSetsTheDepth) {
  sc::test::CopyGameData(folder);
  {
    TStartForm launcher;
    TMainForm game(false);
    launcher.SetGame(&game);
    game.FormCreate();
    launcher.HighColClick();
    launcher.WinScrClick();
    launcher.StartBtnClick();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "ゲームの起動には時間がかかることがあります。不具合が生じた場合は設定を変更してみてください。");
    EXPECT_EQ(game.DXDraw.BitCount(), 16);
    EXPECT_EQ(game.Scene, SceneOpening);
  }
  messages.clear();
  // The first launcher wrote FIRST=0 when its scope ended, so this one reads a later start and
  // keeps the hint back.
  TStartForm again;
  TMainForm game(false);
  again.SetGame(&game);
  game.FormCreate();
  again.EightBitClick();
  again.StartBtnClick();
  EXPECT_TRUE(messages.empty()) << "the hint shows on the first start only";
  EXPECT_EQ(game.DXDraw.BitCount(), 8);
}

namespace {
// What a game window holds once its data is in.
struct TGameData {
  std::vector<std::string> Pictures;
  int32_t MenuMaps = 0, Effects = 0, Music = 0;
  TPalette Palette{};
  bool operator==(const TGameData&) const = default;
};
// Pictures are taken by name and in order, maps and sounds only by count. Equal results show that
// the same items were loaded, not that their contents match.
TGameData DataOf(TMainForm& game) {
  TGameData data;
  for (int32_t i = 0; i < game.ImageList.Items.Count(); ++i) data.Pictures.push_back(game.ImageList.Items[i].Name);
  data.MenuMaps = game.DXMenuMapImageList.Items.Count();
  data.Effects = game.DXWaveList.Count();
  data.Music = game.DXWaveMusicList.Count();
  data.Palette = game.DXDraw.DefColorTable;
  return data;
}
}  // namespace

// The archives held back on their thread past the start button: the start
// waits for them, then starts a whole game, or none when they are broken.
TEST_F(LauncherTest, StartPressedWhileTheArchivesAreReadWaitsForThem) {
  sc::test::CopyGameData(folder);
  // Without this the first-start hint would appear and break the check at the end that no box was
  // shown.
  WriteFile(folder / "Skylance.ini", "[SYSTEM]\nFIRST=0\n");
  TGameData whole;
  {
    TMainForm game(false);
    game.FormCreate();
    whole = DataOf(game);
  }
  // Guards the comparison below: two windows that loaded nothing would also compare equal.
  ASSERT_GT(whole.Pictures.size(), 100u);
  ASSERT_GT(whole.Effects, 0);
  ASSERT_GT(whole.Music, 0);
  // The intact pass has to come first, because the broken one cuts img.dat to 5000 bytes in the
  // same folder.
  for (bool broken : {false, true}) {
    SCOPED_TRACE(broken ? "a broken img.dat" : "the game's archives");
    if (broken) WriteFile(folder / "img.dat", ReadFile(folder / "img.dat").substr(0, 5000));
    std::promise<void> gate;
    // A shared future can be copied into the hook; a plain one can only be moved.
    std::shared_future<void> opened = gate.get_future().share();
    std::atomic<bool> released{false};
    TStartForm launcher;
    TMainForm game(false);
    launcher.SetGame(&game);
    // Set before FormCreate, which starts the reading; the reader then stays at the gate until it
    // is opened.
    game.OnReadingBegins = [opened] { opened.wait(); };
    game.FormCreate(TDataReading::InBackground);
    EXPECT_FALSE(game.DataRead());
    // The click below blocks this thread, so another one has to open the gate. The flag is raised
    // before the gate opens, so a click that really waited finds it true.
    std::thread opener([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      released = true;
      gate.set_value();
    });
    launcher.StartBtnClick();
    EXPECT_TRUE(released) << "the start came back before the reading ended";
    // Joined before the broken case leaves the loop body, since destroying a thread that is still
    // joinable ends the program.
    opener.join();
    if (broken) {
      // rfind from position 0 matches only at the start, so the fault must begin with the full
      // path of the archive.
      EXPECT_EQ(game.StartUpFault.rfind(folder / "img.dat" + " が壊れているか", 0), 0u) << game.StartUpFault;
      EXPECT_EQ(game.Scene, SceneNone) << "no game without its pictures";
      continue;
    }
    EXPECT_EQ(game.StartUpFault, "");
    EXPECT_TRUE(DataOf(game) == whole) << "everything read at once is there";
    EXPECT_EQ(game.Scene, SceneOpening);
    // Ninety steps of 16 add up to 1440, enough for the opening to give way to the title.
    for (int i = 0; i < 90; ++i) game.DXTimerTimer(16);
    EXPECT_EQ(game.Scene, SceneTitle);
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(LauncherTest, CompilingAScriptWritesTheMissionBesideIt) {
  std::filesystem::copy_file(std::string(STORMCREST_GAME_DIR) + "allare.map", folder / "allare.map");
  // The script lies outside the program folder, so the test can tell that the mission goes beside
  // the script while the map comes from the program folder.
  TempFolder elsewhere{"sc_scripts"};
  WriteFile(elsewhere / "a.msr", "[GENERAL]\nMAPNAME=Test\n");
  TStartForm form;
  form.CompileChosenScript(elsewhere / "a.msr");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find(elsewhere / "a.mis"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find(folder.Path()), std::string::npos) << "names the program folder";
  // A plain line break: a message box draws a carriage return as "^M".
  EXPECT_EQ(messages[0].find('\r'), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("として作成しました。\n作成した"), std::string::npos) << messages[0];
  auto record = NewMissionRecord();
  ReadMissionFile(*record, elsewhere / "a.mis");
  EXPECT_EQ(MissionModeWord(*record), "SINGLEM");

  // A chosen mission file is never written over.
  messages.clear();
  std::string before = ReadFile(elsewhere / "a.mis");
  form.CompileChosenScript(elsewhere / "a.mis");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(ReadFile(elsewhere / "a.mis"), before);

  // Without the default map nothing is written and the player is told why.
  messages.clear();
  std::filesystem::remove(folder / "allare.map");
  // A new name, because a.mis already exists and would hide whether anything was written.
  WriteFile(elsewhere / "b.msr", "[GENERAL]\nMAPNAME=Test\n");
  form.CompileChosenScript(elsewhere / "b.msr");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("allare.map"), std::string::npos) << messages[0];
  EXPECT_FALSE(std::filesystem::exists(elsewhere / "b.mis"));
}

TEST_F(LauncherTest, CompilingShowsTheScriptsRemarksAsTheToolsPrintThem) {
  std::filesystem::copy_file(std::string(STORMCREST_GAME_DIR) + "allare.map", folder / "allare.map");
  TempFolder elsewhere{"sc_scripts"};
  std::string script = elsewhere / "typo.msr";
  // KIND=p40 is the seventh line of this text, which is the line number the remark must carry.
  WriteFile(script, "[GENERAL]\nMAPNAME=Typo\n[UNIT0]\nKIND=B17\nGOAL_WIN=1\n[UNIT1]\nKIND=p40\n");
  TStartForm form;
  form.CompileChosenScript(script);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind("オリジナルミッションを", 0), 0u) << messages[0];
  EXPECT_NE(messages[0].find("\n" + script + ":7: [UNIT1] KIND: 「p40」はユニットの種類ではない"), std::string::npos)
      << messages[0];

  // A script with many remarks shows the first ten and says how many more there are.
  std::string many = "[GENERAL]\n[UNIT0]\nKIND=B17\nGOAL_WIN=1\n";
  // Adds UNKNOWN0 to UNKNOWN14, fifteen remarks in all: the box shows 0 to 9, leaves out 10
  // onwards, and reports the other 5 as a number.
  for (int i = 0; i < 15; ++i) many += "UNKNOWN" + std::to_string(i) + "=1\n";
  WriteFile(script, many);
  messages.clear();
  form.CompileChosenScript(script);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("（15件）"), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("UNKNOWN9: "), std::string::npos) << messages[0];
  EXPECT_EQ(messages[0].find("UNKNOWN10: "), std::string::npos) << messages[0];
  EXPECT_NE(messages[0].find("ほか 5 件"), std::string::npos) << messages[0];
}

TEST_F(LauncherTest, ACampaignScriptCompilesWithItsTriggersAndSpawners) {
  const std::string game = STORMCREST_GAME_DIR;
  for (const auto& e : std::filesystem::directory_iterator(game))
    if (e.path().extension() == ".map") std::filesystem::copy_file(e.path(), folder / e.path().filename().string());
  TempFolder elsewhere{"sc_scripts"};
  std::filesystem::copy_file(game + "3.msr", elsewhere / "3.msr");
  TStartForm form;
  form.CompileChosenScript(elsewhere / "3.msr");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].find("注意"), std::string::npos) << messages[0];
  auto compiled = NewMissionRecord();
  auto shipped = NewMissionRecord();
  ReadMissionFile(*compiled, elsewhere / "3.mis");
  ReadMissionFile(*shipped, game + "3.cap");
  // The mode word may differ between the compiled script and the shipped campaign file, so it is
  // made equal first; every other byte of the record must then match.
  std::memcpy(compiled->MissionMode, shipped->MissionMode, sizeof shipped->MissionMode);
  EXPECT_EQ(std::memcmp(compiled.get(), shipped.get(), sizeof(TMissionRecord)), 0);
}

TEST_F(LauncherTest, ScoreHistoryWithoutScoresSaysSo) {
  TStartForm form;
  form.ScoreBtnClick();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "スコア履歴はまだありません。");
}

// ヘルプ, スコア履歴 and the web label on a desktop with nothing to open files
// with: no xdg-open at all, or one that finds no program. The box names the file.
TEST_F(LauncherTest, WithoutAnOpenerTheBoxNamesTheFileToOpen) {
  TempFolder bin{"sc_bin"};
  // Copied into a string below, since the pointer from getenv need not survive the setenv calls.
  const char* oldPath = std::getenv("PATH");
  std::string saved = oldPath ? oldPath : "";
  // A null script leaves the folder without an xdg-open. PATH then names this folder alone, so one
  // installed on the machine is not found.
  auto withOpener = [&](const char* script) {
    std::filesystem::remove(bin / "xdg-open");
    if (script) {
      WriteFile(bin / "xdg-open", script);
      std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    setenv("PATH", bin.Path().c_str(), 1);
  };
  // Without this file the score button would only say that there is no history yet, and would not
  // try to open anything.
  WriteFile(folder / "scores.log", "a score line\r\n");
  TStartForm form;
  // The cast gives both list elements one type, without which the loop's list could not be
  // deduced.
  for (const char* opener : {static_cast<const char*>(nullptr), "#!/bin/sh\nexit 3\n"}) {
    withOpener(opener);
    messages.clear();
    form.HelpBtnClick();
    form.ScoreBtnClick();
    form.WEBLabelClick();
    ASSERT_EQ(messages.size(), 3u) << (opener ? "an opener that finds no program" : "no xdg-open");
    EXPECT_NE(messages[0].find(folder / "help/index.html"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find(folder / "scores.log"), std::string::npos) << messages[1];
    EXPECT_NE(messages[2].find(folder / "help/about.html"), std::string::npos) << messages[2];
  }
  // An opener that takes the file: nothing to say.
  withOpener("#!/bin/sh\nexit 0\n");
  messages.clear();
  form.HelpBtnClick();
  form.ScoreBtnClick();
  // The streamed messages[0] is evaluated only when the check fails, so an empty list is never
  // indexed.
  EXPECT_TRUE(messages.empty()) << messages[0];
  // PATH belongs to the whole process, so later tests need the old value back.
  setenv("PATH", saved.c_str(), 1);
}
