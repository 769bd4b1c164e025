#pragma once
// Cell codes of the terrain grid: each is the pattern number of its tile in "MAP"
// (1500 x 1500 px) and "MAP_small" (15 x 15 px).
//
//   0 Sea        open deep water          13 CoastN   land north, sea south
//   1 Shallows   reef or lagoon water     14 CoastS   land south, sea north
//   2 Beach      sand                     15 CoastW   land west, sea east
//   3 Grass      open grassland           16 CoastE   land east, sea west
//   4 Jungle     dense forest canopy      17 CapeNW   land only in the north-west corner
//   5 Farmland   paddies and fields       18 CapeNE   land only in the north-east corner
//   6 Mountains  rock and forested ridges 19 CapeSW   land only in the south-west corner
//   7 Airfield   runway east-west, apron  20 CapeSE   land only in the south-east corner
//   8 Town       streets on the centre    21 BayNW    sea only in the north-west corner
//                lines, giving way to     22 BayNE    sea only in the north-east corner
//                grass round its rim
//   9 RoadEW     road east-west           23 BaySW    sea only in the south-west corner
//  10 RoadNS     road north-south         24 BaySE    sea only in the south-east corner
//  11 RiverEW    river east-west
//  12 RiverNS    river north-south
//
// Shores, roads and rivers cross the tile edges exactly at the middle of the edge, so
// coast tiles join each other along a shore and road or river tiles join end to end;
// the land of coast tiles is grass. Textures repeat every tile, so equal tiles side by
// side join without a seam.
//
// Edge pieces follow, from code 25 on: jungle, farmland and mountains each have 15, one for
// every set of sides (north 1, east 2, south 4, west 8) on which the neighbour is other
// ground. On those sides the type gives way to grass along a ragged line, so where two
// kinds of land meet no straight tile edge shows. Grid authors write the plain types;
// mkdata picks the piece. A town gives way to grass all round by itself, its main streets
// running on to the edges; beach meets the sea, not other land.
#include <cstdint>
#include <iterator>

namespace mkassets::terrain {

enum TCell : uint8_t {
  Sea,
  Shallows,
  Beach,
  Grass,
  Jungle,
  Farmland,
  Mountains,
  Airfield,
  Town,
  RoadEW,
  RoadNS,
  RiverEW,
  RiverNS,
  CoastN,
  CoastS,
  CoastW,
  CoastE,
  CapeNW,
  CapeNE,
  CapeSW,
  CapeSE,
  BayNW,
  BayNE,
  BaySW,
  BaySE,
  CellCount
};

enum TSide : uint8_t { SideN = 1, SideE = 2, SideS = 4, SideW = 8 };
inline constexpr TCell EdgedTypes[] = {Jungle, Farmland, Mountains};
inline constexpr int EdgedTypeCount = static_cast<int>(std::size(EdgedTypes));
inline constexpr int PiecesPerType = 15;
inline constexpr int CodeCount = CellCount + EdgedTypeCount * PiecesPerType;
static_assert(CodeCount <= 256, "cell codes are bytes");

// Index of a type in EdgedTypes, or -1 if it has no edge pieces.
constexpr int EdgedIndex(int cell) {
  for (int i = 0; i < EdgedTypeCount; ++i)
    if (EdgedTypes[i] == cell) return i;
  return -1;
}
// The piece of an edged type with grass on the given sides (1..15).
constexpr uint8_t EdgedCode(int typeIndex, uint8_t sides) {
  return static_cast<uint8_t>(CellCount + typeIndex * PiecesPerType + sides - 1);
}
// The plain type a code shows, and the sides on which it gives way to grass.
constexpr TCell GroundOf(int code) {
  return code < CellCount ? static_cast<TCell>(code) : EdgedTypes[(code - CellCount) / PiecesPerType];
}
constexpr uint8_t GrassSidesOf(int code) {
  return code < CellCount ? 0 : static_cast<uint8_t>((code - CellCount) % PiecesPerType + 1);
}

}  // namespace mkassets::terrain
