#include "Palette.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace mkassets {
namespace {

struct TRamp {
  int Count;
  sc::TRGB Dark, Mid, Light;
};

// In palette order from entry 16; the counts add up to 239 (entries 16..254).
constexpr TRamp kRamps[] = {
    {20, {12, 12, 12}, {128, 128, 128}, {244, 244, 244}},  // greys
    {16, {24, 48, 16}, {86, 128, 48}, {176, 200, 112}},     // grass
    {12, {8, 28, 10}, {30, 74, 30}, {90, 140, 70}},         // jungle
    {12, {60, 70, 20}, {140, 150, 60}, {214, 206, 130}},    // farmland
    {16, {30, 32, 16}, {92, 92, 50}, {196, 186, 130}},      // olive drab, khaki
    {16, {36, 22, 12}, {120, 84, 48}, {214, 180, 134}},     // earth
    {12, {120, 100, 60}, {210, 190, 140}, {250, 240, 210}}, // sand
    {16, {6, 18, 50}, {20, 70, 130}, {60, 150, 190}},       // sea
    {12, {30, 110, 140}, {70, 170, 180}, {150, 220, 210}},  // shallow water
    {12, {10, 16, 34}, {40, 60, 100}, {130, 150, 190}},     // navy blue
    {12, {14, 26, 16}, {52, 76, 50}, {130, 160, 120}},      // Japanese dark green
    {8, {90, 96, 78}, {160, 166, 140}, {220, 222, 200}},    // Japanese grey-green
    {12, {50, 0, 0}, {190, 20, 20}, {255, 140, 120}},       // reds
    {12, {80, 30, 0}, {230, 110, 10}, {255, 200, 120}},     // oranges
    {12, {90, 70, 0}, {240, 200, 20}, {255, 255, 200}},     // yellows
    {8, {50, 44, 40}, {120, 110, 100}, {200, 190, 180}},    // rock
    {8, {70, 24, 14}, {170, 70, 40}, {230, 150, 110}},      // roof tiles
    {8, {30, 36, 44}, {90, 100, 112}, {170, 180, 192}},     // steel blue-grey
    {8, {40, 30, 18}, {96, 80, 52}, {170, 150, 110}},       // RAF dark earth
    {7, {40, 60, 150}, {100, 140, 220}, {200, 220, 255}},   // light blues
};

constexpr int RampEntries() {
  int n = 0;
  for (const auto& r : kRamps) n += r.Count;
  return n;
}
static_assert(16 + RampEntries() == kTransparent, "the ramps fill the palette up to the key");

constexpr sc::TRGB kStandard[16] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},     {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

uint8_t Lerp(uint8_t a, uint8_t b, double t) { return static_cast<uint8_t>(a + (b - a) * t + 0.5); }

sc::TPalette BuildPalette() {
  sc::TPalette pal{};
  int at = 0;
  for (const auto& c : kStandard) pal[at++] = {c.r, c.g, c.b, 0};
  for (const auto& ramp : kRamps) {
    for (int i = 0; i < ramp.Count; ++i) {
      double t = ramp.Count > 1 ? static_cast<double>(i) / (ramp.Count - 1) : 0.5;
      const sc::TRGB& a = t < 0.5 ? ramp.Dark : ramp.Mid;
      const sc::TRGB& b = t < 0.5 ? ramp.Mid : ramp.Light;
      double u = t < 0.5 ? t * 2 : (t - 0.5) * 2;
      pal[at++] = {Lerp(a.r, b.r, u), Lerp(a.g, b.g, u), Lerp(a.b, b.b, u), 0};
    }
  }
  // The key colour never shows; magenta makes a stray key pixel obvious in a picture viewer.
  pal[kTransparent] = {255, 0, 255, 0};
  return pal;
}

// Nearest entry for every colour at 6 bits per channel, weighted for the eye.
std::vector<uint8_t> BuildNearestTable(const sc::TPalette& pal) {
  std::vector<uint8_t> table(1 << 18);
  for (int r6 = 0; r6 < 64; ++r6)
    for (int g6 = 0; g6 < 64; ++g6)
      for (int b6 = 0; b6 < 64; ++b6) {
        int r = r6 * 4 + 2, g = g6 * 4 + 2, b = b6 * 4 + 2;
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < 256; ++i) {
          if (i == kTransparent || i == 13) continue;  // 13 is the key's twin
          int dr = r - pal[i].peRed, dg = g - pal[i].peGreen, db = b - pal[i].peBlue;
          int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
          if (d < bestD) bestD = d, best = i;
        }
        table[(r6 << 12) | (g6 << 6) | b6] = static_cast<uint8_t>(best);
      }
  return table;
}

}  // namespace

const sc::TPalette& ArchivePalette() {
  static const sc::TPalette palette = BuildPalette();
  return palette;
}

uint8_t NearestIndex(int r, int g, int b) {
  static const std::vector<uint8_t> table = BuildNearestTable(ArchivePalette());
  r = std::clamp(r, 0, 255) >> 2;
  g = std::clamp(g, 0, 255) >> 2;
  b = std::clamp(b, 0, 255) >> 2;
  return table[(r << 12) | (g << 6) | b];
}

}  // namespace mkassets
