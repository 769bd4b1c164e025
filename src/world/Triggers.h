#pragma once
// Invisible mission scripting: event triggers that show a message when the
// player flies in, and spawners that keep the field filled with units.
#include <array>
#include <string>

#include "world/UnitSlot.h"
#include "platform/Sprites.h"

namespace sc {

// Both kinds are invisible markers drawn with this picture.
inline constexpr const char* MarkerPicture = "cross";
// The most units (aircraft and ground units of both sides, as the flight counts
// them) that spawners may bring the world to: past it they make none, so that
// a mission's spawners cannot grow the world without end.
inline constexpr int32_t SpawnCeiling = 600;

class TEventTrigger : public TImageSprite {
public:
  explicit TEventTrigger(TSpriteEngine* parent);
  void Render() override;
  void Advance(int32_t moveCount) override;

  int32_t Age = 0;
  std::string Message;  // shown on the headquarters line
  int32_t Spare = 0;
};

class TEnemyAdventer : public TImageSprite {
public:
  explicit TEnemyAdventer(TSpriteEngine* parent);
  void Render() override;
  void Advance(int32_t moveCount) override;

  int32_t SpawnTimer = 2000;
  bool EngagesFighters = false;
  bool EngagesGround = false;
  uint8_t SpawnKind = 0;
  int32_t SpawnGroup = 0;  // which of the flight's unit counts limits it
  int32_t Spare = 0;
  int32_t SpawnLimit = 5;
  std::array<TRoutePoint, 101> Route{};
  bool GoalWin = false;
  uint8_t Side = 1;
};

}  // namespace sc
