#pragma once
// The game's version, set once in the top CMakeLists.txt (project VERSION).

namespace sc {

inline constexpr char GameVersion[] = STORMCREST_VERSION;

}  // namespace sc
