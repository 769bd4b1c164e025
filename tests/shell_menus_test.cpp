// The menu scenes: click rules, the title, the mission lists, the briefing,
// the aircraft selection and the mission title, driven by frames and clicks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "platform/IniUnit.h"
#include "mission/MissionFiles.h"
#include "platform/Canvas.h"
#include "platform/OS.h"
#include "shell/CampaignProgress.h"
#include "shell/MenuScenes.h"
#include "shell/TimedList.h"
#include "support/Menus.h"
#include "world/CameraAndTerrain.h"
#include "world/Fighter.h"
#include "world/TextSprites.h"

using namespace sc;
using sc::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// Checks the menus from outside: the tests place or find caption sprites, send clicks at pixel
// positions, run frames, and then look at the scene, the presented pixels, the world and the
// collected message boxes. A click on an item that leads elsewhere only leaves a request in
// PendingScene, with the mission path or aircraft name beside it, and plays the fade; a later
// frame changes the scene. The click-rule tests therefore read PendingScene straight after the
// click, while the walks through the menus read Scene once frames have run. An item must have been
// drawn before it can be hit.
class MenuTest : public sc::test::MenuFixture {};

}  // namespace

// --- click rules -------------------------------------------------------------

TEST_F(MenuTest, ClickBoxHoldsItsLeftAndTopEdgesButNotItsRightAndBottom) {
  // The fractions make rounding and truncating differ: 50.6 truncated would put row 50 inside the
  // box, and the point (110, 50) would select. The box is half open, covering x from 100 to 100 +
  // w - 1 and y from 51 to 51 + h - 1.
  TMojiIconSprite* item = DrawnItem(100.4, 50.6, ikAircraft);
  int32_t w = item->TextWidth, h = item->TextHeight;
  // With more than 20 pixels of width, x = 110 is surely inside, so the point (110, 50) can miss
  // only because of its row.
  ASSERT_GT(w, 20);
  ASSERT_GT(h, 8);
  struct Case { int32_t x, y; bool selects; };
  // X rounds to 100, Y to 51.
  for (Case c : {Case{100, 51, true}, {100 + w - 1, 51 + h - 1, true}, {100 + w, 51, false}, {100, 51 + h, false},
                 {99, 60, false}, {110, 50, false}, {100 + w / 2, 51 + h / 2, true}}) {
    // Both results are cleared for each point, since a hit leaves them set and the next miss would
    // then look like a hit.
    form->PendingScene = 0;
    form->AircraftName.clear();
    ClickMenuItem(*item, c.x, c.y);
    EXPECT_EQ(form->PendingScene, c.selects ? SceneMissionTitle : 0) << c.x << "," << c.y;
    EXPECT_EQ(form->AircraftName, c.selects ? item->Caption : "") << c.x << "," << c.y;
  }
}

TEST_F(MenuTest, ItemNotYetDrawnCannotBeSelected) {
  form->Scene = SceneAircraftSelect;
  // The engine given to the constructor takes the sprite into its list, so the Draw below reaches
  // it without a further call.
  auto* item = new TMojiIconSprite(&form->SpriteEngine_fixed);
  item->X = 10;
  item->Y = 10;
  item->Caption = "シングルミッション";
  item->ItemKind = ikCommand;
  item->Command = "SINGLE";
  // The same click on the item's top left corner is sent twice. Only the Draw between the two
  // differs, because the text size that makes up the click box is not known before it.
  form->DXDrawMouseDown(TMouseButton::Left, 0, 10, 10);
  EXPECT_EQ(form->PendingScene, 0);
  form->SpriteEngine_fixed.Draw();
  form->DXDrawMouseDown(TMouseButton::Left, 0, 10, 10);
  EXPECT_EQ(form->PendingScene, SceneSingleList);
}

