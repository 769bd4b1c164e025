// mkdata, which builds the game folder's maps and missions from data/, and
// the data it builds.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mission/KindCatalogue.h"
#include "mission/MissionCompiler.h"
#include "mission/MissionFiles.h"
#include "platform/OS.h"
#include "platform/TextCodec.h"
#include "support/TempFolder.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

// A map or mission file is one record written out whole, so this is both the expected file size
// and the length for comparing two records.
constexpr size_t RecordSize = sizeof(TMissionRecord);

// Inside single quotes the shell treats no character specially except the quote that ends them. An
// inner quote therefore closes the word, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A grid of grass with the given lines put in at the top-left corner.
std::string Grid(const std::vector<std::string>& patch = {}, int lines = TerrainSize) {
  std::string text = "; a test grid\n";
  for (int y = 0; y < lines; ++y) {
    std::string line(TerrainSize, '.');
    // The patch overwrites cells in place, so the line keeps its 30 cells as long as the patch is
    // no wider. An empty string leaves its row all grass.
    if (y < static_cast<int>(patch.size())) line.replace(0, patch[y].size(), patch[y]);
    text += line + "\n";
  }
  return text;
}

std::unique_ptr<TMissionRecord> Read(const std::string& path) {
  auto record = std::make_unique<TMissionRecord>();
  ReadMissionFile(*record, path);
  return record;
}

// Gives each test its own data, game and log folders. The constructor lays out an all-grass
// allare.map, a test adds its maps and scripts, and Run builds the game folder from them.
class MkdataTest : public ::testing::Test {
 protected:
  MkdataTest() {
    fs::create_directories(data_ / "maps");
    fs::create_directories(data_ / "missions");
    // Several scripts below name no MAPFILE, and allare.map is the default map, so it has to be
    // there before any test runs the tool.
    test::WriteFile(data_ / "maps/allare.txt", Grid());
  }

  // Returns the tool's exit code, or -1 if it did not exit normally. Each call replaces the log
  // files and err_, so err_ has to be checked before the next run.
  int Run() {
    std::string command = Quoted(STORMCREST_MKDATA) + " " + Quoted(data_.Path()) + " " + Quoted(game_.Path()) +
                          " >" + Quoted(log_ / "out.txt") + " 2>" + Quoted(log_ / "err.txt") + " </dev/null";
    int status = std::system(command.c_str());
    err_ = test::ReadFile(log_ / "err.txt");
    // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as
    // 256, and WEXITSTATUS turns it back into 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // The log folder is separate so that the captured output does not mix with the files the tool
  // reads or writes.
  test::TempFolder data_{"sc-mkdata-data"};
  test::TempFolder game_{"sc-mkdata-game"};
  test::TempFolder log_{"sc-mkdata-log"};
  std::string err_;
};

// Scripts are compiled as CP932 bytes, so the UTF-8 literal is converted first. The units take
// record slots 0 and 1, the trigger slot 2 and the spawners slots 3 to 5, which is where the test
// below looks for them.
const std::string Campaign = Utf8ToCp932(
    "[GENERAL]\nMAPNAME=第一作戦\n"
    "[UNIT0]\nKIND=B17\nGOAL_WIN=1\n"
    "[UNIT1]\nKIND=P40\n"
    "[TRIGGER0]\nSTART_X=1000\nSTART_Y=2000\nWIDTH=3000\nHEIGHT=400\nTEXT=司令部：敵の増援が現れた\n"
    "[SPAWNER0]\nKIND=P40\nLIMIT=3\nSTART_X=40000\nSTART_Y=5000\nSUBGOAL1=1\nSUBGOAL1_X=20000\nSUBGOAL1_Y=6000\n"
    "[SPAWNER1]\nKIND=WM_HAYATE\nATTENTION_NOFIGHTER=0\n"
    "[SPAWNER2]\nKIND=T97\nATTRIBUTE_ENEMY=0\nGOAL_WIN=1\nGROUP=2\n");

}  // namespace

