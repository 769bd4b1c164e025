// The mission script compiler: briefing, loadout, terrain, units, routes,
// side rules, script encodings and the diagnostics it gives authors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mission/MissionCompiler.h"
#include "mission/MissionFiles.h"
#include "mission/MissionLoader.h"
#include "platform/OS.h"
#include "platform/TextCodec.h"
#include "support/TempFolder.h"

using namespace sc;

namespace {

// Number of cells in one terrain, which is square. It bounds both the filling of the test maps and
// the comparisons.
constexpr size_t TerrainCells = TerrainSize * TerrainSize;

// A program folder with two maps of different terrain, and a place for scripts.
class CompilerTest : public ::testing::Test {
 protected:
  CompilerTest() : saved_(ProgramFolder()) {
    SetProgramFolder(folder_.Path());
    WriteMap("allare.map", 3);
    WriteMap("other.map", 11);
  }
  ~CompilerTest() override { SetProgramFolder(saved_); }

  void WriteMap(const std::string& name, int seed) {
    auto map = NewMissionRecord();
    // Cell i holds i * seed modulo 25: seed 3 gives 0, 3, 6, 9 and seed 11 gives 0, 11, 22, 8.
    // Neither seed shares a factor with 25, so both maps run through all the values 0 to 24, in
    // different orders.
    for (size_t i = 0; i < TerrainCells; ++i) map->Terrain[i] = static_cast<uint8_t>((i * seed) % 25);
    WriteMissionFile(*map, folder_ / name);
  }

  static std::vector<uint8_t> TerrainOf(const TMissionRecord& r) { return {r.Terrain, r.Terrain + TerrainCells}; }
  std::vector<uint8_t> MapTerrain(const std::string& name) {
    auto map = NewMissionRecord();
    ReadMissionFile(*map, folder_ / name);
    return TerrainOf(*map);
  }

  // Compiles script text (written as it stands, bytes and all).
  std::unique_ptr<TMissionRecord> Compile(const std::string& text, const std::string& name = "s.msr") {
    test::WriteFile(folder_ / name, text);
    auto record = std::make_unique<TMissionRecord>();
    // Remarks belong to the latest compile only. A test that compiles several scripts has to check
    // them before the next call.
    diagnostics_.clear();
    CompileMissionScript(folder_ / name, *record, &diagnostics_);
    return record;
  }

  // The diagnostics on one section and key.
  std::vector<TScriptDiagnostic> On(const std::string& section, const std::string& key) const {
    std::vector<TScriptDiagnostic> found;
    for (const TScriptDiagnostic& d : diagnostics_)
      if (d.Section == section && d.Key == key) found.push_back(d);
    return found;
  }
  // Matches a part of the message, so a test fixes the point of a remark and not its full wording.
  // An empty key stands for a remark on the section as a whole, and an empty section and key for
  // one on the file.
  bool Says(const std::string& section, const std::string& key, const std::string& part) const {
    for (const TScriptDiagnostic& d : On(section, key))
      if (d.Message.find(part) != std::string::npos) return true;
    return false;
  }
  std::string AllDiagnostics() const {
    std::string all;
    for (const TScriptDiagnostic& d : diagnostics_)
      all += "[" + d.Section + "] " + d.Key + " (" + std::to_string(d.Line) + "): " + d.Message + "\n";
    return all;
  }

  test::TempFolder folder_{"sc-compiler"};
  TScriptDiagnostics diagnostics_;

 private:
  std::string saved_;
};

// A script whose one enemy goal unit keeps the "won at once" remark away.
const std::string GoalUnit = "KIND=B17\nGOAL_WIN=1\n";

// Numbers the sections from 0 without a gap, because the compiler stops at the first missing
// number. The body must end in a line break, or the next section header would join its last line.
std::string Units(int count, const std::string& body) {
  std::string text = "[GENERAL]\nMAPNAME=U\n";
  for (int i = 0; i < count; ++i) text += "[UNIT" + std::to_string(i) + "]\n" + body;
  return text;
}

}  // namespace

TEST_F(CompilerTest, OnlyMapNameGivesTheDefaultBriefingByteForByte) {
  auto r = Compile("[GENERAL]\nMAPNAME=Test\n");
  // Each of the six description lines adds its line break even when its key is missing, which
  // gives the six empty lines here. The default texts bring an ideographic space of their own, so
  // a missing ORDER shows two after its heading where a given one shows one.
  std::string expected = Utf8ToCp932(
      "作戦名：　Test\r\n\r\n"
      "\r\n\r\n\r\n\r\n\r\n\r\n"
      "\r\n任務：　　情報なし\r\n\r\n"
      "敵情：　　情報なし\r\n\r\n"
      "成功条件　：　得になし\r\n\r\n"
      "失敗条件　：　得になし\r\n\r\n"
      "備考　：　特になし");
  EXPECT_EQ(ReadMissionTextBytes(r->Briefing), expected);
  // The fixed pieces are Shift-JIS: 作 戦 名 ： and the ideographic space.
  EXPECT_EQ(ReadMissionTextBytes(r->Briefing).substr(0, 10), "\x8D\xEC\x90\xED\x96\xBC\x81\x46\x81\x40");
  EXPECT_EQ(ReadMissionTextBytes(r->MissionName), "Test");
  EXPECT_EQ(ReadMissionTextBytes(r->MissionMode), "SINGLEM");
  // The index is the difficulty. With no loadout keys, all three get the same defaults.
  for (int d = 0; d < 3; ++d) {
    EXPECT_EQ(r->GunRounds[d], 1000);
    EXPECT_EQ(r->Bombs[d], 10);
    EXPECT_EQ(r->Rockets[d], 10);
  }
  EXPECT_EQ(r->PlayerStartX, 0);
  EXPECT_EQ(r->PlayerStartY, 8850);
  EXPECT_EQ(r->PlayerStartHeading, 0);
  EXPECT_EQ(r->DefendMode, 0);
  EXPECT_EQ(r->GoalWinDisabled, 0);
  EXPECT_EQ(TerrainOf(*r), MapTerrain("allare.map"));
  for (const TUnitEntry& u : r->Units) EXPECT_EQ(u.Kind, 0);
}

