#pragma once
// Terrain grids written as text: one character per cell, 30 lines of 30.
#include <cstdint>
#include <string>
#include <vector>

#include "mission/MissionRecord.h"

namespace mkdata {

struct TGridError {
  int32_t Line;    // 1-based line of the source, 0 for the whole file
  int32_t Column;  // 1-based, 0 for the whole line
  std::string Message;
};

// Reads a grid into terrain order (cell (x, y) at x * 30 + y). Lines starting
// with ';' and blank lines are skipped. Besides the characters, it checks that
// neighbouring cells join: shores meet at the cell edges, rivers run on into
// rivers, roads into roads or towns. Any error leaves the grid unusable.
std::vector<TGridError> ReadMapGrid(const std::string& text, uint8_t (&terrain)[sc::TerrainSize * sc::TerrainSize]);

// Replaces each cell of a type with edge pieces by the piece whose grass sides face the
// neighbours of other ground. The map repeats, so the cells on the rim look across it.
void PickEdgePieces(uint8_t (&terrain)[sc::TerrainSize * sc::TerrainSize]);

}  // namespace mkdata
