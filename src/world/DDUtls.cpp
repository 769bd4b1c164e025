#include "world/DDUtls.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/Numbers.h"

namespace sc {

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;

// Sine and cosine of r + tail, |r| <= pi/4 and tail below r's last place:
// the series to the 19th and 20th powers, whose next terms lie below
// extended precision there.
TCosSin QuarterCosSin(long double r, long double tail) {
  constexpr long double S1 = -1.0L / 6, S2 = 1.0L / 120, S3 = -1.0L / 5040, S4 = 1.0L / 362880,
                        S5 = -1.0L / 39916800, S6 = 1.0L / 6227020800, S7 = -1.0L / 1307674368000,
                        S8 = 1.0L / 355687428096000, S9 = -1.0L / 121645100408832000;
  constexpr long double C2 = 1.0L / 24, C3 = -1.0L / 720, C4 = 1.0L / 40320, C5 = -1.0L / 3628800,
                        C6 = 1.0L / 479001600, C7 = -1.0L / 87178291200, C8 = 1.0L / 20922789888000,
                        C9 = -1.0L / 6402373705728000, C10 = 1.0L / 2432902008176640000;
  long double z = r * r;
  long double s = ((((((((S9 * z + S8) * z + S7) * z + S6) * z + S5) * z + S4) * z + S3) * z + S2) * z + S1);
  long double c = ((((((((C10 * z + C9) * z + C8) * z + C7) * z + C6) * z + C5) * z + C4) * z + C3) * z + C2);
  long double half = z / 2;
  long double w = 1 - half;  // the cosine's leading terms, with what their sum lost kept apart
  return {w + (((1 - w) - half) + (z * z * c - r * tail)), r + (r * z * s + tail * (1 - half))};
}

// Cosine and sine by quarter turns: pi/2 in three parts (the first two
// short, so their multiples are exact) takes them off, the remainder's
// rounding error kept as a second term. The library's own reduction serves
// angles of any size and costs more than the rest of a homing step; the
// world's angles lie within a few turns.
TCosSin ReducedCosSin(long double angle) {
  constexpr long double HalfPi1 = 0xc90fdaa2p-31L, HalfPi2 = 0x85a308d3p-65L, HalfPi3 = 0x98cc51701b839a25p-132L;
  if (!(std::fabs(angle) < 0x1p20L)) return {std::cos(angle), std::sin(angle)};
  if (angle == 0) return {1, angle};  // keeps minus zero's sign
  int64_t n = Round(angle * (2 / Pi));
  long double q = static_cast<long double>(n);
  long double r1 = angle - q * HalfPi1;  // exact
  long double q2 = q * HalfPi2;          // exact
  long double r2 = r1 - q2;
  long double tail = ((r1 - r2) - q2) - q * HalfPi3;
  long double r = r2 + tail;
  tail -= r - r2;
  TCosSin k = QuarterCosSin(r, tail);
  switch (n & 3) {
    case 0: return k;
    case 1: return {-k.Sin, k.Cos};
    case 2: return {-k.Cos, -k.Sin};
    default: return {k.Sin, -k.Cos};
  }
}

}  // namespace

TCosSin CosSin(long double angle) {
  // Entries are known by the angle's bits (significand and sign with
  // exponent), compared as integers: minus zero is an angle of its own.
  struct TEntry {
    uint64_t Significand;
    uint16_t SignAndExponent;
    bool Used;
    TCosSin Value;
  };
  static TEntry entries[512];
  uint64_t significand = 0;
  uint16_t signAndExponent = 0;
  std::memcpy(&significand, &angle, sizeof significand);
  std::memcpy(&signAndExponent, reinterpret_cast<const char*>(&angle) + sizeof significand, sizeof signAndExponent);
  TEntry& e = entries[(significand ^ (significand >> 17) ^ (significand >> 31) ^ signAndExponent) & 511];
  if (!e.Used || e.Significand != significand || e.SignAndExponent != signAndExponent)
    e = {significand, signAndExponent, true, ReducedCosSin(angle)};
  return e.Value;
}