TEST_F(CompilerTest, EveryGeneralKeyReachesItsField) {
  // Section and key names in lower case must be found too. The goal units are chosen to avoid
  // remarks: defend mode wants a goal unit on the player's side, which the DONRYU with
  // ATTRIBUTE_ENEMY=0 is, and the B17 in UNIT1 is the enemy goal.
  auto r = Compile(Utf8ToCp932(
                       "[general]\n"
                       "mapname=北の空\nDESC=一\nDESC2=二\nDESC3=三\nDESC4=四\nDESC5=五\nDESC6=六\n"
                       "ORDER=撃墜\nSITUATION=敵機\nCONDITION_WIN=勝\nCONDITION_DEFEAT=負\nBY=無\n"
                       "DEFEND_MODE=257\nTAMA_KAZU=0x200\nBOMB_KAZU=$3\nROCKET_KAZU=-2\n"
                       "START_X=12345\nSTART_Y= 678 \nSTART_KAKU=270\nMAPFILE=other.map\n"
                       "[UNIT0]\nKIND=DONRYU\nATTRIBUTE_ENEMY=0\nGOAL_WIN=1\n") +
                   "[UNIT1]\n" + GoalUnit);
  EXPECT_EQ(Cp932ToUtf8(ReadMissionTextBytes(r->Briefing)),
            "作戦名：　北の空\r\n\r\n一\r\n二\r\n三\r\n四\r\n五\r\n六\r\n\r\n任務：　撃墜\r\n\r\n敵情：　敵機\r\n\r\n"
            "成功条件　：勝\r\n\r\n失敗条件　：負\r\n\r\n備考　：無");
  EXPECT_EQ(ReadMissionText(r->MissionName), "北の空");
  EXPECT_EQ(r->DefendMode, 1);  // low 8 bits of 257
  // Integers may be written as 0x200, which is 512, or with a dollar sign for hexadecimal.
  // Negative numbers are stored as they are, and the spaces around START_Y's 678 are dropped.
  for (int d = 0; d < 3; ++d) {
    EXPECT_EQ(r->GunRounds[d], 512);
    EXPECT_EQ(r->Bombs[d], 3);
    EXPECT_EQ(r->Rockets[d], -2);
  }
  EXPECT_EQ(r->PlayerStartX, 12345);
  EXPECT_EQ(r->PlayerStartY, 678);
  EXPECT_EQ(r->PlayerStartHeading, 270);
  EXPECT_EQ(TerrainOf(*r), MapTerrain("other.map"));
  EXPECT_TRUE(diagnostics_.empty()) << AllDiagnostics();
}

TEST_F(CompilerTest, EachDifficultyMayHaveALoadoutOfItsOwn) {
  struct Case {
    std::string Keys;
    int32_t Rounds[3], Bombs[3], Rockets[3];
  } cases[] = {
      {"", {1000, 1000, 1000}, {10, 10, 10}, {10, 10, 10}},
      {"TAMA_KAZU=800\nBOMB_KAZU=4\nROCKET_KAZU=2\n", {800, 800, 800}, {4, 4, 4}, {2, 2, 2}},
      // A difficulty without a key of its own takes the common value, or its default.
      {"TAMA_KAZU=800\nTAMA_KAZU_GENJITSU=400\nbomb_kazu_kantan=$10\nROCKET_KAZU_HYOUJUN=6\n", {800, 800, 400},
       {16, 10, 10}, {10, 6, 10}},
      {"TAMA_KAZU_KANTAN=1500\nTAMA_KAZU_HYOUJUN=1000\nTAMA_KAZU_GENJITSU=600\n"
       "BOMB_KAZU_KANTAN=8\nBOMB_KAZU_HYOUJUN=6\nBOMB_KAZU_GENJITSU=4\n"
       "ROCKET_KAZU_KANTAN=0\nROCKET_KAZU_HYOUJUN=0\nROCKET_KAZU_GENJITSU=0\n",
       {1500, 1000, 600}, {8, 6, 4}, {0, 0, 0}},
  };
  // The suffixes KANTAN, HYOUJUN and GENJITSU fill index 0, 1 and 2. In the third case rounds come
  // out as 800, 800, 400, since only the last has its own key, while $10 gives 16 bombs at index 0
  // and the default of 10 at the others.
  for (const Case& c : cases) {
    auto r = Compile("[GENERAL]\n" + c.Keys + "[UNIT0]\n" + GoalUnit);
    for (int d = 0; d < 3; ++d) {
      EXPECT_EQ(r->GunRounds[d], c.Rounds[d]) << c.Keys << d;
      EXPECT_EQ(r->Bombs[d], c.Bombs[d]) << c.Keys << d;
      EXPECT_EQ(r->Rockets[d], c.Rockets[d]) << c.Keys << d;
    }
    EXPECT_TRUE(diagnostics_.empty()) << AllDiagnostics();
  }
  // A value that is no integer falls back to the common one, and says so.
  auto r = Compile("[GENERAL]\nTAMA_KAZU=700\nTAMA_KAZU_HYOUJUN=many\n[UNIT0]\n" + GoalUnit);
  // The fallback goes one step at a time: a bad value for one difficulty takes the common 700, not
  // the built-in 1000.
  EXPECT_EQ(r->GunRounds[1], 700);
  EXPECT_TRUE(Says("GENERAL", "TAMA_KAZU_HYOUJUN", "既定値 700")) << AllDiagnostics();
}

TEST_F(CompilerTest, MissingScriptOrGeneralGivesDefaultsOnly) {
  auto record = std::make_unique<TMissionRecord>();
  // Called directly, since Compile would create the file first. A script that cannot be read still
  // fills the record with defaults and leaves a remark instead of throwing.
  CompileMissionScript(folder_ / "absent.msr", *record, &diagnostics_);
  EXPECT_EQ(ReadMissionTextBytes(record->MissionName), "NO_NAME");
  EXPECT_TRUE(Says("", "", "読みこめない")) << AllDiagnostics();

  // MAPNAME counts only inside GENERAL. The same key in another section leaves the name at
  // NO_NAME.
  auto r = Compile("[OTHER]\nMAPNAME=x\n");
  EXPECT_EQ(ReadMissionTextBytes(r->MissionName), "NO_NAME");
  EXPECT_TRUE(Says("GENERAL", "", "GENERAL セクションがない")) << AllDiagnostics();
  for (const TUnitEntry& u : r->Units) EXPECT_EQ(u.Kind, 0);
}

