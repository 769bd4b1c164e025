// The motion kernel and the geometry helpers. Expected values are worked out
// by hand from the path rules; floating fields are compared to within a few
// units of the last place.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/Numbers.h"
#include "world/DDUtls.h"

using namespace sc;

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;
// An absolute bound, not a relative one. Near 2 pi a double's unit in the last place is about
// 8.9e-16, so an angle merely rounded to double still passes, while one that went through a float
// does not.
constexpr long double Eps = 1e-15L;

// A halted record armed the way owners arm it.
TMotionRec Armed(uint8_t mode, long double speed, long double bearing = 0) {
  // Fields not set here keep the record's defaults, which the launch test below shows to be zero
  // for Spread and HeadingDeg.
  TMotionRec m;
  m.Travelled = MotionHalted;
  m.Mode = mode;
  m.Speed = speed;
  m.TurnRate = DefaultTurnRate;
  m.Bearing = bearing;
  return m;
}

// The same record goes in as source and out as result. The bearing matters in mmFixed alone,
// because the launch overwrites it in the other modes.
TMotionRec Launched(uint8_t mode, long double speed, int32_t sx, int32_t sy, int32_t tx, int32_t ty,
                    long double bearing = 0) {
  TMotionRec m = Armed(mode, speed, bearing);
  LaunchMotion(m, sx, sy, tx, ty, m);
  return m;
}

// A record whose every field holds something distinct.
TMotionRec Busy(int32_t travelled, uint8_t mode) {
  // The odd values make a field that was wrongly copied, cleared or recomputed stand out.
  // HeadingDeg is 999 although Heading is one radian, so a recomputed degree shows at once. Aimed
  // and AimedFrom are left at their defaults, as in a record that has taken no homing step.
  TMotionRec m;
  m.Travelled = travelled;
  m.DirCos = 0.25L;
  m.DirSin = -0.5L;
  m.TargetX = 11;
  m.TargetY = 12;
  m.StartX = 13;
  m.StartY = 14;
  m.Remaining = 15;
  m.PosX = 16;
  m.PosY = 17;
  m.Spread = 18;
  m.Heading = 1.0L;
  m.Bearing = 2.0L;
  m.HeadingDeg = 999;
  m.DeltaX = 3;
  m.DeltaY = 4;
  m.Speed = 0.5L;
  m.Mode = mode;
  m.TurnRate = 0.1L;
  return m;
}

}  // namespace

// ---- Direction rule and whole-degree helpers -------------------------------

// Extended precision all round the circle, at the quarter-turn seams, a
// little outside [0, 2*pi), and for an angle far beyond the world's.
TEST(DDUtlsCosSin, WithinAUnitInTheLastPlaceOfTheLibrary) {
  constexpr long double Pi = std::numbers::pi_v<long double>;
  std::vector<long double> angles{0, -0.0L, 1e-30L, Pi / 4, Pi / 2, Pi, 3 * Pi / 2, 2 * Pi, -0.25L, 7.0L, 1e7L};
  for (int32_t k = 1; k < 8; ++k) {
    // With 64-bit mantissas the offset of 1e-18 is about 18 units in the last place at pi/4 and
    // only about 2 beyond an angle of 4, so these angles lie right against both sides of each
    // seam.
    angles.push_back(k * Pi / 4 + 1e-18L);
    angles.push_back(k * Pi / 4 - 1e-18L);
  }
  // d counts tenths of a degree, so the angles lie 0.7 degrees apart. The small addition, at most
  // 0.0012 radians, moves most of them off the round values.
  for (int32_t d = 0; d < 3600; d += 7) angles.push_back(d * Pi / 1800 + 0.0001L * (d % 13));
  for (long double a : angles) {
    TCosSin cs = CosSin(a);
    long double c = std::cos(a), s = std::sin(a);
    // The gap to the next representable value is the unit in the last place at that result. Where
    // the library gives exactly zero, the gap is the smallest number there is, so the answer must
    // be practically exact.
    EXPECT_LE(std::fabs(cs.Cos - c), std::fabs(std::nextafter(c, 2.0L) - c)) << "cos of " << a;
    EXPECT_LE(std::fabs(cs.Sin - s), std::fabs(std::nextafter(s, 2.0L) - s)) << "sin of " << a;
    // The comparison above takes -0.0 and 0.0 as equal, so the sign needs its own check: the sine
    // of -0.0 has to stay negative.
    EXPECT_EQ(std::signbit(cs.Sin), std::signbit(s)) << a;
  }
}

TEST(DDUtlsDirection, QuadrantsAndTheZeroVector) {
  struct Case { long double dx, dy, angle; };
  // The y axis points down, so angles grow clockwise on the screen and (0, 1) is a quarter turn.
  // The zero vector has no direction of its own and yields 3 pi / 2, straight up. For (3, -4) the
  // angle is 2 pi less atan(4/3).
  for (Case c : {Case{1, 0, 0}, {0, 1, Pi / 2}, {-1, 0, Pi}, {0, -1, 3 * Pi / 2}, {0, 0, 3 * Pi / 2},
                 {1, 1, Pi / 4}, {-1, 1, 3 * Pi / 4}, {-1, -1, 5 * Pi / 4}, {1, -1, 7 * Pi / 4},
                 {3, -4, 2 * Pi - 0.92729521800161223243L}}) {
    EXPECT_NEAR(DirectionOf(c.dx, c.dy), c.angle, Eps) << double(c.dx) << "," << double(c.dy);
  }
}

