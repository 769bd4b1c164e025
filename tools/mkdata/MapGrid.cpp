/*
 * Turns a text grid into terrain codes, then fits the borders between kinds of land. ReadMapGrid
 * looks up each character in the Shapes table and gathers errors of size and spelling. Only when
 * all rows are complete does it store codes and compare neighbouring cells through CheckJoin.
 * PickEdgePieces works on plain codes, so it has to run after the reading; the pieces it writes
 * have no entry in Shapes.
 */
#include "MapGrid.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "mkassets/TerrainCodes.h"

namespace mkdata {

namespace {

using namespace mkassets::terrain;

// Edges, for roads and rivers that cross a cell edge at its middle.
enum : uint8_t { N = 1, E = 2, S = 4, W = 8 };

// What a cell looks like at its rim: land or water in each corner (a shore
// crosses an edge at its middle when the edge's corners differ), and the
// edges that a road or river crosses.
struct TCellShape {
  TCell Cell;
  char Char;
  const char* Name;
  bool LandNW, LandNE, LandSW, LandSE;
  // Roads and Rivers are sets of the edge bits N, E, S and W, so an east-west road holds 2 + 8 =
  // 10.
  uint8_t Roads;
  uint8_t Rivers;
  bool TakesRoads;  // a town's streets meet a road on any edge
};

// The corners decide which coasts fit together. CoastN has land at NE and water at SE, so the cell
// east of it needs land at NW and water at SW, as CoastN and CapeNW have.
constexpr TCellShape Shapes[] = {
    {Sea, '~', "sea", false, false, false, false, 0, 0, false},
    {Shallows, ',', "shallows", false, false, false, false, 0, 0, false},
    {Beach, ':', "beach", true, true, true, true, 0, 0, false},
    {Grass, '.', "grass", true, true, true, true, 0, 0, false},
    {Jungle, 'T', "jungle", true, true, true, true, 0, 0, false},
    {Farmland, 'f', "farmland", true, true, true, true, 0, 0, false},
    {Mountains, '^', "mountains", true, true, true, true, 0, 0, false},
    {Airfield, 'A', "airfield", true, true, true, true, 0, 0, false},
    {Town, '#', "town", true, true, true, true, 0, 0, true},
    {RoadEW, '=', "east-west road", true, true, true, true, E | W, 0, false},
    {RoadNS, '|', "north-south road", true, true, true, true, N | S, 0, false},
    {RiverEW, '-', "east-west river", true, true, true, true, 0, E | W, false},
    {RiverNS, '!', "north-south river", true, true, true, true, 0, N | S, false},
    {CoastN, '8', "coast with land to the north", true, true, false, false, 0, 0, false},
    {CoastS, '2', "coast with land to the south", false, false, true, true, 0, 0, false},
    {CoastW, '4', "coast with land to the west", true, false, true, false, 0, 0, false},
    {CoastE, '6', "coast with land to the east", false, true, false, true, 0, 0, false},
    {CapeNW, '7', "cape in the north-west corner", true, false, false, false, 0, 0, false},
    {CapeNE, '9', "cape in the north-east corner", false, true, false, false, 0, 0, false},
    {CapeSW, '1', "cape in the south-west corner", false, false, true, false, 0, 0, false},
    {CapeSE, '3', "cape in the south-east corner", false, false, false, true, 0, 0, false},
    {BayNW, 'q', "bay in the north-west corner", false, true, true, true, 0, 0, false},
    {BayNE, 'e', "bay in the north-east corner", true, false, true, true, 0, 0, false},
    {BaySW, 'z', "bay in the south-west corner", true, true, false, true, 0, 0, false},
    {BaySE, 'c', "bay in the south-east corner", true, true, true, false, 0, 0, false},
};

constexpr bool ShapesInCodeOrder() {
  // The size is compared first because a table lacking its last entries would still pass the loop
  // below.
  if (std::size(Shapes) != CellCount) return false;
  for (size_t i = 0; i < std::size(Shapes); ++i)
    if (Shapes[i].Cell != i) return false;
  return true;
}
static_assert(ShapesInCodeOrder(), "one shape per cell code, in code order");

// Returns null for a character outside the table; ReadMapGrid turns that into an error.
const TCellShape* ShapeOf(char c) {
  for (const TCellShape& s : Shapes)
    if (s.Char == c) return &s;
  return nullptr;
}

std::string Describe(const TCellShape& s) { return std::string("'") + s.Char + "' (" + s.Name + ")"; }

// The two cells' shared edge: a's edge `side`, b's the opposite one.
struct TJoin {
  // Corner 1 of a touches corner 1 of b, and corner 2 touches corner 2, so the caller must list
  // both cells' corners in the same direction along the edge.
  bool ShoreA1, ShoreA2, ShoreB1, ShoreB2;
  uint8_t SideA, SideB;
};

// Returns an empty string when the cells join, otherwise only the first mismatch, tested in the
// order shore, river, road.
std::string CheckJoin(const TCellShape& a, const TCellShape& b, const TJoin& j, const char* direction) {
  std::string where = Describe(a) + " and " + Describe(b) + " to its " + direction;
  if (j.ShoreA1 != j.ShoreB1 || j.ShoreA2 != j.ShoreB2)
    return where + " do not join: land and water must meet the same way on both sides of the edge";
  bool riverA = a.Rivers & j.SideA, riverB = b.Rivers & j.SideB;
  if (riverA != riverB) return where + " do not join: a river must run on into a river";
  // The road rule is looser than the river rule: a town accepts a road on any edge but does not
  // demand one, so a town beside grass is fine while a road ending at grass is not.
  bool roadA = a.Roads & j.SideA, roadB = b.Roads & j.SideB;
  if ((roadA && !roadB && !b.TakesRoads) || (roadB && !roadA && !a.TakesRoads))
    return where + " do not join: a road must run on into a road or a town";
  return {};
}

}  // namespace

std::vector<TGridError> ReadMapGrid(const std::string& text, uint8_t (&terrain)[sc::TerrainSize * sc::TerrainSize]) {
  constexpr int32_t size = sc::TerrainSize;
  std::vector<TGridError> errors;
  std::vector<std::array<const TCellShape*, size>> rows;
  // Comments and blank lines make row numbers and source lines drift apart, so each row keeps its
  // line for the join errors.
  std::vector<int32_t> lineOfRow;

  int32_t lineNumber = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    // The last line may lack its newline; it then ends with the text, and pos moves there to stop
    // the loop.
    size_t end = nl == std::string::npos ? text.size() : nl;
    std::string_view line(text.data() + pos, end - pos);
    pos = nl == std::string::npos ? text.size() : nl + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    // Checked before the length, so one surplus line of whatever length ends the reading.
    if (rows.size() == size) {
      errors.push_back({lineNumber, 0, "more than " + std::to_string(size) + " grid lines"});
      break;
    }
    if (line.size() != size) {
      errors.push_back({lineNumber, 0,
                        "a grid line has " + std::to_string(size) + " cells, this one " + std::to_string(line.size())});
      // The bad line is left out of rows, but reading goes on so that one run reports the errors
      // of later lines too.
      continue;
    }
    std::array<const TCellShape*, size> row{};
    for (int32_t x = 0; x < size; ++x) {
      // An unknown character leaves a null in the row. The return on errors below keeps the second
      // pass from following it.
      row[x] = ShapeOf(line[x]);
      if (!row[x]) errors.push_back({lineNumber, x + 1, std::string("'") + line[x] + "' is no cell character"});
    }
    rows.push_back(row);
    lineOfRow.push_back(lineNumber);
  }
  // The row count is reported only when nothing else failed, because a line refused for its length
  // would make the grid short as well.
  if (rows.size() < size && errors.empty())
    errors.push_back({0, 0, "the grid has " + std::to_string(rows.size()) + " lines, not " + std::to_string(size)});
  if (!errors.empty()) return errors;

