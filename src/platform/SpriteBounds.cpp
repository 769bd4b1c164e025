#include "platform/SpriteBounds.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Sprites.h"

namespace sc {

int16_t TBoundsTable::Unit(int64_t v) {
  return static_cast<int16_t>(std::clamp<int64_t>(v >> UnitShift, INT16_MIN, INT16_MAX));
}

// In line: every sprite of a laid table is asked for it about twice a move pass.
[[gnu::always_inline]] inline TBoundsTable::TEdges TBoundsTable::EdgesOf(const TSprite& s) {
  // The sprite's rectangle as BoundsOf gives it, its far edges taken unclamped.
  int64_t x = static_cast<int32_t>(Trunc(s.X)), y = static_cast<int32_t>(Trunc(s.Y));
  int64_t x2 = x + s.Width, y2 = y + s.Height;
  // Drawn back from its corner: put the edges in order.
  if (s.Width < 0) std::swap(x, x2);
  if (s.Height < 0) std::swap(y, y2);
#if defined(__SSE2__)
  // A 32-bit position plus a 32-bit size, in units, still fits 32 bits; the
  // four edges are then taken to 16 bits at once, saturating as Unit does.
  const __m128i units = _mm_set_epi32(static_cast<int32_t>(y2 >> UnitShift), static_cast<int32_t>(x2 >> UnitShift),
                                      static_cast<int32_t>(y >> UnitShift), static_cast<int32_t>(x >> UnitShift));
  TEdges e;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&e), _mm_packs_epi32(units, units));
  return e;
#else
  return {Unit(x), Unit(y), Unit(x2), Unit(y2)};
#endif
}

[[gnu::always_inline]] inline void TBoundsTable::TFamilyTable::Take(int32_t slot, const TEdges& e) {
  TSlot& s = Slots[static_cast<size_t>(slot)];
  s.Edges = e;
#if defined(__SSE2__)
  // Both rectangles' corners in 32-bit lanes: (square's top left, its top
  // left, square's bottom right, its bottom right); the reach past the
  // square's top left and bottom right at once, saturating at 16 bits.
  const __m128i corners = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&s.Square)),
                                             _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&e)));
  const __m128i past = _mm_subs_epi16(_mm_shuffle_epi32(corners, _MM_SHUFFLE(0, 0, 3, 0)),
                                      _mm_shuffle_epi32(corners, _MM_SHUFFLE(0, 0, 2, 1)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&Spill),
                   _mm_max_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&Spill)), past));
#else
  auto widen = [](int16_t& spill, int32_t past) {
    spill = static_cast<int16_t>(std::clamp<int32_t>(std::max<int32_t>(spill, past), INT16_MIN, INT16_MAX));
  };
  widen(Spill.Left, s.Square.MinX - e.MinX);
  widen(Spill.Top, s.Square.MinY - e.MinY);
  widen(Spill.Right, e.MaxX - s.Square.MaxX);
  widen(Spill.Bottom, e.MaxY - s.Square.MaxY);
#endif
}

void TBoundsTable::Build(const std::vector<TSprite*>& items, const std::vector<uint8_t>& families) {
  count_ = static_cast<int32_t>(items.size());
  items_ = &items;
  familyOf_ = &families;
  for (TFamilyTable& t : tables_) t.Laid = false;
  for (uint8_t family : presentFamilies_) present_[family] = false;
  presentFamilies_.clear();
  presentUpTo_ = 0;
  valid_ = true;
}

const std::vector<uint8_t>& TBoundsTable::PresentFamilies() {
  for (; presentUpTo_ < count_; ++presentUpTo_) {
    const uint8_t family = (*familyOf_)[static_cast<size_t>(presentUpTo_)];
    if (!present_[family]) presentFamilies_.push_back(family);
    present_[family] = true;
  }
  return presentFamilies_;
}

