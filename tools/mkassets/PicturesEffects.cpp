// Rounds, the bomb, flashes, explosions and smoke. Bullets and bombs always show their
// first pattern whatever their heading, so they are round. Explosions play once at
// 0.012 patterns per millisecond and are removed after about 416 ms, so their first five
// stages show. Smoke puffs start on a random pattern and step 0.5 patterns per
// millisecond, looped: eight patterns keep each puff's shape steady at 16 ms a frame.
#include <cairo.h>

#include <cmath>
#include <vector>

#include "Draw.h"
#include "Palette.h"
#include "Pictures.h"

namespace mkassets {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kExplosionStages = 8, kHitFlashStages = 5;
constexpr int kSmokeVariants = 8;

unsigned Next(unsigned& s) {
  s = s * 1103515245u + 12345u;
  return (s >> 8) & 0xFFFF;
}
double Unit(unsigned& s) { return Next(s) / 65535.0; }

// Patterns side by side: pattern i is drawn by draw(painter, i) about its own centre.
sc::TArchiveImage Row(const std::string& name, int w, int h, int count,
                      const std::function<void(TPainter&, int)>& draw) {
  sc::TArchiveImage img;
  img.Name = name;
  img.PatternWidth = w;
  img.PatternHeight = h;
  img.TransparentIndex = kTransparent;
  img.Picture.Width = w * count;
  img.Picture.Height = h;
  img.Picture.Pixels.assign(static_cast<size_t>(w) * count * h, kTransparent);
  for (int i = 0; i < count; ++i) {
    sc::TArchiveImage one = Still(name, w, h, [&](TPainter& pt) { draw(pt, i); });
    for (int y = 0; y < h; ++y)
      std::copy_n(one.Picture.Pixels.begin() + static_cast<ptrdiff_t>(y) * w, w,
                  img.Picture.Pixels.begin() + static_cast<ptrdiff_t>(y) * img.Picture.Width + i * w);
  }
  return img;
}

void Glow(TPainter& pt, double r, TColour outer, TColour mid, TColour core) {
  cairo_t* cr = pt.Cr();
  cairo_pattern_t* g = cairo_pattern_create_radial(0, 0, 0, 0, 0, r);
  cairo_pattern_add_color_stop_rgb(g, 0, core.r, core.g, core.b);
  cairo_pattern_add_color_stop_rgb(g, 0.45, mid.r, mid.g, mid.b);
  cairo_pattern_add_color_stop_rgb(g, 1, outer.r, outer.g, outer.b);
  cairo_new_path(cr);
  cairo_arc(cr, 0, 0, r, 0, 2 * kPi);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

sc::TArchiveImage Tracer(const std::string& name, int size, double r, TColour outer, TColour mid, TColour core) {
  return Still(name, size, size, [&](TPainter& pt) {
    cairo_translate(pt.Cr(), -0.5 * ((size + 1) % 2), -0.5 * ((size + 1) % 2));
    Glow(pt, r, outer, mid, core);
  });
}

sc::TArchiveImage Bomb() {
  return Still("bomb", 14, 14, [](TPainter& pt) {
    const TColour body = Rgb(70, 74, 46);
    for (int k = 0; k < 4; ++k) {
      double a = k * kPi / 2 + kPi / 4;
      pt.Line(0, 0, 6 * std::cos(a), 6 * std::sin(a), 1.6, Scale(body, 0.7));
    }
    pt.Dome(0, 0, 4.2, 4.2, body);
    pt.Disc(0, 0, 1.2, Rgb(200, 170, 40));
  });
}

// A billow of overlapping shaded puffs, the same every time for a seed.
void Billow(TPainter& pt, double radius, int puffs, TColour c, unsigned seed, double spread = 0.55) {
  unsigned s = seed;
  for (int i = 0; i < puffs; ++i) {
    double a = Unit(s) * 2 * kPi, d = Unit(s) * radius * spread;
    double r = radius * (0.35 + 0.3 * Unit(s));
    pt.Dome(d * std::cos(a), d * std::sin(a), r, r, Scale(c, 0.85 + 0.3 * Unit(s)));
  }
}

// A cluster of fire glows around the centre: the body of a fireball.
void Flames(TPainter& pt, double R, int glows, double spread, double size, unsigned& s) {
  const TColour yellow = Rgb(255, 220, 60), orange = Rgb(240, 120, 20), red = Rgb(170, 40, 10);
  for (int i = 0; i < glows; ++i) {
    double a = Unit(s) * 2 * kPi, d = R * spread * Unit(s);
    pt.Push(d * std::cos(a), d * std::sin(a));
    Glow(pt, R * size * (0.7 + 0.5 * Unit(s)), red, orange, yellow);
    pt.Pop();
  }
}

// Stage k of an explosion of the given radius. The game plays the stages at 0.012 a
// millisecond and lets the explosion live about 416 ms, so stages 0 to 4 are what a player
// sees: flash, growing fireball, full fireball, fire breaking into smoke, smoke with embers.
// The later stages carry the smoke on for a longer-lived explosion: thick, thinning, wisps.
void Fireball(TPainter& pt, double R, int k, unsigned seed) {
  const TColour white = Rgb(255, 252, 220), yellow = Rgb(255, 220, 60), orange = Rgb(240, 120, 20);
  const TColour smoke = Rgb(92, 88, 84), dark = Rgb(52, 48, 44);
  unsigned s = seed;
  switch (k) {
    case 0:  // the flash, with sparks flying out
      Glow(pt, R * 0.4, orange, yellow, white);
      for (int i = 0; i < 10; ++i) {
        double a = Unit(s) * 2 * kPi, d = R * (0.45 + 0.4 * Unit(s));
        pt.Line(0, 0, d * std::cos(a), d * std::sin(a), std::max(1.0, R * 0.04), yellow);
      }
      Glow(pt, R * 0.25, yellow, white, white);
      break;
    case 1:  // the fireball swells
      Flames(pt, R, 8, 0.3, 0.32, s);
      Glow(pt, R * 0.4, orange, yellow, white);
      break;
    case 2:  // at its fullest
      Flames(pt, R, 12, 0.5, 0.38, s);
      Glow(pt, R * 0.42, orange, yellow, white);
      break;
    case 3:  // smoke rolls up round the burning core
      Billow(pt, R * 0.98, 11, smoke, seed + 1);
      Flames(pt, R, 8, 0.38, 0.3, s);
      break;
    case 4:  // smoke with the last embers
      Billow(pt, R, 12, smoke, seed + 2);
      Flames(pt, R, 5, 0.5, 0.12, s);
      break;
    case 5:  // the later stages stay inside the pattern as the smoke spreads and thins
      Billow(pt, R * 0.86, 11, Mix(smoke, dark, 0.4), seed + 3, 0.6);
      Flames(pt, R, 2, 0.3, 0.08, s);
      break;
    case 6:
      Billow(pt, R * 0.78, 9, dark, seed + 4, 0.75);
      Billow(pt, R * 0.6, 4, smoke, seed + 5, 0.8);
      break;
    default:  // thinning wisps
      Billow(pt, R * 0.66, 7, Mix(dark, smoke, 0.5), seed + 6 + k, 0.85);
      break;
  }
}

// A small hit flash: a burst of sparks that dies to a wisp of smoke.
void HitFlash(TPainter& pt, double R, int k, unsigned seed) {
  const TColour white = Rgb(255, 252, 220), yellow = Rgb(255, 220, 60), orange = Rgb(240, 120, 20);
  const TColour red = Rgb(170, 40, 10), smoke = Rgb(110, 106, 100);
  unsigned s = seed;
  double reach[] = {0.7, 0.95, 0.8, 0.5, 0};
  for (int i = 0; i < 7 && reach[k] > 0; ++i) {
    double a = Unit(s) * 2 * kPi, d = R * reach[k] * (0.6 + 0.4 * Unit(s));
    pt.Line(0, 0, d * std::cos(a), d * std::sin(a), 1.0, k < 2 ? yellow : orange);
  }
  switch (k) {
    case 0: Glow(pt, R * 0.45, yellow, white, white); break;
    case 1: Glow(pt, R * 0.6, orange, yellow, white); break;
    case 2: Glow(pt, R * 0.5, red, orange, yellow); break;
    case 3:
      Billow(pt, R * 0.6, 3, smoke, seed + 1);
      Glow(pt, R * 0.25, red, orange, yellow);
      break;
    default: Billow(pt, R * 0.55, 3, smoke, seed + 2); break;
  }
}

// Puff k of a looped cycle: the puffs circle slowly round the centre, so the last pattern
// leads back into the first.
void PuffCycle(TPainter& pt, double radius, int puffs, TColour c, int k, int count, unsigned seed) {
  unsigned s = seed;
  double phase = 2 * kPi * k / count;
  for (int i = 0; i < puffs; ++i) {
    double a = Unit(s) * 2 * kPi + phase, d = radius * (0.2 + 0.3 * Unit(s));
    double breathe = 1 + 0.12 * std::sin(phase + i * 1.7);
    double r = radius * (0.38 + 0.22 * Unit(s)) * breathe;
    pt.Dome(d * std::cos(a), d * std::sin(a), r, r, Scale(c, 0.85 + 0.3 * Unit(s)));
  }
}

}  // namespace

void AddEffectPictures(TArchiveBuilder& builder) {
  builder.Add([] {
    std::vector<sc::TArchiveImage> out;
    // Each calibre its own colour: yellow, red and green tracers.
    out.push_back(Tracer("50cal", 6, 2.9, Rgb(230, 170, 20), Rgb(255, 235, 60), Rgb(255, 255, 220)));
    out.push_back(Tracer("20mm", 7, 3.4, Rgb(200, 30, 20), Rgb(255, 90, 40), Rgb(255, 230, 190)));
    out.push_back(Tracer("30cal", 4, 1.9, Rgb(90, 210, 70), Rgb(180, 255, 140), Rgb(240, 255, 230)));
    out.push_back(Bomb());
    out.push_back(Row("explosion_s", 24, 24, kHitFlashStages, [](TPainter& pt, int k) { HitFlash(pt, 11.5, k, 101); }));
    out.push_back(Row("Explosion", 96, 96, kExplosionStages, [](TPainter& pt, int k) { Fireball(pt, 46, k, 202); }));
    out.push_back(Row("Smoke", 24, 24, kSmokeVariants, [](TPainter& pt, int k) {
      PuffCycle(pt, 10.5, 5, Rgb(110, 108, 104), k, kSmokeVariants, 300);
    }));
    out.push_back(Row("rocket_smoke", 12, 12, kSmokeVariants, [](TPainter& pt, int k) {
      PuffCycle(pt, 5.2, 4, Rgb(214, 214, 210), k, kSmokeVariants, 400);
    }));
    return out;
  });
}

}  // namespace mkassets
