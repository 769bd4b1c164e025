// The unit kind catalogue: codes, keywords, classes, images and the side rules.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "mission/KindCatalogue.h"

using namespace sc;

namespace {

// The length is compared first; without that, the subtraction would wrap around for a short s and
// compare would throw.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// Also requires each kind to have a body picture. The null check is an ASSERT because the lines
// after it follow the pointer.
TEST(KindCatalogue, ListedCodesAreOneToFifty) {
  ASSERT_EQ(KindCatalogue().size(), 50u);
  for (int code = 1; code <= 50; ++code) {
    const TKindInfo* k = FindKind(static_cast<uint8_t>(code));
    ASSERT_NE(k, nullptr) << code;
    EXPECT_EQ(k->Code, code);
    EXPECT_NE(KindPictures(*k).Body, nullptr) << code;
  }
}

// Together with the test above this covers every value a byte can hold, so a stray code in a
// mission file finds no kind instead of a wrong one.
TEST(KindCatalogue, CodeZeroAndFiftyOneUpCreateNothing) {
  EXPECT_EQ(FindKind(0), nullptr);
  for (int code = 51; code <= 255; ++code) EXPECT_EQ(FindKind(static_cast<uint8_t>(code)), nullptr) << code;
}

// Goes both ways: from each kind through its class and type back to its code, then from each type
// number to a kind that carries it. Either direction alone would miss a type that no kind, or the
// wrong kind, claims.
TEST(KindCatalogue, ClassAndTypeRoundTripThroughTheReverseTables) {
  for (const TKindInfo& k : KindCatalogue()) {
    switch (k.Class) {
      case TKindClass::Fighter:
        EXPECT_EQ(FighterKind(k.TypeCode), k.Code) << int(k.Code);
        break;
      case TKindClass::NoFighter:
        EXPECT_EQ(NoFighterKind(k.TypeCode), k.Code) << int(k.Code);
        break;
      case TKindClass::EventTrigger:
      case TKindClass::Spawner:
        // These two classes have no types, so -1 marks that there is nothing to look up.
        EXPECT_EQ(k.TypeCode, -1) << int(k.Code);
        break;
    }
  }
  // And from the class side, every type back to a kind of that class and type.
  for (int type = 0; type < FighterTypeCount; ++type) {
    const TKindInfo* k = FindKind(FighterKind(type));
    ASSERT_NE(k, nullptr) << type;
    EXPECT_EQ(k->Class, TKindClass::Fighter);
    EXPECT_EQ(k->TypeCode, type);
  }
  for (int type = 0; type < NoFighterTypeCount; ++type) {
    const TKindInfo* k = FindKind(NoFighterKind(type));
    ASSERT_NE(k, nullptr) << type;
    EXPECT_EQ(k->Class, TKindClass::NoFighter);
    EXPECT_EQ(k->TypeCode, type);
  }
  // A type outside the table gives 0, the code for which FindKind has no kind.
  EXPECT_EQ(FighterKind(-1), 0);
  EXPECT_EQ(FighterKind(FighterTypeCount), 0);
  EXPECT_EQ(NoFighterKind(-1), 0);
  EXPECT_EQ(NoFighterKind(NoFighterTypeCount), 0);
}

// The position is the type and the number there is the kind's code, and the two don't run in step:
// fighter type 2 is kind 22, type 3 is kind 10. The lists hold 17 and 31 codes, which with 48 and
// 49 make up the fifty.
TEST(KindCatalogue, ReverseTablesMatchTheClassLists) {
  const std::vector<int> fighter = {8, 9, 22, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24};
  const std::vector<int> noFighter = {1,  2,  3,  4,  5,  6,  7,  25, 26, 27, 28, 29, 30, 31, 50, 35,
                                      32, 33, 34, 36, 37, 38, 39, 40, 41, 47, 42, 43, 44, 45, 46};
  // The loops below index the lists by these counts, so a mismatch has to stop the test here.
  ASSERT_EQ(fighter.size(), size_t(FighterTypeCount));
  ASSERT_EQ(noFighter.size(), size_t(NoFighterTypeCount));
  for (int t = 0; t < FighterTypeCount; ++t) EXPECT_EQ(FighterKind(t), fighter[t]) << "fighter type " << t;
  for (int t = 0; t < NoFighterTypeCount; ++t) EXPECT_EQ(NoFighterKind(t), noFighter[t]) << "non-fighter type " << t;
}

TEST(KindCatalogue, KeywordsAreUniqueAndMatchedExactly) {
  std::set<std::string> seen;
  for (const TKindInfo& k : KindCatalogue()) {
    if (!k.Keyword) continue;
    // insert reports false in second when the keyword is already there, which is how a duplicate
    // shows.
    EXPECT_TRUE(seen.insert(k.Keyword).second) << k.Keyword;
    // Compares addresses, so the lookup must return the catalogue's own entry and not an equal one
    // elsewhere.
    EXPECT_EQ(FindKindByKeyword(k.Keyword), &k) << k.Keyword;
  }
  EXPECT_EQ(seen.size(), 47u);
  for (int code : {21, 48, 49}) EXPECT_EQ(FindKind(static_cast<uint8_t>(code))->Keyword, nullptr) << code;

  // Code 0 stands for "not found". Case and blanks count, so "p40" and "P40 " miss, and "SYUSUI"
  // misses because kind 21 has a picture of that name but no keyword.
  struct Case { const char* keyword; int code; };
  for (Case c : {Case{"P40", 10}, {"WM_HIEN", 24}, {"M3_FRI", 50}, {"25PDHOU", 41}, {"C47", 1}, {"LONGTENT", 47},
                 {"p40", 0}, {"NONE", 0}, {"none", 0}, {"", 0}, {"P40 ", 0}, {"SYUSUI", 0}}) {
    const TKindInfo* k = FindKindByKeyword(c.keyword);
    EXPECT_EQ(k ? k->Code : 0, c.code) << '"' << c.keyword << '"';
  }
}

// Some kinds are checked by exact name, then the whole catalogue for the rule that a kind with a
// turret has a body ending in _dai and a turret ending in _hou.
TEST(KindCatalogue, ImagesNameBodyAndTurret) {
  struct Case { int code; const char* body; const char* turret; };
  for (Case c : {Case{1, "C47", nullptr}, {10, "P40", nullptr}, {21, "syusui", nullptr}, {26, "97t_dai", "97t_hou"},
                 {35, "Track", nullptr}, {48, "cross", nullptr}, {49, "cross", nullptr}, {50, "M3_dai", "M3_hou"}}) {
    const TKindInfo* k = FindKind(static_cast<uint8_t>(c.code));
    EXPECT_STREQ(KindPictures(*k).Body, c.body) << c.code;
    // Settles first whether there should be a turret at all; the names are compared only when both
    // sides have one.
    EXPECT_EQ(KindPictures(*k).Turret == nullptr, c.turret == nullptr) << c.code;
    if (c.turret && KindPictures(*k).Turret) {
      EXPECT_STREQ(KindPictures(*k).Turret, c.turret) << c.code;
    }
  }
  std::set<int> turreted;
  for (const TKindInfo& k : KindCatalogue()) {
    if (!KindPictures(k).Turret) continue;
    turreted.insert(k.Code);
    EXPECT_TRUE(EndsWith(KindPictures(k).Body, "_dai")) << KindPictures(k).Body;
    EXPECT_TRUE(EndsWith(KindPictures(k).Turret, "_hou")) << KindPictures(k).Turret;
  }
  EXPECT_EQ(turreted, (std::set<int>{25, 26, 27, 28, 29, 30, 31, 50}));
}

// Sorts the codes by rule and compares whole sets, so a kind marked by mistake fails just like one
// that was forgotten.
TEST(KindCatalogue, SideRulesAreMarkedPerKind) {
  std::set<int> attribute, wingman, notCompiled;
  for (const TKindInfo& k : KindCatalogue()) {
    if (k.SideRule == TSideRule::AttributeEnemy) attribute.insert(k.Code);
    if (k.SideRule == TSideRule::Wingman) wingman.insert(k.Code);
    if (k.SideRule == TSideRule::NotCompiled) notCompiled.insert(k.Code);
    // Holds both ways: a kind that scripts can't compile has no keyword, and any other kind has
    // one.
    EXPECT_EQ(k.SideRule == TSideRule::NotCompiled, k.Keyword == nullptr) << int(k.Code);
  }
  std::set<int> wantAttribute = {5, 6, 26, 29, 30, 32, 33};
  for (int code = 35; code <= 47; ++code) wantAttribute.insert(code);
  EXPECT_EQ(attribute, wantAttribute);
  EXPECT_EQ(wingman, (std::set<int>{17, 18, 23, 24}));
  EXPECT_EQ(notCompiled, (std::set<int>{21, 48, 49}));
  EXPECT_EQ(FindKind(EventTriggerKind)->Class, TKindClass::EventTrigger);
  EXPECT_EQ(FindKind(SpawnerKind)->Class, TKindClass::Spawner);
}

// The count lives in the TScriptKinds object and grows from call to call, so a new mission needs a
// new object. Calls 0 to 6 give kind 24 on side 0; calls 7 to 9 give kind 10 on side 1.
TEST(ScriptKinds, SeventhWingmanIsTheLastAndLaterOnesFlyAsEnemyP40s) {
  TScriptKinds kinds;
  for (int i = 0; i < 10; ++i) {
    TCompiledKind k = kinds.Resolve("WM_HIEN");
    if (i < 7) {
      EXPECT_EQ(k.Kind, 24) << i;
      EXPECT_EQ(k.Side, 0) << i;
    } else {
      EXPECT_EQ(k.Kind, 10) << i;
      EXPECT_EQ(k.Side, 1) << i;
    }
    EXPECT_FALSE(k.ReadsAttributeEnemy);
  }
}

// P51 and DONRYU come in between and use up no place: the seven wingmen are entries 0, 1, 3, 4, 5,
// 7 and 8, so the WM_NITAN at 9 is already the eighth and becomes a P40.
TEST(ScriptKinds, WingmenOfEveryTypeShareOneCount) {
  TScriptKinds kinds;
  const char* order[] = {"WM_HAYABUSA", "WM_HIEN", "P51", "WM_HAYATE", "WM_NITAN", "WM_HAYABUSA",
                         "DONRYU", "WM_HIEN", "WM_HAYATE", "WM_NITAN", "WM_HAYABUSA"};
  struct Want { int kind, side; };
  const Want want[] = {{23, 0}, {24, 0}, {11, 1}, {17, 0}, {18, 0}, {23, 0}, {5, 1}, {24, 0}, {17, 0}, {10, 1}, {10, 1}};
  for (size_t i = 0; i < std::size(order); ++i) {
    TCompiledKind k = kinds.Resolve(order[i]);
    EXPECT_EQ(k.Kind, want[i].kind) << i << " " << order[i];
    EXPECT_EQ(k.Side, want[i].side) << i << " " << order[i];
  }
}

// Resolve only reports whether the script's attribute matters; the side is 1 in all these cases. A
// keyword that isn't known, "p40" in small letters included, gives kind 0 and doesn't ask for the
// attribute.
TEST(ScriptKinds, AttributeEnemyIsReadOnlyForMarkedKinds) {
  TScriptKinds kinds;
  struct Case { const char* keyword; int kind; bool reads; };
  for (Case c : {Case{"DONRYU", 5, true}, {"T97", 26, true}, {"LONGTENT", 47, true}, {"B17", 3, false},
                 {"M3", 25, false}, {"M3_FRI", 50, false}, {"p40", 0, false}, {"FOO", 0, false}}) {
    TCompiledKind k = kinds.Resolve(c.keyword);
    EXPECT_EQ(k.Kind, c.kind) << c.keyword;
    EXPECT_EQ(k.Side, 1) << c.keyword;
    EXPECT_EQ(k.ReadsAttributeEnemy, c.reads) << c.keyword;
  }
}