[[gnu::always_inline]] inline void TBoundsTable::TFamilyTable::Place(int32_t slot, const TEdges& e) {
  const int32_t column = e.MinX >> CellShift, row = e.MinY >> CellShift;
  int32_t& first = FirstOfCell[static_cast<size_t>(((row & RowMask) << ColumnShift) | (column & ColumnMask))];
  TSlot& s = Slots[static_cast<size_t>(slot)];
#if defined(__SSE2__)
  // The top left corner's low bits cleared, and the far corner a cell's span on.
  const __m128i corner = _mm_and_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&e)), _mm_set1_epi16(-CellSpan));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&s.Square),
                   _mm_unpacklo_epi32(corner, _mm_add_epi16(corner, _mm_set1_epi16(CellSpan - 1))));
#else
  const auto left = static_cast<int16_t>(e.MinX & -CellSpan), top = static_cast<int16_t>(e.MinY & -CellSpan);
  s.Square = {left, top, static_cast<int16_t>(left + (CellSpan - 1)), static_cast<int16_t>(top + (CellSpan - 1))};
#endif
  s.Next = first;
  first = slot;
  Take(slot, e);
}

void TBoundsTable::Lay(uint8_t family, TFamilyTable& t, int32_t advanced) {
  // The family's sprites in list order, gathered where there is room for the whole list.
  if (members_.size() < static_cast<size_t>(count_)) members_.resize(static_cast<size_t>(count_));
  int32_t* member = members_.data();
  const uint8_t* of = familyOf_->data();
  int32_t i = 0;
#if defined(__SSE2__)
  // Sixteen tags at a time: most of the list is of other families.
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(family));
  for (; i + 16 <= count_; i += 16) {
    const __m128i tags = _mm_loadu_si128(reinterpret_cast<const __m128i*>(of + i));
    for (auto found = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(tags, wanted))); found != 0;
         found &= found - 1)
      *member++ = i + __builtin_ctz(found);
  }
#endif
  for (; i < count_; ++i)
    if (of[i] == family) *member++ = i;
  const auto n = static_cast<int32_t>(member - members_.data());
  t.Indices.assign(members_.data(), member);

  // As many cells as the budget allows, a power of two.
  int32_t cellBits = 0;
  while (cellBits < 24 && int64_t{2} << cellBits <= int64_t{CellsPerSprite} * n) ++cellBits;
  t.ColumnShift = (cellBits + 1) / 2;
  t.ColumnMask = (1 << t.ColumnShift) - 1;
  t.RowMask = (1 << (cellBits / 2)) - 1;
  t.FirstOfCell.assign(size_t{1} << cellBits, -1);
  t.Slots.resize(static_cast<size_t>(n));
  t.Spill = {};
  // From the last to the first, each put first in its cell's list, so the scans' hits come nearly in order.
  // The sprites lie all over the heap: ask for the next ones' fields early.
  constexpr int32_t Ahead = 16;
  const std::vector<TSprite*>& items = *items_;
  for (int32_t k = n - 1; k >= 0; --k) {
    if (k >= Ahead) __builtin_prefetch(items[static_cast<size_t>(t.Indices[static_cast<size_t>(k - Ahead)])]);
    t.Place(k, EdgesOf(*items[static_cast<size_t>(t.Indices[static_cast<size_t>(k)])]));
  }
  // Those that have had their advance are there as it left them.
  t.CaughtUp = static_cast<int32_t>(std::lower_bound(t.Indices.begin(), t.Indices.end(), advanced) - t.Indices.begin());
  t.Laid = true;
}

void TBoundsTable::TakeIn(int32_t placed) {
  const std::vector<TSprite*>& items = *items_;
  for (; count_ < placed; ++count_) {
    const uint8_t family = (*familyOf_)[static_cast<size_t>(count_)];
    if (family >= tables_.size() || !tables_[family].Laid) continue;
    TFamilyTable& t = tables_[family];
    const auto slot = static_cast<int32_t>(t.Slots.size());
    t.Slots.emplace_back();
    t.Indices.push_back(count_);
    t.Place(slot, EdgesOf(*items[static_cast<size_t>(count_)]));
  }
}

