/*
 * Narrows a collision scan to the sprites near a rectangle by filing list indices under grid
 * cells. Build empties the cells in use and enters the colliding sprites; Update then moves a
 * sprite between cells only once it has left its widened rectangle. Near returns candidates, not
 * hits, and does not look at the valid flag, so a caller checks Valid first and tests the
 * rectangles itself.
 */
#include "platform/SpriteGrid.h"

#include <algorithm>

#include "platform/Sprites.h"

namespace sc {

namespace {

// Divides rounding down, then clamps to the grid. With cells of 256 from -2048, coordinate 1000
// gives 3048 / 256 = 11, while -2100 gives -1 and so lands in edge cell 0.
int32_t CellIndex(int64_t coordinate, int32_t cellSize, int32_t origin, int32_t side) {
  int64_t c = coordinate - origin;
  c = c < 0 ? -((-c + cellSize - 1) / cellSize) : c / cellSize;
  return static_cast<int32_t>(std::clamp<int64_t>(c, 0, side - 1));
}

bool Inside(const TRect& inner, const TRect& outer) {
  return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}

}  // namespace

TSpriteGrid::TSpriteGrid() : cells_(static_cast<size_t>(Side) * Side) {}

TSpriteGrid::TCells TSpriteGrid::CellsOf(const TRect& r) {
  int64_t l = std::min(r.Left, r.Right), rr = std::max(r.Left, r.Right);
  int64_t t = std::min(r.Top, r.Bottom), b = std::max(r.Top, r.Bottom);
  return {CellIndex(l, CellSize, Origin, Side), CellIndex(t, CellSize, Origin, Side),
          CellIndex(rr, CellSize, Origin, Side), CellIndex(b, CellSize, Origin, Side)};
}

void TSpriteGrid::Build(const std::vector<TSprite*>& items) {
  // Only cells noted as used are emptied, which spares a walk over all 192 x 192. A cell noted
  // twice is merely cleared twice.
  for (int32_t c : used_) cells_[c].clear();
  used_.clear();
  entered_.resize(items.size());
  in_.assign(items.size(), false);
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->Collisioned) Enter(static_cast<int32_t>(i), items[i]->BoundsOf());
  valid_ = true;
}

void TSpriteGrid::Enter(int32_t index, const TRect& bounds) {
  // The sum is taken in 64 bits and clamped, so a rectangle near the integer limits does not
  // overflow.
  auto widen = [](int32_t v, int32_t by) { return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + by, INT32_MIN, INT32_MAX)); };
  TRect wide{widen(bounds.Left, -Margin), widen(bounds.Top, -Margin), widen(bounds.Right, Margin),
             widen(bounds.Bottom, Margin)};
  entered_[index] = wide;
  in_[index] = true;
  TCells c = CellsOf(wide);
  for (int32_t y = c.y0; y <= c.y1; ++y)
    for (int32_t x = c.x0; x <= c.x1; ++x) {
      std::vector<int32_t>& cell = Cell(x, y);
      if (cell.empty()) used_.push_back(y * Side + x);
      cell.push_back(index);
    }
}

void TSpriteGrid::Leave(int32_t index) {
  // The stored rectangle leads back to exactly the cells Enter filled, so the find below succeeds;
  // Leave must therefore run before Enter overwrites it.
  TCells c = CellsOf(entered_[index]);
  for (int32_t y = c.y0; y <= c.y1; ++y)
    for (int32_t x = c.x0; x <= c.x1; ++x) {
      std::vector<int32_t>& cell = Cell(x, y);
      cell.erase(std::find(cell.begin(), cell.end(), index));
    }
}

void TSpriteGrid::Update(int32_t index, const TSprite& s) {
  // Sprites added since Build have indices past the count and stay unknown to the grid.
  if (!valid_ || index >= Count()) return;
  if (!in_[index]) {
    if (s.Collisioned) Enter(index, s.BoundsOf());
    return;
  }
  TRect bounds = s.BoundsOf();
  if (Inside(bounds, entered_[index])) return;
  Leave(index);
  Enter(index, bounds);
}

void TSpriteGrid::Near(const TRect& r, std::vector<int32_t>& out) const {
  out.clear();
  TCells c = CellsOf(r);
  for (int32_t y = c.y0; y <= c.y1; ++y)
    for (int32_t x = c.x0; x <= c.x1; ++x) {
      const std::vector<int32_t>& cell = cells_[static_cast<size_t>(y) * Side + x];
      out.insert(out.end(), cell.begin(), cell.end());
    }
  // A sprite spanning several cells is gathered several times; sorting restores list order and
  // brings the duplicates together for unique.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace sc