TEST_F(CompilerTest, UnitsStopAtTheFirstGap) {
  // UNIT2 is missing, so reading ends there and UNIT3 never reaches the record, although its
  // section is valid. The remark on UNIT3 is the author's only sign of it.
  auto r = Compile("[GENERAL]\n[UNIT0]\n" + GoalUnit + "[UNIT1]\nKIND=P40\n[UNIT3]\nKIND=P51\n");
  EXPECT_EQ(r->Units[0].Kind, 3);
  EXPECT_EQ(r->Units[1].Kind, 10);
  EXPECT_EQ(r->Units[2].Kind, 0);
  EXPECT_EQ(r->Units[3].Kind, 0);
  EXPECT_TRUE(Says("UNIT3", "", "UNIT2 で途切れて")) << AllDiagnostics();
}

TEST_F(CompilerTest, UnitFieldsAndTheirDefaults) {
  auto r = Compile("[GENERAL]\n[UNIT0]\n" + GoalUnit +
                   "[UNIT1]\nKIND=P40\n"
                   "[UNIT2]\nKIND=M4\nGOAL_WIN=5\nATTENTION_NOFIGHTER=0\nATTENTION_FIGHTER=0\n"
                   "START_X=-100\nSTART_Y=0x10\nEX_VAL1=90\n");
  // UNIT1 has nothing but its KIND, so every other value checked here is a default.
  const TUnitEntry& plain = r->Units[1];
  EXPECT_EQ(plain.GoalWin, 0);
  EXPECT_EQ(plain.Side, 1);
  EXPECT_EQ(plain.EngagesGround, 1);
  EXPECT_EQ(plain.EngagesFighters, 1);
  EXPECT_EQ(plain.X, 4500);
  EXPECT_EQ(plain.Y, 4500);
  EXPECT_EQ(plain.ExVal1, 0);
  // No SUBGOAL1: the route ends at once, at the default point.
  EXPECT_EQ(plain.Route[0].Action, 0);
  EXPECT_EQ(plain.Route[0].X, 4500);
  EXPECT_EQ(plain.Route[0].Y, 4500);
  // Only the point that ends the route gets the default place. The slots after it stay zero.
  EXPECT_EQ(plain.Route[1].X, 0);

  const TUnitEntry& set = r->Units[2];
  EXPECT_EQ(set.Kind, 27);
  EXPECT_EQ(set.GoalWin, 1);  // any nonzero value is stored as 1
  // ATTENTION_NOFIGHTER lands in EngagesGround and ATTENTION_FIGHTER in EngagesFighters. Both are
  // 1 unless the script says 0.
  EXPECT_EQ(set.EngagesGround, 0);
  EXPECT_EQ(set.EngagesFighters, 0);
  EXPECT_EQ(set.X, -100);
  EXPECT_EQ(set.Y, 16);
  EXPECT_EQ(set.ExVal1, 90);
  // What no script key sets stays as cleared.
  EXPECT_EQ(set.SpawnLimit, 0);
  EXPECT_EQ(set.SpawnKind, 0);
  EXPECT_EQ(set.Width, 0);
  EXPECT_EQ(set.Text[0], 0);
  EXPECT_TRUE(diagnostics_.empty()) << AllDiagnostics();
}

TEST_F(CompilerTest, RouteHoldsAtMostFiftyNinePoints) {
  // Seventy points are offered, each with its own coordinates, X = k and Y = -k, so a point stored
  // in the wrong slot would show. SUBGOAL keys count from 1 and route slots from 0.
  std::string body = GoalUnit;
  for (int k = 1; k <= 70; ++k)
    body += "SUBGOAL" + std::to_string(k) + "=1\nSUBGOAL" + std::to_string(k) + "_X=" + std::to_string(k) +
            "\nSUBGOAL" + std::to_string(k) + "_Y=" + std::to_string(-k) + "\n";
  auto r = Compile(Units(1, body));
  const TUnitEntry& u = r->Units[0];
  for (int k = 0; k < 59; ++k) {
    EXPECT_EQ(u.Route[k].Action, 1) << k;
    EXPECT_EQ(u.Route[k].X, k + 1);
    EXPECT_EQ(u.Route[k].Y, -(k + 1));
  }
  // The slot after the last point keeps action 0, so even a full route has an end mark.
  EXPECT_EQ(u.Route[59].Action, 0);
  EXPECT_EQ(u.Route[59].X, 0);
  // One remark for the whole tail, on its first key.
  ASSERT_EQ(On("UNIT0", "SUBGOAL60").size(), 1u) << AllDiagnostics();
  EXPECT_TRUE(Says("UNIT0", "SUBGOAL60", "59地点まで"));
  EXPECT_TRUE(On("UNIT0", "SUBGOAL61").empty());
}

