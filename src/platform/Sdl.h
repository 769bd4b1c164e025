#pragma once
// SDL start-up shared by the window, sound and input parts.
#include <cstdint>

namespace sc {

// Initialises the named SDL subsystems once; returns false when they are unavailable.
bool EnsureSdl(uint32_t subsystems);

// SDL key to virtual key; 0 when the key has none.
int32_t VirtualKeyOfSdl(int32_t sdlKeycode, int32_t sdlScancode);

}  // namespace sc
