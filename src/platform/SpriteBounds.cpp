#include "platform/SpriteBounds.h"

#include <algorithm>
#include <cstring>

#include "platform/Sprites.h"

namespace sc {

void TBoundsTable::Set(int32_t index, const TRect& r) {
  TBlock& b = blocks_[static_cast<size_t>(index / Lanes)];
  int32_t lane = index % Lanes;
  b.MinX[lane] = std::min(r.Left, r.Right);
  b.MinY[lane] = std::min(r.Top, r.Bottom);
  b.MaxX[lane] = std::max(r.Left, r.Right);
  b.MaxY[lane] = std::max(r.Top, r.Bottom);
}

void TBoundsTable::Build(const std::vector<TSprite*>& items) {
  count_ = static_cast<int32_t>(items.size());
  blocks_.resize(static_cast<size_t>((count_ + Lanes - 1) / Lanes));
  for (int32_t i = 0; i < count_; ++i) Set(i, items[static_cast<size_t>(i)]->BoundsOf());
  valid_ = true;
}

void TBoundsTable::Update(int32_t index, const TSprite& s) {
  if (valid_ && index < count_) Set(index, s.BoundsOf());
}

void TBoundsTable::Near(const TRect& r, std::vector<int32_t>& out) const {
  out.clear();
  const TLanes minX = TLanes{} + std::min(r.Left, r.Right), maxX = TLanes{} + std::max(r.Left, r.Right);
  const TLanes minY = TLanes{} + std::min(r.Top, r.Bottom), maxY = TLanes{} + std::max(r.Top, r.Bottom);
  for (size_t b = 0; b < blocks_.size(); ++b) {
    const TBlock& k = blocks_[b];
    TLanes meet = (k.MinX <= maxX) & (minX <= k.MaxX) & (k.MinY <= maxY) & (minY <= k.MaxY);
    uint64_t words[Lanes / 2];
    std::memcpy(words, &meet, sizeof words);
    uint64_t any = 0;
    for (uint64_t w : words) any |= w;
    if (any == 0) continue;
    for (int32_t lane = 0; lane < Lanes; ++lane) {
      int32_t index = static_cast<int32_t>(b) * Lanes + lane;
      // The last block's spare lanes hold whatever was there before.
      if (meet[lane] && index < count_) out.push_back(index);
    }
  }
}

}  // namespace sc