TEST_F(CompilerTest, SubgoalValuesKeepTheirLowByte) {
  struct Case {
    std::string Value;
    uint8_t Stored;
    bool RouteGoesOn;
    std::string Remark;  // part of the remark on SUBGOAL1, empty for none
  } cases[] = {
      {"1", 1, true, ""},
      {"8", 8, true, ""},
      {"256", 0, false, "0として記録"},
      {"257", 1, true, "1 として記録"},
      {"-1", 255, true, "動作 255 はありません"},
      {"9", 9, true, "動作 9 はありません"},
      {"0", 0, false, ""},
  };
  // The stored action is the value's low byte, and that byte decides whether the route goes on. So
  // 256 becomes 0 and ends it, 257 becomes 1, and -1 becomes 255. Unknown actions such as 9 are
  // stored and remarked on, but the route continues.
  for (const Case& c : cases) {
    auto r = Compile(Units(1, GoalUnit + "SUBGOAL1=" + c.Value + "\nSUBGOAL1_X=7\nSUBGOAL1_Y=8\nSUBGOAL2=1\n"));
    const TUnitEntry& u = r->Units[0];
    EXPECT_EQ(u.Route[0].Action, c.Stored) << c.Value;
    EXPECT_EQ(u.Route[0].X, 7) << c.Value;  // the point that ends a route keeps its place
    EXPECT_EQ(u.Route[0].Y, 8) << c.Value;
    EXPECT_EQ(u.Route[1].Action, c.RouteGoesOn ? 1 : 0) << c.Value;
    if (c.Remark.empty())
      EXPECT_TRUE(On("UNIT0", "SUBGOAL1").empty()) << c.Value << "\n" << AllDiagnostics();
    else
      EXPECT_TRUE(Says("UNIT0", "SUBGOAL1", c.Remark)) << c.Value << "\n" << AllDiagnostics();
    // A route that ended leaves SUBGOAL2 unread, and says so.
    EXPECT_EQ(Says("UNIT0", "SUBGOAL2", "動作0の地点で終わって"), !c.RouteGoesOn) << c.Value;
  }
}

TEST_F(CompilerTest, KindNoneEndsTheListButOtherSpellingsLeaveAnEmptySlot) {
  // NONE in capitals ends the list on the spot, so the valid UNIT1 after it is not read.
  auto none = Compile("[GENERAL]\n[UNIT0]\nKIND=NONE\n[UNIT1]\n" + GoalUnit);
  EXPECT_EQ(none->Units[0].Kind, 0);
  EXPECT_EQ(none->Units[1].Kind, 0);
  EXPECT_TRUE(Says("UNIT1", "", "UNIT0 で途切れて")) << AllDiagnostics();

  // In lower case the word is just an unknown kind. It takes up a slot with kind 0, and reading
  // goes on to UNIT1.
  auto lower = Compile("[GENERAL]\n[UNIT0]\nKIND=none\n[UNIT1]\n" + GoalUnit);
  EXPECT_EQ(lower->Units[0].Kind, 0);
  EXPECT_EQ(lower->Units[0].Side, 1);
  EXPECT_EQ(lower->Units[1].Kind, 3);
  EXPECT_TRUE(Says("UNIT0", "KIND", "「NONE」のことですか")) << AllDiagnostics();

  // A section without a KIND line ends the list as NONE does. Its START_X gets no remark of its
  // own, because the missing KIND already explains why it has no effect.
  auto missing = Compile("[GENERAL]\n[UNIT0]\n" + GoalUnit + "[UNIT1]\nSTART_X=5\n[UNIT2]\nKIND=P40\n");
  EXPECT_EQ(missing->Units[1].Kind, 0);
  EXPECT_EQ(missing->Units[2].Kind, 0);
  EXPECT_TRUE(Says("UNIT1", "", "KIND がない")) << AllDiagnostics();
  EXPECT_TRUE(On("UNIT1", "START_X").empty()) << AllDiagnostics();
  EXPECT_TRUE(Says("UNIT2", "", "UNIT1 で途切れて")) << AllDiagnostics();
}

TEST_F(CompilerTest, UnknownKindsNameTheNearestKeyword) {
  struct Case {
    std::string Kind, Nearest;
  } cases[] = {
      {"p40", "P40"}, {"P4O", "P40"}, {"SPITFIRE_MK3", "SPITFIRE_MK5"}, {"HIEN", "WM_HIEN"}, {"b-17", "B17"},
      {"XYZZY", ""},  {"", ""},
  };
  // Every spelling here leaves an empty slot without ending the list, which is why UNIT1 must
  // still come out as a B17. That holds for an empty KIND= too, unlike a section with no KIND
  // line. XYZZY is close to no keyword and so gets no suggestion.
  for (const Case& c : cases) {
    auto r = Compile("[GENERAL]\n[UNIT0]\nKIND=" + c.Kind + "\n[UNIT1]\n" + GoalUnit);
    EXPECT_EQ(r->Units[0].Kind, 0) << c.Kind;
    EXPECT_EQ(r->Units[1].Kind, 3) << c.Kind;
    ASSERT_EQ(On("UNIT0", "KIND").size(), 1u) << c.Kind << "\n" << AllDiagnostics();
    const std::string message = On("UNIT0", "KIND").front().Message;
    EXPECT_NE(message.find("「" + c.Kind + "」はユニットの種類ではない"), std::string::npos) << message;
    if (c.Nearest.empty())
      EXPECT_EQ(message.find("ですか"), std::string::npos) << message;
    else
      EXPECT_NE(message.find("「" + c.Nearest + "」のことですか"), std::string::npos) << message;
  }
}

TEST_F(CompilerTest, AtMost256UnitsAreRead) {
  // UNIT0 to UNIT255 fill all the slots. The 24 sections from UNIT256 to UNIT279 are left over,
  // and the checks below take the first and the last of them.
  auto r = Compile(Units(280, GoalUnit));
  for (int i = 0; i < UnitSlotCount; ++i) EXPECT_EQ(r->Units[i].Kind, 3) << i;
  EXPECT_TRUE(Says("UNIT256", "", "UNIT255 まで")) << AllDiagnostics();
  EXPECT_TRUE(Says("UNIT279", "", "UNIT255 まで"));
  EXPECT_TRUE(On("UNIT255", "").empty());
}

TEST_F(CompilerTest, WingmenBeyondTheSeventhBecomeEnemyP40s) {
  auto r = Compile([&] {
    std::string text = "[GENERAL]\n[UNIT0]\n" + GoalUnit;
    for (int i = 1; i <= 10; ++i) text += "[UNIT" + std::to_string(i) + "]\nKIND=WM_HIEN\n";
    return text;
  }());
  // Kind 24 on side 0 is a wingman of the player. The first seven keep that kind and cause no
  // remark.
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(r->Units[i].Kind, 24) << i;
    EXPECT_EQ(r->Units[i].Side, 0) << i;
    EXPECT_TRUE(On("UNIT" + std::to_string(i), "KIND").empty()) << i;
  }
  // From the eighth on, the unit changes both kind and side: it is stored as 10, the P40, and as
  // an enemy. Each one is named, since the author asked for a friend.
  for (int i = 8; i <= 10; ++i) {
    EXPECT_EQ(r->Units[i].Kind, 10) << i;
    EXPECT_EQ(r->Units[i].Side, 1) << i;
    EXPECT_TRUE(Says("UNIT" + std::to_string(i), "KIND", "敵の P40")) << i << "\n" << AllDiagnostics();
  }
}