TEST_F(MenuTest, EachItemKindMakesItsRequestThenFades) {
  struct Case {
    int32_t kind;
    const char* command;
    uint8_t scene;
    bool fades;
  };
  // Commands are compared with their case: "campaign" and "BOGUS" are still command items, so they
  // fade, but they request nothing and PendingScene stays 0. A locked item and the unknown kind 7
  // ignore the click altogether, without even a fade.
  const Case cases[] = {
      {ikMission, "/missions/a.mis", SceneBriefing, true}, {ikAircraft, "", SceneMissionTitle, true},
      {ikCommand, "CAMPAIGN", SceneCampaignList, true},     {ikCommand, "SINGLE", SceneSingleList, true},
      {ikCommand, "TITLE", SceneTitle, true},               {ikCommand, "FIGHTERSELECT", SceneAircraftSelect, true},
      {ikCommand, "campaign", 0, true},                     {ikCommand, "BOGUS", 0, true},
      {ikLocked, "/missions/a.mis", 0, false},              {7, "/missions/a.mis", 0, false},
  };
  for (const Case& c : cases) {
    // Items of an earlier case would sit under the same click and react as well, adding their own
    // fades and requests.
    form->SpriteEngine_fixed.Clear();
    TMojiIconSprite* item = DrawnItem(200, 200, c.kind, c.command, "四式戦　疾風 乙型");
    form->PendingScene = 0;
    // The "before" values show what a click leaves alone. A mission item hands over its Command as
    // the file, an aircraft item its Caption as the name, and the other kinds touch neither.
    form->MissionFile = "before.mis";
    form->AircraftName = "before";
    int64_t flips = Flips();
    ClickMenuItem(*item, 205, 205);
    std::string what = std::to_string(c.kind) + " " + c.command;
    EXPECT_EQ(form->PendingScene, c.scene) << what;
    EXPECT_EQ(Flips() - flips, c.fades ? 5 : 0) << what << ": the fade flips five times";
    EXPECT_EQ(form->MissionFile, c.kind == ikMission ? c.command : "before.mis") << what;
    EXPECT_EQ(form->AircraftName, c.kind == ikAircraft ? "四式戦　疾風 乙型" : "before") << what;
  }
  EXPECT_EQ(form->DXDraw.PresentedPixel(200, 200), (TRGB{0, 0, 0})) << "the fade leaves black";
}

TEST_F(MenuTest, AnyButtonClicksButOnlyInTheMenuScenes) {
  struct Case { uint8_t scene; TMouseButton button; bool reacts; };
  for (Case c : {Case{SceneAircraftSelect, TMouseButton::Right, true}, {SceneTitle, TMouseButton::Middle, true},
                 {SceneCampaignList, TMouseButton::Left, true}, {SceneSingleList, TMouseButton::Right, true},
                 {SceneBriefing, TMouseButton::Right, true}, {SceneOpening, TMouseButton::Left, false},
                 {SceneMissionTitle, TMouseButton::Left, false}, {SceneFlight, TMouseButton::Left, false},
                 {SceneSuccess, TMouseButton::Left, false}, {SceneFailure, TMouseButton::Right, false}}) {
    form->SpriteEngine_fixed.Clear();
    TMojiIconSprite* item = DrawnItem(30, 30, ikAircraft);
    // Scene is set directly because SwitchScene would bring in the scene's own items. The same
    // drawn aircraft item is then clicked in ten scenes, and the scene alone decides whether it
    // reacts.
    form->Scene = c.scene;
    form->PendingScene = 0;
    form->DXDrawMouseDown(c.button, 0, 31, 31 + item->TextHeight / 2);
    EXPECT_EQ(form->PendingScene, c.reacts ? SceneMissionTitle : 0) << int(c.scene);
  }
}

TEST_F(MenuTest, SeveralItemsUnderOneClickAllReactAndTheLaterRequestWins) {
  form->Scene = SceneTitle;
  // SINGLE is created first and handled first, so CAMPAIGN's request overwrites it; PendingScene
  // has room for one scene only. Both items play the fade of five flips, which gives the ten
  // counted below.
  for (const char* command : {"SINGLE", "CAMPAIGN"}) {
    auto* item = new TMojiIconSprite(&form->SpriteEngine_fixed);
    item->X = 50;
    item->Y = 50;
    item->Caption = "ミッション";
    item->ItemKind = ikCommand;
    item->Command = command;
  }
  form->SpriteEngine_fixed.Draw();
  int64_t flips = Flips();
  form->DXDrawMouseDown(TMouseButton::Left, 0, 55, 55);
  EXPECT_EQ(form->PendingScene, SceneCampaignList);
  EXPECT_EQ(Flips() - flips, 10) << "each reacting item fades";
}

