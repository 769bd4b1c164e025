// Terrain tiles, drawn per pixel from periodic noise so that every texture repeats exactly
// once per tile: equal tiles side by side join without a seam. A small tile's pixel is the
// same ground averaged over the 100 x 100 block it stands for.
#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "Draw.h"
#include "Palette.h"
#include "Pictures.h"
#include "TerrainCodes.h"

namespace mkassets {
namespace {

// Ten tiles a row keep the big picture within the 16384 pixels an archive picture may span.
// (Every tile costs the game 2.25 MB and a share of its start-up, so only the kinds of land
// that fill whole areas have edge pieces.)
constexpr int kTile = 1500, kSmall = 15, kTilesPerRow = 10;
constexpr double kPi = 3.14159265358979323846;
static_assert(terrain::CodeCount % kTilesPerRow == 0, "the tile grid must be full");

struct TRgb {
  double r = 0, g = 0, b = 0;
};
TRgb Mix(TRgb a, TRgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
TRgb Mul(TRgb a, double f) { return {a.r * f, a.g * f, a.b * f}; }

double Smooth(double e0, double e1, double v) {
  double t = std::clamp((v - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
double Hash01(uint32_t x, uint32_t y, uint32_t seed) { return (Hash(x, y, seed) & 0xFFFFFF) / 16777215.0; }

// Value noise with cx x cy lattice cells per tile, so it repeats every tile.
double Noise(double x, double y, int cx, int cy, uint32_t seed) {
  double fx = x * cx / kTile, fy = y * cy / kTile;
  double fix = std::floor(fx), fiy = std::floor(fy);
  double tx = fx - fix, ty = fy - fiy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  int ix = static_cast<int>(fix) % cx, iy = static_cast<int>(fiy) % cy;
  if (ix < 0) ix += cx;
  if (iy < 0) iy += cy;
  uint32_t x0 = ix, x1 = ix + 1 == cx ? 0 : ix + 1, y0 = iy, y1 = iy + 1 == cy ? 0 : iy + 1;
  double a = Hash01(x0, y0, seed), b = Hash01(x1, y0, seed), c = Hash01(x0, y1, seed), d = Hash01(x1, y1, seed);
  return a + (b - a) * tx + (c - a) * ty + (a - b - c + d) * tx * ty;
}
double Noise(double x, double y, int cells, uint32_t seed) { return Noise(x, y, cells, cells, seed); }

// Gradient noise, -1..1, repeating every tile; smoother than value noise for landforms.
double Perlin(double x, double y, int cells, uint32_t seed) {
  double fx = x * cells / kTile, fy = y * cells / kTile;
  int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  double tx = fx - ix, ty = fy - iy;
  struct TDir {
    double x, y;
  };
  static const std::vector<TDir> dirs = [] {
    std::vector<TDir> d(256);
    for (int i = 0; i < 256; ++i) d[i] = {std::cos(i * kPi / 128), std::sin(i * kPi / 128)};
    return d;
  }();
  auto grad = [&](int gx, int gy, double dx, double dy) {
    uint32_t h = Hash(static_cast<uint32_t>(((gx % cells) + cells) % cells),
                      static_cast<uint32_t>(((gy % cells) + cells) % cells), seed);
    const TDir& g = dirs[h & 255];
    return g.x * dx + g.y * dy;
  };
  auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  double u = fade(tx), v = fade(ty);
  double a = grad(ix, iy, tx, ty), b = grad(ix + 1, iy, tx - 1, ty);
  double c = grad(ix, iy + 1, tx, ty - 1), d = grad(ix + 1, iy + 1, tx - 1, ty - 1);
  return 1.41 * (a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v);
}

double Fbm(double x, double y, int cells, int octaves, uint32_t seed) {
  double sum = 0, amp = 1, norm = 0;
  for (int k = 0; k < octaves; ++k) {
    sum += amp * Noise(x, y, cells << k, seed + k);
    norm += amp;
    amp *= 0.5;
  }
  return sum / norm;
}

// The nearest of one jittered point per cell, cells x cells per tile (repeating).
struct TSpot {
  double d, dx, dy;  // distance and offset from the point
  uint32_t id;
};
TSpot Worley(double x, double y, int cells, uint32_t seed) {
  double size = static_cast<double>(kTile) / cells;
  int ix = static_cast<int>(std::floor(x / size)), iy = static_cast<int>(std::floor(y / size));
  TSpot best{1e9, 0, 0, 0};
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      int cx = ix + i, cy = iy + j;
      uint32_t h = Hash(static_cast<uint32_t>(((cx % cells) + cells) % cells),
                        static_cast<uint32_t>(((cy % cells) + cells) % cells), seed);
      double px = (cx + 0.15 + 0.7 * (h & 0xFFFF) / 65535.0) * size;
      double py = (cy + 0.15 + 0.7 * (h >> 16) / 65535.0) * size;
      double dx = x - px, dy = y - py, d = dx * dx + dy * dy;
      if (d < best.d) best = {d, dx, dy, h};
    }
  best.d = std::sqrt(best.d);
  return best;
}

// A round tree crown lit from the upper left; brightness 0 outside it.
double Crown(const TSpot& s, double r) {
  if (s.d >= r) return 0;
  return 1 + 0.55 * (-s.dx - s.dy) / (r * 1.414) - 0.25 * (s.d / r) * (s.d / r);
}

// --- materials -------------------------------------------------------------------------

// Scattered trees, thicker where the clump noise says so: the crown over (x, y), if any,
// as its brightness (0 = none).
double TreeOver(double x, double y, TRgb& colour) {
  constexpr int kCells = 40;
  constexpr double kSize = static_cast<double>(kTile) / kCells;
  int ix = static_cast<int>(std::floor(x / kSize)), iy = static_cast<int>(std::floor(y / kSize));
  for (int j = -1; j <= 1; ++j)
    for (int i = -1; i <= 1; ++i) {
      int cx = ix + i, cy = iy + j;
      uint32_t h = Hash(static_cast<uint32_t>(((cx % kCells) + kCells) % kCells),
                        static_cast<uint32_t>(((cy % kCells) + kCells) % kCells), 14);
      double px = (cx + 0.2 + 0.6 * (h & 0xFFFF) / 65535.0) * kSize;
      double py = (cy + 0.2 + 0.6 * (h >> 16) / 65535.0) * kSize;
      double r = 8 + 6 * (Hash(h, 2, 15) & 255) / 255.0;
      double dx = x - px, dy = y - py, d = std::hypot(dx, dy);
      if (d >= r) continue;
      double clump = Fbm(px, py, 10, 2, 13);
      if ((Hash(h, 1, 15) & 255) / 255.0 >= Smooth(0.45, 0.75, clump) * 0.8 + 0.04) continue;
      double lit = Crown({d, dx, dy, h}, r);
      if (lit > 0) {
        colour = Mix({34, 72, 28}, {52, 92, 36}, (Hash(h, 3, 15) & 255) / 255.0);
        return lit;
      }
    }
  return 0;
}

TRgb Grass(double x, double y) {
  TRgb tree;
  if (double lit = TreeOver(x, y, tree); lit > 0) return Mul(tree, lit);
  double n = Fbm(x, y, 6, 4, 11);
  TRgb c = Mix({72, 112, 42}, {124, 144, 62}, Smooth(0.3, 0.72, n));
  c = Mul(c, 0.95 + 0.1 * Noise(x, y, 300, 12));
  if (TreeOver(x - 5, y - 5, tree) > 0) c = Mul(c, 0.62);  // shadow
  return c;
}

TRgb Sand(double x, double y) {
  double n = Fbm(x, y, 8, 3, 21);
  TRgb c = Mix({196, 174, 124}, {226, 208, 160}, n);
  double ripple = std::sin((y + 30 * Noise(x, y, 10, 22)) * 2 * kPi / 7.5);
  return Mul(c, 0.97 + 0.03 * ripple);
}

TRgb Sea(double x, double y) {
  TRgb c = Mix({14, 46, 98}, {28, 76, 128}, Fbm(x, y, 4, 3, 31));
  double crest = Noise(x, y, 60, 200, 32);
  if (crest > 0.86) c = Mix(c, {80, 132, 176}, Smooth(0.86, 0.98, crest) * 0.7);
  return c;
}

TRgb Shallow(double x, double y) {
  double n = Fbm(x, y, 10, 3, 41);
  TRgb c = Mix({40, 128, 150}, {92, 180, 182}, n);
  if (n > 0.62) c = Mix(c, {130, 206, 198}, Smooth(0.62, 0.8, n) * 0.7);  // sand showing through
  return c;
}

// Jungle canopy: big emergent crowns over a layer of small ones, dark gaps between.
TRgb Jungle(double x, double y) {
  TSpot big = Worley(x, y, 60, 51);
  double rb = 11 + 5 * ((big.id >> 8) & 255) / 255.0;
  double lit = Crown(big, rb);
  TRgb c;
  if (lit > 0) {
    c = Mix({34, 78, 30}, {66, 112, 44}, (big.id & 255) / 255.0);
  } else {
    TSpot small = Worley(x, y, 110, 52);
    lit = Crown(small, 7.5 + 2 * ((small.id >> 8) & 255) / 255.0);
    if (lit <= 0) return Mul({16, 40, 18}, 0.9 + 0.2 * Noise(x, y, 300, 53));
    c = Mix({24, 60, 24}, {50, 94, 38}, (small.id & 255) / 255.0);
    lit *= 0.9;
  }
  double tint = Fbm(x, y, 8, 2, 54);
  c = Mix(c, {72, 100, 34}, Smooth(0.55, 0.8, tint) * 0.4);
  return Mul(c, lit);
}

// Fields between dikes; the boundaries fall on the tile edges so farmland joins farmland.
std::vector<double> FieldLines(uint32_t seed) {
  std::vector<double> at = {0};
  while (at.back() < kTile) at.push_back(at.back() + 150 + 170 * Hash01(static_cast<uint32_t>(at.size()), 0, seed));
  double stretch = kTile / at.back();
  for (auto& v : at) v *= stretch;
  return at;
}

TRgb Farmland(double x, double y) {
  static const std::vector<double> cols = FieldLines(61), rows = FieldLines(62);
  size_t ci = 0, ri = 0;
  while (ci + 2 < cols.size() && x >= cols[ci + 1]) ++ci;
  while (ri + 2 < rows.size() && y >= rows[ri + 1]) ++ri;
  double edge = std::min({x - cols[ci], cols[ci + 1] - x, y - rows[ri], rows[ri + 1] - y});
  if (edge < 3) return Mix({150, 136, 96}, {110, 128, 68}, Noise(x, y, 300, 63) * 0.5);
  static const TRgb crops[] = {{82, 122, 110}, {112, 150, 62}, {190, 170, 82}, {132, 98, 62}, {72, 110, 46}};
  uint32_t h = Hash(static_cast<uint32_t>(ci), static_cast<uint32_t>(ri), 64);
  TRgb c = crops[h % 5];
  double along = (h >> 4) & 1 ? x : y;
  if (std::fmod(along, 7) < 2.2) c = Mul(c, 0.88);
  return Mul(c, 0.95 + 0.1 * Noise(x, y, 40, 65));
}

// Height of the hills: rolling gradient noise with sharp ridges on the upper slopes.
double Height(double x, double y) {
  double roll = 0, ridge = 0, amp = 1, norm = 0;
  for (int k = 0; k < 6; ++k) {
    roll += amp * Perlin(x, y, 4 << k, 70 + k);
    double r = 1 - std::fabs(Perlin(x, y, 6 << k, 80 + k));
    ridge += amp * r * r;
    norm += amp;
    amp *= 0.5;
  }
  roll = 0.5 + 0.5 * roll / norm;
  ridge /= norm;
  return roll * (0.45 + 0.55 * ridge);
}

TRgb Mountains(double x, double y) {
  double h = Height(x, y), lit = Height(x - 2, y - 2);
  TRgb c;
  if (h < 0.3)
    c = Mix({34, 70, 32}, {60, 92, 44}, Smooth(0.1, 0.3, h));
  else if (h < 0.42)
    c = Mix({60, 92, 44}, {110, 96, 66}, Smooth(0.3, 0.42, h));
  else
    c = Mix({110, 96, 66}, {172, 164, 150}, Smooth(0.42, 0.62, h));
  return Mul(c, std::clamp(1 + 14 * (h - lit), 0.5, 1.45));
}

// An S-bend that leaves both tile edges at the middle and straight on: wob(0) = wob(1) = 0.
double Wobble(double t, double amp) {
  double th = 2 * kPi * t;
  return amp * (1 - std::cos(th)) * std::cos(th / 2);
}

TRgb Road(TRgb ground, double d) {
  double a = std::fabs(d);
  if (a > 23) return ground;
  if (a > 18) return Mix(ground, {176, 164, 122}, 0.5);
  TRgb c = {158, 138, 100};
  if (a > 15.5) c = Mul(c, 0.85);
  if (std::fabs(a - 7) < 1.3) c = Mul(c, 0.9);
  return c;
}

TRgb River(TRgb ground, double d, double x, double y) {
  double a = std::fabs(d);
  if (a < 32) return Mix({40, 88, 104}, {62, 112, 122}, Noise(x, y, 30, 81));
  if (a < 38) return {122, 104, 72};
  if (a < 58) return Mix({48, 92, 40}, ground, Smooth(38, 58, a));
  return ground;
}

// Signed distance to the shore, positive on land.
double Shore(int code, double x, double y) {
  auto arc = [](double dx, double dy) {
    double r = std::hypot(dx, dy), t = std::atan2(dy, dx) / (kPi / 2);
    return 750 + Wobble(t, 30) - r;
  };
  switch (code) {
    case terrain::CoastN: return 750 + Wobble(x / kTile, 45) - y;
    case terrain::CoastS: return y - (750 + Wobble(x / kTile, 45));
    case terrain::CoastW: return 750 + Wobble(y / kTile, 45) - x;
    case terrain::CoastE: return x - (750 + Wobble(y / kTile, 45));
    case terrain::CapeNW: return arc(x, y);
    case terrain::CapeNE: return arc(kTile - x, y);
    case terrain::CapeSW: return arc(x, kTile - y);
    case terrain::CapeSE: return arc(kTile - x, kTile - y);
    case terrain::BayNW: return -arc(x, y);
    case terrain::BayNE: return -arc(kTile - x, y);
    case terrain::BaySW: return -arc(x, kTile - y);
    default: return -arc(kTile - x, kTile - y);
  }
}

TRgb Coast(double d, double x, double y) {
  if (d >= 0) {
    if (d < 8) return Mul(Sand(x, y), 0.86);  // wet sand
    if (d < 44) return Sand(x, y);
    if (d < 74) return Mix(Sand(x, y), Grass(x, y), Smooth(44, 74, d));
    return Grass(x, y);
  }
  double out = -d;
  TRgb water = Mix(Shallow(x, y), Sea(x, y), Smooth(20, 260, out));
  if (out < 5) return Mix({214, 228, 226}, water, out / 5);  // surf
  if (std::fabs(out - 18) < 2) return Mix(water, {180, 210, 214}, 0.35);
  return water;
}

// Town: main streets on the centre lines where the roads come in, side streets and edge
// streets, and between them blocks of lots with houses, yards and trees.
struct TStreet {
  double at, half;
};
constexpr TStreet kStreets[] = {{0, 9}, {400, 9}, {750, 23}, {1100, 9}, {1500, 9}};

// Which street a coordinate lies on (-1 = none) or else its block, lot and place in the lot.
struct TLotPlace {
  int street, block, lot;
  double u, size;
};
TLotPlace LotPlace(double v) {
  for (int k = 0; k < 5; ++k)
    if (std::fabs(v - kStreets[k].at) < kStreets[k].half) return {k, 0, 0, 0, 0};
  int b = 0;
  while (b < 3 && v >= kStreets[b + 1].at) ++b;
  double lo = kStreets[b].at + kStreets[b].half, hi = kStreets[b + 1].at - kStreets[b + 1].half;
  int lots = std::max(1, static_cast<int>((hi - lo) / 50 + 0.5));
  double size = (hi - lo) / lots;
  int lot = std::min(lots - 1, static_cast<int>((v - lo) / size));
  return {-1, b, lot, v - lo - lot * size, size};
}

bool TownGivesWay(double x, double y);

TRgb Town(double x, double y) {
  if (TownGivesWay(x, y)) return Grass(x, y);
  TLotPlace px = LotPlace(x), py = LotPlace(y);
  if (px.street == 2 || py.street == 2) {
    double d = px.street == 2 ? x - 750 : y - 750;
    return Road(Grass(x, y), d);
  }
  if (px.street >= 0 || py.street >= 0) return Mul({150, 138, 108}, 0.95 + 0.1 * Noise(x, y, 200, 91));
  uint32_t h = Hash(px.block * 64 + px.lot, py.block * 64 + py.lot, 92);
  double ux = px.u, uy = py.u, w = px.size, l = py.size;
  TRgb yard = Mix({112, 122, 64}, {150, 132, 92}, (h >> 20 & 255) / 255.0);
  if (h % 7 == 0) {  // a tree
    double dx = ux - w / 2, dy = uy - l / 2, r = std::min(w, l) * 0.32;
    double lit = Crown({std::hypot(dx, dy), dx, dy, h}, r);
    return lit > 0 ? Mul({44, 82, 32}, lit) : yard;
  }
  double x0 = 5 + (h >> 3 & 7), x1 = w - 5 - (h >> 6 & 7), y0 = 5 + (h >> 9 & 7), y1 = l - 5 - (h >> 12 & 7);
  static const TRgb roofs[] = {{172, 76, 46}, {98, 98, 102}, {142, 112, 70}, {132, 88, 60}, {182, 96, 60}};
  if (ux >= x0 && ux < x1 && uy >= y0 && uy < y1) {
    TRgb roof = roofs[(h >> 15) % 5];
    bool alongX = x1 - x0 >= y1 - y0;
    double half = alongX ? uy - (y0 + y1) / 2 : ux - (x0 + x1) / 2;
    roof = Mul(roof, half < 0 ? 1.1 : 0.8);
    if (ux - x0 < 1 || x1 - ux <= 1 || uy - y0 < 1 || y1 - uy <= 1) roof = Mul(roof, 0.6);
    return roof;
  }
  if (ux >= x0 + 4 && ux < x1 + 4 && uy >= y0 + 4 && uy < y1 + 4) return Mul(yard, 0.65);  // shadow
  return yard;
}

TRgb Airfield(double x, double y) {
  // Mown grass round the strip, fading to plain grass toward the tile edges.
  double edge = std::min({x, kTile - x, y, kTile - y});
  TRgb ground = Mix(Grass(x, y), {128, 146, 72}, 0.3 * Smooth(20, 90, edge));
  TRgb surface = Mul({152, 146, 130}, 0.94 + 0.12 * Fbm(x, y, 30, 2, 101));
  double ry = std::fabs(y - 780);
  if (x >= 110 && x < 1390 && ry < 70) {
    if (ry < 2 && std::fmod(x, 60) < 30) return {222, 222, 210};
    if (ry > 63 && ry < 66) return {210, 210, 200};
    if (((x >= 130 && x < 170) || (x >= 1330 && x < 1370)) && std::fmod(ry, 14) < 7) return {222, 222, 210};
    return surface;
  }
  if (std::fabs(x - 750) < 22 && y >= 520 && y < 712) return surface;
  if (x >= 420 && x < 1080 && y >= 400 && y < 520) return Mul(surface, 0.93);
  for (double hx : {470.0, 850.0}) {
    if (x >= hx && x < hx + 180 && y >= 250 && y < 392) {
      double t = (y - 250) / 142;  // arched roof, lit on its northern half
      TRgb roof = Mul({150, 156, 160}, 0.75 + 0.5 * std::cos(t * kPi / 2 + 0.2));
      if (std::fmod(x - hx, 6) < 1) roof = Mul(roof, 0.85);
      return roof;
    }
    if (x >= hx + 6 && x < hx + 186 && y >= 256 && y < 398) return Mul(ground, 0.65);
  }
  return ground;
}

TRgb Sample(int code, double x, double y) {
  switch (code) {
    case terrain::Sea: return Sea(x, y);
    case terrain::Shallows: return Shallow(x, y);
    case terrain::Beach: return Sand(x, y);
    case terrain::Grass: return Grass(x, y);
    case terrain::Jungle: return Jungle(x, y);
    case terrain::Farmland: return Farmland(x, y);
    case terrain::Mountains: return Mountains(x, y);
    case terrain::Airfield: return Airfield(x, y);
    case terrain::Town: return Town(x, y);
    case terrain::RoadEW: return Road(Grass(x, y), y - 750 - Wobble(x / kTile, 28));
    case terrain::RoadNS: return Road(Grass(x, y), x - 750 - Wobble(y / kTile, 28));
    case terrain::RiverEW: return River(Grass(x, y), y - 750 - Wobble(x / kTile, 55), x, y);
    case terrain::RiverNS: return River(Grass(x, y), x - 750 - Wobble(y / kTile, 55), x, y);
    default: return Coast(Shore(code, x, y), x, y);
  }
}

// --- edge pieces -------------------------------------------------------------------------

// How far grass reaches into an edge piece from each of its sides, and a lumpy wobble of
// that line the size of tree crowns and hedges. Both repeat every tile, so pieces side by
// side continue the same line; at the side itself it is always grass.
struct TBands {
  static constexpr double kMin = 60, kReach = 320, kWobble = 96, kRound = 70;
  double Depth[4][kTile];
  std::vector<float> Wobble;
  TBands() : Wobble(static_cast<size_t>(kTile) * kTile) {
    // Shallower toward the corners: where the next piece along does not give way on the
    // same side, the step between the two stays short.
    for (int side = 0; side < 4; ++side)
      for (int a = 0; a < kTile; ++a) {
        double corner = 0.3 + 0.7 * Smooth(0, 420, std::min(a + 0.5, kTile - a - 0.5));
        Depth[side][a] = kMin + kReach * corner * Smooth(0.2, 0.8, Fbm(a + 0.5, 97.0 * (side + 1), 4, 3, 120 + side));
      }
    for (int y = 0; y < kTile; ++y)
      for (int x = 0; x < kTile; ++x)
        Wobble[static_cast<size_t>(y) * kTile + x] =
            static_cast<float>(kWobble * (Fbm(x + 0.5, y + 0.5, 16, 4, 130) - 0.5));
  }
  // kMin exceeds half the wobble, so the sides themselves are always grass.
  // Whether the point (x, y) of a piece with grass on `sides` is grass: the grass of the
  // sides merges softly, so where two sides meet the line turns round the corner.
  bool Grass(uint8_t sides, double x, double y) const {
    int ix = std::clamp(static_cast<int>(x), 0, kTile - 1), iy = std::clamp(static_cast<int>(y), 0, kTile - 1);
    double w = Wobble[static_cast<size_t>(iy) * kTile + ix];
    double inside[4] = {iy - Depth[0][ix], kTile - 1 - ix - Depth[1][iy], kTile - 1 - iy - Depth[2][ix],
                        ix - Depth[3][iy]};
    double sum = 0;
    for (int side = 0; side < 4; ++side) {
      if (!(sides & (1 << side))) continue;
      if (inside[side] + w < -kRound) return true;
      if (inside[side] < 4 * kRound) sum += std::exp(-inside[side] / kRound);
    }
    return sum > 0 && -kRound * std::log(sum) + w < 0;
  }
};

const TBands& Bands() {
  static const TBands bands;
  return bands;
}

// A town gives way a whole lot at a time, judged at the lot's middle; its main streets
// run on through the grass to the edge, where the roads come in.
bool TownGivesWay(double x, double y) {
  constexpr uint8_t sides = terrain::SideN | terrain::SideE | terrain::SideS | terrain::SideW;
  TLotPlace px = LotPlace(x), py = LotPlace(y);
  if (px.street == 2 || py.street == 2) return false;
  double cx = px.street < 0 ? x - px.u + px.size / 2 : x, cy = py.street < 0 ? y - py.u + py.size / 2 : y;
  return Bands().Grass(sides, cx, cy);
}

bool GivesWayToGrass(int code, double x, double y) {
  uint8_t sides = terrain::GrassSidesOf(code);
  return sides && Bands().Grass(sides, x, y);
}

// The colour of any cell code, edge pieces included.
TRgb SampleCode(int code, double x, double y) {
  if (GivesWayToGrass(code, x, y)) return Grass(x, y);
  return Sample(terrain::GroundOf(code), x, y);
}

uint8_t Index(TRgb c, double dither = 0) {
  return NearestIndex(static_cast<int>(c.r + dither + 0.5), static_cast<int>(c.g + dither + 0.5),
                      static_cast<int>(c.b + dither + 0.5));
}

// A light ordered dither hides the steps between the palette's shades on wide ground.
double Dither(int x, int y) {
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (bayer[y & 3][x & 3] / 16.0 - 0.47) * 7;
}

sc::TArchiveImage TileSet(const char* name, int tile) {
  sc::TArchiveImage img;
  img.Name = name;
  img.PatternWidth = tile;
  img.PatternHeight = tile;
  img.TransparentIndex = -1;
  img.Picture.Width = tile * kTilesPerRow;
  img.Picture.Height = tile * (terrain::CodeCount / kTilesPerRow);
  img.Picture.Pixels.assign(static_cast<size_t>(img.Picture.Width) * img.Picture.Height, 0);
  return img;
}

uint8_t* TileOrigin(sc::TArchiveImage& img, int code, int tile) {
  return img.Picture.Pixels.data() + static_cast<size_t>(code / kTilesPerRow) * tile * img.Picture.Width +
         static_cast<size_t>(code % kTilesPerRow) * tile;
}

}  // namespace

sc::TArchiveImage SmallTerrainTiles() {
  constexpr int kStep = kTile / kSmall, kSamples = 10;
  sc::TArchiveImage img = TileSet("MAP_small", kSmall);
  for (int code = 0; code < terrain::CodeCount; ++code) {
    uint8_t* origin = TileOrigin(img, code, kSmall);
    for (int sy = 0; sy < kSmall; ++sy)
      for (int sx = 0; sx < kSmall; ++sx) {
        TRgb sum;
        for (int j = 0; j < kSamples; ++j)
          for (int i = 0; i < kSamples; ++i) {
            TRgb c = SampleCode(code, sx * kStep + (i + 0.5) * kStep / kSamples, sy * kStep + (j + 0.5) * kStep / kSamples);
            sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
          }
        origin[static_cast<size_t>(sy) * img.Picture.Width + sx] = Index(Mul(sum, 1.0 / (kSamples * kSamples)));
      }
  }
  return img;
}

void AddTerrainPictures(TArchiveBuilder& builder) {
  constexpr int kBand = 250;  // rows a job draws, so that the slow tiles spread over all cores
  auto big = std::make_shared<sc::TArchiveImage>(TileSet("MAP", kTile));
  for (int code = 0; code < terrain::CellCount; ++code) {
    for (int top = 0; top < kTile; top += kBand) {
      builder.Add([big, code, top] {
        uint8_t* origin = TileOrigin(*big, code, kTile);
        for (int y = top; y < top + kBand; ++y) {
          uint8_t* row = origin + static_cast<size_t>(y) * big->Picture.Width;
          for (int x = 0; x < kTile; ++x) row[x] = Index(Sample(code, x + 0.5, y + 0.5), Dither(x, y));
        }
        return std::vector<sc::TArchiveImage>{};
      });
    }
  }
  builder.Add([] {  // the band tables, ready before the edge pieces need them
    Bands();
    return std::vector<sc::TArchiveImage>{};
  });
  // Edge pieces are cut from the drawn tiles of their type and of grass.
  builder.AddFinal([big] {
    std::vector<std::function<void()>> jobs;
    for (int code = terrain::CellCount; code < terrain::CodeCount; ++code)
      jobs.push_back([big, code] {
        const uint8_t* own = TileOrigin(*big, terrain::GroundOf(code), kTile);
        const uint8_t* grass = TileOrigin(*big, terrain::Grass, kTile);
        uint8_t* piece = TileOrigin(*big, code, kTile);
        for (int y = 0; y < kTile; ++y) {
          size_t row = static_cast<size_t>(y) * big->Picture.Width;
          for (int x = 0; x < kTile; ++x)
            piece[row + x] = GivesWayToGrass(code, x + 0.5, y + 0.5) ? grass[row + x] : own[row + x];
        }
      });
    RunParallel(jobs);
    return std::vector<sc::TArchiveImage>{std::move(*big), SmallTerrainTiles()};
  });
}

}  // namespace mkassets
