/*
 * Holds the state of the shared random generator and seeds it from the fixed seed while one is
 * set, otherwise from the clock's milliseconds cut to 32 bits.
 */
#include "platform/Numbers.h"

#include <chrono>

namespace sc {

uint32_t RandSeed = 0;

namespace {
std::optional<uint32_t> fixedSeed;
}  // namespace

void SetFixedSeed(std::optional<uint32_t> seed) { fixedSeed = seed; }

void Randomize() {
  if (fixedSeed) {
    RandSeed = *fixedSeed;
    return;
  }
  auto now = std::chrono::system_clock::now().time_since_epoch();
  RandSeed = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace sc