void ArmMotion(TMotionRec& m, long double speed, double x, double y, uint8_t mode, int32_t spread,
               long double turnRate) {
  if (mode == mmFixed && m.Mode == mmHoming && m.Aimed) m.Bearing = RelativeBearing(m);
  m.Aimed = false;
  m.Speed = speed;
  m.Travelled = MotionHalted;
  m.PosX = static_cast<int32_t>(Round(x));
  m.PosY = static_cast<int32_t>(Round(y));
  m.TurnRate = turnRate;
  m.Mode = mode;
  m.Spread = spread;
}

namespace {

// The library's arctangent is the FPU's own instruction behind a call through
// the symbol table, so it is issued here. That of a zero is the zero itself,
// sign and all: units driving along a row ask it every step.
long double Arctangent(long double v) {
  if (v == 0) return v;
#if defined(__x86_64__) || defined(__i386__)
  long double r;
  asm("fpatan" : "=t"(r) : "0"(1.0L), "u"(v) : "st(1)");
  return r;
#else
  return std::atan(v);
#endif
}

}  // namespace

long double DirectionOf(long double dx, long double dy) {
  long double angle = dx == 0 ? Pi / 2 : Arctangent(dy / dx);
  if ((dx <= 0 && dy <= 0) || (dx < 0 && dy > 0)) angle += Pi;
  if (angle < 0) angle += 2 * Pi;
  return angle;
}

namespace {

// The start and target of a launch, what every launch sets whatever its direction.
void PlaceLaunch(TMotionRec& out, int32_t sx, int32_t sy, int32_t tx, int32_t ty) {
  out.StartX = sx;
  out.StartY = sy;
  out.PosX = sx;
  out.PosY = sy;
  out.TargetX = tx;
  out.TargetY = ty;
  out.DeltaX = static_cast<int64_t>(tx) - sx;
  out.DeltaY = static_cast<int64_t>(ty) - sy;
}

}  // namespace

int32_t LaunchMotion(const TMotionRec& src, int32_t sx, int32_t sy, int32_t tx, int32_t ty, TMotionRec& out) {
  // Owners pass their own record as both: copy only from another.
  if (&out != &src) out = src;
  PlaceLaunch(out, sx, sy, tx, ty);
  out.Aimed = false;
  if (out.Mode != mmFixed)
    out.Bearing = DirectionOf(static_cast<long double>(out.DeltaX), static_cast<long double>(out.DeltaY));
  if (out.Spread > 0) {
    // Which way first, then how far; the scatter is not wrapped back into [0, 2*pi).
    int32_t side = Random(2);
    if (side == 0)
      out.Bearing += Random(out.Spread) * 0.001L;
    else
      out.Bearing -= Random(out.Spread) * 0.001L;
  }
  TCosSin cs = CosSin(out.Bearing);
  out.DirCos = cs.Cos;
  out.DirSin = cs.Sin;
  out.Remaining = PointDistance(sx, sy, tx, ty);
  out.Travelled = 0;
  return 0;
}

namespace {

// Heading in degrees, set wherever Heading is.
[[gnu::always_inline]] inline void SetHeadingDeg(TMotionRec& m) { m.HeadingDeg = m.Heading * 180 / Pi; }

// A straight record's step: from the launch point each time, so rounding never accumulates.
[[gnu::always_inline]] inline TPoint StraightStep(TMotionRec& out) {
  // Only the motion functions set Heading, and HeadingDeg with it: a course
  // that stays as it was keeps both, without the extended division. Compared
  // as numbers; the sign, read through the FPU's status word, costs more than
  // the division, so only zeros have it asked.
  if (!(out.Heading == out.Bearing) || (out.Bearing == 0 && std::signbit(out.Heading) != std::signbit(out.Bearing))) {
    out.Heading = out.Bearing;
    SetHeadingDeg(out);
  }
  return {static_cast<int32_t>(out.StartX + Round(out.Travelled * out.DirCos)),
          static_cast<int32_t>(out.StartY + Round(out.Travelled * out.DirSin))};
}

// The distance the record covers in moveCount milliseconds.
[[gnu::always_inline]] inline int64_t Reach(const TMotionRec& m, int32_t moveCount) {
  return Round(moveCount * m.Speed);
}

}  // namespace

