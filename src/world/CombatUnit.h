#pragma once
// What every fighting unit of the world shares, aircraft and ground units alike.
#include <array>
#include <cstdint>
#include <memory>

#include "platform/Sprites.h"
#include "world/DDUtls.h"
#include "world/GunTables.h"
#include "world/SpriteFamily.h"
#include "world/UnitSlot.h"

namespace sc {

// Aircraft fly at this height of the draw order, above everything on the ground.
inline constexpr int32_t AircraftZ = 10;

// An aircraft has reached a route point when it touches the square of this
// half-side around the point.
inline constexpr int32_t ArrivalReach = 50;
inline TRect ArrivalSquare(const TRoutePoint& p) {
  return {p.X - ArrivalReach, p.Y - ArrivalReach, p.X + ArrivalReach, p.Y + ArrivalReach};
}

class TCombatUnit : public TImageSprite {
public:
  explicit TCombatUnit(TSpriteEngine* parent) : TImageSprite(parent) {}
  static bool InFamily(uint8_t f) { return f == sfFighter || f == sfNoFighter; }

  uint8_t TypeCode = 0;
  bool TypeReady = false;
  uint8_t Side = 0;  // 0 = the player's side
  bool GoalWin = false;
  int32_t HitPoints = 0;
  bool EngagesFighters = true;
  bool EngagesGround = true;
  int32_t HeadingDeg = 0;
  float BaseSpeed = 0;  // pixels per millisecond
  float Throttle = 0;
  float TurnDeg = 0;
  TMotionRec Motion;
  TSprite* Target = nullptr;  // not owning
  int32_t CentreX = 0, CentreY = 0;
  std::array<TRoutePoint, 101> Route{};
  int32_t RouteIndex = 0;
  std::unique_ptr<TFrontGunPosClass> GunTable;
  int32_t SmokeTimer = 0;
  bool SmokesWhenHit = false;
  int32_t DeathFrames = 0;

  // Round(X) + Width div 2, Round(Y) + Height div 2.
  void RefreshCentre();
};

}  // namespace sc
