#pragma once
// The scans' broad phase: every sprite's rectangle as the move pass left it,
// in 16-bit units of a few pixels, kept in blocks that a scan tests several
// at a time without touching the sprites themselves. Laid at the start of a
// move pass and updated after each sprite's own advance, the only place a
// sprite's rectangle changes once it has moved; so at any scan the table
// holds every known sprite's rectangle.
#include <cstdint>
#include <vector>

#include "platform/Graphics.h"

namespace sc {

class TSprite;

class TBoundsTable {
public:
  void Build(const std::vector<TSprite*>& items);
  // After the sprite at index has advanced.
  void Update(int32_t index, const TSprite& s);
  // Stops answering until the next Build (the list was reordered under it).
  void Invalidate() { valid_ = false; }
  bool Valid() const { return valid_; }
  // How many sprites (the first ones of the list) the table knows.
  int32_t Count() const { return count_; }

  // The indices, ascending, of the known sprites whose rectangle may meet r,
  // in the first entries of out (the count returned; out keeps room for all).
  // Edges count as meeting and rectangles are taken corner to corner either
  // way round, so a caller's own test, strict or not, never loses a sprite.
  size_t Near(const TRect& r, std::vector<int32_t>& out) const;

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
  void Set(int32_t index, const TSprite& s);
  // One bit a lane, lane 0 lowest, set where the lane's test missed nothing.
  static uint32_t Meeting(TLanes miss);

  std::vector<TBlock> blocks_;
  int32_t count_ = 0;
  bool valid_ = false;
};

}  // namespace sc