TEST_F(CompilerTest, AttributeEnemyOnlyForItsKinds) {
  struct Case {
    std::string Kind, Attribute;
    uint8_t Side;
    bool Remark;
  } cases[] = {
      {"DONRYU", "0", 0, false}, {"DONRYU", "", 1, false}, {"T97", "0", 0, false},     {"LONGTENT", "7", 1, false},
      {"B17", "0", 1, true},     {"B17", "1", 1, false},   {"WM_HIEN", "1", 0, true}, {"WM_HIEN", "0", 0, false},
  };
  // Side 0 is the player's and 1 the enemy's. DONRYU, T97 and LONGTENT follow the attribute, where
  // any nonzero value such as 7 means enemy. The B17 stays an enemy and WM_HIEN a friend whatever
  // the key says, and a remark appears only when the key contradicts that.
  for (const Case& c : cases) {
    // An empty attribute in the table leaves the key out altogether; it does not write a key
    // without a value.
    std::string attribute = c.Attribute.empty() ? "" : "ATTRIBUTE_ENEMY=" + c.Attribute + "\n";
    auto r = Compile("[GENERAL]\n[UNIT0]\n" + GoalUnit + "[UNIT1]\nKIND=" + c.Kind + "\n" + attribute);
    EXPECT_EQ(r->Units[1].Side, c.Side) << c.Kind << " " << c.Attribute;
    EXPECT_EQ(!On("UNIT1", "ATTRIBUTE_ENEMY").empty(), c.Remark) << c.Kind << " " << c.Attribute << "\n"
                                                                 << AllDiagnostics();
  }
}

TEST_F(CompilerTest, MapFileNamesOnlyAFileOfTheProgramFolder) {
  // The program folder is a subfolder here, so that ".." names a real map too.
  std::string program = folder_ / "program/";
  std::filesystem::create_directories(program + "sub");
  WriteMap("program/allare.map", 3);
  SetProgramFolder(program);
  test::TempFolder outside("sc-compiler-outside");
  auto map = NewMissionRecord();
  // One flat value in every cell, unlike the pattern in allare.map, so terrain taken from any of
  // these files would fail the comparison below.
  std::memset(map->Terrain, 20, sizeof map->Terrain);
  // Real, readable maps are put at the places the script values point to. A refusal therefore
  // comes from the form of the name and not from a missing file. "C:inner.map" is an ordinary file
  // name on Linux and is refused all the same.
  for (const std::string& path : {outside / "far.map", folder_ / "far.map", program + "sub/inner.map",
                                  program + "C:inner.map"})
    WriteMissionFile(*map, path);
  struct Case {
    std::string Value;
    std::string Remark;  // part of the remark on MAPFILE
  } cases[] = {
      {"missing.map", "プログラムフォルダ（" + program + "）にない"},
      {outside / "far.map", "ファイル名ではない"},
      {"../far.map", "ファイル名ではない"},
      {"sub/inner.map", "ファイル名ではない"},
      {"sub\\inner.map", "ファイル名ではない"},
      {"C:inner.map", "ファイル名ではない"},
      {"..", "ファイル名ではない"},
      {"sub", "にない"},  // a folder is no map file
      {"", "にない"},
  };
  for (const Case& c : cases) {
    auto r = Compile("[GENERAL]\nMAPFILE=" + c.Value + "\n");
    // MapTerrain reads the allare.map in folder_, not the one in the program subfolder. The two
    // agree because both were written with seed 3.
    EXPECT_EQ(TerrainOf(*r), MapTerrain("allare.map")) << c.Value;
    EXPECT_TRUE(Says("GENERAL", "MAPFILE", c.Remark)) << c.Value << "\n" << AllDiagnostics();
    EXPECT_TRUE(Says("GENERAL", "MAPFILE", "allare.map を使います")) << c.Value;
  }
}

TEST_F(CompilerTest, AnUnreadableDefaultMapIsAnErrorNamingIt) {
  std::string path = folder_ / "allare.map";
  // Too short for a whole mission file, so the map exists but cannot be read as one.
  test::WriteFile(path, std::string(399795, '\0'));
  auto record = std::make_unique<TMissionRecord>();
  // The script names a map that is not there, which sends the compiler to the default map, and
  // that one is broken. With no map left to fall back on, this has to be an error and not a
  // remark.
  test::WriteFile(folder_ / "s.msr", "[GENERAL]\nMAPFILE=missing.map\n");
  try {
    CompileMissionScript(folder_ / "s.msr", *record);
    FAIL() << "a short allare.map compiled";
  } catch (const EMissionFileError& e) {
    // The message must begin with the full path, so the player learns which file to replace.
    EXPECT_EQ(std::string(e.what()).rfind(path, 0), 0u) << e.what();
  }
  std::filesystem::remove(path);
  EXPECT_THROW(CompileMissionScript(folder_ / "s.msr", *record), EMissionFileError);
  // A short map named by the script is an error too.
  test::WriteFile(folder_ / "short.map", "tiny");
  test::WriteFile(folder_ / "s.msr", "[GENERAL]\nMAPFILE=short.map\n");
  // A missing map falls back to allare.map, but one that is there and damaged does not: using
  // other terrain would hide the damage.
  EXPECT_THROW(CompileMissionScript(folder_ / "s.msr", *record), EMissionFileError);
}