TEST(DDUtlsAngleBetween, WholeDegreesTruncated) {
  struct Case { int32_t x1, y1, x2, y2, deg; };
  // Fractions are dropped, never rounded: (10, 5) lies at 26.57 degrees and gives 26, and (1000,
  // -1) at 359.94 gives 359 instead of turning over to 0. The four axes must still come out exact,
  // so a right angle may not fall to 89.
  for (Case c : {Case{0, 0, 10, 0, 0}, {0, 0, 0, 10, 90}, {0, 0, -10, 0, 180}, {0, 0, 0, -10, 270},
                 {5, 5, 5, 5, 270},                                        // equal points point up
                 {0, 0, 10, 5, 26}, {0, 0, -10, 5, 153}, {0, 0, -10, -5, 206}, {0, 0, 10, -5, 333},
                 {0, 0, 1, -1000, 270}, {0, 0, 1000, -1, 359}, {0, 0, 1000, 1, 0},
                 {100, 100, 90, 105, 153}}) {
    EXPECT_EQ(AngleBetween(c.x1, c.y1, c.x2, c.y2), c.deg)
        << "(" << c.x1 << "," << c.y1 << ")->(" << c.x2 << "," << c.y2 << ")";
  }
}

TEST(DDUtlsAngleDiff, SmallerWayRound) {
  struct Case { int32_t a, b, diff; };
  // The result lies between 0 and 180 whichever angle comes first. 100 and 290 are 190 apart, more
  // than half a turn, so the answer is 360 - 190 = 170.
  for (Case c : {Case{350, 10, 20}, {10, 350, 20}, {0, 180, 180}, {180, 0, 180}, {270, 90, 180}, {5, 5, 0},
                 {90, 0, 90}, {0, 90, 90}, {0, 359, 1}, {359, 0, 1}, {100, 290, 170}, {0, 181, 179}}) {
    EXPECT_EQ(AngleDiff(c.a, c.b), c.diff) << c.a << " vs " << c.b;
  }
}

TEST(DDUtlsPointDistance, RoundedAndCappedBeyond30000) {
  struct Case { int32_t x1, y1, x2, y2, d; };
  // The cap looks at each axis by itself and not at the distance: 30000 on both axes still gives
  // 42426, while 30001 on one axis alone gives 999999. In the last row the difference is
  // 4294967295, more than 32 signed bits can hold.
  for (Case c : {Case{0, 0, 3, 4, 5}, {3, 4, 0, 0, 5}, {-5, -5, -2, -1, 5}, {100, 100, 100, 100, 0},
                 {0, 0, 1, 1, 1},       // 1.414
                 {0, 0, 1, 2, 2},       // 2.236
                 {0, 0, 2, 3, 4},       // 3.606
                 {0, 0, 30000, 0, 30000},
                 {0, 0, 30000, 30000, 42426},  // 42426.407, largest sum still computed
                 {0, 0, -30000, -30000, 42426},
                 {0, 0, 30001, 0, 999999}, {0, 0, 0, -30001, 999999}, {0, 0, 30000, 30001, 999999},
                 {INT32_MIN, 0, INT32_MAX, 0, 999999}}) {
    EXPECT_EQ(PointDistance(c.x1, c.y1, c.x2, c.y2), c.d)
        << "(" << c.x1 << "," << c.y1 << ")->(" << c.x2 << "," << c.y2 << ")";
  }
}

TEST(DDUtlsAngleToFrame, FramesStartAtTheirHeading) {
  struct Case { int32_t n; long double angle; int32_t frame; };
  // A frame is the angle divided by the frame width, truncated toward zero. With 16 frames of 22.5
  // degrees, -10 gives 0 but -30 gives -1, so a caller can get a negative index. Past a full
  // circle the result is 0 and does not wrap: 400 degrees would be frame 17 and yields 0, not 1.
  // No frames at all also gives 0.
  for (Case c : {Case{16, 0, 0}, {16, 22.49L, 0}, {16, 22.5L, 1}, {16, 180, 8}, {16, 337.5L, 15},
                 {16, 359, 15}, {16, 360, 0}, {16, 400, 0}, {16, -10, 0}, {16, -30, -1},
                 {36, 9.99L, 0}, {36, 10, 1}, {8, 359.9L, 7}, {4, 90, 1},
                 {21, 359.99L, 20}, {21, 360, 0},  // 360 / (360 / 21) falls just short of 21
                 {0, 0, 0}, {0, 123, 0}, {0, 360, 0}}) {
    EXPECT_EQ(AngleToFrame(c.n, c.angle), c.frame) << c.n << " frames, " << double(c.angle);
  }
}

// The frame widths are kept in a table; the frames must come out as from the
// division done every time, at each frame's edges above all.
TEST(DDUtlsAngleToFrame, TheSameFramesAsTheWidthWorkedOutEachTime) {
  for (int32_t n = 1; n <= 400; ++n) {
    volatile int32_t divisor = n;  // divided at run time, as the game did
    const long double width = 360.0L / divisor;
    for (int32_t k = 0; k <= n; ++k) {
      const long double edge = k * width;
      // The neighbouring representable values on both sides of an edge show whether a stored width
      // differs from the divided one by even its last bit, since that would move an angle into the
      // next frame. A third of the way in is the ordinary case.
      for (long double angle : {edge, std::nextafter(edge, -1.0L), std::nextafter(edge, 400.0L), edge + width / 3}) {
        int64_t frame = static_cast<int64_t>(angle / width);
        // Rounding can bring the quotient to n or just short of it at the full circle, so 360 is
        // named on its own and any frame from n up becomes 0.
        const int32_t expected = angle == 0 || angle == 360 || frame >= n ? 0 : static_cast<int32_t>(frame);
        ASSERT_EQ(AngleToFrame(n, angle), expected) << n << " frames, " << static_cast<double>(angle);
      }
    }
  }
}

// ---- RectsTouch -------------------------------------------------------------

