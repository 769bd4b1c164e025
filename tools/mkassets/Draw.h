#pragma once
// Cairo drawing helpers shared by the picture families: a shaded model painter, rotation
// strips, debris pictures cut from them and the quantising to the archive palette.
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Archive.h"

namespace mkassets {

struct TColour {
  double r = 0, g = 0, b = 0;
};
constexpr TColour Rgb(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
TColour Scale(TColour c, double f);
TColour Mix(TColour a, TColour b, double t);

struct TPt {
  double x = 0, y = 0;
};

// An ARGB drawing surface.
class TCanvas {
public:
  TCanvas(int width, int height);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  cairo_t* Cr() const { return cr_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Clear();
  // Palette indices with hard edges: a pixel less than half covered becomes the key.
  std::vector<uint8_t> Quantise() const;
  // The surface as an RGBA PNG file, soft edges kept.
  void WritePng(const std::string& file) const;

private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Paints a model in its own coordinates: x forward, y toward the right wing (down on the
// screen when facing east), z up toward the viewer. The model may be turned on the screen;
// the light stays where it is, at the screen's upper left and above.
class TPainter {
public:
  TPainter(cairo_t* cr, double turnDeg);

  cairo_t* Cr() const { return cr_; }
  // Local frames: move and turn the model coordinates (the light follows correctly).
  void Push(double dx, double dy, double turnDeg = 0);
  void Pop();

  // Brightness factor of a surface with the model normal (nx, ny, nz); 1 for a flat top.
  double Light(double nx, double ny, double nz) const;
  TColour Lit(TColour c, double nx, double ny, double nz) const { return Scale(c, Light(nx, ny, nz)); }

  // Flat, level surfaces with a thin darker rim.
  void Polygon(const std::vector<TPt>& pts, TColour c, bool rim = true);
  void Ellipse(double x, double y, double rx, double ry, TColour c, bool rim = true);
  void Disc(double x, double y, double r, TColour c, bool rim = false) { Ellipse(x, y, r, r, c, rim); }
  void Rect(double x, double y, double w, double h, TColour c, bool rim = true);
  // A round body along the x axis, given as stations (x, half width) from tail to nose,
  // shaded as a cylinder across its width.
  void Body(const std::vector<TPt>& stations, TColour c);
  // A straight round bar (gun barrel, strut) from (x0, y0) to (x1, y1).
  void Bar(double x0, double y0, double x1, double y1, double width, TColour c);
  // A dome (cowling, turret, canopy bubble, tank top) with its highlight toward the light.
  void Dome(double x, double y, double rx, double ry, TColour c);
  // A level block with bevelled edges, centred on (x, y).
  void Block(double x, double y, double len, double wid, double bevel, TColour c);
  // Thin line in a flat colour.
  void Line(double x0, double y0, double x1, double y1, double width, TColour c);
  // Markings.
  void Star(double x, double y, double r, TColour c);
  void Roundel(double x, double y, double r, const std::vector<TColour>& rings);

private:
  void SetColour(TColour c) const;
  cairo_t* cr_;
  std::vector<double> turns_;  // radians, screen turn of each local frame
};

using TModel = std::function<void(TPainter&)>;

// Rotation strip: frames patterns of the model turned clockwise in equal steps, frame 0
// facing east, perRow patterns a row. The model's origin is the centre of the pattern
// pixel (centreX, centreY), the point the game turns the picture about.
sc::TArchiveImage RotationStrip(const std::string& name, int width, int height, int centreX, int centreY,
                                int frames, int perRow, const TModel& model);
// Square strip turned about pixel (size div 2, size div 2).
sc::TArchiveImage RotationStrip(const std::string& name, int size, int frames, int perRow, const TModel& model);
// One level picture of the model, its origin at the centre of pixel (width div 2, height div 2).
sc::TArchiveImage Still(const std::string& name, int width, int height, const TModel& model);

// The debris picture of a body: its first pattern, charred, padded on the right and bottom
// to a grid of cols x rows equal patterns.
sc::TArchiveImage Debris(const sc::TArchiveImage& body, int cols, int rows);
// A debris grid with pieces about pieceSize pixels across, 3 to 5 a side: enough pieces to
// read as a break-up, few enough that each still shows a part of the machine.
inline constexpr int kDebrisMinSide = 3, kDebrisMaxSide = 5;
sc::TArchiveImage DebrisPieces(const sc::TArchiveImage& body, int pieceSize);
// The same grid and outline, the pieces showing the body's wreckage instead of its paint:
// `scrap` draws one scrap of it (its number, size) and is strewn all over the picture, so
// canvas and poles, rubble, beams and roof sheets lie where the building stood.
using TScrapModel = std::function<void(TPainter&, int index, double size)>;
sc::TArchiveImage WreckDebrisPieces(const sc::TArchiveImage& body, int pieceSize, double scrapSize,
                                    const TScrapModel& scrap);

// Runs the jobs on all cores; each job writes only its own results.
void RunParallel(const std::vector<std::function<void()>>& jobs);

}  // namespace mkassets
