#include "platform/SpriteBounds.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Sprites.h"

namespace sc {

int16_t TBoundsTable::Unit(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v >> UnitShift, INT16_MIN, INT16_MAX));
}

void TBoundsTable::TFamilyTable::Set(int32_t index, const TSprite& s) {
  // The sprite's rectangle as BoundsOf gives it, its far edges taken unclamped.
  int64_t x = static_cast<int32_t>(Trunc(s.X)), y = static_cast<int32_t>(Trunc(s.Y));
  int64_t x2 = x + s.Width, y2 = y + s.Height;
  TBlock& b = Blocks[static_cast<uint32_t>(index) / Lanes];
  const uint32_t lane = static_cast<uint32_t>(index) % Lanes;
#if defined(__SSE2__)
  // A 32-bit position plus a 32-bit size, in units, still fits 32 bits; the
  // four edges are then taken to 16 bits at once, saturating as Unit does.
  const __m128i units = _mm_set_epi32(static_cast<int32_t>(std::max(y, y2) >> UnitShift),
                                      static_cast<int32_t>(std::max(x, x2) >> UnitShift),
                                      static_cast<int32_t>(std::min(y, y2) >> UnitShift),
                                      static_cast<int32_t>(std::min(x, x2) >> UnitShift));
  const __m128i edges = _mm_packs_epi32(units, units);
  b.MinX[lane] = static_cast<int16_t>(_mm_extract_epi16(edges, 0));
  b.MinY[lane] = static_cast<int16_t>(_mm_extract_epi16(edges, 1));
  b.MaxX[lane] = static_cast<int16_t>(_mm_extract_epi16(edges, 2));
  b.MaxY[lane] = static_cast<int16_t>(_mm_extract_epi16(edges, 3));
#else
  b.MinX[lane] = Unit(std::min(x, x2));
  b.MinY[lane] = Unit(std::min(y, y2));
  b.MaxX[lane] = Unit(std::max(x, x2));
  b.MaxY[lane] = Unit(std::max(y, y2));
#endif
}

void TBoundsTable::Build(const std::vector<TSprite*>& items, const std::vector<uint8_t>& families) {
  count_ = static_cast<int32_t>(items.size());
  familyOf_ = &families;
  slotOf_.resize(items.size());
  // Each table sized first, then filled in list order.
  std::array<int32_t, 256> counts{};
  for (uint8_t f : families) ++counts[f];
  for (size_t f = 0; f < counts.size(); ++f) {
    if (counts[f] == 0 && f >= tables_.size()) continue;
    if (f >= tables_.size()) tables_.resize(f + 1);
    TFamilyTable& t = tables_[f];
    t.Indices.resize(static_cast<size_t>(counts[f]));
    t.Blocks.resize(static_cast<size_t>((counts[f] + Lanes - 1) / Lanes));
    t.Laid = false;
    counts[f] = 0;
  }
  for (int32_t i = 0; i < count_; ++i) {
    const uint8_t f = families[static_cast<size_t>(i)];
    const int32_t slot = counts[f]++;
    tables_[f].Indices[static_cast<size_t>(slot)] = i;
    slotOf_[static_cast<size_t>(i)] = slot;
  }
  items_ = &items;
  valid_ = true;
}

void TBoundsTable::Lay(TFamilyTable& t) {
  // The sprites lie all over the heap: ask for the next ones' fields early.
  constexpr size_t Ahead = 16;
  const std::vector<TSprite*>& items = *items_;
  const size_t count = t.Indices.size();
  for (size_t slot = 0; slot < count; ++slot) {
    if (slot + Ahead < count) __builtin_prefetch(items[static_cast<size_t>(t.Indices[slot + Ahead])]);
    t.Set(static_cast<int32_t>(slot), *items[static_cast<size_t>(t.Indices[slot])]);
  }
  t.Laid = true;
}

void TBoundsTable::Update(int32_t index, const TSprite& s) {
  if (!valid_ || index >= count_) return;
  TFamilyTable& t = tables_[(*familyOf_)[static_cast<size_t>(index)]];
  if (t.Laid) t.Set(slotOf_[static_cast<size_t>(index)], s);
}

uint32_t TBoundsTable::Meeting(TLanes miss) {
#if defined(__SSE2__)
  const __m128i lanes = reinterpret_cast<__m128i>(miss);
  return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(lanes, lanes))) & 0xffu;
#else
  uint32_t meets = 0;
  for (int32_t lane = 0; lane < Lanes; ++lane) meets |= static_cast<uint32_t>(miss[lane] == 0) << lane;
  return meets;
#endif
}

size_t TBoundsTable::Near(const TRect& r, uint32_t families, std::vector<int32_t>& out) {
  // Room for every known sprite, kept from scan to scan so nothing is cleared or checked per hit.
  if (out.size() < static_cast<size_t>(count_)) out.resize(static_cast<size_t>(count_));
  int32_t* hit = out.data();
  const TLanes minX = TLanes{} + Unit(std::min(r.Left, r.Right)), maxX = TLanes{} + Unit(std::max(r.Left, r.Right));
  const TLanes minY = TLanes{} + Unit(std::min(r.Top, r.Bottom)), maxY = TLanes{} + Unit(std::max(r.Top, r.Bottom));
  int32_t tablesMet = 0;
  for (size_t f = 0; f < tables_.size(); ++f) {
    if (!InFamilies(families, static_cast<uint8_t>(f))) continue;
    TFamilyTable& t = tables_[f];
    if (!t.Laid) Lay(t);
    const auto count = static_cast<int32_t>(t.Indices.size());
    int32_t* const start = hit;
    for (int32_t first = 0; first < count; first += Lanes) {
      const TBlock& k = t.Blocks[static_cast<size_t>(first / Lanes)];
      uint32_t meets = Meeting((k.MinX > maxX) | (minX > k.MaxX) | (k.MinY > maxY) | (minY > k.MaxY));
      if (meets == 0) continue;
      // The last block's spare lanes hold whatever was there before.
      if (count - first < Lanes) meets &= (1u << (count - first)) - 1;
      for (; meets != 0; meets &= meets - 1) *hit++ = t.Indices[static_cast<size_t>(first + __builtin_ctz(meets))];
    }
    tablesMet += hit != start;
  }
  // Each table's sprites come in list order; those of several tables are put in it.
  if (tablesMet > 1) std::sort(out.data(), hit);
  return static_cast<size_t>(hit - out.data());
}

}  // namespace sc