TEST(DDUtlsRectsTouch, CornersInsideTheOther) {
  // The rule asks whether a corner of one rectangle lies in the other, with the left and top sides
  // counted in and the right and bottom sides counted out. Two bars crossing like a plus overlap
  // but have no corner inside each other, so they do not touch.
  struct Case { const char* what; TRect a, b; bool touch; };
  const TRect a{0, 0, 10, 10};
  for (const Case& c : {
           // The edge cases follow from the half-open sides. For b = {10, 2, 20, 8} no corner
           // qualifies, because x = 10 is outside a and a's own corners lie above and below b. For
           // b = {10, 0, 20, 10} a's top-right corner (10, 0) falls on b's counted left and top
           // sides, so they touch.
           Case{"identical", a, a, true},
           {"b inside a", a, {2, 2, 8, 8}, true},
           {"a inside b", a, {-5, -5, 20, 20}, true},
           {"b's bottom-right in a", a, {-5, -5, 3, 3}, true},
           {"b's top-right in a", a, {-5, 5, 3, 15}, true},
           {"b's bottom-left in a", a, {5, -5, 15, 3}, true},
           {"apart", a, {20, 20, 30, 30}, false},
           {"plus-sign crossing", {0, 10, 30, 20}, {10, 0, 20, 30}, false},
           {"b's left side on a's right edge", a, {10, 2, 20, 8}, false},
           {"b's top side on a's bottom edge", a, {2, 10, 8, 20}, false},
           {"b one pixel over a's right edge", a, {9, 2, 20, 8}, true},
           {"b one pixel over a's bottom edge", a, {2, 9, 8, 20}, true},
           {"sharing a whole edge: a's top-right lies in b", a, {10, 0, 20, 10}, true},
           {"diagonal neighbour: a's bottom-right lies in b", a, {10, 10, 20, 20}, true},
           {"one pixel beyond the diagonal", a, {11, 11, 20, 20}, false},
       }) {
    // Both orders are tried because a test of only one rectangle's corners would pass many rows
    // one way round and fail them the other.
    EXPECT_EQ(RectsTouch(c.a, c.b), c.touch) << c.what;
    EXPECT_EQ(RectsTouch(c.b, c.a), c.touch) << c.what << " (swapped)";
  }
}

// ---- LaunchMotion -----------------------------------------------------------

TEST(DDUtlsLaunch, SetsThePathAndLeavesTheOwnerFields) {
  TMotionRec src = Armed(mmArrive, 0.3L);
  src.Heading = 1.25L;
  src.TurnRate = 0.07L;
  // A stale direction that the launch has to replace; the expected value below is 0.6.
  src.DirCos = 9;
  TMotionRec out = Busy(5, mmFixed);
  EXPECT_EQ(LaunchMotion(src, 100, 200, 130, 160, out), 0);

  EXPECT_EQ(out.Travelled, 0);
  EXPECT_EQ(out.StartX, 100);
  EXPECT_EQ(out.StartY, 200);
  EXPECT_EQ(out.PosX, 100);
  EXPECT_EQ(out.PosY, 200);
  EXPECT_EQ(out.TargetX, 130);
  EXPECT_EQ(out.TargetY, 160);
  // Deltas run from start to target: 130 - 100 = 30 and 160 - 200 = -40. That is a 3-4-5 triangle,
  // hence the distance 50, the cosine 30/50 and the sine -40/50.
  EXPECT_EQ(out.DeltaX, 30);
  EXPECT_EQ(out.DeltaY, -40);
  EXPECT_EQ(out.Remaining, 50);
  EXPECT_NEAR(out.Bearing, 2 * Pi - 0.92729521800161223243L, Eps);  // atan(-4/3) + 2 pi
  EXPECT_NEAR(out.DirCos, 0.6L, Eps);
  EXPECT_NEAR(out.DirSin, -0.8L, Eps);
  // Untouched: taken from src, not from what out held before.
  EXPECT_EQ(out.Heading, 1.25L);
  EXPECT_EQ(out.Speed, 0.3L);
  EXPECT_EQ(out.TurnRate, 0.07L);
  EXPECT_EQ(out.Mode, mmArrive);
  // The source never set these two, so they are zero. The output held 18 and 999 before the call,
  // and either would show a field that was not carried over.
  EXPECT_EQ(out.Spread, 0);
  EXPECT_EQ(out.HeadingDeg, 0);
}

TEST(DDUtlsLaunch, BearingFromTheTargetExceptInFixedMode) {
  struct Case { uint8_t mode; int32_t tx, ty; long double bearing; };
  for (Case c : {Case{mmArrive, 50, 90, Pi / 2},  // straight below
                 {mmToward, 50, 10, 3 * Pi / 2},  // straight above
                 {mmArrive, 50, 50, 3 * Pi / 2},  // the launch point itself
                 {mmHoming, 10, 50, Pi},          // west
                 {7, 90, 90, Pi / 4},             // any mode but mmFixed aims
                 {mmFixed, 90, 50, 1.0L},         // the caller's bearing stays
                 {mmFixed, 10, 10, 1.0L}}) {
    // Every row passes in a bearing of 1.0, so an aiming mode has to overwrite it. In the fixed
    // rows the targets would give 0 and 5 pi / 4, and neither may show.
    TMotionRec m = Launched(c.mode, 0.1L, 50, 50, c.tx, c.ty, 1.0L);
    EXPECT_NEAR(m.Bearing, c.bearing, Eps) << int(c.mode) << " toward " << c.tx << "," << c.ty;
    EXPECT_NEAR(m.DirCos, std::cos(c.bearing), Eps);
    EXPECT_NEAR(m.DirSin, std::sin(c.bearing), Eps);
  }
}

TEST(DDUtlsLaunch, AlwaysRestartsTheCount) {
  // A launch is what brings a halted or arrived record back into motion, since a step only copies
  // such a record. A record in mid-flight starts again from zero as well.
  for (int32_t travelled : {MotionHalted, MotionArrived, 0, 57}) {
    TMotionRec m = Armed(mmArrive, 0.1L);
    m.Travelled = travelled;
    LaunchMotion(m, 0, 0, 10, 0, m);
    EXPECT_EQ(m.Travelled, 0) << "from " << travelled;
  }
}