TEST_F(MkdataTest, BuildsMapsAndMissionsFromData) {
  // One sea cell at column 1, row 1 is ringed by the eight coast pieces it needs to meet grass.
  // The last row runs a road over columns 4 to 6 between towns at 3 and 7, so neither end stops in
  // open ground.
  test::WriteFile(data_ / "maps/lake.txt", Grid({"c8z", "4~6", "e2q", "...#===#"}));
  test::WriteFile(data_ / "missions/1.msr", Campaign);
  const std::string single = "[GENERAL]\nMAPNAME=Solo\nMAPFILE=lake.map\n[UNIT0]\nKIND=P51\nGOAL_WIN=1\n";
  test::WriteFile(data_ / "missions/solo.msr", single);
  ASSERT_EQ(Run(), 0) << err_;

  auto lake = Read(game_ / "lake.map");
  // Terrain is stored column by column: cell (x, y) is at x * 30 + y, so the '8' at column 1, row
  // 0 is index 30, not 1.
  EXPECT_EQ(lake->Terrain[1 * 30 + 1], 0);   // '~' sea at column 1, row 1
  EXPECT_EQ(lake->Terrain[0 * 30 + 0], 24);  // 'c' bay in the south-east corner
  EXPECT_EQ(lake->Terrain[1 * 30 + 0], 13);  // '8' land to the north
  EXPECT_EQ(lake->Terrain[3 * 30 + 3], 8);   // '#' town
  EXPECT_EQ(lake->Terrain[4 * 30 + 3], 9);   // '=' road
  EXPECT_EQ(lake->Terrain[29 * 30 + 29], 3);
  EXPECT_EQ(ReadMissionTextBytes(lake->MissionName), std::string(1024, ' '));  // a map is a cleared record

  auto solo = Read(game_ / "solo.mis");
  EXPECT_EQ(ReadMissionTextBytes(solo->MissionMode), "SINGLEM");
  // solo.msr names lake.map, so its mission must carry that map's whole terrain.
  EXPECT_EQ(std::memcmp(solo->Terrain, lake->Terrain, sizeof lake->Terrain), 0);
  EXPECT_EQ(test::ReadFile(game_ / "solo.msr"), single);

  // The numbered script 1.msr becomes a campaign mission with the ending .cap, where solo.msr
  // became a .mis. Both scripts are also copied beside their missions byte for byte.
  auto cap = Read(game_ / "1.cap");
  EXPECT_EQ(test::ReadFile(game_ / "1.msr"), Campaign);
  EXPECT_EQ(ReadMissionTextBytes(cap->MissionMode), "CAMPAIGN");
  // The units are the game compiler's own work.
  std::string saved = ProgramFolder();
  // The compiler looks for maps in the program folder, a setting shared by the whole process. It
  // is pointed at the freshly built folder for this one call and then put back for the tests that
  // follow.
  SetProgramFolder(game_.Path());
  auto compiled = std::make_unique<TMissionRecord>();
  CompileMissionScript(game_ / "1.msr", *compiled);
  SetProgramFolder(saved);
  // Compares just the two [UNIT] slots; the trigger and spawner slots after them are checked field
  // by field below.
  EXPECT_EQ(std::memcmp(&cap->Units[0], &compiled->Units[0], 2 * sizeof(TUnitEntry)), 0);
  EXPECT_EQ(ReadMissionTextBytes(cap->Briefing), ReadMissionTextBytes(compiled->Briefing));

  const TUnitEntry& trigger = cap->Units[2];
  EXPECT_EQ(trigger.Kind, EventTriggerKind);
  EXPECT_EQ(trigger.X, 1000);
  EXPECT_EQ(trigger.Y, 2000);
  EXPECT_EQ(trigger.Width, 3000);
  EXPECT_EQ(trigger.Height, 400);
  EXPECT_EQ(std::string(trigger.Text), Utf8ToCp932("司令部：敵の増援が現れた"));

  const TUnitEntry& fighters = cap->Units[3];
  EXPECT_EQ(fighters.Kind, SpawnerKind);
  EXPECT_EQ(fighters.SpawnKind, 10);
  EXPECT_EQ(fighters.ExVal1, 1);  // enemy fighters are counted in group 1
  EXPECT_EQ(fighters.SpawnLimit, 3);
  EXPECT_EQ(fighters.X, 40000);
  EXPECT_EQ(fighters.Y, 5000);
  EXPECT_EQ(fighters.Side, 1);
  // The script counts subgoals from 1 and Route from 0, so SUBGOAL1 lands in Route[0]. With no
  // SUBGOAL2 given, Route[1] keeps action 0.
  EXPECT_EQ(fighters.Route[0].Action, 1);
  EXPECT_EQ(fighters.Route[0].X, 20000);
  EXPECT_EQ(fighters.Route[1].Action, 0);

  // This spawner shows the defaults: WM_HAYATE is on side 0 without being told, takes group 0, and
  // gets a limit of 5 for want of a LIMIT line. ATTENTION_NOFIGHTER=0 turns off ground targets and
  // leaves fighters on.
  const TUnitEntry& wingmen = cap->Units[4];
  EXPECT_EQ(wingmen.SpawnKind, 17);
  EXPECT_EQ(wingmen.Side, 0);
  EXPECT_EQ(wingmen.ExVal1, 0);
  EXPECT_EQ(wingmen.SpawnLimit, 5);
  EXPECT_EQ(wingmen.EngagesGround, 0);
  EXPECT_EQ(wingmen.EngagesFighters, 1);

  // Here the script overrides the defaults: ATTRIBUTE_ENEMY=0 puts the tanks on side 0, and
  // GROUP=2 is stored in ExVal1.
  const TUnitEntry& tanks = cap->Units[5];
  EXPECT_EQ(tanks.SpawnKind, 26);
  EXPECT_EQ(tanks.Side, 0);
  EXPECT_EQ(tanks.GoalWin, 1);
  EXPECT_EQ(tanks.ExVal1, 2);
  // Two units, one trigger and three spawners fill slots 0 to 5, so slot 6 must be empty.
  EXPECT_EQ(cap->Units[6].Kind, 0);
}

