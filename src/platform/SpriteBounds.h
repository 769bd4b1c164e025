#pragma once
// The scans' broad phase: every sprite's rectangle as the move pass left it,
// in 16-bit units of a few pixels, a table for each sprite family, so a scan
// for one family tests that family's sprites alone. Each family's table is
// laid at the first scan for it in a move pass (families no scan asks for
// cost nothing); at each scan the sprites that have advanced since the last
// one are read again, since a sprite's own advance is the only place its
// rectangle changes once it has moved. Sprites made during the pass join
// the tables at the first scan after their maker's advance, when they stand
// where it put them. So at any scan the table holds every known sprite's
// rectangle, and the advances after the pass's last scan cost nothing.
//
// A table is a grid of square cells laid over the world like tiles,
// repeating beyond the grid's size, so a cell holds every place that falls
// on it. Each sprite belongs to the cell where its rectangle's top left
// corner lay when it joined the table, each cell's sprites in a list of
// their own. A sprite keeps its cell when it moves on; the table remembers how
// far any sprite reaches past the square it was laid in, and a scan takes in
// that much more of the grid. So a scan tests the few cells around its
// rectangle instead of the whole family.
#include <algorithm>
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
  // Stops answering until the next Build (the list was reordered under it).
  void Invalidate() { valid_ = false; }
  bool Valid() const { return valid_; }
  // How many sprites (the first ones of the list) the table knows.
  int32_t Count() const { return count_; }

  // The indices, ascending, of the known sprites of the given families whose
  // rectangle may meet r, in the first entries of out (the count returned; out
  // keeps room for all). Edges count as meeting and rectangles are taken
  // corner to corner either way round, so a caller's own test, strict or
  // not, never loses a sprite. advanced: the sprites before this index have
  // had their advance in this pass; placed: those before this one stand
  // where their makers put them (the list as it was when the advance now
  // running began).
  size_t Near(const TRect& r, uint32_t families, int32_t advanced, int32_t placed, std::vector<int32_t>& out);

private:
  // Pixels to units, rounding down and stopping at the ends of the 16-bit range: a
  // rectangle that meets another still meets it in units, so nothing is lost.
  static constexpr int32_t UnitShift = 2;
  static int16_t Unit(int64_t v);
  // A rectangle in units, its corners put in order.
  struct TEdges {
    int16_t MinX, MinY, MaxX, MaxY;
    bool Meets(const TEdges& o) const { return MinX <= o.MaxX && o.MinX <= MaxX && MinY <= o.MaxY && o.MinY <= MaxY; }
  };
  static TEdges EdgesOf(const TSprite& s);

  // The cells are squares of CellSpan units, about CellsPerSprite of them
  // for each sprite of the family, as many columns as rows or twice as many.
  static constexpr int32_t CellShift = 6;
  static constexpr int32_t CellSpan = 1 << CellShift;
  static constexpr int32_t CellsPerSprite = 2;
  struct TSlot {
    TEdges Edges;
    TEdges Square;  // the cell-sized square it was laid in, anywhere in the world
    int32_t Next;   // the next slot of its cell, or -1
  };
  // How far, in units, sprites reach past each edge of their squares; at the
  // end of the 16-bit range it may be any farther.
  struct TSpill {
    int16_t Left, Top, Right, Bottom;
    bool Boundless() const { return std::max({Left, Top, Right, Bottom}) == INT16_MAX; }
  };
  // One family's sprites, a slot each, in list order: slot k holds the sprite at Indices[k].
  struct TFamilyTable {
    std::vector<int32_t> Indices;
    std::vector<TSlot> Slots;
    std::vector<int32_t> FirstOfCell;  // the first slot of each cell, or -1
    int32_t ColumnShift = 0;  // a cell's number is its row's shifted by this, and its column's
    int32_t ColumnMask = 0, RowMask = 0;  // columns and rows, less one: each a power of two
    TSpill Spill{};
    int32_t CaughtUp = 0;  // the slots before it hold their sprites' rectangles after the advance
    bool Laid = false;     // its rectangles are there
    // The sprite in the slot now lies at e.
    void Take(int32_t slot, const TEdges& e);
    // Puts the slot, its sprite lying at e, first in its cell's list.
    void Place(int32_t slot, const TEdges& e);
    // Adds the sprites of the cell whose rectangle meets q to hit; the count added.
    int32_t MeetInCell(int32_t cell, const TEdges& q, int32_t* hit) const;
    // The same for every slot.
    int32_t MeetInAll(const TEdges& q, int32_t* hit) const;
  };

  void Lay(uint8_t family, TFamilyTable& t, int32_t advanced);
  // Adds the sprites made since the last scan, up to placed, to the laid tables.
  void TakeIn(int32_t placed);
  // Reads again the rectangles of the sprites in laid tables that have advanced since the last scan.
  void CatchUp(int32_t advanced);
  // The families with sprites on the list, when a scan asks for all of them.
  const std::vector<uint8_t>& PresentFamilies();

  // The list the tables index and its families, while valid.
  const std::vector<TSprite*>* items_ = nullptr;
  const std::vector<uint8_t>* familyOf_ = nullptr;
  std::vector<TFamilyTable> tables_;  // by family
  int32_t count_ = 0;
  bool valid_ = false;
  std::vector<int32_t> members_;          // room to gather a family's sprites in
  std::vector<uint8_t> presentFamilies_;  // those of the known sprites, as they came
  bool present_[256] = {};                // by family
  int32_t presentUpTo_ = 0;
};

}  // namespace sc
