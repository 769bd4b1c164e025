/*
 * Renders vector models through Cairo and turns them into palette-indexed archive pictures. A
 * TCanvas owns the ARGB surface, and a TPainter draws on its context and shades each surface by
 * the direction it faces on the screen. RotationStrip and Still run a model callback on a painter,
 * then quantise the canvas. The debris functions work on the finished indexed pictures and
 * recolour them pixel by pixel. The rotation is held twice, in the Cairo matrix and in the
 * painter's list of turns, and the shading is right only while the two agree.
 */
#include "Draw.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "Palette.h"

namespace mkassets {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Light from the screen's upper left and above; flat tops get exactly 1.
constexpr double kAmbient = 0.38, kDiffuse = 0.72;
// Length of the direction (-1, -1, 1.4), about 1.99, so that the three components below form a
// unit vector. Screen y grows downward, which makes the negative y point up. It must stay defined
// before them, since they are initialised in order.
const double kLightLen = std::sqrt(1.0 + 1.0 + 1.4 * 1.4);
const double kLx = -1.0 / kLightLen, kLy = -1.0 / kLightLen, kLz = 1.4 / kLightLen;

}  // namespace

// Clamping matters because Light can return up to about 1.24, which would push a bright channel
// past 1.
TColour Scale(TColour c, double f) {
  return {std::clamp(c.r * f, 0.0, 1.0), std::clamp(c.g * f, 0.0, 1.0), std::clamp(c.b * f, 0.0, 1.0)};
}

// Linear blend: t = 0 gives a and t = 1 gives b. t is not clamped.
TColour Mix(TColour a, TColour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// --- canvas ------------------------------------------------------------------

TCanvas::TCanvas(int width, int height) : width_(width), height_(height) {
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cr_ = cairo_create(surface_);
  // Cairo reports failure through a status, not a null pointer, and a context made on a failed
  // surface carries that error, so this one check covers both calls.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot create a drawing surface");
}

TCanvas::~TCanvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// The identity matrix and the CLEAR operator last only until the restore, so the caller's
// transform and operator come back unchanged.
void TCanvas::Clear() {
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

std::vector<uint8_t> TCanvas::Quantise() const {
  // Cairo may hold pending drawing; it has to be flushed before the pixels are read directly.
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  int stride = cairo_image_surface_get_stride(surface_);
  std::vector<uint8_t> out(static_cast<size_t>(width_) * height_);
  for (int y = 0; y < height_; ++y) {
    // Rows are found by the stride, which Cairo may pad beyond width * 4 bytes. Pixels are
    // native-endian 32-bit words with alpha on top, so the shifts below do not depend on byte
    // order.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      uint32_t p = row[x];
      int a = p >> 24;
      uint8_t idx = kTransparent;
      // The threshold also keeps the division away from zero. Dividing by alpha restores the full
      // colour of a soft edge: a stored red of 100 at alpha 200 becomes 100 * 255 / 200 = 127.
      if (a >= 128) {  // colours are premultiplied
        int r = ((p >> 16) & 255) * 255 / a, g = ((p >> 8) & 255) * 255 / a, b = (p & 255) * 255 / a;
        idx = NearestIndex(r, g, b);
      }
      out[static_cast<size_t>(y) * width_ + x] = idx;
    }
  }
  return out;
}

void TCanvas::WritePng(const std::string& file) const {
  cairo_surface_flush(surface_);
  cairo_status_t status = cairo_surface_write_to_png(surface_, file.c_str());
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + file + ": " + cairo_status_to_string(status));
}

// --- painter -----------------------------------------------------------------

TPainter::TPainter(cairo_t* cr, double turnDeg) : cr_(cr), turns_{turnDeg * kPi / 180} {}

// Turns add up, so the last entry is the total screen turn of the current frame. Each Push needs
// its own Pop: the Cairo state and the turn list are both stacks and must stay at the same depth.
void TPainter::Push(double dx, double dy, double turnDeg) {
  cairo_save(cr_);
  cairo_translate(cr_, dx, dy);
  cairo_rotate(cr_, turnDeg * kPi / 180);
  turns_.push_back(turns_.back() + turnDeg * kPi / 180);
}