TEST(DDUtlsLaunch, NoSpreadDrawsNothing) {
  for (int32_t spread : {0, -5}) {
    // The generator is shared, so a needless draw would shift every random number after it. An
    // unchanged seed proves that none was taken.
    RandSeed = 4711;
    TMotionRec m = Armed(mmFixed, 0.1L, 1.0L);
    m.Spread = spread;
    LaunchMotion(m, 0, 0, 0, 0, m);
    EXPECT_EQ(RandSeed, 4711u) << spread;
    EXPECT_EQ(m.Bearing, 1.0L) << spread;
  }
}

TEST(DDUtlsLaunch, SpreadDrawsSideThenSizeWithinBounds) {
  bool sawPlus = false, sawMinus = false;
  long double widest = 0;
  for (uint32_t seed = 1; seed <= 2000; ++seed) {
    // What the shared generator will hand out, in the stated order.
    RandSeed = seed * 2654435761u;
    // The seed is kept so that the launch can be run from the same point, and the two draws made
    // here foretell what it will receive.
    const uint32_t before = RandSeed;
    int32_t side = Random(2);
    int32_t size = Random(30);
    const uint32_t after = RandSeed;
    // The first draw picks the side, 0 adding and 1 subtracting; the second is the size in
    // thousandths of a radian. Side 1 with size 12 turns a bearing of 1.0 into 0.988.
    const long double expected = side == 0 ? 1.0L + size * 0.001L : 1.0L - size * 0.001L;

    RandSeed = before;
    TMotionRec m = Armed(mmFixed, 0.1L, 1.0L);
    m.Spread = 30;
    LaunchMotion(m, 0, 0, 0, 0, m);
    ASSERT_EQ(RandSeed, after) << "exactly two draws";
    ASSERT_NEAR(m.Bearing, expected, Eps) << "seed " << before;
    EXPECT_NEAR(m.DirCos, std::cos(expected), Eps);

    const long double deviation = m.Bearing - 1.0L;
    // Random(30) stays below 30, so a spread of 30 scatters by at most 29 thousandths. The check
    // after the loop makes sure that this extreme really occurs.
    ASSERT_LE(std::fabs(deviation), 0.029L + Eps);
    widest = std::max(widest, std::fabs(deviation));
    sawPlus |= deviation > Eps;
    sawMinus |= deviation < -Eps;
  }
  EXPECT_TRUE(sawPlus);
  EXPECT_TRUE(sawMinus);
  EXPECT_NEAR(widest, 0.029L, Eps);
}

TEST(DDUtlsLaunch, SpreadIsNotWrappedBack) {
  // A bearing just above 0 scattered downward goes negative and stays so.
  for (uint32_t seed = 1;; ++seed) {
    RandSeed = seed;
    // Looks for a seed that scatters downward by at least 5 thousandths. The second draw is made
    // only when the first gives 1, so the accepted seed has used both in the launch's order.
    if (Random(2) != 1 || Random(30) < 5) continue;
    RandSeed = seed;
    // This first launch has no spread and therefore draws nothing, which leaves the chosen seed
    // intact for the relaunch below. Due east the bearing is exactly 0, so any downward scatter
    // makes it negative.
    TMotionRec m = Launched(mmToward, 0.1L, 0, 0, 100, 0);
    m.Spread = 30;
    LaunchMotion(m, 0, 0, 100, 0, m);
    EXPECT_LT(m.Bearing, 0);
    break;
  }
}

TEST(DDUtlsArm, OwnersConvention) {
  TMotionRec m = Busy(40, mmFixed);
  ArmMotion(m, 0.3L, 10.5, 11.5, mmHoming, 30);
  EXPECT_EQ(m.Travelled, MotionHalted);
  EXPECT_EQ(m.PosX, 10);  // half to even
  EXPECT_EQ(m.PosY, 12);
  EXPECT_EQ(m.Speed, 0.3L);
  EXPECT_EQ(m.Mode, mmHoming);
  EXPECT_EQ(m.Spread, 30);
  // Without an explicit rate the record gets the default of 3 degrees a step, in radians.
  EXPECT_NEAR(m.TurnRate, 0.05235987755982989L, Eps);
  EXPECT_EQ(m.Heading, 1.0L) << "owners never set Heading";
  // This record has taken no homing step, so arming leaves its bearing alone. One that has is
  // treated differently, as AHomingRecordArmedStraightKeepsItsRelativeBearing shows.
  EXPECT_EQ(m.Bearing, 2.0L);

  ArmMotion(m, 0.2L, -3.7, 4.2, mmFixed, 0, 0.5L);
  EXPECT_EQ(m.PosX, -4);
  EXPECT_EQ(m.PosY, 4);
  EXPECT_EQ(m.TurnRate, 0.5L);
}

// ---- StepMotion -------------------------------------------------------------

TEST(DDUtlsStep, HaltedAndArrivedRecordsAreCopiedUnchanged) {
  for (int32_t travelled : {MotionHalted, MotionArrived}) {
    for (uint8_t mode : {uint8_t(mmFixed), uint8_t(mmArrive), uint8_t(mmToward), uint8_t(mmHoming), uint8_t(7)}) {
      const TMotionRec src = Busy(travelled, mode);
      TMotionRec out = Busy(100, mmFixed);
      StepMotion(src, 16, {300, -300}, out);
      // The comparison covers the whole record. HeadingDeg must stay at 999 although it disagrees
      // with Heading, so not even the derived degrees are refreshed once a path is at rest.
      EXPECT_EQ(out, src) << "travelled " << travelled << ", mode " << int(mode);
    }
  }
}

