// The title picture, the mouse cursor and the marker of the invisible sprites.
#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "Assets.h"
#include "Draw.h"
#include "Pictures.h"

namespace mkassets {
namespace {

// Draws the title screen, the gunsight cursor, a red cross and the desktop icon as cairo vector
// shapes. Coordinates run from the picture's centre with y growing downward, and later shapes
// cover earlier ones, so dark ink goes down before the gold or light shape it outlines. The title
// is layered from an emblem, lettering, a rule and a plate, with Push and Pop moving the origin
// for the first three. AddInterfacePictures hands three pictures to the builder as one batch,
// while WriteIcon uses its own canvas and writes a PNG directly.
constexpr double kPi = 3.14159265358979323846;

constexpr TColour kGold = Rgb(236, 196, 90), kDeepGold = Rgb(176, 112, 24), kInk = Rgb(30, 20, 12);
constexpr TColour kNight = Rgb(22, 26, 50), kSunRed = Rgb(200, 24, 24);

// Feathered wings spreading from a red sun, the emblem above the name.
void Emblem(TPainter& pt) {
  for (double side : {-1.0, 1.0}) {
    for (int f = 0; f < 6; ++f) {
      // Feathers shorten, thin and step downward: the first is 150 long at y -14, the last 55 long
      // at y 18.5. Multiplying x by side mirrors the wing.
      double len = 150 - f * 19, y = -14 + f * 6.5, thick = 9 - f * 0.6;
      std::vector<TPt> feather = {{side * 30, y - thick / 2},
                                  {side * (30 + len), y - thick * 0.8 - f * 2},
                                  {side * (36 + len), y - f * 2},
                                  {side * 30, y + thick / 2}};
      pt.Polygon(feather, Scale(kInk, 1), false);
      // Moves the gold copy toward the sun and up, leaving the ink copy showing along the tip and
      // lower edge.
      for (auto& q : feather) q.x -= side * 1.5, q.y -= 1;
      pt.Polygon(feather, f % 2 == 0 ? kGold : Scale(kGold, 0.85));
    }
  }
  pt.Disc(0, 0, 36, kInk);
  pt.Disc(0, 0, 32, kGold);
  pt.Dome(0, 0, 28, 28, kSunRed);
}

void Name(TPainter& pt) {
  cairo_t* cr = pt.Cr();
  cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 88);
  const char* text = "Stormcrest";
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text, &ext);
  // Subtracting the bearing as well as half the width centres the visible letters, not the pen's
  // starting point.
  double x = -ext.width / 2 - ext.x_bearing, y = 30;
  // shadow, outline, then the gilded letters
  cairo_new_path(cr);
  cairo_move_to(cr, x + 5, y + 5);
  cairo_text_path(cr, text);
  cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
  cairo_set_line_width(cr, 8);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Preserving the path lets the fill below reuse it; a plain stroke would clear it.
  cairo_stroke_preserve(cr);
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text);
  cairo_set_source_rgb(cr, kInk.r, kInk.g, kInk.b);
  // Still uses the shadow's width of 8. The gilded fill then covers the inner half, leaving a
  // 4-unit outline outside the letters.
  cairo_stroke_preserve(cr);
  // y_bearing is negative for letters above the baseline, so the gradient runs from their tops
  // down to the baseline.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, y + ext.y_bearing, 0, y);
  cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.95, 0.7);
  cairo_pattern_add_color_stop_rgb(g, 0.5, kGold.r, kGold.g, kGold.b);
  cairo_pattern_add_color_stop_rgb(g, 1, kDeepGold.r, kDeepGold.g, kDeepGold.b);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

void Rule(TPainter& pt, double y) {
  pt.Line(-190, y, 190, y, 4, kInk);
  pt.Line(-188, y, 188, y, 2, kGold);
  for (double x : {-196.0, 0.0, 196.0}) {
    pt.Polygon({{x - 8, y}, {x, y - 6}, {x + 8, y}, {x, y + 6}}, kInk, false);
    pt.Polygon({{x - 6, y}, {x, y - 4.5}, {x + 6, y}, {x, y + 4.5}}, kGold, false);
  }
}

