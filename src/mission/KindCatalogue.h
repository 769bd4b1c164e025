#pragma once
// The unit kind catalogue: what the Kind byte of a unit slot becomes, the
// script keyword that names it, and how the script compiler sets its side.
#include <cstdint>
#include <span>
#include <string_view>

#include "world/UnitSlot.h"

namespace sc {

enum class TKindClass : uint8_t { Fighter, NoFighter, EventTrigger, Spawner };

// How the script compiler decides a unit's side.
enum class TSideRule : uint8_t {
  NotCompiled,     // no keyword: scripts cannot name the kind
  Enemy,           // always the enemy
  Wingman,         // the player's side while wingman places are left
  AttributeEnemy,  // the unit's ATTRIBUTE_ENEMY key decides
};

struct TKindInfo {
  uint8_t Code;
  const char* Keyword;  // nullptr when scripts cannot name the kind
  TKindClass Class;
  int32_t TypeCode;  // TFighter or TnoFighter type; -1 for triggers and spawners
  TSideRule SideRule;
};

// The pictures a kind is drawn with, from its type's row: the body, and the
// turret or gun drawn over it (nullptr when there is none).
struct TKindPictures {
  const char* Body;
  const char* Turret;
};

inline constexpr uint8_t EventTriggerKind = 48;
inline constexpr uint8_t SpawnerKind = 49;

// Wingman rule: a script gets at most this many wingmen; every later wingman
// entry becomes this enemy kind instead.
inline constexpr int32_t MaxWingmen = 7;
inline constexpr uint8_t WingmanOverflowKind = 10;

// Every kind that creates something, in code order.
std::span<const TKindInfo> KindCatalogue();

TKindPictures KindPictures(const TKindInfo& kind);

// nullptr for codes that create nothing (0 and 51..255).
const TKindInfo* FindKind(uint8_t code);
// Exact match, with regard to case; nullptr for no keyword.
const TKindInfo* FindKindByKeyword(std::string_view keyword);

// Class side: the kind code of a type, 0 when the type does not exist.
uint8_t FighterKind(int32_t typeCode);
uint8_t NoFighterKind(int32_t typeCode);

// What the compiler makes of a unit's KIND keyword.
struct TCompiledKind {
  uint8_t Kind;              // 0 when the keyword names no kind
  uint8_t Side;              // 0 player's side, 1 enemy
  bool ReadsAttributeEnemy;  // the unit's ATTRIBUTE_ENEMY key then replaces Side
};

// Applies the side rules over one script, unit by unit in script order; it
// counts the wingmen accepted so far.
class TScriptKinds {
 public:
  TCompiledKind Resolve(std::string_view keyword);

 private:
  int32_t WingmenAccepted = 0;
};

}  // namespace sc