TEST(DDUtlsStep, ArrivePathsEndOnTheTarget) {
  // The state expected after a step; a travelled value of -1 marks a path that has ended.
  struct After { int32_t travelled, x, y, remaining; };
  struct Case {
    const char* what;
    int32_t sx, sy, tx, ty;
    long double speed;
    std::vector<After> steps;  // 16 ms each
  };
  // A path ends when its distance to the target grows, and then it snaps onto the target. Going
  // east 10 px at 4 px a step, the distances are 6, 2 and 2 again at x = 12, which is not yet
  // growth; the fourth step would leave 6, so the record goes to x = 10. A step that rounds to
  // zero pixels never makes the distance grow, so such a path never ends.
  const std::vector<Case> cases = {
      {"east, 4 px a step; the overshoot that equals the last distance does not count yet",
       0, 0, 10, 0, 0.25L, {{4, 4, 0, 6}, {8, 8, 0, 2}, {12, 12, 0, 2}, {-1, 10, 0, 0}, {-1, 10, 0, 0}}},
      {"south, landing on the point, ends a step later", 0, 0, 0, 12, 0.25L,
       {{4, 0, 4, 8}, {8, 0, 8, 4}, {12, 0, 12, 0}, {-1, 0, 12, 0}}},
      {"3-4-5 diagonal, 10 px a step", 0, 0, 30, -40, 0.625L,
       {{10, 6, -8, 40}, {20, 12, -16, 30}, {30, 18, -24, 20}, {40, 24, -32, 10}, {50, 30, -40, 0},
        {-1, 30, -40, 0}}},
      {"start on the target: the first move ends it", 5, 5, 5, 5, 0.25L, {{-1, 5, 5, 0}}},
      {"start on the target, too slow to move a pixel", 5, 5, 5, 5, 0.01L, {{0, 5, 5, 0}, {0, 5, 5, 0}}},
      {"speed 0 never arrives", 0, 0, 10, 0, 0, {{0, 0, 0, 10}, {0, 0, 0, 10}, {0, 0, 0, 10}}},
      {"landing beyond 30000 px counts as passed", 0, 0, 100, 0, 2000, {{-1, 100, 0, 0}}},
      {"step 2.5 rounds to 2", 0, 0, 100, 0, 0.15625L, {{2, 2, 0, 98}, {4, 4, 0, 96}}},
      {"step 3.5 rounds to 4", 0, 0, 100, 0, 0.21875L, {{4, 4, 0, 96}, {8, 8, 0, 92}}},
  };
  for (const Case& c : cases) {
    TMotionRec m = Launched(mmArrive, c.speed, c.sx, c.sy, c.tx, c.ty);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      // The point handed in is left empty, since an arrival path steers by the target stored at
      // launch. The record is stepped in place, so each row continues from the one before.
      StepMotion(m, 16, {}, m);
      const After& e = c.steps[i];
      EXPECT_EQ(m.Travelled, e.travelled) << c.what << ", step " << i + 1;
      EXPECT_EQ(m.PosX, e.x) << c.what << ", step " << i + 1;
      EXPECT_EQ(m.PosY, e.y) << c.what << ", step " << i + 1;
      EXPECT_EQ(m.Remaining, e.remaining) << c.what << ", step " << i + 1;
    }
  }
}

TEST(DDUtlsStep, StraightPathsMeasureFromTheLaunchPoint) {
  // 30 degrees, Round(16 * 0.1) = 2 px a step: offsets Round(2k cos 30), Round(2k sin 30).
  TMotionRec m = Launched(mmFixed, 0.1L, 100, 100, 0, 0, Pi / 6);
  // Each position is the whole distance travelled, projected from the start and then rounded: 4
  // cos 30 = 3.46 gives 103 and 6 cos 30 = 5.20 gives 105. Adding up rounded steps of 2 would
  // drift to 104 and 106.
  const int32_t xs[] = {102, 103, 105}, ys[] = {101, 102, 103};
  for (int k = 0; k < 3; ++k) {
    StepMotion(m, 16, {}, m);
    EXPECT_EQ(m.Travelled, 2 * (k + 1));
    EXPECT_EQ(m.PosX, xs[k]) << "step " << k + 1;
    EXPECT_EQ(m.PosY, ys[k]) << "step " << k + 1;
  }
  EXPECT_EQ(m.Heading, m.Bearing);
  EXPECT_NEAR(m.HeadingDeg, 30, 1e-13L);
  // The launch set this to the distance from (100, 100) to (0, 0), 141.4 rounded.
  EXPECT_EQ(m.Remaining, 141) << "only arrival paths track the distance";
}

// A straight step leaves a course it already holds alone: the degrees must
// still follow a new bearing, and a bearing of minus zero after plus zero.
TEST(DDUtlsStep, StraightStepsTakeANewBearingsDegrees) {
  TMotionRec m = Launched(mmFixed, 0.1L, 100, 100, 0, 0, Pi / 6);
  StepMotion(m, 16, {}, m);
  m.Bearing = Pi / 2;  // as a relaunch along another heading leaves it
  StepMotion(m, 16, {}, m);
  EXPECT_EQ(m.Heading, Pi / 2);
  // Compared exactly, so the degrees have to come from the same multiplication and division in the
  // same order.
  EXPECT_EQ(m.HeadingDeg, Pi / 2 * 180 / Pi);

  for (const long double zero : {-0.0L, 0.0L}) {
    TMotionRec z = Launched(mmFixed, 0.1L, 100, 100, 0, 0, -zero);
    StepMotion(z, 16, {}, z);
    // Confirms the starting sign, without which the change checked below would prove nothing. Plus
    // and minus zero compare equal, so a plain equality test would take the new bearing for the
    // one already held.
    ASSERT_EQ(std::signbit(z.HeadingDeg), std::signbit(-zero));
    z.Bearing = zero;
    StepMotion(z, 16, {}, z);
    EXPECT_EQ(std::signbit(z.Heading), std::signbit(zero));
    EXPECT_EQ(std::signbit(z.HeadingDeg), std::signbit(zero));
  }
}

