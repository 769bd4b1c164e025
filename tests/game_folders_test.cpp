// Portable or installed: where the game reads its data and keeps the player's files, and an
// installed game that plays and saves without touching its installed tree.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <set>

#include "launcher/LauncherState.h"
#include "launcher/StartForm.h"
#include "mission/MissionFiles.h"
#include "mission/MissionRecord.h"
#include "platform/Application.h"
#include "platform/GameFolders.h"
#include "platform/IniUnit.h"
#include "platform/OS.h"
#include "shell/Logs.h"
#include "shell/MainForm.h"
#include "shell/MenuScenes.h"
#include "support/InstalledLayout.h"
#include "support/TempFolder.h"
#include "world/TextSprites.h"

using namespace sc;
using sc::test::InstalledLayout;
using sc::test::ReadFile;
using sc::test::ScopedEnv;
using sc::test::TempFolder;
using sc::test::TreeSnapshot;
using sc::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Points the program folder elsewhere for the life of the object and puts the old one back at the
// end, so a failed assertion that leaves the test early can't leak the setting into the next test.
class ProgramFolderScope {
public:
  explicit ProgramFolderScope(const std::string& folder) { SetProgramFolder(folder); }
  ~ProgramFolderScope() { SetProgramFolder(saved_); }

private:
  // The default initializer runs before the constructor's body, so this holds the folder from
  // before SetProgramFolder changed it.
  std::string saved_ = ProgramFolder();
};

// Walks the sprite engine in its own order and keeps the sprites that are TMojiIconSprite;
// dynamic_cast gives null for the others. The pointers are borrowed from the engine, so collect
// them afresh after a scene switch, as the test below does.
std::vector<TMojiIconSprite*> Items(TMainForm& form) {
  std::vector<TMojiIconSprite*> items;
  for (int32_t i = 0; i < form.SpriteEngine_fixed.Count(); ++i)
    if (auto* item = dynamic_cast<TMojiIconSprite*>(form.SpriteEngine_fixed[i])) items.push_back(item);
  return items;
}

}  // namespace

// Every case rebuilds the same small tree, sets the three variables and then asks for the folders.
// Whether the game counts as installed hangs on img.dat alone; where the player's files go hangs
// on the environment.
TEST(GameFolders, InstalledOnlyWithTheDataBesideTheProgramAndThePlayersFilesWhereXdgSays) {
  TempFolder root("sc_folders");
  const std::string prefix = root.Path() + "usr/", bin = prefix + "bin/", data = prefix + "share/stormcrest/";
  const std::string home = root.Path() + "home/";
  fs::create_directories(bin);
  fs::create_directories(home);
  struct Case {
    const char* name;
    bool dataBeside;  // img.dat in ../share/stormcrest
    // nullopt takes the variable out of the environment, while "" leaves it set but empty; the
    // table needs both, since the two must lead to the same folders.
    std::optional<std::string> home, config, dataHome;
    bool installed;
    std::string settings, files;  // "" where there is no folder
  };
  // No slash at the end, as a user would set them; the expected folders add "/stormcrest/".
  const std::string xdgConfig = root.Path() + "cfg", xdgData = root.Path() + "dat";
  const Case cases[] = {
      {"no data beside the program", false, home, xdgConfig, xdgData, false, bin, bin},
      {"the XDG variables", true, home, xdgConfig, xdgData, true, xdgConfig + "/stormcrest/", xdgData + "/stormcrest/"},
      {"HOME alone", true, home, std::nullopt, std::nullopt, true, home + ".config/stormcrest/",
       home + ".local/share/stormcrest/"},
      {"XDG variables empty or relative count as unset", true, home, "", "relative/data", true,
       home + ".config/stormcrest/", home + ".local/share/stormcrest/"},
      {"neither HOME nor XDG", true, std::nullopt, std::nullopt, std::nullopt, true, "", ""},
      {"no HOME but the XDG variables", true, std::nullopt, xdgConfig, xdgData, true, xdgConfig + "/stormcrest/",
       xdgData + "/stormcrest/"},
  };
  // The data folder is found from here: bin/ is the program's, so its data would lie in
  // ../share/stormcrest/.
  ProgramFolderScope program(bin);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Folders left by an earlier case would make the "made on first use" and permission checks
    // below pass without this case creating anything.
    fs::remove_all(prefix + "share");
    fs::remove_all(xdgConfig);
    fs::remove_all(xdgData);
    fs::remove_all(home + ".config");
    fs::remove_all(home + ".local");
    // Made even for the case without img.dat, which shows that an empty data folder is not enough
    // to count as installed.
    fs::create_directories(data);
    if (c.dataBeside) WriteFile(data + "img.dat", "x");
    ScopedEnv h("HOME", c.home), cfg("XDG_CONFIG_HOME", c.config), dat("XDG_DATA_HOME", c.dataHome);
    EXPECT_EQ(Installed(), c.installed);
    EXPECT_EQ(DataFolder(), c.installed ? data : bin);
    EXPECT_EQ(PlayerFolder(TPlayerFolder::Settings), c.settings);
    EXPECT_EQ(PlayerFolder(TPlayerFolder::Files), c.files);
    for (const std::string& made : {c.settings, c.files}) {
      // Nothing to look at where no folder is expected, and a portable game's folder is bin, which
      // the test made itself with ordinary permissions.
      if (made.empty() || !c.installed) continue;
      struct stat st {};
      ASSERT_EQ(::stat(made.c_str(), &st), 0) << made << " is made on first use";
      EXPECT_EQ(st.st_mode & 0777, 0700u) << "for the player alone";
    }
  }
  EXPECT_FALSE(fs::exists(root.Path() + "relative")) << "a relative XDG path is never used";
}

