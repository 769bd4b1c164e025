// The game's own content in the game folder: the campaign, the single
// missions and the help pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mission/KindCatalogue.h"
#include "mission/MissionFiles.h"
#include "mission/MissionLoader.h"
#include "mission/MissionRecord.h"
#include "support/RunProgram.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

// Checks the files in the game folder by the means the game and its tools use: missions go through
// the loader into a record whose unit slots are then examined, scripts go through the compiler
// program, and help pages are searched as text. Several tests walk whatever the folder holds, so
// an added mission, script or page falls under the same rules without a change here. The fixed
// lists name what must be present. The tests share the folder path and no other state.
const fs::path GameDir = STORMCREST_GAME_DIR;

// Serves the .cap, .mis and .map files alike. An exception from the loader passes through to the
// calling test.
std::unique_ptr<TMissionRecord> ReadShipped(const fs::path& path) {
  auto record = NewMissionRecord();
  ReadMissionFile(*record, path.string());
  return record;
}

// Binary mode keeps the bytes as they are stored. A file that cannot be opened gives an empty
// string rather than an error.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Looks at the top level of the folder only and leaves out the .map backgrounds, which have a test
// of their own. Sorting gives a fixed order, since a directory is listed in no particular one.
std::vector<fs::path> ShippedMissions() {
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(GameDir)) {
    std::string ext = e.path().extension().string();
    if (ext == ".cap" || ext == ".mis") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Own counts units of side 0; units of every other side go to Enemy.
struct TGoalCount {
  int Enemy = 0, Own = 0;
};

// Goal units as the flight scene counts them once the mission is loaded:
// every unit slot that makes a sprite, by side. Spawners count apart.
TGoalCount CountGoals(const TMissionRecord& record) {
  TGoalCount count;
  for (const TUnitEntry& u : record.Units) {
    if (!u.GoalWin) continue;
    const TKindInfo* kind = FindKind(u.Kind);
    // An unknown kind gives a null pointer, so that is tested before the class is read. Kinds of
    // other classes do not count even with the goal flag set.
    if (!kind || (kind->Class != TKindClass::Fighter && kind->Class != TKindClass::NoFighter)) continue;
    (u.Side == 0 ? count.Own : count.Enemy) += 1;
  }
  return count;
}

}  // namespace

TEST(GameContent, TheCampaignAndTheSingleMissionsAreShipped) {
  // Files beyond this list do not fail the test. Because the script's name is the mission's with
  // the extension replaced, 1.cap goes with 1.msr, and a .cap and a .mis of the same stem would
  // share one script.
  const char* const expected[] = {"1.cap", "2.cap", "3.cap", "4.cap", "5.cap", "6.cap", "7.cap",
                                  "example.mis", "dogfight.mis", "b29.mis", "tanks.mis", "fletcher.mis",
                                  "bunker.mis", "rangoon.mis", "rangoon2.mis", "palembang.mis", "imphal.mis",
                                  "wewak.mis", "newguinea.mis", "hankow.mis", "hengyang.mis", "leyte.mis",
                                  "luzon.mis", "tokyo.mis", "iwojima.mis", "okinawa.mis", "manchuria.mis"};
  for (const char* name : expected) {
    EXPECT_TRUE(fs::is_regular_file(GameDir / name)) << name;
    // Each mission's script lies beside it as a sample.
    EXPECT_TRUE(fs::is_regular_file(GameDir / fs::path(name).replace_extension(".msr"))) << name;
  }
}

TEST(GameContent, EveryShippedMissionLoadsAndCanBeWonByTheRules) {
  std::vector<fs::path> missions = ShippedMissions();
  // The lower bound keeps the loop below from passing on an empty folder.
  ASSERT_GE(missions.size(), 13u);
  for (const fs::path& path : missions) {
    SCOPED_TRACE(path.filename().string());
    std::unique_ptr<TMissionRecord> record;
    // This has to be an assertion: after a failed read the record is still null, and the lines
    // below dereference it.
    ASSERT_NO_THROW(record = ReadShipped(path));
    bool campaign = path.extension() == ".cap";
    // The mode stored inside the file must agree with its extension.
    EXPECT_EQ(MissionModeWord(*record), campaign ? "CAMPAIGN" : "SINGLEM");
    EXPECT_EQ(record->GoalWinDisabled, 0);
    TGoalCount goals = CountGoals(*record);
    // Without an enemy goal unit a mission is won at once; a defend mission
    // without an own goal unit is lost at once.
    EXPECT_GE(goals.Enemy, 1);
    if (record->DefendMode == 1) {
      EXPECT_GE(goals.Own, 1);
    }
    EXPECT_FALSE(ReadMissionText(record->MissionName).empty());
  }
}

