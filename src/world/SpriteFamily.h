#pragma once
// Which of the game's sprite classes a sprite is, read from its family tag:
// the world's scans look at every sprite every frame, and dynamic_cast on
// that many costs more than the scans themselves.
#include <cstdint>

#include "platform/Sprites.h"

namespace sc {

enum TSpriteFamily : uint8_t { sfOther = 0, sfFighter, sfNoFighter, sfTama };

constexpr uint32_t FamilyBit(TSpriteFamily f) { return 1u << f; }
// Fighters and every other unit: what rounds, rockets and blasts strike.
inline constexpr uint32_t UnitFamilies = FamilyBit(sfFighter) | FamilyBit(sfNoFighter);

// The sprite as T when it is one (T names its families in InFamily), else nullptr.
template <class T>
T* As(TSprite* s) {
  return s && T::InFamily(s->Family()) ? static_cast<T*>(s) : nullptr;
}
template <class T>
const T* As(const TSprite* s) {
  return s && T::InFamily(s->Family()) ? static_cast<const T*>(s) : nullptr;
}
// The same for the sprite at index i of a world, told from the engine's copy
// of the families: a pass looking for one family visits none of the others.
template <class T>
T* AsAt(TSpriteEngine& world, int32_t i) {
  return T::InFamily(world.FamilyAt(i)) ? static_cast<T*>(world[i]) : nullptr;
}

}  // namespace sc
