/*
 * Precomputes where muzzles and formation slots lie at each whole-degree heading, then serves them
 * by table lookup. RotateAboutCentre fills the rows for both classes. The gun class adds timers
 * and ammunition, the formation class the members it steers by writing their FormationPoint.
 */
#include "world/GunTables.h"

#include <cmath>
#include <numbers>

#include "platform/Numbers.h"
#include "world/DDUtls.h"
#include "world/Fighter.h"

namespace sc {

namespace {

// Every aircraft and gun made turns its muzzle points through the 360 whole degrees.
TCosSin WholeDegree(int32_t a) {
  static const std::array<TCosSin, 360> table = [] {
    std::array<TCosSin, 360> t{};
    for (int32_t i = 0; i < 360; ++i) {
      long double r = i * std::numbers::pi_v<long double> / 180;
      t[i] = {std::cos(r), std::sin(r)};
    }
    return t;
  }();
  return table[a];
}

}  // namespace

void RotateAboutCentre(int32_t m, TPoint p, std::array<TPoint, 360>& row) {
  // The point becomes an angle and a whole-pixel distance from the centre. With m 300, (0, 300) is
  // 180 degrees and 300 px, so heading 90 puts it at (300, 0).
  int32_t a0 = AngleBetween(m, m, p.x, p.y);
  int32_t d = PointDistance(m, m, p.x, p.y);
  for (int32_t h = 0; h < 360; ++h) {
    int32_t a = h + a0;
    if (a >= 360) a -= 360;
    TCosSin cs = WholeDegree(a);
    row[h] = {static_cast<int32_t>(Round(cs.Cos * d)) + m, static_cast<int32_t>(Round(cs.Sin * d)) + m};
  }
}

TFrontGunPosClass::TFrontGunPosClass(uint8_t gunType, int32_t interval, int32_t width, int32_t gunCount,
                                     int32_t rounds, const std::vector<TPoint>& points) {
  int32_t m = width / 2;
  GunType = gunType;
  GunCount = gunCount;
  for (int32_t k = 0; k < gunCount && k < 6 && k < static_cast<int32_t>(points.size()); ++k)
    RotateAboutCentre(m, points[k], Muzzles[k]);
  Interval = interval;
  // Random starts keep the guns from firing in step: an interval of 70 gives 0 to 60 in tens.
  for (int32_t k = 0; k < 6; ++k) GunTimers[k] = Random(Interval / 10) * 10;
  for (int32_t k = 0; k < 6; ++k) Rounds[k] = rounds;
}

// The firing call adds no time, so interval 70 with 16 ms frames fires on every sixth call.
bool TFrontGunPosClass::ShouldFire(int32_t g, int32_t moveCount) {
  if (Rounds[g] > 0 && GunTimers[g] > Interval) {
    GunTimers[g] = 0;
    Rounds[g] -= 1;
    return true;
  }
  GunTimers[g] += moveCount;
  return false;
}

TFormationPosClass::TFormationPosClass(int32_t size, const std::array<TPoint, 6>& points) {
  Size = size;
  int32_t m = size / 2;
  auto slots = std::make_shared<THeadingTable>();
  for (int32_t s = 0; s < 6; ++s) RotateAboutCentre(m, points[s], (*slots)[s]);
  Slots = std::move(slots);
}

void TFormationPosClass::Join(TFighter* f) {
  // All slots are searched first, because a free one may come before the slot f already holds.
  for (TFighter* m : Members)
    if (m == f) return;
  for (TFighter*& m : Members)
    if (!m) {
      m = f;
      return;
    }
}

void TFormationPosClass::Update(TFighter* leader, int32_t h, float throttle) {
  for (int32_t s = 0; s < 6; ++s) {
    TFighter* m = Members[s];
    if (!m) continue;
    // Hidden members are dropped here, before their removal frees them.
    if (!m->Visible) {
      Members[s] = nullptr;
      continue;
    }
    const TPoint slot = Slot(s, h);
    m->FormationPoint = {static_cast<int32_t>(Round(leader->X)) + slot.x - Size / 2,
                         static_cast<int32_t>(Round(leader->Y)) + slot.y - Size / 2};
    // Only while following: a member pursuing or parked keeps its own throttle.
    if (m->InFormationFlight()) m->Throttle = throttle;
  }
}

}  // namespace sc