TEST_F(MenuTest, ExitEndsTheProgramAtOnceWithoutAFade) {
  // The threadsafe style starts the test program afresh for the child instead of merely forking,
  // so the statement does not run in a copy of a process that may hold other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Ending the program cannot be undone, so it happens in a child process.
  EXPECT_EXIT(
      {
        form->SwitchScene(SceneTitle);
        Frames(1);
        int64_t flips = Flips();
        bool before = Application().Terminated();
        Click("終了");
        bool ok = !before && Application().Terminated() && form->PendingScene == 0 && Flips() == flips;
        std::fputs(ok ? "ended at once\n" : "not as expected\n", stderr);
        std::_Exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "ended at once");
}

// --- title and lists ---------------------------------------------------------

TEST_F(MenuTest, TitleHasItsThreeCommandsOverAFlyingBackground) {
  form->SwitchScene(SceneTitle);
  std::vector<TMojiIconSprite*> items = Items();
  ASSERT_EQ(items.size(), 3u);
  struct Want { double x; const char* caption; const char* command; };
  // Compared by index, so the order in which the title creates its items matters here as well as
  // their places.
  const Want want[3] = {{50, "キャンペーンゲーム(サンプル)", "CAMPAIGN"}, {400, "シングルミッション", "SINGLE"},
                        {600, "終了", "EXIT"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i]->X, want[i].x);
    EXPECT_EQ(items[i]->Y, 440);
    EXPECT_EQ(items[i]->Caption, want[i].caption);
    EXPECT_EQ(items[i]->Command, want[i].command);
    EXPECT_EQ(items[i]->ItemKind, ikCommand);
  }
  EXPECT_TRUE(Game().DemoMode);
  EXPECT_FALSE(Game().InFlight);
  ASSERT_NE(Game().CameraTarget, nullptr);
  EXPECT_EQ(Game().CameraTarget->TypeCode, 15);
  EXPECT_EQ(Game().CameraTarget->Side, 0);
  EXPECT_EQ(Game().CameraTarget->X, 2000);
  EXPECT_EQ(Game().CameraTarget->Route[0].Action, 1);
  // This X of the second route entry is the mark of the menu background; the sortie test uses the
  // same value to tell it from a mission's own world.
  EXPECT_EQ(Game().CameraTarget->Route[1].X, 5000);
  EXPECT_EQ(Game().CameraTarget->Route[2].Action, 0);
  EXPECT_NE(Game().Camera, nullptr);
  EXPECT_NE(Game().ScrollBackground, nullptr);
  EXPECT_GE(CountOf<TFighter>(), 22) << "21 background fighters and the demonstration aircraft";

  Frames(1);
  EXPECT_GT(Item("終了")->TextWidth, 0) << "clickable from the first drawn frame";
  // Both coordinates are kept, because a flight along one axis alone is also movement.
  double x = Game().CameraTarget->X, y = Game().CameraTarget->Y;
  Frames(30);
  EXPECT_TRUE(Game().CameraTarget->X != x || Game().CameraTarget->Y != y) << "the background keeps flying";
  EXPECT_EQ(form->Scene, SceneTitle);
}