void RelaunchAndStep(TMotionRec& m, int32_t sx, int32_t sy, int32_t moveCount) {
  if (m.Mode != mmFixed || m.Spread > 0) {
    LaunchMotion(m, sx, sy, 0, 0, m);
    StepMotion(m, moveCount, {0, 0}, m);
    return;
  }
  PlaceLaunch(m, sx, sy, 0, 0);
  m.Remaining = PointDistance(sx, sy, 0, 0);
  // Launched at 0: the step's distance is the whole of it.
  m.Travelled = static_cast<int32_t>(Reach(m, moveCount));
  const TPoint p = StraightStep(m);
  m.PosX = p.x;
  m.PosY = p.y;
}

namespace {

// The homing step's sums in double precision, trusted only where they cannot
// come out otherwise than the extended ones (the x87 arctangent, the series
// of CosSin) that the world's paths were first flown with, which decide the
// rest.
struct TNose {
  double Cos, Sin;
};

// Cosine and sine of an angle below 8 in double precision, within 2^-48 of
// the true ones: the angle rounded to double moves by at most 2^-51, taking
// off the quarter turns (pi/2 in two parts, the first short enough for its
// multiples to be exact) adds at most 2^-52.9, the series to the 15th and 16th
// powers leave out less than 2^-54 for |r| <= 0.79 and their sums (in pairs,
// so the terms do not wait on each other) round by at most 2^-51. The
// extended ones are within 2^-61 of the true ones.
[[gnu::always_inline]] inline std::optional<TNose> NoseOf(long double angle) {
  if (!(std::fabs(angle) < 8)) return std::nullopt;
  constexpr double HalfPi1 = 0x1.921fb544p0, HalfPi2 = 0x1.0b4611a626331p-34;
  constexpr double S1 = -1.0 / 6, S2 = 1.0 / 120, S3 = -1.0 / 5040, S4 = 1.0 / 362880, S5 = -1.0 / 39916800,
                   S6 = 1.0 / 6227020800, S7 = -1.0 / 1307674368000;
  constexpr double C2 = 1.0 / 24, C3 = -1.0 / 720, C4 = 1.0 / 40320, C5 = -1.0 / 3628800, C6 = 1.0 / 479001600,
                   C7 = -1.0 / 87178291200, C8 = 1.0 / 20922789888000;
  const double a = static_cast<double>(angle);
  const int32_t quarters = static_cast<int32_t>(a * (2 / std::numbers::pi) + 8.5) - 8;  // nearest, |a| < 8
  const double r = (a - quarters * HalfPi1) - quarters * HalfPi2;
  const double z = r * r, z2 = z * z, z4 = z2 * z2;
  const double sinSeries = (S1 + S2 * z) + z2 * (S3 + S4 * z) + z4 * ((S5 + S6 * z) + z2 * S7);
  const double cosSeries = (C2 + C3 * z) + z2 * (C4 + C5 * z) + z4 * ((C6 + C7 * z) + z2 * C8);
  const double sin = r + r * z * sinSeries;
  const double cos = 1 - z / 2 + z2 * cosSeries;
  switch (quarters & 3) {
    case 0: return TNose{cos, sin};
    case 1: return TNose{-sin, cos};
    case 2: return TNose{-cos, -sin};
    default: return TNose{sin, -cos};
  }
}

enum class TTurn { None, Clockwise, Anticlockwise };

// The extended rule: turn unless the target lies exactly on the nose,
// clockwise when it lies at most half a turn clockwise of it.
TTurn TurnBy(long double relativeBearing) {
  if (relativeBearing == 0) return TTurn::None;
  return relativeBearing <= Pi ? TTurn::Clockwise : TTurn::Anticlockwise;
}

long double RelativeBearingOf(long double dx, long double dy, long double heading) {
  long double b = DirectionOf(dx, dy) - heading;
  if (b < 0) b += 2 * Pi;
  return b;
}

// The side of the nose (heading, 0 <= heading < 2*pi) the target (dx, dy)
// lies on is the sign of the cross product dy cos - dx sin = |d| sin(angle
// from the nose). With the nose within 2^-48 and the products' roundings,
// the double product lies within (|dx| + |dy|) 2^-47 of the true one; beyond
// 2^-40 times that, the angle lies more than 2^-41 from the nose and from
// dead astern, where the extended bearing (within some 2^-58 of the true
// angle) is on the same side. Closer, the extended rule decides.
TTurn TurnToward(int64_t dx, int64_t dy, long double heading, const std::optional<TNose>& nose) {
  if (nose && heading >= 0 && heading < 2 * Pi) {
    const double x = static_cast<double>(dx), y = static_cast<double>(dy);  // exact below 2^53
    const double cross = y * nose->Cos - x * nose->Sin;
    const double slack = (std::fabs(x) + std::fabs(y)) * 0x1p-40;
    if (cross > slack) return TTurn::Clockwise;
    if (cross < -slack) return TTurn::Anticlockwise;
  }
  return TurnBy(RelativeBearingOf(static_cast<long double>(dx), static_cast<long double>(dy), heading));
}

// The nose turned by the turn rate: its cosine and sine within 2^-45.8 of
// the turned heading's (four products of values within 2^-48, three
// roundings; the extended turn itself is off by some 2^-60).
TNose Turned(const TNose& nose, const TNose& rate, TTurn turn) {
  if (turn == TTurn::Clockwise)
    return {nose.Cos * rate.Cos - nose.Sin * rate.Sin, nose.Sin * rate.Cos + nose.Cos * rate.Sin};
  return {nose.Cos * rate.Cos + nose.Sin * rate.Sin, nose.Sin * rate.Cos - nose.Cos * rate.Sin};
}

// Round(c * moveCount * speed) for the extended cosine or sine c of the
// heading, from its double twin (within 2^-45.7 of c): the double sum lies
// within |moveCount * speed| 2^-45.5 of the extended one, so when it lies
// farther than 2^-40 times that from a half, both round to the same whole
// number. Closer, exact() gives c.
template <class Exact>
int64_t RoundedStride(const std::optional<TNose>& nose, double TNose::*part, double reach, int32_t moveCount,
                      long double speed, Exact exact) {
  if (nose) {
    const double v = (*nose).*part * reach;
    if (std::fabs(v) < 0x1p40) {
      const int64_t whole = static_cast<int64_t>(v);  // toward zero
      const double fraction = v - static_cast<double>(whole);  // exact
      if (std::fabs(std::fabs(fraction) - 0.5) > (std::fabs(reach) + 1) * 0x1p-40)
        return whole + (fraction > 0.5) - (fraction < -0.5);
    }
  }
  return Round(exact() * moveCount * speed);
}

}  // namespace

