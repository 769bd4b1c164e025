// Fighters and the aircraft among the other units, drawn from a small planform model:
// wings, tail, fuselage, engines, canopy and markings, in the picture's pixels with the
// model origin at the turning centre. Fighters carry their guns exactly at the muzzle
// points of their type table (picture pixels, facing east).
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "Draw.h"
#include "Pictures.h"
#include "world/Fighter.h"

namespace mkassets {
namespace {

enum class TNose { Radial, Inline, Glazed, Solid };
enum class TPlanform { Tapered, Elliptic };
enum class TScheme { Plain, Camo, Mottle };
enum class TMark { Hinomaru, Roundel, Star, RedStar };
// Tailplane outlines: tapered, rounded (elliptic), broad with a swept leading edge and round
// tips (B-17), or nearly straight with oval fins at its tips (B-24).
enum class TTail { Tapered, Rounded, Broad, Straight };
// Framed hood, frameless bubble, long glazed greenhouse, or the side-by-side flat panes of a
// stepped airliner or bomber cockpit.
enum class TCanopy { Framed, Bubble, Greenhouse, Stepped };

struct TEngine {
  double Y, Front, Back, Width;  // on both wings at +-Y
  bool Radial;
  double PropRadius;
};

struct TDome {
  double x, y, rx, ry;
};

struct TPlane {
  const char* Name;
  int Size;
  double Span, RootChord, TipChord, WingX, Sweep;
  TPlanform Planform;
  double Crank;  // inverted gull wing: the inner panels slope down to here; 0 = straight
  double NoseX, TailX, Width;
  TNose Nose;
  double TailSpan, TailChord;
  double CanopyX, CanopyLen;
  TColour Top, Second;
  TScheme Scheme;
  TMark Mark;
  bool LeStrips;      // yellow identification strips on the inner leading edges
  double PropRadius;  // nose propeller; 0 = none
  std::vector<TEngine> Engines;
  std::vector<TDome> Turrets;
  bool TwinBoom = false, Tailless = false, TwinFins = false;
  double PodTail = 0;  // twin boom: the tail of the central pod (the booms end at TailX)
  double CentreSection = 0;  // span fraction of constant root chord before the taper starts
  double TipStart = 0.9;     // span fraction where the tip starts to round off
  TTail Tail = TTail::Tapered;
  double DorsalFin = 0;  // length of the fillet running forward from the fin along the spine
  TCanopy Canopy = TCanopy::Framed;
  std::vector<TPt> Profile = {};  // fuselage (tail-to-nose fraction, half-width fraction); empty: by nose
};

constexpr double kPi = 3.14159265358979323846;

constexpr TColour kRafGreen = Rgb(58, 72, 40), kRafEarth = Rgb(104, 86, 54);
constexpr TColour kOlive = Rgb(86, 88, 50), kNeutralGrey = Rgb(120, 122, 118);
constexpr TColour kSeaBlue = Rgb(42, 60, 100), kMetal = Rgb(182, 186, 192);
constexpr TColour kIjaGreen = Rgb(54, 76, 46), kIjaBrown = Rgb(96, 92, 50), kAmeiro = Rgb(162, 166, 138);
constexpr TColour kSovietGrey = Rgb(128, 132, 136), kSovietDark = Rgb(82, 88, 92);
constexpr TColour kGlass = Rgb(110, 140, 186), kDarkMetal = Rgb(50, 50, 54), kPropBlur = Rgb(196, 196, 196);
constexpr TColour kWhite = Rgb(238, 238, 238), kRed = Rgb(196, 24, 24), kInsigniaBlue = Rgb(34, 44, 112);
constexpr TColour kYellow = Rgb(232, 186, 30);

// --- planform geometry ---------------------------------------------------------

// Span fraction within the tapered panel: 0 at the end of the centre section.
double Taper(const TPlane& p, double u) {
  return p.CentreSection >= 1 ? 0 : std::max(0.0, (u - p.CentreSection) / (1 - p.CentreSection));
}

double StraightChord(const TPlane& p, double u) { return p.RootChord + (p.TipChord - p.RootChord) * Taper(p, u); }

double Chord(const TPlane& p, double u) {
  if (p.Planform == TPlanform::Elliptic) return std::max(p.TipChord, p.RootChord * std::sqrt(std::max(0.0, 1 - u * u)));
  double c = StraightChord(p, u), t0 = p.TipStart;
  if (u > t0) c *= std::sqrt(std::max(0.0, 1 - std::pow((u - t0) / (1 - t0), 2))) * 0.6 + 0.4;
  return c;
}

double LeadingEdge(const TPlane& p, double u) {
  double le = p.WingX - p.Sweep * Taper(p, u);
  if (p.Planform == TPlanform::Elliptic) return le - 0.25 * (p.RootChord - Chord(p, u));
  if (u > p.TipStart) le -= (StraightChord(p, u) - Chord(p, u)) * 0.35;
  return le;
}

// An engine on the wing at y: the cowling `ahead` local chords before the leading edge,
// the nacelle ending `aft` local chords behind the trailing edge.
TEngine WingEngine(const TPlane& p, double y, double ahead, double aft, double width, double prop) {
  double u = y / (p.Span / 2), le = LeadingEdge(p, u), c = Chord(p, u);
  return {y, le + ahead * c, le - c - aft * c, width, true, prop};
}

// One panel of the right wing between span fractions u0 and u1.
std::vector<TPt> WingPanel(const TPlane& p, double u0, double u1) {
  std::vector<TPt> le, te;
  const int n = 14;
  double s = p.Span / 2;
  for (int i = 0; i <= n; ++i) {
    double u = u0 + (u1 - u0) * i / n;
    double x = LeadingEdge(p, u);
    le.push_back({x, u * s});
    te.push_back({x - Chord(p, u), u * s});
  }
  std::vector<TPt> pts = le;
  for (size_t i = te.size(); i-- > 0;) pts.push_back(te[i]);
  return pts;
}

std::vector<TPt> Mirror(std::vector<TPt> pts) {
  for (auto& q : pts) q.y = -q.y;
  return pts;
}

void PathOf(cairo_t* cr, const std::vector<TPt>& pts) {
  cairo_move_to(cr, pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
  cairo_close_path(cr);
}

// A wing panel shaded across its chord: the rounded leading edge catches the light first.
void ShadedPanel(TPainter& pt, const TPlane& p, const std::vector<TPt>& pts, TColour c, double tilt) {
  cairo_t* cr = pt.Cr();
  cairo_pattern_t* g = cairo_pattern_create_linear(p.WingX, 0, p.WingX - p.RootChord, 0);
  auto stop = [&](double at, TColour k) { cairo_pattern_add_color_stop_rgb(g, at, k.r, k.g, k.b); };
  stop(0, pt.Lit(c, 0.55, tilt, 0.83));
  stop(0.3, pt.Lit(c, 0.08, tilt, 1));
  stop(1, pt.Lit(c, -0.25, tilt, 0.97));
  cairo_new_path(cr);
  PathOf(cr, pts);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  TColour rim = Scale(c, 0.55);
  cairo_set_source_rgb(cr, rim.r, rim.g, rim.b);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);
}

// Deterministic blobs for camouflage, in model coordinates.
std::vector<TDome> Blobs(const TPlane& p, int count, double size, unsigned seed) {
  std::vector<TDome> out;
  unsigned s = seed;
  auto next = [&] {
    s = s * 1103515245u + 12345u;
    return ((s >> 8) & 0xFFFF) / 65535.0;
  };
  double reach = p.Size / 2.0;
  for (int i = 0; i < count; ++i) {
    double x = (next() * 2 - 1) * reach, y = (next() * 2 - 1) * reach;
    out.push_back({x, y, size * (0.6 + next()), size * (0.4 + 0.6 * next())});
  }
  return out;
}

// Paints `draw` a second time in the camouflage colour, through the blobs only.
template <typename F>
void ThroughBlobs(TPainter& pt, const std::vector<TDome>& blobs, F draw) {
  cairo_t* cr = pt.Cr();
  cairo_save(cr);
  cairo_new_path(cr);
  for (const auto& b : blobs) {
    cairo_save(cr);
    cairo_translate(cr, b.x, b.y);
    cairo_scale(cr, b.rx, b.ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
  }
  cairo_clip(cr);
  draw();
  cairo_restore(cr);
}

std::vector<TDome> CamoBlobs(const TPlane& p) {
  if (p.Scheme == TScheme::Camo) return Blobs(p, 14, p.Size * 0.09, 7u + p.Size);
  if (p.Scheme == TScheme::Mottle) return Blobs(p, 60, p.Size * 0.03, 11u + p.Size);
  return {};
}

// --- parts -------------------------------------------------------------------------

std::vector<TPt> FuselageStations(const TPlane& p) {
  struct S {
    double t, w;
  };
  static const std::vector<S> inlineNose = {{0, 0.14}, {0.15, 0.3}, {0.4, 0.62}, {0.6, 0.95}, {0.72, 1},
                                            {0.85, 0.86}, {0.95, 0.55}, {1, 0.25}};
  static const std::vector<S> radialNose = {{0, 0.14}, {0.15, 0.32}, {0.4, 0.66}, {0.62, 0.95}, {0.75, 1},
                                            {0.9, 1}, {0.97, 0.96}, {1, 0.82}};
  static const std::vector<S> roundNose = {{0, 0.12}, {0.2, 0.46}, {0.5, 0.95}, {0.7, 1}, {0.86, 0.96},
                                           {0.94, 0.8}, {0.98, 0.55}, {1, 0.28}};
  const auto& prof = p.Nose == TNose::Inline ? inlineNose : p.Nose == TNose::Radial ? radialNose : roundNose;
  double tail = p.TwinBoom ? p.PodTail : p.TailX;
  std::vector<TPt> st;
  if (!p.Profile.empty()) {
    for (const auto& s : p.Profile) st.push_back({tail + s.x * (p.NoseX - tail), s.y * p.Width / 2});
    return st;
  }
  for (const auto& s : prof) st.push_back({tail + s.t * (p.NoseX - tail), s.w * p.Width / 2});
  return st;
}

void Tailplane(TPainter& pt, const TPlane& p, TColour c) {
  if (p.Tailless) return;
  double tx = p.TailX + 1, tc = p.TailChord, ts = p.TailSpan / 2;
  std::vector<TPt> right;
  switch (p.Tail) {
    case TTail::Tapered:
      right = {{tx + tc, 0}, {tx + tc * 0.62, ts}, {tx + tc * 0.12, ts}, {tx, 0}};
      break;
    case TTail::Rounded:
      for (int i = 0; i <= 10; ++i) {
        double v = i / 10.0, r = std::sqrt(1 - v * v);
        right.push_back({tx + tc * (0.4 + 0.6 * r), v * ts});
      }
      for (int i = 10; i >= 0; --i) {
        double v = i / 10.0, r = std::sqrt(1 - v * v);
        right.push_back({tx + tc * 0.4 * (1 - r), v * ts});
      }
      break;
    case TTail::Broad:
      right = {{tx + tc, 0},           {tx + tc * 0.78, ts * 0.45}, {tx + tc * 0.5, ts * 0.92}, {tx + tc * 0.32, ts},
               {tx + tc * 0.12, ts * 0.94}, {tx, ts * 0.7},              {tx, 0}};
      break;
    case TTail::Straight:
      right = {{tx + tc, 0}, {tx + tc * 0.9, ts}, {tx + tc * 0.08, ts}, {tx, 0}};
      break;
  }
  pt.Polygon(right, pt.Lit(c, 0, -0.08, 1));
  pt.Polygon(Mirror(right), pt.Lit(c, 0, 0.08, 1));
}

void Fins(TPainter& pt, const TPlane& p, TColour c) {
  double len = p.Tailless ? p.TailChord : p.TailChord * 1.15;
  double w = std::max(1.4, p.Size * 0.018);
  if (p.TwinFins) {  // oval end plates, seen edge on
    for (double y : {-p.TailSpan / 2, p.TailSpan / 2}) pt.Dome(p.TailX + p.TailChord * 0.45, y, len * 0.62, w * 1.1, c);
    return;
  }
  if (p.TwinBoom) return;
  if (p.DorsalFin > 0) {
    double root = p.TailX + len;
    pt.Polygon({{p.TailX, -w * 0.9}, {root, -w * 0.75}, {root + p.DorsalFin, 0}, {root, w * 0.75}, {p.TailX, w * 0.9}},
               pt.Lit(c, 0.1, 0, 1));
  }
  pt.Bar(p.TailX - 0.5, 0, p.TailX + len, 0, w, c);
}

void Propeller(TPainter& pt, double x, double y, double r) {
  if (r <= 0) return;
  pt.Line(x, y - r, x, y + r, 1.1, kPropBlur);
}

void Nacelle(TPainter& pt, const TEngine& e, double y, TColour c) {
  pt.Push(0, y);
  double len = e.Front - e.Back, hw = e.Width / 2;
  pt.Body({{e.Back, hw * 0.2}, {e.Back + len * 0.3, hw * 0.85}, {e.Back + len * 0.75, hw}, {e.Front - 1, hw * 0.95},
           {e.Front, hw * (e.Radial ? 0.8 : 0.35)}},
          c);
  if (e.Radial) pt.Body({{e.Front - 2.2, hw * 0.96}, {e.Front, hw * 0.8}}, kDarkMetal);
  pt.Dome(e.Front + 0.6, 0, 1.6, 1.6, kDarkMetal);
  Propeller(pt, e.Front + 0.8, 0, e.PropRadius);
  pt.Pop();
}

void Marking(TPainter& pt, const TPlane& p, double u, double side) {
  double c = Chord(p, u);
  double x = LeadingEdge(p, u) - c * 0.48, y = side * u * p.Span / 2;
  double r = std::min(c * 0.36, p.Span * 0.07);
  switch (p.Mark) {
    case TMark::Hinomaru:  // white-bordered, so the red reads on dark green
      pt.Disc(x, y, r * 1.22, kWhite);
      pt.Disc(x, y, r, kRed);
      break;
    case TMark::Roundel:
      pt.Roundel(x, y, r, {kInsigniaBlue, kWhite, kRed});
      break;
    case TMark::Star:
      if (side > 0) return;  // upper left wing only
      pt.Disc(x, y, r, kInsigniaBlue);
      pt.Star(x, y, r * 0.95, kWhite);
      break;
    case TMark::RedStar:
      pt.Star(x, y, r * 1.1, kRed);
      break;
  }
}

void LeadingEdgeStrip(TPainter& pt, const TPlane& p, double side) {
  std::vector<TPt> strip;
  double s = p.Span / 2, w = std::max(1.5, p.RootChord * 0.12);
  double u0 = p.Width / p.Span * 1.1, u1 = std::min(0.5, u0 + 0.3);
  for (int i = 0; i <= 6; ++i) {
    double u = u0 + (u1 - u0) * i / 6;
    strip.push_back({LeadingEdge(p, u), side * u * s});
  }
  for (int i = 6; i >= 0; --i) {
    double u = u0 + (u1 - u0) * i / 6;
    strip.push_back({LeadingEdge(p, u) - w, side * u * s});
  }
  pt.Polygon(strip, kYellow, false);
}

// Panel joints across the wing, and the hinge lines of the flaps inboard and the ailerons
// outboard, a shade darker than the skin.
void PanelLines(TPainter& pt, const TPlane& p, double side) {
  TColour line = Scale(p.Top, 0.72);
  double s = p.Span / 2 * side, root = std::min(0.95, p.Width / p.Span * 1.05);
  for (double u : {0.33, 0.64}) {
    if (u <= root) continue;
    double le = LeadingEdge(p, u);
    pt.Line(le - 0.5, u * s, le - Chord(p, u) + 0.5, u * s, 0.45, line);
  }
  auto hinge = [&](double u0, double u1) {
    if (u1 <= u0) return;
    const int n = 8;
    for (int i = 0; i < n; ++i) {
      double ua = u0 + (u1 - u0) * i / n, ub = u0 + (u1 - u0) * (i + 1) / n;
      pt.Line(LeadingEdge(p, ua) - Chord(p, ua) * 0.76, ua * s, LeadingEdge(p, ub) - Chord(p, ub) * 0.76, ub * s, 0.45,
              line);
    }
  };
  hinge(root, 0.52);
  hinge(0.56, std::min(0.93, p.TipStart + 0.02));
}

// Soot from the exhausts streaked back over the nacelle.
void ExhaustStains(TPainter& pt, const TEngine& e, double y) {
  TColour soot = Rgb(52, 50, 46);
  for (double dy : {-0.55, 0.55}) pt.Line(e.Front - 2.5, y + dy * e.Width / 2, e.Front - e.Width * 1.1, y + dy * e.Width / 2 * 1.05, 0.7, soot);
}

void Wings(TPainter& pt, const TPlane& p, const std::vector<TDome>& blobs) {
  double crank = p.Crank > 0 ? p.Crank / (p.Span / 2) : 0;
  struct TPanel {
    double u0, u1, tilt;
  };
  std::vector<TPanel> panels;
  if (crank > 0)
    panels = {{0, crank, 0.3}, {crank, 1, -0.14}};
  else
    panels = {{0, 1, -0.1}};
  for (double side : {1.0, -1.0}) {
    for (const auto& pn : panels) {
      std::vector<TPt> pts = WingPanel(p, pn.u0, pn.u1);
      if (side < 0) pts = Mirror(pts);
      ShadedPanel(pt, p, pts, p.Top, pn.tilt * side);
      if (!blobs.empty()) ThroughBlobs(pt, blobs, [&] { ShadedPanel(pt, p, pts, p.Second, pn.tilt * side); });
    }
    PanelLines(pt, p, side);
    if (p.LeStrips) LeadingEdgeStrip(pt, p, side);
    Marking(pt, p, 0.66, side);
  }
}

void Canopy(TPainter& pt, const TPlane& p, double hw) {
  double x = p.CanopyX, l = p.CanopyLen;
  TColour frame = Scale(kGlass, 0.45);
  if (l <= 0) return;  // the glazed nose is the cockpit
  switch (p.Canopy) {
    case TCanopy::Framed:
      pt.Dome(x, 0, l / 2, hw * 0.52, kGlass);
      for (double f : {-0.22, 0.18}) pt.Line(x + f * l, -hw * 0.48, x + f * l, hw * 0.48, 0.6, frame);
      break;
    case TCanopy::Bubble:  // a clear teardrop, the spine behind it cut down
      pt.Dome(x, 0, l / 2, hw * 0.6, Mix(kGlass, kWhite, 0.15));
      pt.Disc(x + l * 0.12, -hw * 0.22, hw * 0.14, Mix(kGlass, kWhite, 0.7));
      break;
    case TCanopy::Greenhouse:
      pt.Dome(x, 0, l / 2, hw * 0.58, kGlass);
      for (int i = 1; i < 5; ++i) {
        double fx = x - l / 2 + l * i / 5;
        pt.Line(fx, -hw * 0.5, fx, hw * 0.5, 0.5, frame);
      }
      pt.Line(x - l / 2, 0, x + l / 2, 0, 0.5, frame);
      break;
    case TCanopy::Stepped:  // the pilots' windscreens left and right of the nose
      for (double side : {-1.0, 1.0})
        pt.Polygon({{x + l / 2, side * hw * 0.12}, {x + l / 2 - 1, side * hw * 0.62}, {x - l / 2, side * hw * 0.66},
                    {x - l / 2, side * hw * 0.1}},
                   kGlass);
      break;
  }
}

void Fuselage(TPainter& pt, const TPlane& p, const std::vector<TDome>& blobs) {
  std::vector<TPt> st = FuselageStations(p);
  pt.Body(st, p.Top);
  if (!blobs.empty()) ThroughBlobs(pt, blobs, [&] { pt.Body(st, p.Second); });
  double tail = p.TwinBoom ? p.PodTail : p.TailX;
  for (double t : {0.22, 0.45}) {  // frame joints of the rear fuselage
    double x = tail + t * (p.NoseX - tail), hw = 0;
    for (size_t i = 0; i + 1 < st.size(); ++i)
      if (st[i].x <= x && x <= st[i + 1].x) hw = st[i].y + (st[i + 1].y - st[i].y) * (x - st[i].x) / (st[i + 1].x - st[i].x);
    if (hw > 1.5) pt.Line(x, -hw * 0.85, x, hw * 0.85, 0.4, Scale(p.Top, 0.75));
  }
  double len = p.NoseX - p.TailX, hw = p.Width / 2;
  switch (p.Nose) {
    case TNose::Radial:
      pt.Body({{p.NoseX - len * 0.05, hw * 0.99}, {p.NoseX, hw * 0.82}}, kDarkMetal);
      pt.Dome(p.NoseX + 0.5, 0, hw * 0.35, hw * 0.35, kDarkMetal);
      break;
    case TNose::Inline:
      pt.Dome(p.NoseX, 0, hw * 0.42, hw * 0.3, p.Mark == TMark::Hinomaru ? Rgb(160, 60, 30) : kDarkMetal);
      break;
    case TNose::Glazed: {  // the front of the fuselage itself, glazed and framed
      double cut = p.NoseX - len * 0.09;
      std::vector<TPt> glass;
      for (size_t i = 0; i + 1 < st.size(); ++i) {
        if (st[i + 1].x <= cut) continue;
        if (st[i].x < cut) {
          double t = (cut - st[i].x) / (st[i + 1].x - st[i].x);
          glass.push_back({cut, st[i].y + (st[i + 1].y - st[i].y) * t});
        } else if (glass.empty()) {
          glass.push_back(st[i]);
        }
        glass.push_back(st[i + 1]);
      }
      pt.Body(glass, kGlass);
      for (int i = 1; i < 3; ++i) {
        double fx = cut + (p.NoseX - cut) * i / 3;
        pt.Line(fx, -hw * 0.6, fx, hw * 0.6, 0.5, Scale(kGlass, 0.45));
      }
      break;
    }
    case TNose::Solid:
      break;
  }
  Propeller(pt, p.NoseX + 1, 0, p.PropRadius);
  Canopy(pt, p, hw);
}

void TwinBooms(TPainter& pt, const TPlane& p) {
  for (const auto& e : p.Engines)
    for (double side : {1.0, -1.0}) {
      pt.Push(0, side * e.Y);
      double hw = e.Width / 2;
      pt.Body({{p.TailX, hw * 0.45}, {p.TailX + 10, hw * 0.6}, {e.Back, hw * 0.8}, {e.Front - 8, hw}, {e.Front - 1, hw * 0.95},
               {e.Front, hw * 0.4}},
              p.Top);
      pt.Dome(e.Front + 0.4, 0, 1.6, 1.5, kDarkMetal);
      Propeller(pt, e.Front + 0.8, 0, e.PropRadius);
      pt.Bar(p.TailX - 1, 0, p.TailX + p.TailChord * 1.1, 0, 2.2, Scale(p.Top, 0.9));
      pt.Pop();
    }
  double ey = p.Engines.front().Y;
  pt.Polygon({{p.TailX + p.TailChord, -ey}, {p.TailX + p.TailChord, ey}, {p.TailX + 1, ey}, {p.TailX + 1, -ey}},
             p.Top);
}

// The guns stick out of the wings exactly at the muzzle points of the fighter's type.
void Guns(TPainter& pt, const TPlane& p) {
  for (int t = 0; t < sc::FighterTypeCount; ++t) {
    const sc::TFighterType& type = sc::FighterType(t);
    if (std::string(type.Image) != p.Name) continue;
    int m = p.Size / 2;
    for (int g = 0; g < type.GunCount; ++g) {
      double x = type.Muzzles[g].x - m, y = type.Muzzles[g].y - m;
      pt.Line(x - 7, y, x + 0.5, y, 1.6, kDarkMetal);
    }
  }
}

void DrawPlane(TPainter& pt, const TPlane& p) {
  std::vector<TDome> blobs = CamoBlobs(p);
  if (!p.TwinBoom) Tailplane(pt, p, p.Top);
  Guns(pt, p);
  Wings(pt, p, blobs);
  if (p.TwinBoom) {
    TwinBooms(pt, p);
  } else {
    for (const auto& e : p.Engines)
      for (double side : {1.0, -1.0}) {
        Nacelle(pt, e, side * e.Y, p.Top);
        ExhaustStains(pt, e, side * e.Y);
      }
  }
  Fuselage(pt, p, blobs);
  Fins(pt, p, p.Top);
  for (const auto& t : p.Turrets) pt.Dome(t.x, t.y, t.rx, t.ry, kGlass);
}

// --- the aircraft ----------------------------------------------------------------------

std::vector<TPlane> Fighters() {
  using P = TPlanform;
  using N = TNose;
  using S = TScheme;
  using M = TMark;
  std::vector<TPlane> v;
  // name, picture size, span, root and tip chord, leading edge x at the root, sweep back at
  // the tip, planform, gull crank, nose x, tail x, fuselage width, nose, tailplane span and
  // chord, canopy x and length, colours, scheme, marking, yellow strips, nose propeller,
  // engines on the wings (y, front, back, width, radial, propeller), glazed turrets
  v.push_back({"spitfire_mk5", 85, 81, 18, 5, 9, 3, P::Elliptic, 0, 31, -35, 9, N::Inline, 24, 8, -5, 12, kRafGreen,
               kRafEarth, S::Camo, M::Roundel, false, 11, {}, {}});
  v.push_back({"spitfire_mk1", 81, 77, 17, 5, 12, 3, P::Elliptic, 0, 30, -33, 9, N::Inline, 23, 8, -5, 12, kRafGreen,
               kRafEarth, S::Camo, M::Roundel, false, 11, {}, {}});
  TPlane hurricane{"hurricane", 81, 77, 20, 8, 10, 4, P::Tapered, 0, 27, -35, 11, N::Inline, 26, 11, -7, 12,
                   kRafEarth, kRafGreen, S::Camo, M::Roundel, false, 11, {}, {}};
  hurricane.CentreSection = 0.3;  // the thick, broad centre section, outer panels tapering
  hurricane.TipStart = 0.82;
  hurricane.Tail = TTail::Rounded;
  hurricane.DorsalFin = 6;
  v.push_back(hurricane);
  TPlane p40{"P40", 83, 79, 16, 7, 11, 6, P::Tapered, 0, 32, -37, 9, N::Inline, 22, 8, -8, 12, kOlive, kRafEarth,
             S::Camo, M::Star, false, 11, {}, {}};
  p40.TipStart = 0.8;  // a straight tapered wing with its round tips
  p40.Profile = {{0, 0.14}, {0.15, 0.3}, {0.4, 0.62}, {0.6, 0.95}, {0.7, 1}, {0.82, 0.92}, {0.93, 0.72}, {1, 0.4}};
  v.push_back(p40);
  TPlane p51{"P51", 87, 83, 17, 8, 5, 0, P::Tapered, 0, 34, -38, 9, N::Inline, 26, 9, -8, 13, kMetal, kMetal,
             S::Plain, M::Star, false, 12, {}, {}};
  p51.Canopy = TCanopy::Bubble;
  v.push_back(p51);
  v.push_back({"yak3", 83, 69, 16, 7, 6, 2, P::Tapered, 0, 30, -34, 9, N::Inline, 22, 8, -6, 12, kSovietGrey,
               kSovietDark, S::Camo, M::RedStar, false, 10, {}, {}});
  v.push_back({"f2a2", 75, 71, 16, 9, 6, 2, P::Tapered, 0, 24, -28, 13, N::Radial, 22, 8, -3, 11, kSeaBlue, kSeaBlue,
               S::Plain, M::Star, false, 10, {}, {}});
  TPlane f4u{"f4u", 91, 87, 19, 8, 11, 2, P::Tapered, 12, 33, -38, 12, N::Radial, 26, 9, -12, 13, kSeaBlue, kSeaBlue,
             S::Plain, M::Star, false, 13, {}, {}};
  f4u.TipStart = 0.8;  // the long nose puts the cockpit far back
  f4u.Profile = {{0, 0.14}, {0.15, 0.32}, {0.38, 0.66}, {0.55, 0.92}, {0.68, 1}, {0.92, 1}, {0.98, 0.96}, {1, 0.84}};
  v.push_back(f4u);
  TPlane f6f{"f6f", 81, 77, 21, 11, 12, 1, P::Tapered, 0, 27, -33, 15, N::Radial, 26, 11, -3, 12, kSeaBlue, kSeaBlue,
             S::Plain, M::Star, false, 12, {}, {}};
  f6f.TipStart = 0.96;  // the square-cut tips of a broad, straight wing; a deep, wide fuselage
  f6f.Tail = TTail::Broad;
  v.push_back(f6f);
  v.push_back({"mosquito", 113, 110, 22, 9, 8, 4, P::Tapered, 0, 29, -55, 11, N::Solid, 34, 11, 12, 10, kRafGreen,
               Rgb(120, 124, 126), S::Camo, M::Roundel, false, 0,
               {{18, 24, -14, 10, false, 11}}, {}});
  v.push_back({"hayate", 89, 85, 18, 8, 10, 2, P::Tapered, 0, 33, -42, 13, N::Radial, 26, 9, -7, 12, kIjaBrown,
               kIjaBrown, S::Plain, M::Hinomaru, true, 12, {}, {}});
  v.push_back({"nitan", 71, 67, 15, 7, 11, 1, P::Tapered, 0, 29, -34, 11, N::Radial, 21, 8, -5, 10, kIjaGreen,
               kIjaGreen, S::Plain, M::Hinomaru, true, 10, {}, {}});
  TPlane p38{"p38", 97, 95, 15, 6, 4, 2, P::Tapered, 0, 13, -14, 11, N::Solid, 0, 9, 2, 9, kOlive, kOlive, S::Plain,
             M::Star, false, 0, {{15.5, 16, -4, 10, false, 11}}, {}};
  p38.TwinBoom = true;
  p38.PodTail = p38.TailX;
  p38.TailX = -44;
  v.push_back(p38);
  TPlane p47{"p47", 95, 91, 20, 9, 15, 2, P::Elliptic, 0, 36, -44, 17, N::Radial, 28, 10, -8, 13, kOlive, kOlive,
             S::Plain, M::Star, false, 13, {}, {}};
  p47.Canopy = TCanopy::Bubble;
  v.push_back(p47);
  TPlane syusui{"syusui", 51, 49, 16, 6, 8, 14, P::Tapered, 0, 17, -17, 9, N::Solid, 0, 9, 3, 7, kIjaGreen,
                kIjaGreen, S::Plain, M::Hinomaru, false, 0, {}, {}};
  syusui.Tailless = true;
  v.push_back(syusui);
  v.push_back({"hayabusa", 79, 75, 17, 7, 8, 3, P::Tapered, 0, 28, -34, 11, N::Radial, 23, 8, -5, 11, kAmeiro,
               kIjaGreen, S::Mottle, M::Hinomaru, true, 11, {}, {}});
  v.push_back({"hien", 85, 81, 17, 5, 8, 1, P::Tapered, 0, 28, -32, 9, N::Inline, 24, 8, -5, 11, kMetal, kIjaGreen,
               S::Mottle, M::Hinomaru, false, 11, {}, {}});
  return v;
}

// Bombers and transports, each from its own planform: fuselage profile, wing with its
// centre section and taper, nacelles at their real span stations and fore-and-aft reach,
// tail and cockpit glazing of the type.
std::vector<TPlane> Bombers() {
  using P = TPlanform;
  using N = TNose;
  using S = TScheme;
  using M = TMark;
  std::vector<TPlane> v;
  // columns as for the fighters, engines added from their wing stations below

  TPlane c47{"C47", 197, 190, 28, 10, 8, 18, P::Tapered, 0, 45, -83, 19, N::Solid, 58, 17, 36, 6, kOlive, kOlive,
             S::Plain, M::Star, false, 0, {}, {}};
  c47.CentreSection = 0.28;
  c47.TipStart = 0.86;
  c47.Tail = TTail::Broad;
  c47.DorsalFin = 16;
  c47.Canopy = TCanopy::Stepped;
  c47.Profile = {{0, 0.14}, {0.12, 0.34}, {0.35, 0.78}, {0.55, 1}, {0.8, 1}, {0.92, 0.86}, {0.97, 0.62}, {1, 0.28}};
  c47.Engines = {WingEngine(c47, 22, 0.45, -0.1, 10.5, 11.5)};
  v.push_back(c47);

  TPlane blenheim{"burenimu", 119, 112, 24, 9, 14, 14, P::Tapered, 0, 36, -48, 13, N::Glazed, 36, 13, 27, 10,
                  kRafGreen, kRafEarth, S::Camo, M::Roundel, false, 0, {}, {{-8, 0, 4, 3.5}}};
  blenheim.Canopy = TCanopy::Greenhouse;
  blenheim.Profile = {{0, 0.14}, {0.2, 0.4}, {0.45, 0.85}, {0.6, 1}, {0.8, 1}, {0.9, 0.96}, {0.97, 0.86}, {1, 0.6}};
  blenheim.Engines = {WingEngine(blenheim, 17, 0.9, 0, 10, 10.5)};
  v.push_back(blenheim);

  TPlane b17{"b17", 221, 208, 39, 15, 20, 14, P::Tapered, 0, 72, -78, 17, N::Glazed, 88, 30, 42, 9, kOlive,
             kNeutralGrey, S::Plain, M::Star, false, 0, {}, {{30, 0, 4.5, 4.5}, {-76, 0, 3, 2.5}}};
  b17.Tail = TTail::Broad;
  b17.DorsalFin = 42;
  b17.Canopy = TCanopy::Stepped;
  b17.Profile = {{0, 0.2}, {0.1, 0.32}, {0.3, 0.62}, {0.5, 0.92}, {0.62, 1}, {0.8, 1}, {0.9, 0.9}, {0.96, 0.7}, {1, 0.38}};
  b17.Engines = {WingEngine(b17, 26, 0.38, 0.08, 10.5, 11.5), WingEngine(b17, 50, 0.4, -0.15, 10, 11.5)};
  v.push_back(b17);

  TPlane b24{"b24", 247, 232, 30, 12, 8, 8, P::Tapered, 0, 60, -82, 19, N::Solid, 56, 20, 40, 8, kMetal, kMetal,
             S::Plain, M::Star, false, 0, {}, {{28, 0, 5, 4.5}, {58, 0, 5, 5}, {-80, 0, 4, 4}}};
  b24.TwinFins = true;
  b24.Tail = TTail::Straight;
  b24.Canopy = TCanopy::Stepped;
  b24.Profile = {{0, 0.32}, {0.08, 0.52}, {0.25, 0.86}, {0.4, 1}, {0.85, 1}, {0.93, 0.95}, {0.98, 0.82}, {1, 0.58}};
  b24.Engines = {WingEngine(b24, 29, 0.42, 0.38, 10, 12), WingEngine(b24, 56, 0.42, 0.12, 9.5, 12)};
  v.push_back(b24);

  TPlane donryu{"donryu", 151, 143, 32, 13, 12, 6, P::Tapered, 0, 50, -65, 16, N::Glazed, 50, 18, 30, 12, kIjaGreen,
                kIjaBrown, S::Camo, M::Hinomaru, true, 0, {}, {{4, 0, 5, 4}}};
  donryu.DorsalFin = 10;
  donryu.TipStart = 0.84;
  donryu.Canopy = TCanopy::Greenhouse;
  donryu.Profile = {{0, 0.15}, {0.15, 0.4}, {0.4, 0.85}, {0.6, 1}, {0.85, 0.95}, {0.95, 0.75}, {1, 0.45}};
  donryu.Engines = {WingEngine(donryu, 24, 0.45, 0.25, 10.5, 12)};
  v.push_back(donryu);

  TPlane kyukyu{"kyukyu", 145, 136, 26, 10, 10, 3, P::Tapered, 0, 42, -58, 13, N::Glazed, 44, 15, 16, 22, kAmeiro,
                kIjaGreen, S::Mottle, M::Hinomaru, true, 0, {}, {}};
  kyukyu.Tail = TTail::Rounded;
  kyukyu.TipStart = 0.8;
  kyukyu.Canopy = TCanopy::Greenhouse;
  kyukyu.Profile = {{0, 0.12}, {0.25, 0.35}, {0.5, 0.75}, {0.65, 1}, {0.82, 1}, {0.93, 0.8}, {1, 0.45}};
  kyukyu.Engines = {WingEngine(kyukyu, 20, 0.55, 0.45, 10, 11.5)};
  v.push_back(kyukyu);

  TPlane b29{"b29", 333, 310, 42, 16, 20, 18, P::Tapered, 0, 100, -117, 23, N::Glazed, 100, 34, 0, 0, kMetal, kMetal,
             S::Plain, M::Star, false, 0, {}, {{58, 0, 5, 4.5}, {-30, 0, 5, 4.5}, {-112, 0, 4, 3.5}}};
  b29.CentreSection = 0.1;
  b29.DorsalFin = 50;
  b29.Profile = {{0, 0.2}, {0.08, 0.45}, {0.2, 0.8}, {0.3, 1}, {0.86, 1}, {0.94, 0.9}, {0.98, 0.66}, {1, 0.3}};
  b29.Engines = {WingEngine(b29, 35, 0.55, 0.45, 12, 18), WingEngine(b29, 72, 0.55, 0.2, 11.5, 18)};
  v.push_back(b29);
  return v;
}

void AddPlane(TArchiveBuilder& builder, const TPlane& plane, int debrisPiece) {
  builder.Add([plane, debrisPiece] {
    sc::TArchiveImage strip = RotationStrip(plane.Name, plane.Size, kTurnFrames, kTurnFramesPerRow,
                                            [&](TPainter& pt) { DrawPlane(pt, plane); });
    sc::TArchiveImage debris = DebrisPieces(strip, debrisPiece);
    return std::vector<sc::TArchiveImage>{std::move(strip), std::move(debris)};
  });
}

}  // namespace

void PaintAircraft(TPainter& pt, const std::string& name) {
  for (const auto& family : {Fighters(), Bombers()})
    for (const auto& p : family)
      if (name == p.Name) return DrawPlane(pt, p);
  throw std::logic_error("no aircraft model " + name);
}

void AddAircraftPictures(TArchiveBuilder& builder) {
  // Largest first, so the longest jobs start at once.
  auto bombers = Bombers();
  std::sort(bombers.begin(), bombers.end(), [](const TPlane& a, const TPlane& b) { return a.Size > b.Size; });
  for (const auto& p : bombers) AddPlane(builder, p, 36);
  for (const auto& p : Fighters()) AddPlane(builder, p, 20);
}

}  // namespace mkassets