// Two folders are joined by file name: an equal name replaces the path in the shipped slot, a new
// name goes to the end.
TEST(GameFolders, TheSingleListJoinsTheShippedAndThePlayersMissionsThePlayersWinningOnEqualNames) {
  TempFolder shipped("sc_shipped"), player("sc_player");
  for (const char* name : {"a.mis", "b.mis", "c.MIS", "notes.msr"}) WriteFile(shipped / name, "shipped");
  for (const char* name : {"b.mis", "mine.mis", "B.mis"}) WriteFile(player / name, "player");
  std::vector<std::string> shippedOnly = ListMissionFiles(shipped.Path());
  std::vector<std::string> joined = ListMissionFiles({shipped.Path(), player.Path()});
  // Three shipped missions (a.mis, b.mis, c.MIS) and two added ones (mine.mis, B.mis). The
  // player's b.mis takes a slot already there, and notes.msr is no mission; the extension matches
  // in either case.
  ASSERT_EQ(joined.size(), 5u);
  for (size_t i = 0; i < shippedOnly.size(); ++i) {
    std::string name = shippedOnly[i].substr(shippedOnly[i].rfind('/') + 1);
    EXPECT_EQ(joined[i], (name == "b.mis" ? player.Path() : shipped.Path()) + name)
        << "the shipped order kept, the player's file in its place";
  }
  // The first three slots were checked above. The added ones are compared as a set, so their order
  // among themselves is left open.
  std::set<std::string> added(joined.begin() + 3, joined.end());
  EXPECT_EQ(added, (std::set<std::string>{player / "mine.mis", player / "B.mis"})) << "names differing in case differ";
  EXPECT_EQ(ListMissionFiles({shipped.Path(), shipped.Path()}), shippedOnly) << "one folder twice lists it once";
  // An empty folder name is what PlayerFolder gives when there is no HOME, so it must add nothing
  // rather than list some other folder.
  EXPECT_EQ(ListMissionFiles({shipped.Path(), ""}), shippedOnly);
}

// The installed game played as a player plays it: nothing lands in the installed tree.
class InstalledGameTest : public ::testing::Test {
protected:
  // The launcher's state is global and would carry over from an earlier test, so it starts afresh.
  // The hook answers each message box with idOK and keeps its text, so no test waits for a click.
  InstalledGameTest() {
    Launcher() = TLauncherState{};
    SetMessageBoxHook([this](const std::string& text, const std::string&, int32_t) {
      messages.push_back(text);
      return idOK;
    });
  }
  // The hook captures this, so it must go before the fixture's members do. OnException belongs to
  // the whole application and is emptied for the next test as well.
  ~InstalledGameTest() override {
    SetMessageBoxHook(nullptr);
    Application().OnException = nullptr;
  }
  InstalledLayout installed;
  std::vector<std::string> messages;
};

