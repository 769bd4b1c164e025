/*
 * Holds one constant table that ties each unit kind code to its script keyword, its class and
 * type, and its side rule, and answers lookups by code, keyword and type. Codes find rows by
 * position, keywords by a linear search, and types through two reverse arrays built from the table
 * at compile time. Static checks keep the table and the arrays in agreement. Resolve combines the
 * keyword lookup with the side rule and keeps a count of wingmen, so the order of its calls
 * matters.
 */
#include "mission/KindCatalogue.h"

#include <array>

#include "world/Fighter.h"
#include "world/NoFighter.h"
#include "world/Triggers.h"

namespace sc {

namespace {

using enum TKindClass;
using enum TSideRule;

// A new row needs the next code in sequence and a type code of its own within its class.
constexpr TKindInfo Kinds[] = {
    {1, "C47", NoFighter, 0, Enemy},
    {2, "BURENIMU", NoFighter, 1, Enemy},
    {3, "B17", NoFighter, 2, Enemy},
    {4, "B24", NoFighter, 3, Enemy},
    {5, "DONRYU", NoFighter, 4, AttributeEnemy},
    {6, "KYUKYU", NoFighter, 5, AttributeEnemy},
    {7, "B29", NoFighter, 6, Enemy},
    {8, "SPITFIRE_MK5", Fighter, 0, Enemy},
    {9, "SPITFIRE_MK1", Fighter, 1, Enemy},
    {10, "P40", Fighter, 3, Enemy},
    {11, "P51", Fighter, 4, Enemy},
    {12, "YAK3", Fighter, 5, Enemy},
    {13, "F2A2", Fighter, 6, Enemy},
    {14, "F4U", Fighter, 7, Enemy},
    {15, "F6F", Fighter, 8, Enemy},
    {16, "MOSQUITO", Fighter, 9, Enemy},
    {17, "WM_HAYATE", Fighter, 10, Wingman},
    {18, "WM_NITAN", Fighter, 11, Wingman},
    {19, "P38", Fighter, 12, Enemy},
    {20, "P47", Fighter, 13, Enemy},
    {21, nullptr, Fighter, 14, NotCompiled},
    {22, "HURRICANE", Fighter, 2, Enemy},
    {23, "WM_HAYABUSA", Fighter, 15, Wingman},
    {24, "WM_HIEN", Fighter, 16, Wingman},
    {25, "M3", NoFighter, 7, Enemy},
    {26, "T97", NoFighter, 8, AttributeEnemy},
    {27, "M4", NoFighter, 9, Enemy},
    {28, "T34", NoFighter, 10, Enemy},
    {29, "H37MMHOU", NoFighter, 11, AttributeEnemy},
    {30, "H75MMHOU", NoFighter, 12, AttributeEnemy},
    {31, "M16", NoFighter, 13, Enemy},
    {32, "AF_DUMP", NoFighter, 16, AttributeEnemy},
    {33, "JP_LORRY", NoFighter, 17, AttributeEnemy},
    {34, "M3HT", NoFighter, 18, Enemy},
    {35, "AF_TRUCK", NoFighter, 15, AttributeEnemy},
    {36, "AF_LORRY", NoFighter, 19, AttributeEnemy},
    {37, "AF_TRACTOR", NoFighter, 20, AttributeEnemy},
    {38, "FLETCHER", NoFighter, 21, AttributeEnemy},
    {39, "TAIKU_MG", NoFighter, 22, AttributeEnemy},
    {40, "155MMHOU", NoFighter, 23, AttributeEnemy},
    {41, "25PDHOU", NoFighter, 24, AttributeEnemy},
    {42, "FUELCAN", NoFighter, 26, AttributeEnemy},
    {43, "BUNKER", NoFighter, 27, AttributeEnemy},
    {44, "OILTANK", NoFighter, 28, AttributeEnemy},
    {45, "FACTORY", NoFighter, 29, AttributeEnemy},
    {46, "WARHOUSE", NoFighter, 30, AttributeEnemy},
    {47, "LONGTENT", NoFighter, 25, AttributeEnemy},
    {EventTriggerKind, nullptr, EventTrigger, -1, NotCompiled},
    {SpawnerKind, nullptr, Spawner, -1, NotCompiled},
    {50, "M3_FRI", NoFighter, 14, Enemy},
};

// FindKind indexes the table by code.
constexpr bool CodesRunFromOne() {
  // Row 0 must hold code 1, so that code 10 is found in row 9 as the P40.
  for (size_t i = 0; i < std::size(Kinds); ++i)
    if (Kinds[i].Code != i + 1) return false;
  return true;
}
static_assert(CodesRunFromOne());

// Turns the table round for one class: the index is the type code, the value the kind code, so
// Fighter type 3 gives 10 and NoFighter type 14 gives 50. Types without a row stay 0, and a type
// code outside Count stops the build.
template <int32_t Count>
constexpr std::array<uint8_t, Count> KindsOfClass(TKindClass cls) {
  std::array<uint8_t, Count> out{};
  for (const TKindInfo& k : Kinds)
    if (k.Class == cls) out[k.TypeCode] = k.Code;
  return out;
}

constexpr auto FighterKinds = KindsOfClass<FighterTypeCount>(Fighter);
constexpr auto NoFighterKinds = KindsOfClass<NoFighterTypeCount>(NoFighter);

// Every type of both classes has its kind.
template <size_t N>
constexpr bool Complete(const std::array<uint8_t, N>& kinds) {
  for (uint8_t k : kinds)
    if (k == 0) return false;
  return true;
}
// Adding a type to either class without a row for it fails here.
static_assert(Complete(FighterKinds) && Complete(NoFighterKinds));

}  // namespace

std::span<const TKindInfo> KindCatalogue() { return Kinds; }

// The type tables are read only for the two classes that have one, since triggers and spawners
// carry type code -1.
TKindPictures KindPictures(const TKindInfo& kind) {
  switch (kind.Class) {
    case Fighter: return {FighterType(kind.TypeCode).Image, nullptr};
    case NoFighter: {
      const TUnitTypeRow& row = UnitTypeTable()[static_cast<size_t>(kind.TypeCode)];
      return {row.Body, row.Turret};
    }
    case EventTrigger:
    case Spawner: break;
  }
  return {MarkerPicture, nullptr};
}

const TKindInfo* FindKind(uint8_t code) {
  if (code == 0 || code > std::size(Kinds)) return nullptr;
  return &Kinds[code - 1];
}

const TKindInfo* FindKindByKeyword(std::string_view keyword) {
  for (const TKindInfo& k : Kinds)
    if (k.Keyword && keyword == k.Keyword) return &k;
  return nullptr;
}

uint8_t FighterKind(int32_t typeCode) {
  return typeCode >= 0 && typeCode < FighterTypeCount ? FighterKinds[typeCode] : 0;
}

uint8_t NoFighterKind(int32_t typeCode) {
  return typeCode >= 0 && typeCode < NoFighterTypeCount ? NoFighterKinds[typeCode] : 0;
}

TCompiledKind TScriptKinds::Resolve(std::string_view keyword) {
  const TKindInfo* kind = FindKindByKeyword(keyword);
  // Kind 0 means an empty slot; an unknown keyword uses up no wingman place.
  if (!kind) return {0, 1, false};
  switch (kind->SideRule) {
    case Wingman:
      if (WingmenAccepted < MaxWingmen) {
        ++WingmenAccepted;
        return {kind->Code, 0, false};
      }
      // The eighth wingman of a script lands here: WM_HIEN becomes kind 10, a P40 on the enemy
      // side, and the count stays at 7.
      return {WingmanOverflowKind, 1, false};
    case AttributeEnemy:
      return {kind->Code, 1, true};
    case Enemy:
    case NotCompiled:
      break;
  }
  return {kind->Code, 1, false};
}

}  // namespace sc
