#pragma once
// The scans' broad phase: every sprite's rectangle as the move pass left it,
// in 16-bit units of a few pixels, kept in blocks that a scan tests several
// at a time without touching the sprites themselves, a table for each sprite
// family, so a scan for one family tests that family's sprites alone. Each
// family's table is laid at the first scan for it in a move pass (families
// no scan asks for cost nothing) and updated after each sprite's own advance,
// the only place a sprite's rectangle changes once it has moved; so at any
// scan the table holds every known sprite's rectangle.
#include <cstdint>
#include <vector>

#include "platform/Graphics.h"

namespace sc {

class TSprite;

// Sets of sprite families, a bit for each of the families below 32; a set
// holds the higher ones only when it holds them all.
inline constexpr uint32_t AllFamilies = ~0u;
constexpr bool InFamilies(uint32_t families, uint8_t family) {
  return family < 32 ? (families >> family & 1u) != 0 : families == AllFamilies;
}

class TBoundsTable {
public:
  // families: each sprite's family, beside items.
  void Build(const std::vector<TSprite*>& items, const std::vector<uint8_t>& families);
  // After the sprite at index has advanced.
  void Update(int32_t index, const TSprite& s);
  // Stops answering until the next Build (the list was reordered under it).
  void Invalidate() { valid_ = false; }
  bool Valid() const { return valid_; }
  // How many sprites (the first ones of the list) the table knows.
  int32_t Count() const { return count_; }

  // The indices, ascending, of the known sprites of the given families whose
  // rectangle may meet r, in the first entries of out (the count returned; out
  // keeps room for all). Edges count as meeting and rectangles are taken
  // corner to corner either way round, so a caller's own test, strict or
  // not, never loses a sprite.
  size_t Near(const TRect& r, uint32_t families, std::vector<int32_t>& out);

private:
  static constexpr int32_t Lanes = 8;
  using TLanes = int16_t __attribute__((vector_size(Lanes * sizeof(int16_t))));
  // Pixels to units, rounding down and stopping at the ends of the 16-bit range: a
  // rectangle that meets another still meets it in units, so nothing is lost.
  static constexpr int32_t UnitShift = 2;
  static int16_t Unit(int64_t v);
  struct TBlock {
    TLanes MinX, MinY, MaxX, MaxY;
  };
  // One bit a lane, lane 0 lowest, set where the lane's test missed nothing.
  static uint32_t Meeting(TLanes miss);
  // The sprites of one family, in list order: slot k holds the sprite at Indices[k].
  struct TFamilyTable {
    std::vector<TBlock> Blocks;
    std::vector<int32_t> Indices;
    bool Laid = false;   // its rectangles are there
    void Set(int32_t slot, const TSprite& s);
  };

  void Lay(TFamilyTable& t);

  // The list the tables index and its families, while valid.
  const std::vector<TSprite*>* items_ = nullptr;
  const std::vector<uint8_t>* familyOf_ = nullptr;
  std::vector<TFamilyTable> tables_;  // by family
  std::vector<int32_t> slotOf_;       // by list index: where in its family's table a sprite's rectangle is
  int32_t count_ = 0;
  bool valid_ = false;
};

}  // namespace sc
