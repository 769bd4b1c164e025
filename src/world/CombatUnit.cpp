/*
 * Derives a unit's whole-pixel centre from its position; odd sizes halve downward.
 */
#include "world/CombatUnit.h"

#include "platform/Numbers.h"

namespace sc {

void TCombatUnit::RefreshCentre() {
  CentreX = static_cast<int32_t>(Round(X)) + Width / 2;
  CentreY = static_cast<int32_t>(Round(Y)) + Height / 2;
}

}  // namespace sc