TEST_F(MenuTest, CampaignListJudgesEachMissionByItsOwnKey) {
  struct Case {
    const char* name;
    std::map<int, int> keys;  // key -> the mission whose marker it holds (1: "0")
    std::array<bool, 7> open;
  };
  // A mission opens only when its own key holds its own marker. With mission 3's marker under key
  // 2 neither opens: key 2 holds the wrong text and key 3 is absent. Mission 1 is open while key 1
  // is absent, but another mission's marker written there locks it, while mission 2 opens by key 2
  // in the same case.
  const Case cases[] = {
      {"no settings file", {}, {true, false, false, false, false, false, false}},
      {"key 3 alone", {{3, 3}}, {true, false, true, false, false, false, false}},
      {"mission 3's marker under key 2", {{2, 3}}, {true, false, false, false, false, false, false}},
      {"key 1 holding another mission's marker", {{1, 2}, {2, 2}}, {false, true, false, false, false, false, false}},
      {"every key", {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}, {true, true, true, true, true, true, true}},
  };
  const char* captions[7] = {"１、訓練(1.msr)",
                             "２、マレー航空戦(2.msr)",
                             "３、補給基地防空(3.msr)",
                             "４、マレー敵飛行場強襲(4.msr)",
                             "５、シンガポール航空戦(5.msr)",
                             "６、油田地帯攻撃(6.msr)",
                             "７、シンガポール追撃戦(7.msr)"};
  for (const Case& c : cases) {
    // Keys of the case before must not linger: key 3 from the second case would still open mission
    // 3 in the third, where it has to be locked.
    fs::remove(folder / "Skylance.ini");
    for (auto [key, mission] : c.keys)
      IniWriteString("Skylance.ini", "Campaign", std::to_string(key), CampaignMarker(mission));
    form->SwitchScene(SceneCampaignList);
    std::vector<TMojiIconSprite*> items = Items();
    ASSERT_EQ(items.size(), 8u) << c.name;
    for (int n = 1; n <= 7; ++n) {
      TMojiIconSprite& item = *items[n - 1];
      EXPECT_EQ(item.Caption, captions[n - 1]);
      EXPECT_EQ(item.X, 100);
      EXPECT_EQ(item.Y, 1 + 20 * (n - 1));
      // The path handed on names the .cap file, although the caption shows the .msr name.
      EXPECT_EQ(item.Command, folder / (std::to_string(n) + ".cap"));
      // A closed mission stays in the list at its usual place as a locked item, so the count is
      // eight whatever the settings file holds.
      EXPECT_EQ(item.ItemKind, c.open[n - 1] ? ikMission : ikLocked) << c.name << ", mission " << n;
    }
    EXPECT_EQ(items[7]->Caption, "タイトルへ");
    EXPECT_EQ(items[7]->Command, "TITLE");
    EXPECT_EQ(items[7]->ItemKind, ikCommand);
    EXPECT_EQ(items[7]->X, 550);
    EXPECT_EQ(items[7]->Y, 440);
  }
}

TEST_F(MenuTest, CampaignMarkersAreSixDistinctFiveDigitTextsAndMissionOnesIsTheDefault) {
  // A set keeps equal texts once, so its size of six at the end proves that no two missions share
  // a marker.
  std::set<std::string> seen;
  for (int n = 2; n <= 7; ++n) {
    ASSERT_NE(CampaignMarker(n), nullptr) << n;
    std::string m = CampaignMarker(n);
    EXPECT_EQ(m.size(), 5u) << m;
    EXPECT_EQ(m.find_first_not_of("0123456789"), std::string::npos) << m;
    seen.insert(m);
  }
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_STREQ(CampaignMarker(1), "0");
  // Outside missions 1 to 7 the result is null, which a caller has to test for before building a
  // std::string from it.
  for (int n : {0, 8}) EXPECT_EQ(CampaignMarker(n), nullptr) << n;
  // The blank is dropped when the value is read, but an added "0" makes a six-character text that
  // no longer matches. The whole value is compared, so a marker at its start is not enough.
  IniWriteString("Skylance.ini", "Campaign", "4", std::string(CampaignMarker(4)) + " ");
  EXPECT_TRUE(CampaignMissionUnlocked(4)) << "blanks around a value are not part of it";
  IniWriteString("Skylance.ini", "Campaign", "4", std::string(CampaignMarker(4)) + "0");
  EXPECT_FALSE(CampaignMissionUnlocked(4));
}

TEST_F(MenuTest, SingleListFillsColumnsOfTwentyThreeThenTwentyTwo) {
  // The slash at the end belongs to the value: each item's command is expected to be the directory
  // and the caption simply joined.
  std::string dir = folder / "lots/";
  fs::create_directory(dir);
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%02d.mis", i);
    WriteFile(dir + name, "x");
    names.insert(name);
  }
  // This file has the wrong extension and must not be listed; the 51 items are the fifty missions
  // and the way back.
  WriteFile(dir + "notes.msr", "x");
  form->FindFileDirectory = dir;
  form->SwitchScene(SceneSingleList);
  std::vector<TMojiIconSprite*> items = Items();
  ASSERT_EQ(items.size(), 51u);
  // No order of the files is assumed. Places are checked by index, names only as a set.
  std::set<std::string> shown;
  for (int i = 0; i < 50; ++i) {
    const TMojiIconSprite& item = *items[i];
    // The first column takes items 0 to 22, later ones 22 each. Item 44 gives (44 - 23) / 22 = 0,
    // so column 1, row 21; item 45 gives 22 / 22 = 1, so column 2, row 0, at X 321.
    int column = i <= 22 ? 0 : (i - 23) / 22 + 1;
    int row = i <= 22 ? i : (i - 23) % 22;
    EXPECT_EQ(item.X, 1 + 160 * column) << i;
    EXPECT_EQ(item.Y, 1 + 20 * row) << i;
    EXPECT_EQ(item.ItemKind, ikMission);
    EXPECT_EQ(item.Command, dir + item.Caption);
    shown.insert(item.Caption);
  }
  EXPECT_EQ(items[22]->X, 1);
  EXPECT_EQ(items[23]->X, 161);
  EXPECT_EQ(items[44]->X, 161);
  EXPECT_EQ(items[45]->X, 321);
  EXPECT_EQ(shown, names);
  EXPECT_EQ(items[50]->Caption, "タイトルへ");
  EXPECT_EQ(items[50]->X, 550);
}

