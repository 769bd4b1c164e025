#pragma once
// The launcher's choices that the game reads while it runs.
#include <cstdint>

namespace sc {

struct TLauncherState {
  bool FirstRun = true;
  uint8_t Difficulty = 0;  // 0 easy, 1 standard, 2 real
  bool UseEightBit = true;
  bool UseFullScreen = true;
};

// The one set of choices: the launcher fills it, the game reads it.
TLauncherState& Launcher();

}  // namespace sc