// Jungle, farmland and mountains meet other ground through edge pieces: codes from 25 on,
// 15 a type in that order, one for each set of sides (N 1, E 2, S 4, W 8) on
// which the neighbour is other ground. The map repeats, so the rim looks across it.
TEST_F(MkdataTest, LandMeetsOtherGroundThroughTheEdgePieceItsNeighboursCallFor) {
  // Four cells, 25 of grass and one more make up the 30. The two jungle cells at the ends are
  // neighbours across the rim.
  std::string rimmed = "T..f" + std::string(TerrainSize - 5, '.') + "T";  // jungle at (0, 3) and (29, 3)
  test::WriteFile(data_ / "maps/patch.txt", Grid({"TT.^", "TT.^", "..ff", rimmed}));
  ASSERT_EQ(Run(), 0) << err_;
  auto map = Read(game_ / "patch.map");
  auto cell = [&](int x, int y) { return static_cast<int>(map->Terrain[x * TerrainSize + y]); };
  // The sides add up to a mask from 1 to 15, and the 1 is taken off because a cell with no open
  // side needs no piece. Jungle open to N and W is 25 + 0 + 9 - 1 = 33; farmland open to N and E
  // is 25 + 15 + 3 - 1 = 42.
  auto piece = [](int type, int sides) { return 25 + type * 15 + sides - 1; };
  constexpr int jungle = 0, farmland = 1, mountains = 2;
  constexpr int N = 1, E = 2, S = 4, W = 8;
  struct TCase {
    int X, Y, Code;
    const char* What;
  };
  // Two edged kinds count as other ground to each other: where the mountains at (3, 1) meet the
  // farmland at (3, 2), the first opens to the south and the second to the north.
  const TCase cases[] = {
      {0, 0, piece(jungle, N | W), "a block's corner gives way on its two open sides"},
      {1, 0, piece(jungle, N | E), ""},
      {0, 1, piece(jungle, S | W), ""},
      {1, 1, piece(jungle, E | S), ""},
      {3, 0, piece(mountains, N | E | W), "mountains over mountains join plainly"},
      {3, 1, piece(mountains, E | S | W), ""},
      {2, 2, piece(farmland, N | S | W), "farmland beside farmland"},
      {3, 2, piece(farmland, N | E), ""},
      {3, 3, piece(farmland, E | S | W), ""},
      {0, 3, piece(jungle, N | E | S), "its west neighbour across the rim is jungle too"},
      {29, 3, piece(jungle, N | S | W), "and it has jungle east of it, across the rim"},
      {2, 0, 3, "grass stays grass"},
      {5, 5, 3, ""},
  };
  for (const TCase& c : cases) EXPECT_EQ(cell(c.X, c.Y), c.Code) << c.X << "," << c.Y << " " << c.What;
}

TEST_F(MkdataTest, GridsThatDoNotJoinAreRefusedWithTheirPlace) {
  struct Case {
    std::string Grid;
    std::string Where, Message;
  } cases[] = {
      {Grid({"", "", "....~"}), "bad.txt:4:5:", "land and water must meet"},
      {Grid({"", "..="}), "bad.txt:3:3:", "a road must run on"},
      {Grid({"", "", "", "!"}), "bad.txt:4:1:", "a river must run on"},
      {Grid({"..-."}), "bad.txt:2:3:", "a river must run on"},
      {Grid({"X"}), "bad.txt:2:1:", "'X' is no cell character"},
      {Grid().replace(Grid().find('\n') + 1, 1, ""), "bad.txt:2:", "has 30 cells, this one 29"},
      {Grid({}, 29), "bad.txt:", "the grid has 29 lines"},
      {Grid({}, 31), "bad.txt:32:", "more than 30 grid lines"},
  };
  // Each case overwrites the same bad.txt, so a run sees one faulty grid at a time. The tool must
  // name the place and the reason, and leave no map behind.
  for (const Case& c : cases) {
    test::WriteFile(data_ / "maps/bad.txt", c.Grid);
    EXPECT_EQ(Run(), 1) << c.Message;
    EXPECT_NE(err_.find(c.Where), std::string::npos) << c.Message << "\n" << err_;
    EXPECT_NE(err_.find(c.Message), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(game_ / "bad.map"));
  }
}