// The way back does not depend on a file being found; without it an empty folder would hold the
// player in the list.
TEST_F(MenuTest, EmptyFolderListsOnlyTheWayBack) {
  std::string dir = folder / "empty/";
  fs::create_directory(dir);
  form->FindFileDirectory = dir;
  form->SwitchScene(SceneSingleList);
  std::vector<TMojiIconSprite*> items = Items();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->Caption, "タイトルへ");
  Frames(1);
  ClickOn("タイトルへ");
  EXPECT_EQ(form->Scene, SceneTitle);
}

TEST_F(MenuTest, EveryPromptIsCentredAtTheFoot) {
  // The prompt's own yellow ink lies in rows 460 on, between its centred edges.
  TCanvas measure(form->DXDraw.Surface());
  // The canvas has to measure with the size the prompt is drawn in, or the expected edges below
  // would be wrong.
  measure.Font.Size = 12;
  struct Case { uint8_t scene; const char* prompt; };
  for (Case c : {Case{SceneTitle, "プレイするミッションを選択してクリックして下さい。"},
                 {SceneCampaignList, "開始したいキャンペーンミッションを選択してクリックして下さい。"},
                 {SceneSingleList, "開始したいシングルミッションを選択してクリックして下さい。"},
                 {SceneBriefing, "司令を了解したら「出撃準備へ」をクリックして下さい。"},
                 {SceneAircraftSelect, "搭乗する機体を選択してクリックして下さい。"}}) {
    // The briefing needs a readable mission and a list to return to; without them it would not
    // stay on screen. Both are set for every case, as the other scenes are not disturbed by them.
    form->ReturnScene = SceneSingleList;
    form->MissionFile = folder / "example.mis";
    form->SwitchScene(c.scene);
    ASSERT_EQ(form->Scene, c.scene);
    // Nothing else near the prompt: the world and the items hidden, the cursor away.
    for (int32_t i = 0; i < World().Count(); ++i) World()[i]->Visible = false;
    for (TMojiIconSprite* item : Items()) item->Visible = false;
    form->MouseX = form->MouseY = -100;
    Frames(1);
    int32_t width = measure.TextWidth(c.prompt);
    // The bounds start at the opposite extremes, so the first yellow pixel replaces them all. If
    // no ink is found, left stays 640 and the check against expectLeft + 4 fails.
    int32_t left = 640, right = -1, top = 480;
    // The search begins 30 rows above the expected place, so a prompt drawn too high is noticed.
    // Ink counts as yellow when red and green exceed 100 and blue is under a third of red; white
    // and grey fail because their blue equals their red.
    for (int32_t y = 430; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x)
        if (TRGB p = form->DXDraw.PresentedPixel(x, y); p.r > 100 && p.g > 100 && p.b < p.r / 3) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
        }
    // A prompt 400 pixels wide, for example, would run from 120 to 520.
    int32_t expectLeft = 320 - width / 2;
    EXPECT_GE(left, expectLeft) << c.prompt;
    // The ink lies a little inside the advance width, most at the closing full stop.
    EXPECT_LE(left, expectLeft + 4) << c.prompt;
    EXPECT_LE(right, expectLeft + width) << c.prompt;
    EXPECT_GE(right, expectLeft + width - 10) << c.prompt;
    EXPECT_GE(top, 460) << c.prompt;
    EXPECT_LE(top, 464) << c.prompt;
  }
}