// A dark plate where the game writes its edition name ("Light" at 560, 395).
void EditionPlate(TPainter& pt) {
  cairo_t* cr = pt.Cr();
  // Turns picture pixels into centred ones: 550 - 320 = 230 and 390 - 240 = 150. This holds only
  // with the origin at the centre of the 640 by 480 title.
  double x0 = 550 - 320, y0 = 390 - 240, w = 56, h = 26, r = 5;
  cairo_new_path(cr);
  // Each later arc is joined to the one before by a straight side, and closing the path adds the
  // last.
  cairo_arc(cr, x0 + w - r, y0 + r, r, -kPi / 2, 0);
  cairo_arc(cr, x0 + w - r, y0 + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x0 + r, y0 + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, kNight.r, kNight.g, kNight.b);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, kGold.r, kGold.g, kGold.b);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

sc::TArchiveImage Title() {
  sc::TArchiveImage img = Still("title", 640, 480, [](TPainter& pt) {
    // Picture row 80, since the centre is row 240. The lettering's baseline lands on row 190 and
    // the rule on row 222.
    pt.Push(0, -160);
    Emblem(pt);
    pt.Pop();
    pt.Push(0, -80);
    Name(pt);
    Rule(pt, 62);
    pt.Pop();
    EditionPlate(pt);
  });
  return img;
}

// A gunsight: ring and cross with a dot at the aim point, pixel (25, 25).
sc::TArchiveImage Mouse() {
  return Still("mouse", 51, 51, [](TPainter& pt) {
    const TColour dark = Rgb(20, 20, 20), light = Rgb(250, 250, 250);
    // The wide dark pass must come first: the narrower light pass leaves a dark rim of about one
    // pixel, keeping the sight visible on any background.
    for (int pass = 0; pass < 2; ++pass) {
      TColour c = pass == 0 ? dark : light;
      double w = pass == 0 ? 3.4 : 1.5;
      cairo_t* cr = pt.Cr();
      cairo_new_path(cr);
      cairo_arc(cr, 0, 0, 16, 0, 2 * kPi);
      cairo_set_source_rgb(cr, c.r, c.g, c.b);
      cairo_set_line_width(cr, w);
      cairo_stroke(cr);
      for (int k = 0; k < 4; ++k) {
        double a = k * kPi / 2, ca = std::cos(a), sa = std::sin(a);
        pt.Line(5 * ca, 5 * sa, 24 * ca, 24 * sa, w, c);
      }
      pt.Disc(0, 0, pass == 0 ? 2.6 : 1.4, c);
    }
  });
}

// Camera, triggers, spawners and sight probes never draw; their size is what matters.
sc::TArchiveImage Cross() {
  return Still("cross", 32, 32, [](TPainter& pt) {
    const TColour red = Rgb(255, 0, 0);
    pt.Line(-15, 0, 16, 0, 1.2, red);
    pt.Line(0, -15, 0, 16, 1.2, red);
  });
}

}  // namespace

// The desktop icon: a fighter climbing across the red sun on a night-blue disc with a gold rim.
void WriteIcon(const std::string& file, int size) {
  constexpr int kSize = 128;  // the drawing's own size, scaled to the one asked for
  TCanvas canvas(size, size);
  cairo_t* cr = canvas.Cr();
  // The double keeps sizes below 128 from dividing to zero. At size 32 the scale is 0.25, and the
  // following shift of 64 units lands on pixel 16, the middle.
  cairo_scale(cr, size / double(kSize), size / double(kSize));
  cairo_translate(cr, kSize / 2.0, kSize / 2.0);
  TPainter pt(cr, 0);
  pt.Disc(0, 0, 62, kInk);
  pt.Disc(0, 0, 59, kGold);
  pt.Disc(0, 0, 55, kNight);
  pt.Dome(10, -10, 30, 30, kSunRed);
  const double turn = -45;
  cairo_save(cr);
  cairo_rotate(cr, turn * kPi / 180);
  cairo_scale(cr, 1.25, 1.25);
  // The painter gets the same turn in degrees that cairo received in radians, so the two must
  // change together.
  TPainter plane(cr, turn);
  PaintAircraft(plane, "hayate");
  cairo_restore(cr);
  canvas.WritePng(file);
}

void AddInterfacePictures(TArchiveBuilder& builder) {
  builder.Add([] { return std::vector<sc::TArchiveImage>{Title(), Mouse(), Cross()}; });
}

}  // namespace mkassets
