/*
 * Holds the one context pointer behind Game() and the rule for scoring a lost unit.
 */
#include "world/WorldContext.h"

#include <stdexcept>

namespace sc {

namespace detail {
TWorldContext* WorldContext = nullptr;
void NoWorldContext() { throw std::logic_error("the world has no game context"); }
}  // namespace detail

int32_t CreditScore(int32_t score, uint8_t victimSide, int32_t points) {
  if (victimSide != PlayerSide) return score + points;
  // Score 30 less 50 points would be -20, returned as 0.
  score -= points;
  return score < 0 ? 0 : score;
}

void SetWorldContext(TWorldContext* context) { detail::WorldContext = context; }

}  // namespace sc