// --- the sortie ----------------------------------------------------------------

TEST_F(MenuTest, SortieFromTheTitleThroughTheSingleListToTheFlight) {
  form->SwitchScene(SceneTitle);
  Frames(1);
  ClickOn("シングルミッション");
  ASSERT_EQ(form->Scene, SceneSingleList);
  ASSERT_EQ(Items().size(), 2u) << "example.mis and the way back";

  ClickOn("example.mis");
  ASSERT_EQ(form->Scene, SceneBriefing);
  EXPECT_EQ(form->MissionFile, folder / "example.mis");
  EXPECT_EQ(form->ReturnScene, SceneSingleList);
  EXPECT_TRUE(messages.empty());
  // The test reads the mission on its own account, so the texts on screen are compared with the
  // file and not with what the form has stored.
  auto record = NewMissionRecord();
  ReadMissionFile(*record, folder / "example.mis");
  std::string briefing = ReadMissionText(record->Briefing), name = ReadMissionText(record->MissionName);
  ASSERT_NE(briefing.find('\n'), std::string::npos);
  ASSERT_NE(Game().CameraTarget, nullptr);
  EXPECT_EQ(Game().CameraTarget->Route[1].X, 5000) << "the briefing flies the menu background, not the mission";
  // Frame 1 has run; the first line is due at frame 50, each further one 50 frames later.
  auto lines = [&] {
    // The cast must pass over the clickable TMojiIconSprite items, which share this engine with
    // the briefing's lines; the count of 0 below relies on it.
    std::vector<TMojiSprite*> found;
    for (int32_t i = 0; i < form->SpriteEngine_fixed.Count(); ++i)
      if (auto* m = dynamic_cast<TMojiSprite*>(form->SpriteEngine_fixed[i])) found.push_back(m);
    return found;
  };
  Frames(49);
  EXPECT_EQ(lines().size(), 0u);
  // A single frame pins the moment: no line before it, exactly one after it.
  Frames(1);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0]->Y, 40);
  EXPECT_EQ(lines()[0]->Style, 3);
  // Cutting at either character keeps the CR of a CR LF pair out of the expected text.
  EXPECT_EQ(lines()[0]->Text, briefing.substr(0, briefing.find_first_of("\r\n")));
  Frames(50);
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[1]->Y, 60);

  ClickOn("出撃準備へ");
  ASSERT_EQ(form->Scene, SceneAircraftSelect);
  std::vector<TMojiIconSprite*> items = Items();
  ASSERT_EQ(items.size(), 4u);
  const char* captions[4] = {"一式戦　隼Ⅰ型", "二式単戦　鍾馗Ⅰ型　乙", "三式戦　飛燕 Ⅰ型　丙", "四式戦　疾風 乙型"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(items[i]->Caption, captions[i]);
    EXPECT_EQ(items[i]->ItemKind, ikAircraft);
    EXPECT_EQ(items[i]->X, 1);
    EXPECT_EQ(items[i]->Y, 1 + 20 * i);
  }

  ClickOn("一式戦　隼Ⅰ型");
  ASSERT_EQ(form->Scene, SceneMissionTitle);
  EXPECT_EQ(form->AircraftName, "一式戦　隼Ⅰ型");
  ASSERT_FALSE(form->MissionName.empty()) << "loaded once more, after the menu backgrounds";
  // The file's text has to contain the form's name but may be longer, hence the search in this
  // direction.
  EXPECT_NE(name.find(form->MissionName), std::string::npos) << form->MissionName;
  EXPECT_EQ(form->SpriteEngine_fixed.Count(), 0) << "the name is due at frame 1";
  Frames(1);
  ASSERT_EQ(form->SpriteEngine_fixed.Count(), 1);
  auto* title = dynamic_cast<TMojiSprite*>(form->SpriteEngine_fixed[0]);
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Text, form->MissionName);
  EXPECT_EQ(title->Y, 100);
  EXPECT_NE(Game().ScrollBackground, nullptr) << "the mission's world waits, unseen";

  // The title outlasts the frame above and these 79, and the flight starts with the next one.
  Frames(79);
  EXPECT_EQ(form->Scene, SceneMissionTitle);
  Frames(1);
  EXPECT_EQ(form->Scene, SceneFlight);
  EXPECT_TRUE(Game().InFlight);
  EXPECT_EQ(form->ReturnScene, SceneSingleList);
  EXPECT_TRUE(messages.empty());
}