// What the compiler merely remarks on makes mkdata fail with 1. The same kind of typo leaves
// stormcrest-msr at exit code 0.
TEST_F(MkdataTest, ShippedScriptsMayHaveNothingToRemarkOn) {
  struct Case {
    std::string Name, Script, Remark;
  } cases[] = {
      {"typo.msr", "[GENERAL]\n[UNIT0]\nKIND=B17\nGOAL_WIN=1\n[UNIT1]\nKIND=p40\n", "[UNIT1] KIND"},
      {"solo.msr", "[GENERAL]\n[UNIT0]\nKIND=B17\nGOAL_WIN=1\n[TRIGGER0]\nTEXT=x\n", "[TRIGGER0]"},
      {"2.msr", "[GENERAL]\n[UNIT0]\nKIND=B17\nGOAL_WIN=1\n[TRIGGER0]\nSTART_X=1\n", "[TRIGGER0] START_Y"},
      {"3.msr", "[GENERAL]\n[UNIT0]\nKIND=B17\nGOAL_WIN=1\n[SPAWNER0]\nKIND=P40\nGROUP=3\n", "[SPAWNER0] GROUP"},
      {"4.msr", "[GENERAL]\n[UNIT0]\nKIND=B17\nGOAL_WIN=1\n[SPAWNER1]\nKIND=P40\n", "[SPAWNER1]"},
      {"5.msr", "[GENERAL]\n[UNIT0]\nKIND=B17\nGOAL_WIN=1\n[SPAWNER0]\nKIND=P40\nEX_VAL1=90\n", "EX_VAL1"},
  };
  for (const Case& c : cases) {
    // Scripts of earlier cases have to go, or their remarks would fail this run too and the check
    // would prove nothing about the current one.
    fs::remove_all(data_ / "missions");
    fs::create_directories(data_ / "missions");
    test::WriteFile(data_ / ("missions/" + c.Name), c.Script);
    EXPECT_EQ(Run(), 1) << c.Name << "\n" << err_;
    EXPECT_NE(err_.find(c.Name), std::string::npos) << err_;
    EXPECT_NE(err_.find(c.Remark), std::string::npos) << c.Name << "\n" << err_;
    if (c.Name == "typo.msr") {  // as stormcrest-msr and the launcher write it
      // KIND=p40 is the sixth line of the script, hence the 6.
      EXPECT_NE(err_.find("typo.msr:6: [UNIT1] KIND: 「p40」はユニットの種類ではない"), std::string::npos) << err_;
    }
    std::string stem = fs::path(c.Name).stem().string();
    // The ending depends on the script's name, so both are ruled out.
    EXPECT_FALSE(fs::exists(game_ / (stem + ".mis")) || fs::exists(game_ / (stem + ".cap"))) << c.Name;
  }
}

// ---- the game folder that the build made ----

class GameData : public ::testing::Test {
 protected:
  // The name is joined straight on, so STORMCREST_GAME_DIR must end in a separator.
  static std::unique_ptr<TMissionRecord> Map(const std::string& name) { return Read(STORMCREST_GAME_DIR + name); }
  // The ground a cell code shows: edge pieces (from 25 on, 15 each) count as their type.
  static uint8_t Ground(uint8_t code) {
    static const uint8_t edged[] = {4, 5, 6};  // jungle, farmland, mountains
    // Codes 25 to 39 give 4, 40 to 54 give 5 and 55 to 69 give 6; a code must stay below 70 to fit
    // the table. Roads, rivers and the airfield keep their own codes.
    return code < 25 ? code : edged[(code - 25) / 15];
  }
  // Cells are compared after Ground, so pass plain codes: 4 also counts the jungle edge pieces,
  // while an edge code such as 30 would match nothing.
  static int Count(const TMissionRecord& r, std::initializer_list<uint8_t> codes) {
    return static_cast<int>(std::count_if(r.Terrain, r.Terrain + sizeof r.Terrain, [&](uint8_t c) {
      return std::find(codes.begin(), codes.end(), Ground(c)) != codes.end();
    }));
  }
  // Gives the raw code, edge pieces included, unlike Count.
  static uint8_t Cell(const TMissionRecord& r, int x, int y) { return r.Terrain[x * TerrainSize + y]; }
};