TEST(GameContent, SpawnersNeverCreateGoalUnitsAndTriggersSaySomething) {
  // A spawner never stops, so goal units from it would make a mission that
  // cannot be won (enemy side) or cannot be lost (own side).
  for (const fs::path& path : ShippedMissions()) {
    SCOPED_TRACE(path.filename().string());
    auto record = ReadShipped(path);
    for (const TUnitEntry& u : record->Units) {
      if (u.Kind == SpawnerKind) {
        EXPECT_EQ(u.GoalWin, 0);
        // The kind a spawner creates is held to the same two classes that CountGoals counts, so a
        // spawner may not create another spawner or a trigger unless it is of one of those
        // classes.
        const TKindInfo* kind = FindKind(u.SpawnKind);
        ASSERT_NE(kind, nullptr);
        EXPECT_TRUE(kind->Class == TKindClass::Fighter || kind->Class == TKindClass::NoFighter);
      }
      if (u.Kind == EventTriggerKind) {
        // A trigger needs an area with some extent in both directions and a text that does not
        // start with the terminator.
        EXPECT_GT(u.Width, 0);
        EXPECT_GT(u.Height, 0);
        EXPECT_NE(u.Text[0], '\0');
      }
    }
  }
}

TEST(GameContent, NothingStartsMovesOrAppearsNearTheEdgeOfTheOperationArea) {
  // Crossing the edge ends a mission at once, so whatever the player must
  // chase keeps well inside it. Triggers are no units: the warnings near the
  // edge are triggers.
  constexpr int32_t kArea = 45000, kMargin = 4000;
  // Both limits are inclusive: 4000 and 41000 pass, 3999 and 41001 fail.
  auto inside = [](int32_t x, int32_t y) { return x >= kMargin && y >= kMargin && x <= kArea - kMargin && y <= kArea - kMargin; };
  for (const fs::path& path : ShippedMissions()) {
    SCOPED_TRACE(path.filename().string());
    auto record = ReadShipped(path);
    EXPECT_TRUE(inside(record->PlayerStartX, record->PlayerStartY));
    for (size_t i = 0; i < std::size(record->Units); ++i) {
      const TUnitEntry& u = record->Units[i];
      // Empty slots, triggers and unknown kinds are passed over. Spawners are not excluded by
      // name, because the place where their units appear matters as well.
      if (u.Kind == 0 || u.Kind == EventTriggerKind || !FindKind(u.Kind)) continue;
      EXPECT_TRUE(inside(u.X, u.Y)) << "slot " << i << " starts at " << u.X << ", " << u.Y;
      // A route ends at the first point whose action is 0, or with the array when every point is
      // used. Points after the end are not checked, as they may hold leftover coordinates.
      for (size_t k = 0; k < std::size(u.Route) && u.Route[k].Action != 0; ++k)
        EXPECT_TRUE(inside(u.Route[k].X, u.Route[k].Y))
            << "slot " << i << " route point " << k << " at " << u.Route[k].X << ", " << u.Route[k].Y;
    }
  }
}

TEST(GameContent, EveryShippedScriptPassesTheCompilersCheckAndKeepsBriefingLinesShort) {
  for (const fs::directory_entry& e : fs::directory_iterator(GameDir)) {
    if (e.path().extension() != ".msr") continue;
    SCOPED_TRACE(e.path().filename().string());
    test::TempFolder scratch{"sc-check"};
    test::TRun run = test::RunProgram(STORMCREST_MSR, test::Quoted(e.path().string()) + " --check", scratch);
    EXPECT_EQ(run.Exit, 0);
    // Error output must be empty even when the exit code is 0, so a mere warning printed there
    // fails the test too.
    EXPECT_EQ(run.Err, "");
    // The briefing shows a line of about 35 characters; the help asks authors to keep to it.
    std::istringstream lines(ReadText(e.path()));
    for (std::string line; std::getline(lines, line);) {
      // Matches keys at the very start of a line, with at most one digit after DESC: DESC3= is
      // measured and DESC10= is not. The match also guarantees the equals sign that the next line
      // cuts at.
      if (!std::regex_search(line, std::regex("^(DESC[0-9]?|ORDER|SITUATION|CONDITION_WIN|CONDITION_DEFEAT|BY)="))) continue;
      std::string text = line.substr(line.find('=') + 1);
      size_t characters = 0;
      // In UTF-8 the bytes after the first of a character have the form 10xxxxxx. Leaving them out
      // counts characters instead of bytes, so "訓練", six bytes long, counts as 2.
      for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
      EXPECT_LE(characters, 35u) << line;
    }
  }
}