TEST_F(MenuTest, BriefingCanBeLeftAtOnceAndTheChoiceSurvivesTheWayBack) {
  form->ReturnScene = SceneSingleList;
  form->MissionFile = folder / "example.mis";
  form->SwitchScene(SceneBriefing);
  Frames(1);
  ClickOn("出撃準備へ");
  EXPECT_EQ(form->Scene, SceneAircraftSelect) << "no waiting for the lines";
  ClickOn("三式戦　飛燕 Ⅰ型　丙");
  EXPECT_EQ(form->AircraftName, "三式戦　飛燕 Ⅰ型　丙");
  // The mission title has no item leading back, so the request is placed by hand in the way a
  // click would leave it.
  form->PendingScene = SceneAircraftSelect;
  Frames(2);
  EXPECT_EQ(form->AircraftName, "三式戦　飛燕 Ⅰ型　丙") << "kept until another aircraft is clicked";
  EXPECT_EQ(form->MissionFile, folder / "example.mis");
}

// --- bad mission files ---------------------------------------------------------

TEST_F(MenuTest, UnreadableOrMisfittingMissionShowsItsMessageAndReturnsToItsList) {
  auto record = NewMissionRecord();
  ReadMissionFile(*record, folder / "example.mis");
  // This copy is well formed and differs only in its mode, so it gets past the format check and is
  // refused for the list it was started from.
  WriteMissionTextBytes(record->MissionMode, "CAMPAIGN");
  WriteMissionFile(*record, folder / "campaign.mis");
  WriteFile(folder / "short.mis", std::string(399795, '\0'));

  struct Case {
    uint8_t list;
    const char* caption;
    std::string message;
  };
  const std::string wrongFormat = "のファイル形式が違います。";
  const Case cases[] = {
      {SceneSingleList, "short.mis", folder / "short.mis" + wrongFormat},
      {SceneSingleList, "campaign.mis", "このミッションはこの一覧からは開始できません。"},
      {SceneCampaignList, "１、訓練(1.msr)", folder / "1.cap" + wrongFormat},
  };
  for (const Case& c : cases) {
    messages.clear();
    form->SwitchScene(c.list);
    Frames(1);
    // Click leaves the frames to the test, unlike ClickOn. The screen can therefore be checked
    // after the first one, when the black of the fade must still stand and no briefing may flash
    // up.
    Click(c.caption);
    Frames(1);
    EXPECT_EQ(form->DXDraw.PresentedPixel(320, 40), (TRGB{0, 0, 0})) << "no briefing shown";
    EXPECT_EQ(form->DXDraw.PresentedPixel(560, 445), (TRGB{0, 0, 0})) << "no briefing shown";
    Frames(1);
    ASSERT_EQ(messages.size(), 1u) << c.caption;
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the box begins with the message; more text may follow.
    EXPECT_EQ(messages[0].rfind(c.message, 0), 0u) << messages[0];
    EXPECT_EQ(form->Scene, c.list) << c.caption;
    // A request left behind would lead away from the list again on the next frame.
    EXPECT_EQ(form->PendingScene, 0);
    EXPECT_FALSE(Application().Terminated());
    // The list is back and works once drawn.
    Frames(1);
    ClickOn("タイトルへ");
    EXPECT_EQ(form->Scene, SceneTitle) << c.caption;
  }
}

TEST_F(MenuTest, MissionSpoiltBeforeTheMissionTitleReturnsToItsList) {
  form->SwitchScene(SceneSingleList);
  Frames(1);
  ClickOn("example.mis");
  ClickOn("出撃準備へ");
  ASSERT_EQ(form->Scene, SceneAircraftSelect);
  // The file is read again for the mission title and is now too short.
  fs::resize_file(folder / "example.mis", 1000);
  ClickOn("二式単戦　鍾馗Ⅰ型　乙");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].rfind(folder / "example.mis" + "のファイル形式が違います。", 0), 0u) << messages[0];
  EXPECT_EQ(form->Scene, SceneSingleList);
  // These 100 frames are more than the mission title lasts, so a flight wrongly under way would
  // have begun by now.
  Frames(100);
  EXPECT_EQ(form->Scene, SceneSingleList) << "no flight follows";
}