TEST_F(CompilerTest, Utf8AndShiftJisScriptsCompileAlike) {
  const std::string utf8 =
      "[GENERAL]\r\nMAPNAME=南方の空　～迎撃～\r\nDESC=敵爆撃機が接近中。\r\nORDER=全機撃墜\r\n"
      "[UNIT0]\r\nKIND=B17\r\nGOAL_WIN=1\r\nSUBGOAL1=1\r\n";
  auto fromShiftJis = Compile(Utf8ToCp932(utf8), "sjis.msr");
  EXPECT_TRUE(diagnostics_.empty()) << AllDiagnostics();
  auto fromUtf8 = Compile(utf8, "utf8.msr");
  EXPECT_TRUE(diagnostics_.empty()) << AllDiagnostics();
  // The byte-order mark must be taken off before parsing, or it would stick to the first line and
  // [GENERAL] would not be recognised.
  auto withBom = Compile("\xEF\xBB\xBF" + utf8, "bom.msr");
  EXPECT_TRUE(diagnostics_.empty()) << AllDiagnostics();
  // Compares whole records, so the encoding of the script may not change a single stored byte, in
  // the texts or anywhere else.
  EXPECT_EQ(std::memcmp(fromShiftJis.get(), fromUtf8.get(), sizeof(TMissionRecord)), 0);
  EXPECT_EQ(std::memcmp(fromShiftJis.get(), withBom.get(), sizeof(TMissionRecord)), 0);
  EXPECT_EQ(ReadMissionText(fromUtf8->MissionName), "南方の空　～迎撃～");

  // The byte-order mark alone makes an ASCII script UTF-8; it changes nothing else.
  auto plain = Compile("[GENERAL]\nMAPNAME=Plain\n");
  auto plainBom = Compile("\xEF\xBB\xBF[GENERAL]\nMAPNAME=Plain\n");
  EXPECT_EQ(std::memcmp(plain.get(), plainBom.get(), sizeof(TMissionRecord)), 0);
}

