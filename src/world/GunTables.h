#pragma once
// Muzzle points and formation slots turned to every whole-degree heading once,
// so nothing needs trigonometry per shot or per frame.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Graphics.h"

namespace sc {

class TFighter;

using THeadingTable = std::array<std::array<TPoint, 360>, 6>;

class TFrontGunPosClass {
public:
  // points: the muzzles in the owner's east-facing picture (taken as square, width wide).
  TFrontGunPosClass(uint8_t gunType, int32_t interval, int32_t width, int32_t gunCount, int32_t rounds,
                    const std::vector<TPoint>& points);

  // A gun fires when it has rounds and its timer is above the interval.
  bool ShouldFire(int32_t g, int32_t moveCount);
  TPoint Muzzle(int32_t g, int32_t h) const { return Muzzles[g][h]; }

  THeadingTable Muzzles{};
  std::array<int32_t, 6> GunTimers{};
  int32_t Interval = 0;
  uint8_t GunType = 0;  // 0 "30cal", 1 "50cal", 2 "20mm"
  int32_t GunCount = 0;
  std::array<int32_t, 6> Rounds{};
};

class TFormationPosClass {
public:
  // Slots in a size x size square whose centre is the leader's top-left corner.
  // Copies share the turned slots; each keeps members of its own.
  TFormationPosClass(int32_t size, const std::array<TPoint, 6>& points);

  // Takes the first free slot unless f already has one.
  void Join(TFighter* f);
  // Places the members at the slots for heading h; members no longer visible lose their slot.
  void Update(TFighter* leader, int32_t h, float throttle);

  TPoint Slot(int32_t s, int32_t h) const { return (*Slots)[s][h]; }

  std::shared_ptr<const THeadingTable> Slots;
  std::array<TFighter*, 6> Members{};
  int32_t Size = 0;
};

// The rotation rule both tables share: point p turned by every heading about (m, m).
void RotateAboutCentre(int32_t m, TPoint p, std::array<TPoint, 360>& row);

}  // namespace sc