TEST_F(MenuTest, MissingMapLeavesTheMenuWorkingOverBlackAndIsLogged) {
  // The lists choose among these four maps, so all have to go for the outcome not to hang on the
  // choice.
  for (const char* f : {"allare.map", "normal2.map", "bigisland.map", "allyama.map"}) fs::remove(folder / f);
  form->SwitchScene(SceneCampaignList);
  EXPECT_NE(ErrorLog().find(".map"), std::string::npos) << ErrorLog();
  // The world is emptied and its pointers are null, so nothing of an earlier scene remains to be
  // followed or drawn.
  EXPECT_EQ(World().Count(), 0);
  EXPECT_EQ(Game().Camera, nullptr);
  EXPECT_EQ(Game().CameraTarget, nullptr);
  EXPECT_EQ(Game().ScrollBackground, nullptr);
  EXPECT_TRUE(Game().DemoMode);
  EXPECT_EQ(Items().size(), 8u);
  Frames(3);
  EXPECT_EQ(form->SceneFrames, 3) << "entered once, not again every frame";
  EXPECT_TRUE(messages.empty());
  ClickOn("タイトルへ");
  EXPECT_EQ(form->Scene, SceneTitle);
  EXPECT_NE(Game().ScrollBackground, nullptr) << "the title's own map is there";
}

// --- damaged files met in the menus --------------------------------------------

TEST_F(MenuTest, MissionSpoiltWhileTheAircraftIsChosenSaysSoOnceThenTheList) {
  form->SwitchScene(SceneSingleList);
  Frames(1);
  ClickOn("example.mis");
  ClickOn("出撃準備へ");
  ASSERT_EQ(form->Scene, SceneAircraftSelect);
  // The player takes a while over the choice, as players do.
  Frames(200);
  fs::resize_file(folder / "example.mis", 1000);
  ClickOn("二式単戦　鍾馗Ⅰ型　乙");
  // Long enough for a mission title to run out, so a second message from the start of a flight
  // would be caught.
  Frames(200);
  ASSERT_EQ(messages.size(), 1u) << "one message, not a second from the flight";
  EXPECT_EQ(messages[0].rfind(folder / "example.mis" + "のファイル形式が違います。", 0), 0u) << messages[0];
  EXPECT_EQ(form->Scene, SceneSingleList);
  EXPECT_FALSE(Game().InFlight);
}

TEST_F(MenuTest, TruncatedMenuMapIsNamedOnceInABoxAndTheMenusGoOn) {
  // The title uses normal1.map, the lists one of the other four. Two are cut short and three
  // removed, which puts damaged and missing maps side by side in one run.
  for (const char* f : {"normal2.map", "bigisland.map", "allyama.map"}) fs::remove(folder / f);
  fs::resize_file(folder / "allare.map", 5000);
  fs::resize_file(folder / "normal1.map", 0);
  const std::string damaged = " が壊れています。ゲームのデータが傷んでいるので、ゲームを入れ直してください。";

  form->SwitchScene(SceneTitle);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], folder / "normal1.map" + damaged);
  EXPECT_NE(ErrorLog().find(folder / "normal1.map" + damaged), std::string::npos) << "logged as before";
  EXPECT_EQ(Game().ScrollBackground, nullptr) << "the title over black, as for a missing map";
  Frames(3);

  // The lists draw one of four maps: the three missing ones are only logged, the short one is said once.
  for (int32_t visit = 0; visit < 12; ++visit) {
    form->SwitchScene(SceneCampaignList);
    Frames(1);
  }
  int32_t aboutAllare = 0;
  for (const std::string& m : messages) aboutAllare += m == folder / "allare.map" + damaged;
  EXPECT_EQ(aboutAllare, 1) << "once, however often the menus take that map";
  form->SwitchScene(SceneTitle);
  // The two are normal1.map from the first title and allare.map from the lists.
  EXPECT_EQ(messages.size(), 2u) << "normal1.map is not said again";
  for (const std::string& m : messages) EXPECT_EQ(m.find("normal2.map"), std::string::npos) << "a missing map only logs";
  EXPECT_EQ(form->Scene, SceneTitle);
}
