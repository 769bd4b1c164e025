/*
 * Holds the single launcher state, built on the first call.
 */
#include "launcher/LauncherState.h"

namespace sc {

TLauncherState& Launcher() {
  static TLauncherState state;
  return state;
}

}  // namespace sc