void TBoundsTable::CatchUp(int32_t advanced) {
  const std::vector<TSprite*>& items = *items_;
  for (TFamilyTable& t : tables_) {
    if (!t.Laid) continue;
    const auto n = static_cast<int32_t>(t.Indices.size());
    int32_t k = t.CaughtUp;
    for (; k < n && t.Indices[static_cast<size_t>(k)] < advanced; ++k)
      t.Take(k, EdgesOf(*items[static_cast<size_t>(t.Indices[static_cast<size_t>(k)])]));
    t.CaughtUp = k;
  }
}

[[gnu::always_inline]] inline int32_t TBoundsTable::TFamilyTable::MeetInCell(int32_t cell, const TEdges& q, int32_t* hit) const {
  int32_t* const start = hit;
  for (int32_t k = FirstOfCell[static_cast<size_t>(cell)]; k >= 0; k = Slots[static_cast<size_t>(k)].Next)
    if (Slots[static_cast<size_t>(k)].Edges.Meets(q)) *hit++ = Indices[static_cast<size_t>(k)];
  return static_cast<int32_t>(hit - start);
}

int32_t TBoundsTable::TFamilyTable::MeetInAll(const TEdges& q, int32_t* hit) const {
  int32_t* const start = hit;
  for (size_t k = 0; k < Slots.size(); ++k)
    if (Slots[k].Edges.Meets(q)) *hit++ = Indices[k];
  return static_cast<int32_t>(hit - start);
}

size_t TBoundsTable::Near(const TRect& r, uint32_t families, int32_t advanced, int32_t placed,
                          std::vector<int32_t>& out) {
  TakeIn(placed);
  CatchUp(advanced);
  // Room for every known sprite, kept from scan to scan so nothing is cleared or checked per hit.
  if (out.size() < static_cast<size_t>(count_)) out.resize(static_cast<size_t>(count_));
  int32_t* hit = out.data();
  const TEdges q{Unit(std::min(r.Left, r.Right)), Unit(std::min(r.Top, r.Bottom)), Unit(std::max(r.Left, r.Right)),
                 Unit(std::max(r.Top, r.Bottom))};
  auto meetFamily = [&](uint8_t family) {
    if (family >= tables_.size()) tables_.resize(family + 1u);
    TFamilyTable& t = tables_[family];
    if (!t.Laid) Lay(family, t, advanced);
    if (t.Indices.empty()) return;
    // The squares whose sprites, as far as any reaches past its own, may meet the rectangle.
    const int32_t columns = t.ColumnMask + 1, rows = t.RowMask + 1;
    const TSpill& spill = t.Spill;
    int32_t column0 = (q.MinX - spill.Right) >> CellShift, column1 = (q.MaxX + spill.Left) >> CellShift;
    int32_t row0 = (q.MinY - spill.Bottom) >> CellShift, row1 = (q.MaxY + spill.Top) >> CellShift;
    if ((column1 - column0 >= columns && row1 - row0 >= rows) || spill.Boundless()) {
      // They cover the whole grid.
      hit += t.MeetInAll(q, hit);
      return;
    }
    column1 = std::min(column1, column0 + columns - 1);
    row1 = std::min(row1, row0 + rows - 1);
    for (int32_t row = row0; row <= row1; ++row) {
      const int32_t rowStart = (row & t.RowMask) << t.ColumnShift;
      for (int32_t column = column0; column <= column1; ++column) {
        hit += t.MeetInCell(rowStart | (column & t.ColumnMask), q, hit);
      }
    }
  };
  if (families == AllFamilies) {
    for (uint8_t family : PresentFamilies()) meetFamily(family);
  } else {
    for (uint32_t left = families; left != 0; left &= left - 1) meetFamily(static_cast<uint8_t>(__builtin_ctz(left)));
  }
  // Cells and families come one after another.
  if (hit - out.data() > 1) std::sort(out.data(), hit);
  return static_cast<size_t>(hit - out.data());
}

}  // namespace sc