long double RelativeBearing(const TMotionRec& m) {
  return RelativeBearingOf(static_cast<long double>(m.DeltaX), static_cast<long double>(m.DeltaY), m.AimedFrom);
}

void StepMotion(const TMotionRec& src, int32_t moveCount, TPoint target, TMotionRec& out) {
  // Owners pass their own record as both: copy only from another.
  if (&out != &src) out = src;
  if (out.Travelled == MotionHalted || out.Travelled == MotionArrived) return;

  // Wraps like the 32-bit counter it is instead of overflowing.
  out.Travelled = static_cast<int32_t>(static_cast<int64_t>(out.Travelled) + Reach(out, moveCount));

  const bool straight = out.Mode == mmFixed || out.Mode == mmArrive || out.Mode == mmToward;
  int32_t nx = out.PosX;
  int32_t ny = out.PosY;
  if (straight) {
    const TPoint p = StraightStep(out);
    nx = p.x;
    ny = p.y;
  } else if (out.Mode == mmHoming) {
    const int64_t dx = static_cast<int64_t>(target.x) - out.PosX, dy = static_cast<int64_t>(target.y) - out.PosY;
    out.DeltaX = dx;
    out.DeltaY = dy;
    out.Aimed = true;
    // Copied as bytes: an extended store costs more than the rest of the line.
    std::memcpy(&out.AimedFrom, &out.Heading, sizeof out.Heading);
    std::optional<TNose> nose = NoseOf(out.Heading);
    const std::optional<TNose> rate = NoseOf(out.TurnRate);
    // The whole turn rate every step, so a homing object weaves about its aim.
    const TTurn turn = TurnToward(dx, dy, out.Heading, nose);
    if (turn != TTurn::None) {
      if (turn == TTurn::Clockwise)
        out.Heading += out.TurnRate;
      else
        out.Heading += 2 * Pi - out.TurnRate;
      if (out.Heading >= 2 * Pi) out.Heading -= 2 * Pi;
      nose = nose && rate ? std::optional(Turned(*nose, *rate, turn)) : std::nullopt;
    }
    SetHeadingDeg(out);
    const long double heading = out.Heading;
    const double reach = moveCount * static_cast<double>(out.Speed);
    nx = static_cast<int32_t>(out.PosX + RoundedStride(nose, &TNose::Cos, reach, moveCount, out.Speed,
                                                       [heading] { return CosSin(heading).Cos; }));
    ny = static_cast<int32_t>(out.PosY + RoundedStride(nose, &TNose::Sin, reach, moveCount, out.Speed,
                                                       [heading] { return CosSin(heading).Sin; }));
  } else {
    SetHeadingDeg(out);
  }

  if (out.Mode == mmArrive) {
    int32_t d = PointDistance(nx, ny, out.TargetX, out.TargetY);
    if (d > out.Remaining) {
      // Passed the point: end exactly on it.
      out.Travelled = MotionArrived;
      out.PosX = out.TargetX;
      out.PosY = out.TargetY;
      out.Remaining = 0;
      return;
    }
    out.Remaining = d;
  }
  out.PosX = nx;
  out.PosY = ny;
}

