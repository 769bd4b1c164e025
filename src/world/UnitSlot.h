#pragma once
// A unit slot of a mission: what the world makes a unit from, the same bytes
// as in the mission files. The world copies a slot's route and sides into
// the unit it makes.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace sc {

inline constexpr int32_t RoutePointCount = 101;

// The type codes a slot's kind may make: fighters and the other units.
inline constexpr int32_t FighterTypeCount = 17;
inline constexpr int32_t NoFighterTypeCount = 31;

// What a unit does at a point of its route.
enum TRouteAction : uint8_t {
  raLoop = 0,  // back to the first point
  raMove = 1,
  raObjectiveReached = 2,  // an enemy that gets here loses the mission
  raBombingOn = 3,
  raBombingOff = 4,
  raHalt = 5,
  raMessage = 6,
  raDestroy = 7,
  raMissionComplete = 8,
};

struct TRoutePoint {
  uint8_t Action;  // a TRouteAction
  uint8_t Pad0[3];
  int32_t X;
  int32_t Y;
};

struct TUnitEntry {
  uint8_t Kind;  // unit kind code; 0 = empty slot
  uint8_t Pad0[3];
  int32_t ExVal1;  // unit: heading in degrees; spawner: group index
  int32_t SpawnLimit;
  uint8_t SpawnKind;
  uint8_t Pad1[3];
  int32_t X;
  int32_t Y;
  int32_t Width;   // trigger rectangle
  int32_t Height;
  char Text[256];  // trigger message, CP932, NUL-terminated unless all 256 bytes are used
  TRoutePoint Route[RoutePointCount];
  uint8_t GoalWin;
  uint8_t Side;  // 0 = player's side, otherwise enemy
  uint8_t EngagesFighters;
  uint8_t EngagesGround;
  uint8_t Reserved[8];
};

static_assert(std::is_standard_layout_v<TUnitEntry> && std::is_trivially_copyable_v<TUnitEntry>);

static_assert(sizeof(TRoutePoint) == 12);
static_assert(offsetof(TRoutePoint, Action) == 0);
static_assert(offsetof(TRoutePoint, X) == 4);
static_assert(offsetof(TRoutePoint, Y) == 8);

static_assert(sizeof(TUnitEntry) == 1512);
static_assert(offsetof(TUnitEntry, Kind) == 0);
static_assert(offsetof(TUnitEntry, ExVal1) == 4);
static_assert(offsetof(TUnitEntry, SpawnLimit) == 8);
static_assert(offsetof(TUnitEntry, SpawnKind) == 12);
static_assert(offsetof(TUnitEntry, X) == 16);
static_assert(offsetof(TUnitEntry, Y) == 20);
static_assert(offsetof(TUnitEntry, Width) == 24);
static_assert(offsetof(TUnitEntry, Height) == 28);
static_assert(offsetof(TUnitEntry, Text) == 32);
static_assert(offsetof(TUnitEntry, Route) == 288);
static_assert(sizeof(TUnitEntry::Route) == 1212);
static_assert(offsetof(TUnitEntry, GoalWin) == 1500);
static_assert(offsetof(TUnitEntry, Side) == 1501);
static_assert(offsetof(TUnitEntry, EngagesFighters) == 1502);
static_assert(offsetof(TUnitEntry, EngagesGround) == 1503);
static_assert(offsetof(TUnitEntry, Reserved) == 1504);

}  // namespace sc