TEST_F(CompilerTest, AUtf8ScriptIsReadInMemoryWithoutATemporaryFile) {
  // A missing temporary folder once made every UTF-8 script fail to compile.
  const char* saved = std::getenv("TMPDIR");
  std::string savedValue = saved ? saved : "";
  ::setenv("TMPDIR", (folder_ / "absent").c_str(), 1);
  // Declared outside the macro, since a variable made inside it would be gone before the checks
  // that follow.
  std::unique_ptr<TMissionRecord> r;
  EXPECT_NO_THROW(r = Compile("[GENERAL]\nMAPNAME=隼の空\n[UNIT0]\n" + GoalUnit));
  // The environment is put back before any check can leave the test early. A variable that was not
  // set is removed again and not set to an empty string.
  if (saved)
    ::setenv("TMPDIR", savedValue.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  // Had the compile thrown, r would be null and the next line would read through it, so the test
  // stops here.
  ASSERT_TRUE(r);
  EXPECT_EQ(ReadMissionText(r->MissionName), "隼の空");
  EXPECT_TRUE(diagnostics_.empty()) << AllDiagnostics();
}

TEST_F(CompilerTest, CharactersShiftJisLacksBecomeQuestionMarks) {
  auto r = Compile("[GENERAL]\nMAPNAME=Ace ☃ 作戦 é\n[UNIT0]\n" + GoalUnit);
  // Each character without a Shift-JIS form becomes exactly one question mark, and the rest of the
  // name is converted as usual.
  EXPECT_EQ(ReadMissionTextBytes(r->MissionName), "Ace ? " + Utf8ToCp932("作戦") + " ?");
  // Both lost characters are listed in a single remark on the key, not in one remark each.
  ASSERT_EQ(On("GENERAL", "MAPNAME").size(), 1u) << AllDiagnostics();
  const TScriptDiagnostic d = On("GENERAL", "MAPNAME").front();
  EXPECT_NE(d.Message.find("「☃」「é」"), std::string::npos) << d.Message;
  EXPECT_EQ(d.Line, 2);

  // After a byte-order mark, bytes that are not UTF-8 are no Shift-JIS either.
  Compile("\xEF\xBB\xBF[GENERAL]\nMAPNAME=A\xFF\n");
  // The byte-order mark has already settled the encoding, so the bad byte FF is reported as broken
  // UTF-8. The script is not read again as Shift-JIS.
  EXPECT_TRUE(Says("GENERAL", "MAPNAME", "UTF-8として正しくない")) << AllDiagnostics();
}

TEST_F(CompilerTest, AUtf8ScriptCutInItsLastCharacterStillCompiles) {
  // The cut character converts to nothing, so its line has no text at all.
  for (const char* end : {"\xFA\x82", "\xE4\xBD", "\xE4"}) {
    // E4 opens a character of three bytes, so the second ending lacks one byte and the third lacks
    // two. The cut stands on a line of its own after MAPNAME, and the name must come through
    // whole.
    auto r = Compile(std::string("\xEF\xBB\xBF[GENERAL]\nMAPNAME=Cut\n") + end);
    EXPECT_EQ(ReadMissionTextBytes(r->MissionName), "Cut") << AllDiagnostics();
  }
}

TEST_F(CompilerTest, ShiftJisScriptsAreReadAsTheyStand) {
  // Not valid UTF-8, so Shift-JIS: the bytes reach the record untouched, even
  // half-width katakana and a trail byte that looks like a backslash.
  std::string name = "\xB1\xB2\x95\x5C\x8E\xA6";
  // B1 cannot begin a UTF-8 character, and that is enough to have the script read as Shift-JIS.
  // The pair 95 5C would be damaged by anything that took its second byte for a backslash.
  auto r = Compile("[GENERAL]\nMAPNAME=" + name + "\n[UNIT0]\n" + GoalUnit);
  EXPECT_EQ(ReadMissionTextBytes(r->MissionName), name);
  EXPECT_TRUE(diagnostics_.empty()) << AllDiagnostics();
}

TEST_F(CompilerTest, TriggersAndSpawnersFollowTheUnits) {
  auto r = Compile(
      "[GENERAL]\nMAPNAME=T\n[UNIT0]\n" + GoalUnit +
      "[UNIT1]\nKIND=P40\n"
      "[TRIGGER0]\nSTART_X=100\nSTART_Y=200\nWIDTH=300\nHEIGHT=400\nTEXT=北から敵編隊\n"
      "[TRIGGER1]\nSTART_X=1\nSTART_Y=2\nWIDTH=3\nHEIGHT=4\nTEXT=" + std::string(300, 'x') + "\n"
      "[SPAWNER0]\nKIND=P40\nSTART_X=5000\nSTART_Y=6000\nLIMIT=3\nSUBGOAL1=1\nSUBGOAL1_X=7000\nSUBGOAL1_Y=8000\n"
      "[SPAWNER1]\nKIND=T97\nATTRIBUTE_ENEMY=0\nGROUP=1\n");
  // Triggers take the slots straight after the units and spawners those after the triggers. Two of
  // each here give units in 0 and 1, triggers in 2 and 3, spawners in 4 and 5, and an empty slot
  // 6.
  const TUnitEntry& trigger = r->Units[2];
  EXPECT_EQ(trigger.Kind, EventTriggerKind);
  EXPECT_EQ(trigger.X, 100);
  EXPECT_EQ(trigger.Y, 200);
  EXPECT_EQ(trigger.Width, 300);
  EXPECT_EQ(trigger.Height, 400);
  // The script itself is UTF-8, but the record holds the text in Shift-JIS, as it does the
  // briefing.
  EXPECT_EQ(std::string(trigger.Text), Utf8ToCp932("北から敵編隊"));
  // The field keeps 255 bytes and the zero that ends them, so 45 of the 300 characters are
  // dropped.
  EXPECT_EQ(std::string(r->Units[3].Text), std::string(255, 'x')) << "cut to the field";
  EXPECT_TRUE(Says("TRIGGER1", "TEXT", "255 バイトまで")) << AllDiagnostics();

  const TUnitEntry& spawner = r->Units[4];
  EXPECT_EQ(spawner.Kind, SpawnerKind);
  // A spawner's own kind says that it is one. The KIND key of its section goes to SpawnKind, the
  // kind of unit it sends out.
  EXPECT_EQ(spawner.SpawnKind, FindKindByKeyword("P40")->Code);
  EXPECT_EQ(spawner.ExVal1, 1) << "enemy fighters by default";
  EXPECT_EQ(spawner.SpawnLimit, 3);
  EXPECT_EQ(spawner.X, 5000);
  EXPECT_EQ(spawner.Y, 6000);
  EXPECT_EQ(spawner.Route[0].Action, 1);
  EXPECT_EQ(spawner.Route[0].X, 7000);
  EXPECT_EQ(spawner.Route[1].Action, 0);
  EXPECT_EQ(r->Units[5].Kind, SpawnerKind);
  EXPECT_EQ(r->Units[5].SpawnKind, FindKindByKeyword("T97")->Code);
  // ATTRIBUTE_ENEMY sets a spawner's side as it does a unit's, and the spawner without a LIMIT
  // gets 5.
  EXPECT_EQ(r->Units[5].Side, 0);
  EXPECT_EQ(r->Units[5].ExVal1, 1);
  EXPECT_EQ(r->Units[5].SpawnLimit, 5);
  EXPECT_EQ(r->Units[6].Kind, 0);
  EXPECT_EQ(MissionModeWord(*r), "SINGLEM");
  // The cut text of TRIGGER1 is the only thing worth a remark in this script. Any other would mean
  // that a valid trigger or spawner key was not recognised.
  EXPECT_EQ(diagnostics_.size(), 1u) << AllDiagnostics();

  // Sections out of order, or more than the slots hold, are named.
  Compile(Units(255, GoalUnit) + "[TRIGGER0]\nSTART_X=1\nSTART_Y=1\nWIDTH=1\nHEIGHT=1\nTEXT=a\n"
                                  "[TRIGGER1]\nSTART_X=1\nSTART_Y=1\nWIDTH=1\nHEIGHT=1\nTEXT=b\n[SPAWNER1]\nKIND=P40\n");
  // 255 units and TRIGGER0 fill all 256 slots, which leaves none for TRIGGER1. SPAWNER1 is refused
  // for another reason: there is no SPAWNER0 before it.
  EXPECT_TRUE(Says("TRIGGER1", "", "ユニットの枠（256）が足りません")) << AllDiagnostics();
  EXPECT_TRUE(Says("SPAWNER1", "", "途切れている")) << AllDiagnostics();
}

TEST_F(CompilerTest, MissionsWonOrLostAtOnceAreNamed) {
  struct Case {
    std::string Script;
    bool WonAtOnce, LostAtOnce;
  } cases[] = {
      {"[GENERAL]\n", true, false},
      {"[GENERAL]\n[UNIT0]\nKIND=P40\n", true, false},
      {"[GENERAL]\n[UNIT0]\nKIND=P40\nGOAL_WIN=1\n", false, false},
      {"[GENERAL]\n[UNIT0]\nKIND=WM_HIEN\nGOAL_WIN=1\n", true, false},
      {"[GENERAL]\n[UNIT0]\nKIND=p40\nGOAL_WIN=1\n", true, false},  // an empty slot is no goal
      {"[GENERAL]\nDEFEND_MODE=1\n[UNIT0]\n" + GoalUnit, false, true},
      {"[GENERAL]\nDEFEND_MODE=1\n[UNIT0]\n" + GoalUnit + "[UNIT1]\nKIND=FACTORY\nATTRIBUTE_ENEMY=0\nGOAL_WIN=1\n",
       false, false},
  };
  // A mission is won at once when no enemy goal unit exists. A goal on a wingman or on an empty
  // slot does not count. With DEFEND_MODE=1 it is lost at once when the player's side has no goal
  // unit, which the FACTORY with ATTRIBUTE_ENEMY=0 puts right in the last case.
  for (const Case& c : cases) {
    Compile(c.Script);
    EXPECT_EQ(Says("GENERAL", "", "すぐ成功"), c.WonAtOnce) << c.Script << AllDiagnostics();
    EXPECT_EQ(Says("GENERAL", "DEFEND_MODE", "すぐ失敗"), c.LostAtOnce) << c.Script << AllDiagnostics();
  }
  Compile("[GENERAL]\nDEFEND_MODE=2\n[UNIT0]\n" + GoalUnit);
  EXPECT_TRUE(Says("GENERAL", "DEFEND_MODE", "防衛モードになりません")) << AllDiagnostics();
}

TEST_F(CompilerTest, ValuesThatAreNoIntegersFallBackAndAreNamed) {
  auto r = Compile("[GENERAL]\nTAMA_KAZU=many\nBOMB_KAZU=\nSTART_Y=1000\n[UNIT0]\n" + GoalUnit + "START_X=4500\n");
  // A word and an empty value both lead to the default, but the remarks differ: one quotes the
  // text, the other says that there is no value.
  EXPECT_EQ(r->GunRounds[0], 1000);
  EXPECT_EQ(r->Bombs[0], 10);
  EXPECT_TRUE(Says("GENERAL", "TAMA_KAZU", "「many」は整数ではない")) << AllDiagnostics();
  EXPECT_TRUE(Says("GENERAL", "BOMB_KAZU", "値がない")) << AllDiagnostics();
  // A valid value equal to its default is fine.
  EXPECT_TRUE(On("UNIT0", "START_X").empty()) << AllDiagnostics();
  EXPECT_EQ(On("GENERAL", "TAMA_KAZU").front().Line, 2);
}

TEST_F(CompilerTest, KeysAndSectionsNothingReadsAreNamed) {
  auto r = Compile(
      "[GENERAL]\nMAPNAME=First\nMAPNAME=Second\nMAPNAM=typo\n; a note = with an equals sign\n"
      "[UNIT0]\n" +
      GoalUnit +
      "SUBGOAL=1\n"
      "[NOTES]\nanything=goes\n"
      "[GENERAL]\nTAMA_KAZU=5\n");
  EXPECT_EQ(ReadMissionTextBytes(r->MissionName), "First");
  // The later GENERAL section sets 5 and is ignored as a whole, so the default of 1000 remains.
  EXPECT_EQ(r->GunRounds[0], 1000);  // only the first GENERAL counts
  EXPECT_TRUE(Says("GENERAL", "MAPNAME", "同じキーが前にある")) << AllDiagnostics();
  EXPECT_EQ(On("GENERAL", "MAPNAME").front().Line, 3);
  EXPECT_TRUE(Says("GENERAL", "MAPNAM", "使われません"));
  EXPECT_TRUE(Says("UNIT0", "SUBGOAL", "使われません"));
  EXPECT_TRUE(Says("GENERAL", "", "同じ名前のセクション"));
  EXPECT_TRUE(On("NOTES", "anything").empty());  // sections the compiler does not know are left alone
  // The line starts with a semicolon and is a note. Its equals sign must not turn it into an
  // unknown key.
  EXPECT_TRUE(On("GENERAL", "; a note").empty());
}

TEST_F(CompilerTest, LongBriefingIsNamed) {
  // The 1000 characters alone would fit. The headings and default texts around them push the
  // briefing past its 1024 bytes, and the end is cut off.
  auto r = Compile("[GENERAL]\nDESC=" + std::string(1000, 'x') + "\n[UNIT0]\n" + GoalUnit);
  EXPECT_TRUE(Says("GENERAL", "", "最初の 1024 バイトしか")) << AllDiagnostics();
  EXPECT_EQ(ReadMissionTextBytes(r->Briefing).size(), 1024u);
}

TEST_F(CompilerTest, ABareScriptNameIsAFileOfTheProgramFolder) {
  test::WriteFile(folder_ / "bare.msr", "[GENERAL]\nMAPNAME=Bare\n");
  auto record = std::make_unique<TMissionRecord>();
  // A name without a folder is looked up in the program folder, not in the directory the process
  // was started from.
  CompileMissionScript("bare.msr", *record);
  EXPECT_EQ(ReadMissionTextBytes(record->MissionName), "Bare");
}

TEST(MissionPaths, OutputBesideTheScript) {
  struct Case {
    std::string Script, Mission;
  } cases[] = {
      {"/a/b/x.msr", "/a/b/x.mis"},     {"/a/b/x.MSR", "/a/b/x.mis"}, {"/a/b/x", "/a/b/x.mis"},
      {"/a/b.d/x", "/a/b.d/x.mis"},     {"x.y.msr", "x.y.mis"},       {"/a/b/x.mis", "/a/b/x.mis"},
  };
  // Only the ending of the last part of the path is replaced, in either case. The dot in b.d
  // belongs to a folder and stays, and x.y.msr loses only its last ending. A .mis path gives
  // itself, the case the next test guards against.
  for (const Case& c : cases) EXPECT_EQ(MissionPathForScript(c.Script), c.Mission) << c.Script;
}

TEST(MissionPaths, ScriptsAreNeverOverwrittenByTheirOwnOutput) {
  test::TempFolder folder("sc-paths");
  test::WriteFile(folder / "a.msr", "[GENERAL]\n");
  // No m.mis is ever written here, so the answer has to come from the paths and not from the files
  // on disk.
  EXPECT_TRUE(OutputWouldReplaceScript(folder / "m.mis", folder / "m.mis"));
  // Names that differ only in case count as the same file, even where the file system would keep
  // them apart.
  EXPECT_TRUE(OutputWouldReplaceScript(folder / "m.MIS", folder / "m.mis"));
  EXPECT_TRUE(OutputWouldReplaceScript(folder / "a.msr", folder / "a.msr"));
  EXPECT_TRUE(OutputWouldReplaceScript(folder / "a.msr", folder.Path() + "./a.msr"));
  // Neither sub nor b.msr exists, so the ".." has to be worked out from the text of the path.
  EXPECT_TRUE(OutputWouldReplaceScript(folder / "b.msr", folder.Path() + "sub/../b.msr"));
  EXPECT_FALSE(OutputWouldReplaceScript(folder / "a.msr", folder / "a.mis"));
  EXPECT_FALSE(OutputWouldReplaceScript(folder / "a.msr", folder / "b.mis"));
}