TEST(DDUtlsStep, TowardPathsRunThroughTheTarget) {
  TMotionRec m = Launched(mmToward, 0.25L, 0, 0, 10, 0);
  for (int k = 1; k <= 5; ++k) StepMotion(m, 16, {}, m);
  EXPECT_EQ(m.Travelled, 20);
  EXPECT_EQ(m.PosX, 20);
  EXPECT_EQ(m.PosY, 0);
  // Five steps of 4 px end 10 px beyond the target, yet the distance is still the one set at
  // launch.
  EXPECT_EQ(m.Remaining, 10);
}

TEST(DDUtlsStep, OtherModesCountButStay) {
  // Mode 7 is none of the named modes. The count goes from 5 to 13 and the degrees are refreshed
  // from Heading, not from Bearing, while the position stays at (16, 17).
  TMotionRec src = Busy(5, 7);
  TMotionRec out;
  StepMotion(src, 16, {500, 500}, out);
  TMotionRec expected = src;
  expected.Travelled = 5 + 8;  // 16 * 0.5
  EXPECT_NEAR(out.HeadingDeg, 57.295779513082320877L, 1e-13L);
  // The degrees were just checked within a tolerance, so they are copied over to let the whole
  // record be compared exactly.
  expected.HeadingDeg = out.HeadingDeg;
  EXPECT_EQ(out, expected);
}

TEST(DDUtlsStep, HomingTurnsTheFullRateTowardTheTarget) {
  const long double t = DefaultTurnRate;
  struct Case { const char* what; long double heading; TPoint target; long double relative, after; };
  // The relative bearing is the target's direction less the heading, wrapped into [0, 2 pi). Up to
  // and including pi the turn is clockwise, beyond it anticlockwise, and it is never shortened to
  // fit the miss: from 0.01 radians right of the target the full 3 degrees are taken, ending about
  // 2.4 degrees on the other side.
  for (const Case& c : {
           Case{"dead behind turns clockwise", 0, {-100, 0}, Pi, t},
           {"dead behind while flying west", Pi, {100, 0}, Pi, Pi + t},
           {"to the right", 0, {0, 100}, Pi / 2, t},
           {"on the nose: no turn", 0, {100, 0}, 0, 0},
           {"to the left", 0, {100, -100}, 7 * Pi / 4, 2 * Pi - t},
           {"right turn across east wraps", 2 * Pi - 0.01L, {1000, 100}, 0.099668652491162027378L + 0.01L,
            t - 0.01L},
           {"a small miss is overshot the other way", 0.01L, {100, 0}, 2 * Pi - 0.01L, 0.01L + 2 * Pi - t},
       }) {
    // Speed 0 keeps the record at the origin, so only the turn shows and the deltas equal the
    // target itself.
    TMotionRec m = Launched(mmHoming, 0, 0, 0, 0, 0);
    m.Heading = c.heading;
    const TMotionRec before = m;
    StepMotion(m, 16, c.target, m);
    EXPECT_TRUE(m.Aimed) << c.what;
    // The heading from before the turn is kept so that RelativeBearing can later give the angle
    // this step steered by. Measured from the turned heading it would come out smaller or larger
    // by the turn.
    EXPECT_EQ(m.AimedFrom, c.heading) << c.what;
    EXPECT_NEAR(RelativeBearing(m), c.relative, Eps) << c.what;
    EXPECT_NEAR(m.Heading, c.after, Eps) << c.what;
    EXPECT_NEAR(m.HeadingDeg, c.after * 180 / Pi, 1e-12L) << c.what;
    EXPECT_EQ(m.DeltaX, c.target.x) << c.what;
    EXPECT_EQ(m.DeltaY, c.target.y) << c.what;
    // Everything else as it was.
    TMotionRec rest = before;
    // The fields a homing step may change are taken over, so the full comparison exposes a change
    // to any other, Bearing and Remaining among them.
    rest.Aimed = m.Aimed;
    rest.AimedFrom = m.AimedFrom;
    rest.Heading = m.Heading;
    rest.HeadingDeg = m.HeadingDeg;
    rest.DeltaX = m.DeltaX;
    rest.DeltaY = m.DeltaY;
    EXPECT_EQ(m, rest) << c.what;
  }
}

TEST(DDUtlsStep, HomingMovesAlongTheTurnedHeading) {
  // The first row shows the order: a quarter turn, then 20 * 0.5 = 10 px south to (50, 60). Moving
  // before turning would have ended at (60, 50).
  struct Case { const char* what; TPoint pos, target; long double turn, speed; int32_t ms, x, y, travelled; };
  for (const Case& c : {
           Case{"quarter turn first, then south", {50, 50}, {50, 150}, Pi / 2, 0.5L, 20, 50, 60, 10},
           {"straight on", {0, 0}, {1000, 0}, DefaultTurnRate, 1, 10, 10, 0, 10},
           // cos 3 deg * 10 = 9.986, sin 3 deg * 10 = 0.523
           {"three degrees right", {0, 0}, {0, 1000}, DefaultTurnRate, 1, 10, 10, 1, 10},
       }) {
    TMotionRec m = Armed(mmHoming, c.speed);
    m.TurnRate = c.turn;
    LaunchMotion(m, c.pos.x, c.pos.y, c.target.x, c.target.y, m);
    StepMotion(m, c.ms, c.target, m);
    EXPECT_EQ(m.PosX, c.x) << c.what;
    EXPECT_EQ(m.PosY, c.y) << c.what;
    EXPECT_EQ(m.Travelled, c.travelled) << c.what;
    EXPECT_EQ(m.StartX, c.pos.x) << c.what;
  }
}

