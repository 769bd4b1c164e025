#include "mission/KindCatalogue.h"

#include <array>

namespace sc {

namespace {

using enum TKindClass;
using enum TSideRule;

constexpr TKindInfo Kinds[] = {
    {1, "C47", NoFighter, 0, "C47", nullptr, Enemy},
    {2, "BURENIMU", NoFighter, 1, "burenimu", nullptr, Enemy},
    {3, "B17", NoFighter, 2, "b17", nullptr, Enemy},
    {4, "B24", NoFighter, 3, "b24", nullptr, Enemy},
    {5, "DONRYU", NoFighter, 4, "donryu", nullptr, AttributeEnemy},
    {6, "KYUKYU", NoFighter, 5, "kyukyu", nullptr, AttributeEnemy},
    {7, "B29", NoFighter, 6, "b29", nullptr, Enemy},
    {8, "SPITFIRE_MK5", Fighter, 0, "spitfire_mk5", nullptr, Enemy},
    {9, "SPITFIRE_MK1", Fighter, 1, "spitfire_mk1", nullptr, Enemy},
    {10, "P40", Fighter, 3, "P40", nullptr, Enemy},
    {11, "P51", Fighter, 4, "P51", nullptr, Enemy},
    {12, "YAK3", Fighter, 5, "yak3", nullptr, Enemy},
    {13, "F2A2", Fighter, 6, "f2a2", nullptr, Enemy},
    {14, "F4U", Fighter, 7, "f4u", nullptr, Enemy},
    {15, "F6F", Fighter, 8, "f6f", nullptr, Enemy},
    {16, "MOSQUITO", Fighter, 9, "mosquito", nullptr, Enemy},
    {17, "WM_HAYATE", Fighter, 10, "hayate", nullptr, Wingman},
    {18, "WM_NITAN", Fighter, 11, "nitan", nullptr, Wingman},
    {19, "P38", Fighter, 12, "p38", nullptr, Enemy},
    {20, "P47", Fighter, 13, "p47", nullptr, Enemy},
    {21, nullptr, Fighter, 14, "syusui", nullptr, NotCompiled},
    {22, "HURRICANE", Fighter, 2, "hurricane", nullptr, Enemy},
    {23, "WM_HAYABUSA", Fighter, 15, "hayabusa", nullptr, Wingman},
    {24, "WM_HIEN", Fighter, 16, "hien", nullptr, Wingman},
    {25, "M3", NoFighter, 7, "M3_dai", "M3_hou", Enemy},
    {26, "T97", NoFighter, 8, "97t_dai", "97t_hou", AttributeEnemy},
    {27, "M4", NoFighter, 9, "m4_dai", "m4_hou", Enemy},
    {28, "T34", NoFighter, 10, "t34_dai", "t34_hou", Enemy},
    {29, "H37MMHOU", NoFighter, 11, "37mm_dai", "37mm_hou", AttributeEnemy},
    {30, "H75MMHOU", NoFighter, 12, "75mm_dai", "75mm_hou", AttributeEnemy},
    {31, "M16", NoFighter, 13, "m16_dai", "m16_hou", Enemy},
    {32, "AF_DUMP", NoFighter, 16, "dump", nullptr, AttributeEnemy},
    {33, "JP_LORRY", NoFighter, 17, "jp_lorry", nullptr, AttributeEnemy},
    {34, "M3HT", NoFighter, 18, "m3ht", nullptr, Enemy},
    {35, "AF_TRUCK", NoFighter, 15, "Track", nullptr, AttributeEnemy},
    {36, "AF_LORRY", NoFighter, 19, "Lorry", nullptr, AttributeEnemy},
    {37, "AF_TRACTOR", NoFighter, 20, "tractor", nullptr, AttributeEnemy},
    {38, "FLETCHER", NoFighter, 21, "Fletcher", nullptr, AttributeEnemy},
    {39, "TAIKU_MG", NoFighter, 22, "AAGun", nullptr, AttributeEnemy},
    {40, "155MMHOU", NoFighter, 23, "155mm", nullptr, AttributeEnemy},
    {41, "25PDHOU", NoFighter, 24, "25pound", nullptr, AttributeEnemy},
    {42, "FUELCAN", NoFighter, 26, "Fuelcan", nullptr, AttributeEnemy},
    {43, "BUNKER", NoFighter, 27, "Bunker", nullptr, AttributeEnemy},
    {44, "OILTANK", NoFighter, 28, "oiltank", nullptr, AttributeEnemy},
    {45, "FACTORY", NoFighter, 29, "factory", nullptr, AttributeEnemy},
    {46, "WARHOUSE", NoFighter, 30, "warhouse", nullptr, AttributeEnemy},
    {47, "LONGTENT", NoFighter, 25, "tent", nullptr, AttributeEnemy},
    {EventTriggerKind, nullptr, EventTrigger, -1, "cross", nullptr, NotCompiled},
    {SpawnerKind, nullptr, Spawner, -1, "cross", nullptr, NotCompiled},
    {50, "M3_FRI", NoFighter, 14, "M3_dai", "M3_hou", Enemy},
};

// FindKind indexes the table by code.
constexpr bool CodesRunFromOne() {
  for (size_t i = 0; i < std::size(Kinds); ++i)
    if (Kinds[i].Code != i + 1) return false;
  return true;
}
static_assert(CodesRunFromOne());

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
static_assert(Complete(FighterKinds) && Complete(NoFighterKinds));

}  // namespace

std::span<const TKindInfo> KindCatalogue() { return Kinds; }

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
  if (!kind) return {0, 1, false};
  switch (kind->SideRule) {
    case Wingman:
      if (WingmenAccepted < MaxWingmen) {
        ++WingmenAccepted;
        return {kind->Code, 0, false};
      }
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
