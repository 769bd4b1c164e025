#pragma once
// The collision scans' broad phase: a grid of square cells over the world,
// each listing the colliding sprites (by list index) whose rectangle, widened
// by a margin, meets it. Laid at the start of a move pass; a sprite that leaves
// its widened rectangle during its advance is entered anew, so at any scan
// every sprite's rectangle lies inside the one it is entered with.
#include <cstdint>
#include <vector>

#include "platform/Graphics.h"

namespace sc {

class TSprite;

class TSpriteGrid {
public:
  TSpriteGrid();

  void Build(const std::vector<TSprite*>& items);
  // After the sprite at index has advanced: enters it anew when it has left its widened rectangle.
  void Update(int32_t index, const TSprite& s);
  // Stops answering until the next Build (the list was reordered under it).
  void Invalidate() { valid_ = false; }
  bool Valid() const { return valid_; }
  // How many sprites (the first ones of the list) the grid knows.
  int32_t Count() const { return static_cast<int32_t>(entered_.size()); }

  // The indices of the known sprites entered in a cell r meets, ascending, each once.
  void Near(const TRect& r, std::vector<int32_t>& out) const;

private:
  struct TCells {
    int32_t x0, y0, x1, y1;
  };
  static TCells CellsOf(const TRect& r);
  void Enter(int32_t index, const TRect& bounds);
  void Leave(int32_t index);
  std::vector<int32_t>& Cell(int32_t x, int32_t y) { return cells_[static_cast<size_t>(y) * Side + x]; }

  static constexpr int32_t CellSize = 256;
  static constexpr int32_t Margin = 64;
  // The cells span a little more than the world; sprites beyond lie in the edge cells.
  static constexpr int32_t Origin = -2048;
  static constexpr int32_t Side = 192;

  std::vector<std::vector<int32_t>> cells_;
  std::vector<int32_t> used_;  // cells that may hold entries
  std::vector<TRect> entered_;  // each known sprite's widened rectangle
  std::vector<bool> in_;        // whether it is entered: sprites out of the scans are not
  bool valid_ = false;
};

}  // namespace sc