namespace {

// The homing step as it was taken in extended precision alone: the x87
// arctangent for the side of the nose, the CosSin series for the stride.
TMotionRec ExtendedHomingStep(TMotionRec m, int32_t moveCount, TPoint target) {
  m.Travelled = static_cast<int32_t>(m.Travelled + Round(moveCount * m.Speed));
  // Widened before subtracting, so that far-apart coordinates cannot overflow an int.
  m.DeltaX = static_cast<long double>(target.x) - m.PosX;
  m.DeltaY = static_cast<long double>(target.y) - m.PosY;
  m.Aimed = true;
  m.AimedFrom = m.Heading;
  long double bearing = DirectionOf(m.DeltaX, m.DeltaY) - m.Heading;
  if (bearing < 0) bearing += 2 * Pi;
  // Only an exact zero flies straight on. The smallest miss costs a full turn, so the last bit of
  // the direction decides which way the record goes.
  if (bearing != 0) {
    if (bearing <= Pi)
      m.Heading += m.TurnRate;
    else
      m.Heading += 2 * Pi - m.TurnRate;
    // The turn to the left is made by adding 2 pi less the rate, which keeps the heading from
    // going negative. For a heading within the circle one subtraction then brings either turn back
    // into range.
    if (m.Heading >= 2 * Pi) m.Heading -= 2 * Pi;
  }
  TCosSin cs = CosSin(m.Heading);
  // Homing adds a rounded stride to the current position at every step, unlike straight paths,
  // which are projected from the start. A stride near a half pixel therefore has to round the same
  // way in both versions, or the paths part for good.
  m.PosX = static_cast<int32_t>(m.PosX + Round(cs.Cos * moveCount * m.Speed));
  m.PosY = static_cast<int32_t>(m.PosY + Round(cs.Sin * moveCount * m.Speed));
  m.HeadingDeg = m.Heading * 180 / Pi;
  return m;
}

// Pixels per millisecond: the aircraft's at the throttles they fly, a tank's,
// and some whose strides end on a half pixel at a heading along an axis.
const std::vector<long double> HomingSpeeds = {
    0.321057f * 0.7L, 0.321057f * 1.0L, 0.4047f * 0.7L, 0.51888f * 1.0L, 0.387f * 0.7L, 0.05L, 0,
    0.15625L, 0.21875L, 0.03125L, 2.5L / 17, 0.5L};

}  // namespace

// Every whole-pixel offset out to 120 px, from headings on the nose, just
// off it, dead astern and about, then far targets from headings all round:
// the double sums with their extended fallback come out as the extended
// step, field for field.
TEST(DDUtlsStep, HomingStepsComeOutAsTheExtendedOnes) {
  uint32_t n = 0;
  auto check = [&](int32_t dx, int32_t dy, long double heading, long double speed = -1) {
    // Without a given speed the running count picks it, along with the turn rate, the starting
    // column and the step time. With one, the default rate and 16 ms are fixed, because the
    // half-pixel search further down works its speeds out for exactly those.
    TMotionRec m = Armed(mmHoming, speed >= 0 ? speed : HomingSpeeds[n % HomingSpeeds.size()]);
    m.TurnRate = speed >= 0 || n % 3 == 0 ? DefaultTurnRate : 1.5L * Pi / 180;
    m.Travelled = 0;
    m.PosX = 5000 - static_cast<int32_t>(n % 7);
    m.PosY = -3000;
    m.Heading = heading;
    const int32_t ms = speed >= 0 || n % 2 == 0 ? 16 : 17;
    const TPoint target{m.PosX + dx, m.PosY + dy};
    ++n;
    TMotionRec stepped;
    // The result goes to a separate record so that m still holds the input for the extended step.
    StepMotion(m, ms, target, stepped);
    const TMotionRec expected = ExtendedHomingStep(m, ms, target);
    ASSERT_EQ(stepped, expected) << "offset " << dx << "," << dy << ", heading " << double(heading) << ", speed "
                                 << double(m.Speed) << ", " << ms << " ms";
    long double relative = DirectionOf(expected.DeltaX, expected.DeltaY) - heading;
    if (relative < 0) relative += 2 * Pi;
    ASSERT_EQ(RelativeBearing(stepped), relative) << dx << "," << dy << ", heading " << double(heading);
  };
  auto wrapped = [](long double a) { return a >= 2 * Pi ? a - 2 * Pi : a < 0 ? a + 2 * Pi : a; };
  for (int32_t dx = -120; dx <= 120; ++dx) {
    for (int32_t dy = -120; dy <= 120; ++dy) {
      const long double nose = DirectionOf(dx, dy);
      const long double astern = wrapped(nose + Pi);
      // One unit below the nose the relative bearing is tiny and the turn goes clockwise; one unit
      // above it is just under 2 pi and the turn goes the other way. Around astern the same
      // happens at pi, so these neighbours are where a less precise direction would pick the wrong
      // side.
      for (long double heading : {nose, std::nextafter(nose, 0.0L), std::nextafter(nose, 7.0L), astern,
                                  std::nextafter(astern, 0.0L), std::nextafter(astern, 7.0L),
                                  wrapped(nose + DefaultTurnRate / 2), 0.0L, Pi / 2, Pi, 3 * Pi / 2, 5.5L}) {
        check(dx, dy, heading);
        // A failed assertion leaves only the lambda, so the loops have to stop themselves or they
        // would report on for hundreds of thousands of cases.
        if (HasFatalFailure()) return;
      }
    }
  }
  uint32_t seed = 12345;
  // A small generator of its own with a fixed seed, wrapping at 32 bits: the cases repeat from run
  // to run and RandSeed is left alone.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (int32_t k = 0; k < 200000; ++k) {
    const int32_t dx = static_cast<int32_t>(next() % 80001) - 40000;
    const int32_t dy = static_cast<int32_t>(next() % 80001) - 40000;
    // Divides the circle into 2 to the 32nd parts, so each drawn number becomes a heading from 0
    // up to just under 2 pi.
    check(dx, dy, wrapped(next() * (2 * Pi / 4294967296.0L)));
    if (HasFatalFailure()) return;
  }
  // Speeds that bring a stride within a hair of a half pixel, where the
  // double sum may lie on the other side of the half than the extended one.
  for (int32_t k = 0; k < 100000; ++k) {
    const long double heading = wrapped(next() * (2 * Pi / 4294967296.0L));
    // The stride follows the heading after the turn, so the direction is taken there.
    const TCosSin cs = CosSin(wrapped(heading + DefaultTurnRate));
    const long double part = k % 2 == 0 ? cs.Cos : cs.Sin;
    // Solves 16 * speed * part = a whole number and a half. With k % 9 = 2 and part = 0.8 the
    // speed is 2.5 / 12.8 = 0.195, which puts that axis at 2.5 px. Even k aims at the x stride,
    // odd k at the y stride.
    const long double speed = std::fabs((k % 9 + 0.5L) / (16 * part));
    // Near an axis the part can be almost or exactly zero and the speed then grows without bound,
    // so those headings are passed over.
    if (speed > 10) continue;
    // The target lies well clockwise, so the step turns by the default rate.
    check(static_cast<int32_t>(Round(1000 * std::cos(heading + 1))), static_cast<int32_t>(Round(1000 * std::sin(heading + 1))),
          heading, speed);
    if (HasFatalFailure()) return;
  }
}