namespace {

using detail::FramesPerDegreeUpTo;

// The width of a frame of an n-frame strip, 360 / n, for the strips there are.
constexpr std::array<long double, FramesPerDegreeUpTo + 1> FrameWidths = [] {
  std::array<long double, FramesPerDegreeUpTo + 1> widths{};
  for (int32_t n = 1; n <= FramesPerDegreeUpTo; ++n) widths[n] = 360.0L / n;
  return widths;
}();

}  // namespace

namespace detail {

constexpr std::array<double, FramesPerDegreeUpTo + 1> FramesPerDegree = [] {
  std::array<double, FramesPerDegreeUpTo + 1> rates{};
  for (int32_t n = 1; n <= FramesPerDegreeUpTo; ++n) rates[n] = n / 360.0;
  return rates;
}();

int32_t ExtendedAngleToFrame(int32_t n, long double angle) {
  if (n == 0) return 0;
  if (angle == 0 || angle == 360) return 0;
  const long double width = n > 0 && n <= FramesPerDegreeUpTo ? FrameWidths[n] : 360.0L / n;
  int64_t i = Trunc(angle / width);
  return i < n ? static_cast<int32_t>(i) : 0;
}

}  // namespace detail

int32_t PointDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Differences in 64 bits so points far apart cannot overflow the test.
  int64_t dx = static_cast<int64_t>(x1) - x2;
  int64_t dy = static_cast<int64_t>(y1) - y2;
  if (std::llabs(dx) > 30000 || std::llabs(dy) > 30000) return 999999;
  int32_t sum = static_cast<int32_t>(dx * dx + dy * dy);
  // In double: the root of a whole number never lies within 1e-6 of a half, so
  // it rounds as the long-double root does, at a fraction of the cost; and with
  // no half to break, adding one and cutting off rounds it without the
  // library's call (the sum is below 2^31, the root exact to some 1e-11).
  return static_cast<int32_t>(std::sqrt(static_cast<double>(sum)) + 0.5);
}

int32_t AngleBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  long double angle = DirectionOf(static_cast<long double>(x2) - x1, static_cast<long double>(y2) - y1);
  // The degree factor taken whole, so exact diagonals give whole degrees (225, not 224.99...).
  return static_cast<int32_t>(Trunc(angle * (180 / Pi)));
}

int32_t AngleDiff(int32_t a, int32_t b) {
  int32_t u = 360 - a + b;
  int32_t v = 360 - b + a;
  int32_t w = std::abs(a - b);
  if (u < v && u < w) return u;
  if (v < u && v < w) return v;
  return w;
}

bool RectsTouch(const TRect& a, const TRect& b) {
  return a.Contains(b.Left, b.Top) || a.Contains(b.Right, b.Bottom) || a.Contains(b.Right, b.Top) ||
         a.Contains(b.Left, b.Bottom) || b.Contains(a.Left, a.Top) || b.Contains(a.Right, a.Bottom) ||
         b.Contains(a.Right, a.Top) || b.Contains(a.Left, a.Bottom);
}

}  // namespace sc
