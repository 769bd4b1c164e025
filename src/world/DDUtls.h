#pragma once
// The motion kernel every moving object of the world shares, and the small
// geometry helpers around it. Angles run from east toward south (clockwise on
// screen): radians inside the record, degrees on the helpers.
#include <array>
#include <cstdint>
#include <cstring>
#include <numbers>

#include "platform/Graphics.h"

namespace sc {

// Path kinds; the record stores the number, and any other number keeps the
// position where it is.
enum TMotionMode : uint8_t {
  mmFixed = 0,   // straight on from the launch point along the caller's Bearing, never ends
  mmArrive = 1,  // straight to the target point, ends on it (Travelled = -1)
  mmToward = 2,  // straight through the target point and on, never ends
  mmHoming = 3,  // along Heading, turning by TurnRate each step toward a moving target
};

inline constexpr int32_t MotionArrived = -1;
inline constexpr int32_t MotionHalted = -2;

// Three degrees, the turn rate every owner uses unless it states its own.
inline constexpr long double DefaultTurnRate = 3 * std::numbers::pi_v<long double> / 180;

// By-value motion record, embedded in sprites. It only lives in memory, so the
// fields keep their order but take the compiler's natural alignment; the
// floating fields are extended precision to keep the trajectories exact.
struct TMotionRec {
  // Every field zero, the bytes cleared at once: a store for each extended
  // field would cost every new round and puff more than the rest of the record.
  TMotionRec() { std::memset(static_cast<void*>(this), 0, sizeof *this); }

  int32_t Travelled;  // pixels since launch; MotionArrived and MotionHalted are states
  long double DirCos;
  long double DirSin;
  int32_t TargetX;
  int32_t TargetY;
  int32_t StartX;
  int32_t StartY;
  int32_t Remaining;  // distance to the target; kept up to date by mmArrive
  int32_t PosX;
  int32_t PosY;
  int32_t Spread;  // launch scatter in thousandths of a radian; 0 or less = none
  long double Heading;
  long double Bearing;  // launch direction (a homing step's relative bearing: RelativeBearing)
  long double HeadingDeg;  // Heading in degrees: the motion functions set the two together
  // From the start (a homing step: the position) to the target; whole pixels.
  int64_t DeltaX;
  int64_t DeltaY;
  long double Speed;  // pixels per millisecond
  uint8_t Mode;
  bool Aimed;        // a homing step has measured the target's bearing since the launch
  long double TurnRate;  // radians per step, homing only
  long double AimedFrom;  // the heading that step measured it from, before its turn

  bool operator==(const TMotionRec&) const = default;
};

// The arming every owner does before a launch: halted, at the rounded sprite
// position, with its speed, path kind, scatter and turn rate. A mmFixed owner
// then sets Bearing itself; a homing record armed straight keeps the relative
// bearing of its last step as its Bearing.
void ArmMotion(TMotionRec& m, long double speed, double x, double y, uint8_t mode, int32_t spread,
               long double turnRate = DefaultTurnRate);

// Direction of (dx, dy) in radians, 0 <= result < 2*pi; the zero vector points
// straight up (3*pi/2).
long double DirectionOf(long double dx, long double dy);

// Cosine and sine of an angle in radians, in extended precision (within a unit
// in the last place of the library's), remembered, since projectiles ask again
// for the same angle every frame.
struct TCosSin {
  long double Cos, Sin;
};
TCosSin CosSin(long double angle);

// Starts a path from (sx, sy) toward (tx, ty): out := src, then armed. Always
// leaves Travelled at 0. Draws from the shared generator when Spread > 0.
int32_t LaunchMotion(const TMotionRec& src, int32_t sx, int32_t sy, int32_t tx, int32_t ty, TMotionRec& out);

// LaunchMotion from (sx, sy) toward (0, 0) and then StepMotion by moveCount,
// for a straight record (mmFixed, no scatter) relaunched every frame along a
// Bearing that has not changed since: its direction's cosine and sine stand,
// only the start, the distance and the step are new. Any other record is
// launched in full and stepped.
void RelaunchAndStep(TMotionRec& m, int32_t sx, int32_t sy, int32_t moveCount);

// Advances a running record by moveCount milliseconds: out := src, then moved.
// Only mmHoming reads target. Halted and arrived records are copied unchanged.
void StepMotion(const TMotionRec& src, int32_t moveCount, TPoint target, TMotionRec& out);

// The bearing of the target clockwise from the nose, 0 <= result <= 2*pi, as
// the last homing step of an Aimed record saw it.
// The step only needs to know on which side the target lies, so the angle is
// worked out when asked.
long double RelativeBearing(const TMotionRec& m);

// Frame of an n-frame rotation strip; frame k covers [k*360/n, (k+1)*360/n).
inline int32_t AngleToFrame(int32_t n, long double angle);

namespace detail {
inline constexpr int32_t FramesPerDegreeUpTo = 360;
// n / 360 in double precision, for the strips there are.
extern const std::array<double, FramesPerDegreeUpTo + 1> FramesPerDegree;
// The frame from the extended quotient, angle / (360 / n).
int32_t ExtendedAngleToFrame(int32_t n, long double angle);
}  // namespace detail

// Asked for every aircraft and unit every frame, so in line. The quotient in
// double precision is trusted away from a whole number: the angle, the rate and
// their product round by 2^-53 each, so for an angle below 1024 it lies within
// 2^-40 of the extended quotient (itself within 2^-54 of the true one). Closer
// to a frame's edge the extended one decides.
inline int32_t AngleToFrame(int32_t n, long double angle) {
  if (n > 0 && n <= detail::FramesPerDegreeUpTo && angle != 360) {
    const double a = static_cast<double>(angle);
    if (a > 0 && a < 1024) {
      const double q = a * detail::FramesPerDegree[n];
      const int32_t whole = static_cast<int32_t>(q);
      const double fraction = q - whole;  // exact
      if (fraction > 0x1p-30 && fraction < 1 - 0x1p-30) return whole < n ? whole : 0;
    }
  }
  return detail::ExtendedAngleToFrame(n, angle);
}

// Whole-pixel distance, or 999999 when the points are more than 30000 px apart
// on either axis.
int32_t PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Direction from (x1, y1) to (x2, y2) in whole degrees (truncated), 0..359.
int32_t AngleBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The smaller difference of two headings in whole degrees, 0..180.
int32_t AngleDiff(int32_t a, int32_t b);

// The world's touch test: a corner of B inside A or a corner of A inside B.
// Right and bottom edges lie outside a rectangle, and two rectangles crossing
// like a plus sign, with no corner inside the other, do not touch.
bool RectsTouch(const TRect& a, const TRect& b);

}  // namespace sc