  for (int32_t y = 0; y < size; ++y) {
    for (int32_t x = 0; x < size; ++x) {
      const TCellShape& c = *rows[y][x];
      // Columns lie one after another: with size 30, the cell at x = 2, y = 5 goes to index 65.
      terrain[x * size + y] = c.Cell;
      // Looking only east and south visits each inner edge once.
      if (x + 1 < size) {
        const TCellShape& east = *rows[y][x + 1];
        std::string problem = CheckJoin(c, east, {c.LandNE, c.LandSE, east.LandNW, east.LandSW, E, W}, "east");
        if (!problem.empty()) errors.push_back({lineOfRow[y], x + 1, problem});
      }
      if (y + 1 < size) {
        const TCellShape& south = *rows[y + 1][x];
        std::string problem = CheckJoin(c, south, {c.LandSW, c.LandSE, south.LandNW, south.LandNE, S, N}, "south");
        if (!problem.empty()) errors.push_back({lineOfRow[y], x + 1, problem});
      }
    }
  }
  return errors;
}

void PickEdgePieces(uint8_t (&terrain)[sc::TerrainSize * sc::TerrainSize]) {
  constexpr int size = sc::TerrainSize;
  // Neighbours are compared in an untouched copy. In terrain itself a jungle cell already turned
  // into an edge piece would look like other ground to the next jungle cell.
  uint8_t plain[size * size];
  std::copy(std::begin(terrain), std::end(terrain), plain);
  // Adding size before the remainder keeps it from going negative: -1 becomes 29, and 30 becomes
  // 0.
  auto at = [&](int x, int y) { return plain[((x + size) % size) * size + (y + size) % size]; };
  for (int x = 0; x < size; ++x)
    for (int y = 0; y < size; ++y) {
      uint8_t code = at(x, y);
      int type = EdgedIndex(code);
      if (type < 0) continue;
      // Jungle (type 0) with other ground to the north and east gets sides 1 + 2 = 3 and code 25 +
      // 0 + 3 - 1 = 27.
      uint8_t sides = 0;
      if (at(x, y - 1) != code) sides |= SideN;
      if (at(x + 1, y) != code) sides |= SideE;
      if (at(x, y + 1) != code) sides |= SideS;
      if (at(x - 1, y) != code) sides |= SideW;
      // A cell surrounded by its own kind keeps the plain code. EdgedCode must not get 0 sides:
      // for jungle it would give 24, a bay.
      if (sides) terrain[x * size + y] = EdgedCode(type, sides);
    }
}

}  // namespace mkdata