TEST_F(GameData, TheFiveMapsAreThere) {
  for (const char* name : {"normal1.map", "allare.map", "normal2.map", "bigisland.map", "allyama.map"}) {
    EXPECT_EQ(fs::file_size(STORMCREST_GAME_DIR + std::string(name)), RecordSize) << name;
  }
  // The title's map is the grid alone; the title menu fills its slots itself.
  auto title = Map("normal1.map");
  EXPECT_EQ(title->PlayerStartY, 8850);  // otherwise a cleared record
  for (const TUnitEntry& u : title->Units) EXPECT_EQ(u.Kind, 0);
}

TEST_F(GameData, EachMapIsWhatItsNameSays) {
  constexpr uint8_t sea = 0, grass = 3, farm = 5, mountains = 6, airfield = 7, town = 8, roadEW = 9, roadNS = 10,
                    riverNS = 12;
  // The title flight starts over normal1's airfield, by the coast.
  auto title = Map("normal1.map");
  EXPECT_EQ(Cell(*title, 1, 1), airfield);
  // A map has 900 cells. Most of these counts are lower bounds, which leave room to redraw a grid
  // without changing the test.
  EXPECT_GT(Count(*title, {sea}), 100);
  EXPECT_GT(Count(*title, {4}), 200);  // jungle

  auto allare = Map("allare.map");
  EXPECT_EQ(Count(*allare, {sea}), 0);
  EXPECT_EQ(Count(*allare, {riverNS}), 30);  // one river from edge to edge
  EXPECT_GT(Count(*allare, {roadEW, roadNS}), 50);
  EXPECT_GT(Count(*allare, {town}), 5);

  auto farmland = Map("normal2.map");
  EXPECT_GT(Count(*farmland, {farm}), 250);
  EXPECT_GT(Count(*farmland, {sea}), 150);
  EXPECT_GT(Count(*farmland, {town}), 5);

  auto island = Map("bigisland.map");
  // The map repeats, so sea along all four sides keeps the island from joining its own copy across
  // the rim.
  for (int i = 0; i < TerrainSize; ++i) {
    EXPECT_EQ(Cell(*island, i, 0), sea);
    EXPECT_EQ(Cell(*island, i, TerrainSize - 1), sea);
    EXPECT_EQ(Cell(*island, 0, i), sea);
    EXPECT_EQ(Cell(*island, TerrainSize - 1, i), sea);
  }
  // Shallows, code 1, count as water here, though the rim above must be code 0.
  EXPECT_GT(Count(*island, {sea, 1}), 300);
  EXPECT_GT(Count(*island, {4, grass, mountains}), 250);

  auto mountainous = Map("allyama.map");
  // More than half of the 900 cells.
  EXPECT_GT(Count(*mountainous, {mountains}), 450);
}

TEST_F(GameData, TheExampleMissionIsItsScriptCompiled) {
  std::string saved = ProgramFolder();
  SetProgramFolder(STORMCREST_GAME_DIR);
  auto compiled = std::make_unique<TMissionRecord>();
  TScriptDiagnostics diagnostics;
  CompileMissionScript(STORMCREST_GAME_DIR "example.msr", *compiled, &diagnostics);
  SetProgramFolder(saved);
  // gtest evaluates the streamed message only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(diagnostics.empty()) << diagnostics.front().Section << " " << diagnostics.front().Message;
  auto shipped = Read(STORMCREST_GAME_DIR "example.mis");
  // The comparison covers every byte, so a change in the compiler's output shows here until
  // example.mis is built again.
  EXPECT_EQ(std::memcmp(compiled.get(), shipped.get(), RecordSize), 0);

  EXPECT_EQ(ReadMissionText(shipped->MissionName), "沿岸の迎撃");
  int enemyFighters = 0, enemyGoals = 0, wingmen = 0;
  for (const TUnitEntry& u : shipped->Units) {
    const TKindInfo* kind = FindKind(u.Kind);
    // Slots whose Kind has no catalogue entry are passed over first; otherwise any of them with
    // Side 0 would count as a wingman.
    if (!kind) continue;
    if (u.Side == 0) ++wingmen;
    // An enemy fighter that is also a goal adds to both counts.
    if (u.Side != 0 && kind->Class == TKindClass::Fighter) ++enemyFighters;
    if (u.Side != 0 && u.GoalWin) ++enemyGoals;
  }
  EXPECT_GE(enemyFighters, 2);
  EXPECT_GE(enemyGoals, 1);
  EXPECT_GE(wingmen, 1);
}