void TPainter::Pop() {
  cairo_restore(cr_);
  turns_.pop_back();
}

double TPainter::Light(double nx, double ny, double nz) const {
  double t = turns_.back();
  // Turns the normal from model to screen coordinates; z is untouched because the model only spins
  // about the viewing axis.
  double sx = nx * std::cos(t) - ny * std::sin(t), sy = nx * std::sin(t) + ny * std::cos(t);
  double len = std::sqrt(sx * sx + sy * sy + nz * nz);
  if (len <= 0) return 1;
  double d = std::max(0.0, (sx * kLx + sy * kLy + nz * kLz) / len);
  // Dividing by the value of a flat top makes that exactly 1, leaving a range of about 0.43 to
  // 1.24. A side with normal (1, 0, 0) gets 0.43 when unturned, as it faces away from the light,
  // and 0.84 after a half turn.
  return (kAmbient + kDiffuse * d) / (kAmbient + kDiffuse * kLz);
}

void TPainter::SetColour(TColour c) const { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }

void TPainter::Polygon(const std::vector<TPt>& pts, TColour c, bool rim) {
  if (pts.size() < 3) return;
  cairo_new_path(cr_);
  cairo_move_to(cr_, pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr_, pts[i].x, pts[i].y);
  cairo_close_path(cr_);
  SetColour(c);
  if (!rim) {
    cairo_fill(cr_);
    return;
  }
  // Keeps the path so that the rim can be stroked along the same outline. The pen is centred on
  // it, so half of its 0.7 lies outside the shape.
  cairo_fill_preserve(cr_);
  SetColour(Scale(c, 0.6));
  cairo_set_line_width(cr_, 0.7);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr_);
}

void TPainter::Ellipse(double x, double y, double rx, double ry, TColour c, bool rim) {
  // A zero radius would give a singular matrix, which puts the Cairo context into a lasting error
  // state.
  if (rx <= 0 || ry <= 0) return;
  cairo_new_path(cr_);
  // The unit circle is stretched into the ellipse only while the path is built. The path survives
  // the restore, and the rim is then stroked with an unstretched pen of even width.
  cairo_save(cr_);
  cairo_translate(cr_, x, y);
  cairo_scale(cr_, rx, ry);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr_);
  SetColour(c);
  if (!rim) {
    cairo_fill(cr_);
    return;
  }
  cairo_fill_preserve(cr_);
  SetColour(Scale(c, 0.6));
  cairo_set_line_width(cr_, 0.7);
  cairo_stroke(cr_);
}

void TPainter::Rect(double x, double y, double w, double h, TColour c, bool rim) {
  Polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, c, rim);
}