TEST_F(InstalledGameTest, ReadsItsDataAndKeepsSettingsLogsAndMissionsInThePlayersFolders) {
  ASSERT_TRUE(Installed());
  // Taken before the launcher and the game exist, so that whatever they write from their
  // construction on shows up in the last comparison.
  const auto before = TreeSnapshot(installed.prefix.Path());
  // The script lies in the home folder, apart from Files(), so the message below can tell "written
  // to the player's folder" from "written beside the script".
  std::string script = installed.home / "my.msr";
  WriteFile(script, ReadFile(installed.Data() + "example.msr"));
  {
    // The launcher and the game live only in this block; the checks after it therefore also cover
    // what they write or say while being destroyed.
    TStartForm launcher;
    TMainForm game(false);
    launcher.SetGame(&game);
    game.FormCreate();
    ASSERT_EQ(game.StartUpFault, "");
    EXPECT_EQ(game.MissionFile, installed.Data() + "example.mis");

    launcher.CompileChosenScript(script);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "オリジナルミッションを" + installed.Files() + "my.misとして作成しました。\n" +
                               "作成したミッションファイルをプレイする場合は" + installed.Files() +
                               "にいれ、シングルミッションゲームを選択して下さい。");
    // A mission of the player's under a shipped name takes the shipped one's place.
    fs::copy_file(installed.Files() + "my.mis", installed.Files() + "tanks.mis");

    game.DXDraw.Finalize();
    game.DXDraw.Initialize();
    game.SwitchScene(SceneSingleList);
    // Caption to command: the caption is the bare file name, the command the full path, which
    // tells whose file the entry would open.
    std::map<std::string, std::string> listed;
    for (TMojiIconSprite* item : Items(game))
      if (item->ItemKind == ikMission) listed[item->Caption] = item->Command;
    EXPECT_EQ(listed["my.mis"], installed.Files() + "my.mis");
    EXPECT_EQ(listed["tanks.mis"], installed.Files() + "tanks.mis");
    EXPECT_EQ(listed["example.mis"], installed.Data() + "example.mis");
    game.SwitchScene(SceneCampaignList);
    for (TMojiIconSprite* item : Items(game)) {
      // This entry carries no mission path, so the folder check doesn't apply to it.
      if (item->Command == "TITLE") continue;
      // rfind with position 0 can match only at the start, so 0 means the path begins with the
      // data folder.
      EXPECT_EQ(item->Command.rfind(installed.Data(), 0), 0u) << "the campaign is the shipped one: " << item->Command;
    }

    // The score log, the error log and the settings are each written without naming a folder; the
    // checks below find them in Files() and Settings().
    AppendScoreLog(ScoreLogLine("2026/12/18 12:00:00", installed.Files() + "my.mis", 120));
    LogError("a recurring fault");
    IniWriteString("Skylance.ini", "Campaign", "2", "27183");
  }
  EXPECT_EQ(messages.size(), 1u) << "nothing more to say";
  EXPECT_EQ(IniReadString(installed.Settings() + "Skylance.ini", "SYSTEM", "FIRST", ""), "0");
  EXPECT_EQ(IniReadString(installed.Settings() + "Skylance.ini", "Campaign", "2", ""), "27183");
  // The line keeps the mission's name without its folder and in capitals, and ends in CR LF.
  EXPECT_EQ(ReadFile(installed.Files() + "scores.log"), "2026/12/18 12:00:00,MY.MIS,120\r\n");
  EXPECT_EQ(ReadFile(installed.Files() + "ERRORS.LOG").rfind("a recurring fault (", 0), 0u);
  EXPECT_EQ(TreeSnapshot(installed.prefix.Path()), before) << "not one byte of the installed tree changed";
}

TEST_F(InstalledGameTest, WithoutAPlayersFolderACompiledMissionIsWrittenNowhere) {
  ScopedEnv h("HOME", std::nullopt), cfg("XDG_CONFIG_HOME", std::nullopt), dat("XDG_DATA_HOME", std::nullopt);
  TempFolder cwd("sc_no_player_cwd");
  const std::string saved = fs::current_path().string();
  // Moved into an empty folder, so that a mission written under its bare name would show up there.
  fs::current_path(cwd.Path());
  std::string script = installed.home / "my.msr";
  WriteFile(script, ReadFile(installed.Data() + "example.msr"));
  const auto before = TreeSnapshot(installed.prefix.Path());
  {
    TStartForm launcher;
    launcher.CompileChosenScript(script);
    ASSERT_EQ(messages.size(), 1u);
    // With no folder to name, the message gives the bare file name and the reason, HOME not being
    // set.
    EXPECT_EQ(messages[0], "my.mis に書き込めません（HOME が設定されていないので、保存するフォルダがありません）");
  }
  // Back before cwd is destroyed, or the process would be left standing in a removed folder.
  fs::current_path(saved);
  EXPECT_TRUE(fs::is_empty(cwd.Path())) << "not where the game was started";
  EXPECT_FALSE(fs::exists(installed.home / "my.mis")) << "not beside the script";
  EXPECT_EQ(TreeSnapshot(installed.prefix.Path()), before) << "not in the installed tree";
}
