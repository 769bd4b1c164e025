#include "platform/SpriteBounds.h"

#include <algorithm>
#include <cstring>

#include "platform/Sprites.h"

namespace sc {

int16_t TBoundsTable::Unit(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v >> UnitShift, INT16_MIN, INT16_MAX));
}

void TBoundsTable::Set(int32_t index, const TSprite& s) {
  // The sprite's rectangle as BoundsOf gives it, its far edges taken unclamped.
  int64_t x = static_cast<int32_t>(Trunc(s.X)), y = static_cast<int32_t>(Trunc(s.Y));
  int64_t x2 = x + s.Width, y2 = y + s.Height;
  TBlock& b = blocks_[static_cast<size_t>(index / Lanes)];
  int32_t lane = index % Lanes;
  b.MinX[lane] = Unit(std::min(x, x2));
  b.MinY[lane] = Unit(std::min(y, y2));
  b.MaxX[lane] = Unit(std::max(x, x2));
  b.MaxY[lane] = Unit(std::max(y, y2));
}

void TBoundsTable::Build(const std::vector<TSprite*>& items) {
  count_ = static_cast<int32_t>(items.size());
  blocks_.resize(static_cast<size_t>((count_ + Lanes - 1) / Lanes));
  // The sprites lie all over the heap: ask for the next ones' fields early.
  constexpr int32_t Ahead = 16;
  for (int32_t i = 0; i < count_; ++i) {
    if (i + Ahead < count_) __builtin_prefetch(items[static_cast<size_t>(i + Ahead)]);
    Set(i, *items[static_cast<size_t>(i)]);
  }
  valid_ = true;
}

void TBoundsTable::Update(int32_t index, const TSprite& s) {
  if (valid_ && index < count_) Set(index, s);
}

void TBoundsTable::Near(const TRect& r, std::vector<int32_t>& out) const {
  out.clear();
  const TLanes minX = TLanes{} + Unit(std::min(r.Left, r.Right)), maxX = TLanes{} + Unit(std::max(r.Left, r.Right));
  const TLanes minY = TLanes{} + Unit(std::min(r.Top, r.Bottom)), maxY = TLanes{} + Unit(std::max(r.Top, r.Bottom));
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const TBlock& k = blocks_[b];
    TLanes miss = (k.MinX > maxX) | (minX > k.MaxX) | (k.MinY > maxY) | (minY > k.MaxY);
    uint64_t words[2];
    std::memcpy(words, &miss, sizeof words);
    if ((words[0] & words[1]) == ~uint64_t{0}) continue;
    for (int32_t lane = 0; lane < Lanes; ++lane) {
      int32_t index = static_cast<int32_t>(b) * Lanes + lane;
      // The last block's spare lanes hold whatever was there before.
      if (!miss[lane] && index < count_) out.push_back(index);
    }
  }
}

}  // namespace sc