TEST(GameContent, CampaignMissionsAreNamedAsTheCampaignListShowsThem) {
  struct Case {
    const char* File;
    const char* Name;
    bool Defend;
  } cases[] = {
      {"1.cap", "訓練", false},           {"2.cap", "マレー航空戦", false},     {"3.cap", "補給基地防空", true},
      {"4.cap", "マレー敵飛行場強襲", false}, {"5.cap", "シンガポール航空戦", false}, {"6.cap", "油田地帯攻撃", true},
      {"7.cap", "シンガポール追撃戦", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.File);
    auto record = ReadShipped(GameDir / c.File);
    // The names are compared in full, so renaming a campaign mission means changing the table
    // above as well.
    EXPECT_EQ(ReadMissionText(record->MissionName), c.Name);
    EXPECT_EQ(record->DefendMode == 1, c.Defend);
  }
}

TEST(GameContent, HelpPagesExistAndEveryLocalLinkResolves) {
  const fs::path help = GameDir / "help";
  const char* const pages[] = {"index.html", "about.html", "controls.html", "missions.html", "scripting.html",
                               "tools.html"};
  for (const char* page : pages) EXPECT_TRUE(fs::is_regular_file(help / page)) << page;

  // Finds double-quoted href and src values; links written with single quotes are not seen.
  const std::regex link(R"re((?:href|src)="([^"]*)")re");
  // The white space before id keeps attributes that merely end in it, such as data-id, from
  // passing as anchors.
  const std::regex anchor(R"re(\sid="([^"]*)")re");
  int checked = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(help)) {
    if (e.path().extension() != ".html") continue;
    std::string text = ReadText(e.path());
    SCOPED_TRACE(e.path().filename().string());
    EXPECT_NE(text.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(text.find("Summary (English)"), std::string::npos);
    for (std::sregex_iterator m(text.begin(), text.end(), link), end; m != end; ++m) {
      std::string target = (*m)[1];
      // Links to other sites and mail addresses are not followed, so the test needs no network.
      if (target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0) continue;
      // Splits "missions.html#goals" into the file missions.html and the fragment goals. A bare
      // "#goals" leaves the file empty, and the page holding the link is searched instead.
      std::string file = target.substr(0, target.find('#'));
      std::string fragment = target.find('#') == std::string::npos ? "" : target.substr(target.find('#') + 1);
      fs::path page = file.empty() ? e.path() : help / file;
      ASSERT_TRUE(fs::is_regular_file(page)) << target;
      if (!fragment.empty()) {
        // The ids come from the page the link points to, which need not be the one being read.
        std::string pageText = ReadText(page);
        std::set<std::string> ids;
        for (std::sregex_iterator a(pageText.begin(), pageText.end(), anchor); a != end; ++a) ids.insert((*a)[1]);
        EXPECT_TRUE(ids.count(fragment)) << target;
      }
      ++checked;
    }
  }
  // Fails when the pattern finds no local link at all, which would otherwise look like success.
  EXPECT_GT(checked, 0);
}

// The menus' background maps carry units of their own, on their own terrain.
TEST(GameContent, MenuBackgroundMapsHaveTheirOwnUnits) {
  for (const char* name : {"allare.map", "normal2.map", "bigisland.map", "allyama.map"}) {
    auto record = ReadShipped(GameDir / name);
    int units = 0;
    // The comparison adds 1 for each slot whose kind is in the catalogue; empty or unknown slots
    // add nothing if the catalogue does not list them.
    for (const TUnitEntry& u : record->Units) units += FindKind(u.Kind) != nullptr;
    EXPECT_GE(units, 4) << name;
    // The set keeps the distinct cell values, so a grid filled with one value has size 1 and
    // fails; at least four different values are needed.
    std::set<uint8_t> cells(std::begin(record->Terrain), std::end(record->Terrain));
    EXPECT_GT(cells.size(), 3u) << name << " keeps its grid";
  }
}