void TPainter::Body(const std::vector<TPt>& st, TColour c) {
  if (st.size() < 2) return;
  constexpr int kBands = 8;
  double edge[kBands + 1];
  TColour col[kBands + 1];
  for (int k = 0; k <= kBands; ++k) {
    // Steps the angle around the upper half of a cylinder, from -90 to 90 degrees. The sine is the
    // position across the width and (0, sin, cos) the normal there: k = 4 is the ridge at 0 with
    // the plain colour, k = 6 lies at 0.71 of the half width. The normal ignores any taper between
    // stations.
    double phi = -kPi / 2 + kPi * k / kBands;
    edge[k] = std::sin(phi);
    col[k] = Lit(c, 0, std::sin(phi), std::cos(phi));
  }
  cairo_pattern_t* mesh = cairo_pattern_create_mesh();
  for (size_t i = 0; i + 1 < st.size(); ++i) {
    // One patch for each band between two neighbouring stations, so three stations give 2 * 8
    // patches. Corners 0 and 1 lie on edge k, 2 and 3 on edge k + 1; sharing colours along an edge
    // makes the bands blend without steps.
    for (int k = 0; k < kBands; ++k) {
      cairo_mesh_pattern_begin_patch(mesh);
      cairo_mesh_pattern_move_to(mesh, st[i].x, edge[k] * st[i].y);
      cairo_mesh_pattern_line_to(mesh, st[i + 1].x, edge[k] * st[i + 1].y);
      cairo_mesh_pattern_line_to(mesh, st[i + 1].x, edge[k + 1] * st[i + 1].y);
      cairo_mesh_pattern_line_to(mesh, st[i].x, edge[k + 1] * st[i].y);
      cairo_mesh_pattern_set_corner_color_rgb(mesh, 0, col[k].r, col[k].g, col[k].b);
      cairo_mesh_pattern_set_corner_color_rgb(mesh, 1, col[k].r, col[k].g, col[k].b);
      cairo_mesh_pattern_set_corner_color_rgb(mesh, 2, col[k + 1].r, col[k + 1].g, col[k + 1].b);
      cairo_mesh_pattern_set_corner_color_rgb(mesh, 3, col[k + 1].r, col[k + 1].g, col[k + 1].b);
      cairo_mesh_pattern_end_patch(mesh);
    }
  }
  cairo_new_path(cr_);
  // The outline goes along the negative y side from first to last station and returns along the
  // positive side.
  cairo_move_to(cr_, st[0].x, -st[0].y);
  for (size_t i = 1; i < st.size(); ++i) cairo_line_to(cr_, st[i].x, -st[i].y);
  for (size_t i = st.size(); i-- > 0;) cairo_line_to(cr_, st[i].x, st[i].y);
  cairo_close_path(cr_);
  // Under-fill so the mesh's own edges never let the background through.
  SetColour(Scale(c, 0.55));
  cairo_fill_preserve(cr_);
  cairo_set_source(cr_, mesh);
  cairo_fill_preserve(cr_);
  // The context holds its own reference to the pattern, so it can be released here while still the
  // current source.
  cairo_pattern_destroy(mesh);
  SetColour(Scale(c, 0.5));
  cairo_set_line_width(cr_, 0.6);
  cairo_stroke(cr_);
}

void TPainter::Bar(double x0, double y0, double x1, double y1, double width, TColour c) {
  double len = std::hypot(x1 - x0, y1 - y0);
  if (len <= 0) return;
  // Puts the start at the origin and the x axis along the bar, so Body can draw it straight. From
  // (0, 0) to (3, 4) this is a length of 5 turned by about 53 degrees, and Push keeps the shading
  // right for that turn.
  Push(x0, y0, std::atan2(y1 - y0, x1 - x0) * 180 / kPi);
  Body({{0, width / 2}, {len, width / 2}}, c);
  Pop();
}

void TPainter::Dome(double x, double y, double rx, double ry, TColour c) {
  if (rx <= 0 || ry <= 0) return;
  double t = turns_.back();
  // The light's direction in the local frame.
  double lx = kLx * std::cos(-t) - kLy * std::sin(-t), ly = kLx * std::sin(-t) + kLy * std::cos(-t);
  // Rotation keeps the length of the light's screen part, about 0.71, so this is never zero.
  double ln = std::hypot(lx, ly);
  lx /= ln;
  ly /= ln;
  cairo_save(cr_);
  cairo_translate(cr_, x, y);
  cairo_scale(cr_, rx, ry);
  // Coordinates are those of the unit circle here. The gradient starts from a point 0.4 of the
  // radius toward the light and ends on the rim, passing through the plain colour at 0.55.
  cairo_pattern_t* pat = cairo_pattern_create_radial(lx * 0.4, ly * 0.4, 0, 0, 0, 1);
  TColour hi = Mix(Scale(c, 1.3), {1, 1, 1}, 0.15), lo = Scale(c, 0.5);
  cairo_pattern_add_color_stop_rgb(pat, 0, hi.r, hi.g, hi.b);
  cairo_pattern_add_color_stop_rgb(pat, 0.55, c.r, c.g, c.b);
  cairo_pattern_add_color_stop_rgb(pat, 1, lo.r, lo.g, lo.b);
  cairo_new_path(cr_);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * kPi);
  cairo_set_source(cr_, pat);
  cairo_fill(cr_);
  cairo_pattern_destroy(pat);
  cairo_restore(cr_);
}

