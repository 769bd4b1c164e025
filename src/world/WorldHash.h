#pragma once
// A hash of the whole world in one frame: flights compared frame by frame
// (recordings played back, the stress trace) agree on it or have drifted.
#include <cstdint>
#include <cstring>

#include "platform/Numbers.h"
#include "platform/Sprites.h"
#include "world/CombatUnit.h"

namespace sc {

// Every sprite's place, size, state and, for fighting units, hit points and
// heading, in list order; then the score and the random generator's state.
inline uint64_t WorldHash(TSpriteEngine& world, int32_t score) {
  uint64_t h = 1469598103934665603ULL;
  auto add = [&](const auto& v) {
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ULL;
  };
  for (int32_t i = 0; i < world.Count(); ++i) {
    TSprite& s = *world[i];
    add(s.Family());
    add(s.X);
    add(s.Y);
    add(s.Width);
    add(s.Height);
    add(s.Visible);
    add(s.Deaded());
    add(s.Z());
    if (auto* u = As<TCombatUnit>(&s)) {
      add(u->HitPoints);
      add(u->HeadingDeg);
    }
  }
  add(score);
  add(RandSeed);
  return h;
}

}  // namespace sc
