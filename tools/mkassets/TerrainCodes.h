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
//                lines and the edges      22 BayNE    sea only in the north-east corner
//   9 RoadEW     road east-west           23 BaySW    sea only in the south-west corner
//  10 RoadNS     road north-south         24 BaySE    sea only in the south-east corner
//  11 RiverEW    river east-west
//  12 RiverNS    river north-south
//
// Shores, roads and rivers cross the tile edges exactly at the middle of the edge, so
// coast tiles join each other along a shore and road or river tiles join end to end;
// the land of coast tiles is grass. Textures repeat every tile, so equal tiles side by
// side join without a seam.
#include <cstdint>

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

}  // namespace mkassets::terrain