// Re-armed straight, as the player's role passes to a wingman, a homing
// record flies on along the relative bearing of its last step.
TEST(DDUtlsArm, AHomingRecordArmedStraightKeepsItsRelativeBearing) {
  TMotionRec m = Launched(mmHoming, 0.3L, 0, 0, 0, 0);
  m.Heading = 1.0L;
  StepMotion(m, 16, {-100, 30}, m);
  const long double relative = RelativeBearing(m);
  // The target lies at about 2.85 radians, so the relative bearing is about 1.85. The step has
  // since turned the record and moved it 5 px, and neither may enter the result.
  EXPECT_NEAR(relative, DirectionOf(-100, 30) - 1.0L, Eps) << "measured from where the step began";
  TMotionRec straight = m;
  ArmMotion(straight, 0.3L, m.PosX, m.PosY, mmFixed, 0);
  EXPECT_EQ(straight.Bearing, relative);
  EXPECT_FALSE(straight.Aimed);
  // In fixed mode the target (0, 0) is ignored and the direction comes from the bearing that
  // arming has just stored.
  LaunchMotion(straight, m.PosX, m.PosY, 0, 0, straight);
  EXPECT_EQ(straight.DirCos, CosSin(relative).Cos);
  EXPECT_EQ(straight.DirSin, CosSin(relative).Sin);
  // Armed for another leg the record takes its bearing from the new target.
  TMotionRec again = m;
  ArmMotion(again, 0.3L, m.PosX, m.PosY, mmHoming, 0);
  LaunchMotion(again, m.PosX, m.PosY, m.PosX + 10, m.PosY, again);
  // The new target is 10 px due east, so the bearing is exactly 0 and nothing of the old relative
  // bearing is left.
  EXPECT_EQ(again.Bearing, 0);
  EXPECT_FALSE(again.Aimed);
}

TEST(DDUtlsStep, SourceAndOutputMayBeTheSameRecord) {
  for (uint8_t mode : {uint8_t(mmArrive), uint8_t(mmHoming)}) {
    TMotionRec m = Launched(mode, 0.3L, 10, 20, 200, -100);
    TMotionRec separate;
    for (int k = 0; k < 20; ++k) {
      // The separate result has to be taken first, while m still holds the state before the step.
      // Stepping in place fails here if a field is written before its old value has been read.
      StepMotion(m, 16, {200, -100}, separate);
      StepMotion(m, 16, {200, -100}, m);
      ASSERT_EQ(m, separate) << "mode " << int(mode) << ", step " << k + 1;
    }
  }
}

// Bombs and rockets relaunch where they stand every frame: the one call leaves
// the record as a full launch followed by a step, scatter and homing included.
TEST(DDUtlsStep, RelaunchAndStepIsALaunchAndAStep) {
  struct TCase {
    uint8_t mode;
    int32_t spread;
    long double speed, bearing;
    int32_t sx, sy, moveCount;
  };
  const TCase cases[] = {
      {mmFixed, 0, 0.35L, 0, 100, 100, 16},       {mmFixed, 0, 0.7L, Pi / 6, -40, 3000, 16},
      {mmFixed, 0, 0.21L, 5.9L, 70000, -9, 33},   {mmFixed, 0, 0.5L, 3 * Pi / 4, 0, 0, 1},
      {mmFixed, 30, 0.5L, 1.2L, 500, 500, 16},    {mmHoming, 0, 0.3L, 0, 200, -200, 16},
      {mmToward, 0, 2.0L, 0, 10, 20, 16},
  };
  for (const TCase& c : cases) {
    // Launching elsewhere and stepping once leaves an old count, start and position in the record,
    // and in the homing row an aim too, all of which the relaunch has to deal with as a full
    // launch would.
    TMotionRec before = Launched(c.mode, c.speed, 7, 9, 0, 0, c.bearing);
    // Set only after the first launch, so the scatter is first drawn in the runs being compared.
    before.Spread = c.spread;
    StepMotion(before, 16, {0, 0}, before);
    RandSeed = 4242;
    TMotionRec expected = before;
    LaunchMotion(expected, c.sx, c.sy, 0, 0, expected);
    StepMotion(expected, c.moveCount, {0, 0}, expected);
    const uint32_t seedAfter = RandSeed;
    // Both ways start from the same seed, so they receive the same scatter; the seed check at the
    // end shows that they also make the same number of draws.
    RandSeed = 4242;
    TMotionRec m = before;
    RelaunchAndStep(m, c.sx, c.sy, c.moveCount);
    EXPECT_EQ(m, expected) << int(c.mode) << " " << c.bearing << " from " << c.sx << "," << c.sy;
    EXPECT_EQ(RandSeed, seedAfter);
  }
}
