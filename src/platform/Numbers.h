#pragma once
// Rounding and the shared random generator every game rule draws from.
#include <cmath>
#include <cstdint>
#include <optional>

namespace sc {

// Round half to even, as the game's arithmetic expects: the FPU's own rounding
// (to nearest), stored straight to an integer. A cast would switch the FPU to
// truncation and back around every store, which costs more than the motion sums.
inline int64_t Round(long double v) {
#if defined(__x86_64__) || defined(__i386__)
  int64_t r;
  asm("fistpll %0" : "=m"(r) : "t"(v) : "st");
  return r;
#else
  return std::llrintl(v);
#endif
}
// Toward zero, as a cast would, by rounding to nearest and stepping back where
// that went past v: the cast switches the FPU to truncation and back.
inline int64_t Trunc(long double v) {
#if defined(__x86_64__) || defined(__i386__)
  const int64_t r = Round(v);
  // Too large to round (beyond 2^63, or 2^63 - 0.5 itself): as the cast does.
  if (r == INT64_MIN) return static_cast<int64_t>(v);
  const long double back = static_cast<long double>(r);  // exact
  if (v >= 0) return back > v ? r - 1 : r;
  return back < v ? r + 1 : r;
#else
  return static_cast<int64_t>(v);
#endif
}
// The same for a double, truncated without the FPU (sprite positions are doubles).
inline int64_t Trunc(double v) { return static_cast<int64_t>(v); }

// One generator for the whole program: seed = seed * 134775813 + 1 (mod 2^32).
extern uint32_t RandSeed;

// Uniform integer 0..n-1; Random(0) and negative n give 0.
inline int32_t Random(int32_t n) {
  RandSeed = RandSeed * 134775813u + 1u;
  if (n <= 0) return 0;
  return static_cast<int32_t>((static_cast<uint64_t>(RandSeed) * static_cast<uint32_t>(n)) >> 32);
}

// Uniform real in [0, 1).
inline double RandomReal() {
  RandSeed = RandSeed * 134775813u + 1u;
  return static_cast<double>(RandSeed) / 4294967296.0;
}

// Seeds the generator from the clock, or with the fixed seed when one is set.
void Randomize();
// Runs that must repeat (the simulator) fix the seed every Randomize() sets; nullopt returns to the clock.
void SetFixedSeed(std::optional<uint32_t> seed);

}  // namespace sc