void TPainter::Block(double x, double y, double len, double wid, double bevel, TColour c) {
  double ox = len / 2, oy = wid / 2;
  // Size of the top's half sides. A 10 x 6 block with bevel 1 has an 8 x 4 top; a bevel of 5
  // clamps both to 0 and the four slopes meet in a point.
  double ix = std::max(0.0, ox - bevel), iy = std::max(0.0, oy - bevel);
  constexpr double s = 0.7, z = 0.7;
  Polygon({{x + ox, y - oy}, {x + ox, y + oy}, {x + ix, y + iy}, {x + ix, y - iy}}, Lit(c, s, 0, z), false);
  Polygon({{x - ox, y - oy}, {x - ox, y + oy}, {x - ix, y + iy}, {x - ix, y - iy}}, Lit(c, -s, 0, z), false);
  Polygon({{x - ox, y + oy}, {x + ox, y + oy}, {x + ix, y + iy}, {x - ix, y + iy}}, Lit(c, 0, s, z), false);
  Polygon({{x - ox, y - oy}, {x + ox, y - oy}, {x + ix, y - iy}, {x - ix, y - iy}}, Lit(c, 0, -s, z), false);
  Polygon({{x - ix, y - iy}, {x + ix, y - iy}, {x + ix, y + iy}, {x - ix, y + iy}}, c, false);
  cairo_new_path(cr_);
  cairo_rectangle(cr_, x - ox, y - oy, len, wid);
  SetColour(Scale(c, 0.5));
  cairo_set_line_width(cr_, 0.6);
  cairo_stroke(cr_);
}

void TPainter::Line(double x0, double y0, double x1, double y1, double width, TColour c) {
  cairo_new_path(cr_);
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_set_line_width(cr_, width);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  SetColour(c);
  cairo_stroke(cr_);
}

void TPainter::Star(double x, double y, double r, TColour c) {
  std::vector<TPt> pts;
  for (int i = 0; i < 10; ++i) {
    double a = i * kPi / 5;
    // Ten corners 36 degrees apart alternate between tip and notch; the first tip points along
    // positive x.
    double rr = i % 2 == 0 ? r : r * 0.4;
    pts.push_back({x + rr * std::cos(a), y + rr * std::sin(a)});
  }
  Polygon(pts, c, false);
}

void TPainter::Roundel(double x, double y, double r, const std::vector<TColour>& rings) {
  // Paints from the outside in, each smaller disc covering the middle of the last: three rings at
  // r = 9 have radii 9, 6 and 3.
  for (size_t i = 0; i < rings.size(); ++i) Disc(x, y, r * (rings.size() - i) / rings.size(), rings[i]);
}

// --- strips, stills and debris ---------------------------------------------------

sc::TArchiveImage RotationStrip(const std::string& name, int width, int height, int centreX, int centreY,
                                int frames, int perRow, const TModel& model) {
  if (frames % perRow != 0) throw std::logic_error(name + ": the strip must fill its rows");
  int rows = frames / perRow;
  sc::TArchiveImage img;
  img.Name = name;
  img.PatternWidth = width;
  img.PatternHeight = height;
  img.TransparentIndex = kTransparent;
  img.Picture.Width = width * perRow;
  img.Picture.Height = height * rows;
  img.Picture.Pixels.assign(static_cast<size_t>(img.Picture.Width) * img.Picture.Height, kTransparent);
  TCanvas canvas(width, height);
  for (int k = 0; k < frames; ++k) {
    canvas.Clear();
    cairo_t* cr = canvas.Cr();
    cairo_identity_matrix(cr);
    // The half pixel moves the origin from the pixel's corner to its centre.
    cairo_translate(cr, centreX + 0.5, centreY + 0.5);
    double turn = 360.0 * k / frames;
    cairo_rotate(cr, turn * kPi / 180);
    // The painter gets the same turn as the context; without it the shading would rotate with the
    // model.
    TPainter painter(cr, turn);
    model(painter);
    std::vector<uint8_t> px = canvas.Quantise();
    // Frames fill the picture row by row: with 8 a row, frame 10 goes to column 2 of row 1.
    int ox = (k % perRow) * width, oy = (k / perRow) * height;
    for (int y = 0; y < height; ++y)
      std::copy_n(px.begin() + static_cast<ptrdiff_t>(y) * width, width,
                  img.Picture.Pixels.begin() + static_cast<ptrdiff_t>(oy + y) * img.Picture.Width + ox);
  }
  return img;
}

