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
  int32_t SpawnGroup = 0;  // which of the game window's UnitCounts limits it
  int32_t Spare = 0;
  int32_t SpawnLimit = 5;
  std::array<TRoutePoint, 101> Route{};
  bool GoalWin = false;
  uint8_t Side = 1;
};

}  // namespace sc