sc::TArchiveImage RotationStrip(const std::string& name, int size, int frames, int perRow, const TModel& model) {
  return RotationStrip(name, size, size, size / 2, size / 2, frames, perRow, model);
}

sc::TArchiveImage Still(const std::string& name, int width, int height, const TModel& model) {
  TCanvas canvas(width, height);
  cairo_t* cr = canvas.Cr();
  cairo_translate(cr, width / 2 + 0.5, height / 2 + 0.5);
  TPainter painter(cr, 0);
  model(painter);
  sc::TArchiveImage img;
  img.Name = name;
  img.PatternWidth = width;  // explicit, so that copies cut from it know the size
  img.PatternHeight = height;
  img.TransparentIndex = kTransparent;
  img.Picture.Width = width;
  img.Picture.Height = height;
  img.Picture.Pixels = canvas.Quantise();
  return img;
}

namespace {

// Smooth value noise in [0, 1] on a lattice of `cell` pixels, the same for every run.
double SootNoise(int x, int y, double cell) {
  auto hash = [](int i, int j) {
    // Unsigned arithmetic wraps, so the hash is well defined and repeatable for any lattice point.
    uint32_t h = static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(j) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
  };
  double fx = x / cell, fy = y / cell;
  int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  double tx = fx - ix, ty = fy - iy;
  // Smoothstep: the slope is zero at both ends, so cells join without visible creases.
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  double top = hash(ix, iy) + (hash(ix + 1, iy) - hash(ix, iy)) * tx;
  double bottom = hash(ix, iy + 1) + (hash(ix + 1, iy + 1) - hash(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

// A wreck's colour: the paint darkened and browned by fire, with blackened patches of soot.
uint8_t Charred(uint8_t index, int x, int y) {
  const sc::TPaletteEntry& e = ArchivePalette()[index];
  // Coarse patches plus finer grain, sampled at an offset so the two patterns do not line up. The
  // weights sum to 1, keeping n in [0, 1] and keep in 0.22 to 0.62.
  double n = 0.65 * SootNoise(x, y, 7) + 0.35 * SootNoise(x + 91, y + 37, 2.5);
  double keep = 0.22 + 0.4 * n;  // how much of the paint survives
  const double soot[3] = {34, 27, 22};
  // A red of 200 with n = 0.5 keeps 0.42 of the paint: 34 * 0.58 + 200 * 0.42 * 0.75 gives 82.
  auto channel = [&](double c, double s) { return static_cast<int>(s * (1 - keep) + c * keep * 0.75); };
  return NearestIndex(channel(e.peRed, soot[0]), channel(e.peGreen, soot[1]), channel(e.peBlue, soot[2]));
}

}  // namespace

sc::TArchiveImage Debris(const sc::TArchiveImage& body, int cols, int rows) {
  int w = body.PatternWidth > 0 ? body.PatternWidth : body.Picture.Width;
  int h = body.PatternHeight > 0 ? body.PatternHeight : body.Picture.Height;
  // Rounds up so the grid covers the whole body: a width of 50 in 4 columns gives pieces of 13 and
  // a picture 52 wide, its last 2 columns left as key.
  int pw = (w + cols - 1) / cols, ph = (h + rows - 1) / rows;
  const uint8_t key = static_cast<uint8_t>(body.TransparentIndex);
  sc::TArchiveImage img;
  img.Name = body.Name + "_JIB";
  img.PatternWidth = pw;
  img.PatternHeight = ph;
  img.TransparentIndex = body.TransparentIndex;
  img.Picture.Width = pw * cols;
  img.Picture.Height = ph * rows;
  img.Picture.Pixels.assign(static_cast<size_t>(img.Picture.Width) * img.Picture.Height, key);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t i = body.Picture.Pixels[static_cast<size_t>(y) * body.Picture.Width + x];
      if (i != key) img.Picture.Pixels[static_cast<size_t>(y) * img.Picture.Width + x] = Charred(i, x, y);
    }
  return img;
}

sc::TArchiveImage DebrisPieces(const sc::TArchiveImage& body, int pieceSize) {
  int w = body.PatternWidth > 0 ? body.PatternWidth : body.Picture.Width;
  int h = body.PatternHeight > 0 ? body.PatternHeight : body.Picture.Height;
  // Rounds to the nearest count, then clamps: with pieces of 16, a length of 50 gives 3, 100 gives
  // 6 cut to 5, and 20 gives 1 raised to 3.
  auto count = [&](int len) { return std::clamp((len + pieceSize / 2) / pieceSize, kDebrisMinSide, kDebrisMaxSide); };
  return Debris(body, count(w), count(h));
}

sc::TArchiveImage WreckDebrisPieces(const sc::TArchiveImage& body, int pieceSize, double scrapSize,
                                    const TScrapModel& scrap) {
  // The charred body is the base, and its paint stays visible wherever no scrap lands.
  sc::TArchiveImage img = DebrisPieces(body, pieceSize);
  const int w = body.PatternWidth > 0 ? body.PatternWidth : body.Picture.Width;
  const int h = body.PatternHeight > 0 ? body.PatternHeight : body.Picture.Height;
  TCanvas canvas(w, h);
  cairo_t* cr = canvas.Cr();
  int index = 0;
  // Steps of 0.7 and 0.8 of a scrap make neighbours overlap. scrapSize must be above zero, or the
  // loops would not advance.
  for (double y = scrapSize / 2; y < h; y += scrapSize * 0.7)
    for (double x = scrapSize / 2 * ((index / 97) % 2 ? 1.6 : 1); x < w; x += scrapSize * 0.8, ++index) {
      // Scatter derived from the index alone, so each run gives the same picture. Each offset lies
      // within half a unit either way, moving a scrap by at most a quarter of its size.
      uint32_t hash = static_cast<uint32_t>(index) * 2654435761u;
      double jx = ((hash >> 8) & 255) / 255.0 - 0.5, jy = ((hash >> 16) & 255) / 255.0 - 0.5;
      cairo_save(cr);
      cairo_translate(cr, x + jx * scrapSize * 0.5, y + jy * scrapSize * 0.5);
      TPainter painter(cr, 0);
      scrap(painter, index, scrapSize);
      cairo_restore(cr);
    }
  std::vector<uint8_t> wreck = canvas.Quantise();
  const uint8_t key = static_cast<uint8_t>(body.TransparentIndex);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t b = body.Picture.Pixels[static_cast<size_t>(y) * body.Picture.Width + x];
      uint8_t k = wreck[static_cast<size_t>(y) * w + x];
      // Only pixels inside the body's outline are replaced. The three pictures have different row
      // widths, hence the separate index for each.
      if (b != key && k != kTransparent) img.Picture.Pixels[static_cast<size_t>(y) * img.Picture.Width + x] = Charred(k, x, y);
    }
  return img;
}

// --- jobs --------------------------------------------------------------------

void RunParallel(const std::vector<std::function<void()>>& jobs) {
  // Shared counter from which each worker takes the next job index, so no job runs twice and long
  // jobs do not hold up the others.
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto worker = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      try {
        jobs[i]();
      } catch (...) {
        std::lock_guard<std::mutex> hold(failureLock);
        // Only the first exception is kept, and the remaining jobs still run.
        if (!failure) failure = std::current_exception();
      }
    }
  };
  // hardware_concurrency may return 0 when the count is unknown; the clamp then gives one thread.
  // An empty job list starts none.
  size_t n = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
  n = std::min(n, jobs.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < n; ++i) threads.emplace_back(worker);
  // After the joins no worker is left, so failure can be read without the lock and the captured
  // locals may go out of scope.
  for (auto& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace mkassets
