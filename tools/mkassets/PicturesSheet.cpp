// The contact sheet: every picture of img.dat with its name, for reviewing the art.
// Turning pictures show four headings, animations their stages, terrain every tile small.
#include <cairo.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "Assets.h"
#include "Palette.h"
#include "Pictures.h"

namespace mkassets {
namespace {

// Turns picture archives into PNG images for people to look at. The contact sheet is made in two
// passes: the first only works out where the chosen patterns go and how wide the sheet must be,
// the second draws them with cairo from that list. A second archive can be merged in beforehand,
// so that old and new versions of a picture appear next to each other on the same sheet. The map
// view skips cairo's drawing calls and samples the big terrain tiles straight into pixels. Both
// outputs rely on the same pattern arithmetic, where patterns are numbered row by row.
constexpr int kMargin = 8, kLabel = 16, kMaxCell = 340;
// The sheet grows wider rather than taller than this, so that image tools still open it.
constexpr int kSheetWidths[] = {1600, 2400, 3200, 4800}, kTallest = 16000;

// Points into the archive being drawn, so the archive must outlive the cell. Pattern is -1 for the
// whole picture.
struct TCell {
  const sc::TArchiveImage* Image;
  int Pattern;
  double Zoom;
};

// A picture without a pattern size counts as one single pattern.
int PatternW(const sc::TArchiveImage& img) { return img.PatternWidth > 0 ? img.PatternWidth : img.Picture.Width; }
int PatternH(const sc::TArchiveImage& img) { return img.PatternHeight > 0 ? img.PatternHeight : img.Picture.Height; }
int Patterns(const sc::TArchiveImage& img) {
  return (img.Picture.Width / PatternW(img)) * (img.Picture.Height / PatternH(img));
}

// The name must be longer than the suffix, so a bare "_JIB" does not count.
bool IsDebris(const sc::TArchiveImage& img) {
  return img.Name.size() > 4 && img.Name.compare(img.Name.size() - 4, 4, "_JIB") == 0;
}

// The patterns worth seeing; -1 is the whole picture (debris, with its grid drawn over it): the four quarters of a turning strip, else up to twelve.
std::vector<int> Shown(const sc::TArchiveImage& img) {
  int n = Patterns(img);
  if (IsDebris(img)) return {-1};
  if (n == kTurnFrames) return {0, n / 4, n / 2, 3 * n / 4};
  std::vector<int> v;
  for (int i = 0; i < std::min(n, 90); ++i) v.push_back(i);  // every terrain tile and edge piece
  return v;
}

// One pattern as ARGB pixels over a checker board, so the transparent key is plain to see.
cairo_surface_t* PatternSurface(const sc::TArchiveImage& img, const sc::TPalette& pal, int k) {
  int w = PatternW(img), h = PatternH(img), cols = img.Picture.Width / w;
  // With 10 columns of 64 x 64 patterns, k = 23 is column 3 of row 2, so it starts at (192, 128).
  int ox = (k % cols) * w, oy = (k / cols) * h;
  // The offsets above mean nothing for -1, so size and origin are replaced together.
  if (k < 0) {
    w = img.Picture.Width;
    h = img.Picture.Height;
    ox = oy = 0;
  }
  // The caller owns the surface and must destroy it.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards.
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  // The stride counts bytes and may exceed 4 * w, so rows are addressed through it.
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      uint8_t i = img.Picture.Pixels[static_cast<size_t>(oy + y) * img.Picture.Width + ox + x];
      uint32_t c;
      if (img.TransparentIndex >= 0 && i == img.TransparentIndex)
        c = ((x / 6 + y / 6) % 2) ? 0x9aa29a : 0x7f877f;
      else
        c = (uint32_t{pal[i].peRed} << 16) | (uint32_t{pal[i].peGreen} << 8) | pal[i].peBlue;
      row[x] = c;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

}  // namespace

void WriteContactSheet(const std::string& file, const sc::TImageArchive& archive) {
  // Lay the cells out in rows: each picture starts a new group with its label above it.
  struct TPlaced {
    TCell Cell;
    double X, Y;
    bool First;
  };
  std::vector<TPlaced> placed;
  int sheetWidth = 0, height = 0;
  // The layout is redone from scratch for each width until the height fits; if none fits, the
  // widest stays in use however tall it is.
  for (int width : kSheetWidths) {
    sheetWidth = width;
    placed.clear();
    double x = kMargin, y = kMargin + kLabel, rowH = 0;
    for (const auto& img : archive.Images) {
      std::vector<int> shown = Shown(img);
      int w = shown[0] < 0 ? img.Picture.Width : PatternW(img), h = shown[0] < 0 ? img.Picture.Height : PatternH(img);
      // The longer side is fitted to kMaxCell, but enlarged at most twice: 680 x 400 gets 0.5,
      // while 100 x 50 would get 3.4 and is held at 2. The two tests below override this.
      double zoom = std::min(2.0, static_cast<double>(kMaxCell) / std::max(w, h));
      if (w <= 16 && h <= 16) zoom = 4;  // rounds and small tiles, enlarged
      if (w >= 1000) zoom = 0.12;         // terrain tiles
      double groupW = shown.size() * (w * zoom + 4);
      // A group starts on the current row if its first 400 pixels fit; a longer one is broken
      // between cells by the test in the loop below.
      if (x + std::min(groupW, 400.0) > sheetWidth - kMargin) {
        x = kMargin;
        y += rowH + kLabel + kMargin;
        rowH = 0;
      }
      bool first = true;
      for (int k : shown) {
        if (x + w * zoom > sheetWidth - kMargin) {
          x = kMargin;
          y += rowH + kLabel + kMargin;
          rowH = 0;
        }
        placed.push_back({{&img, k, zoom}, x, y, first});
        first = false;
        x += w * zoom + 4;
        rowH = std::max(rowH, h * zoom);
      }
      x += 24;
    }
    height = static_cast<int>(y + rowH + kMargin);
    if (height <= kTallest) break;
  }
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, sheetWidth, height);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.16, 0.17, 0.2);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  for (const auto& p : placed) {
    const sc::TArchiveImage& img = *p.Cell.Image;
    cairo_surface_t* s = PatternSurface(img, archive.Palette, p.Cell.Pattern);
    cairo_save(cr);
    cairo_translate(cr, p.X, p.Y);
    cairo_scale(cr, p.Cell.Zoom, p.Cell.Zoom);
    cairo_set_source_surface(cr, s, 0, 0);
    // The filter belongs to the source pattern, so it must be set after the source. Nearest keeps
    // enlarged pixels sharp.
    cairo_pattern_set_filter(cairo_get_source(cr), p.Cell.Zoom > 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    if (p.Cell.Pattern < 0) {  // the debris grid
      cairo_set_source_rgba(cr, 1, 1, 1, 0.5);
      // Widths are scaled too, so dividing by the zoom gives a line one sheet pixel wide: 2 units
      // at zoom 0.5.
      cairo_set_line_width(cr, 1 / p.Cell.Zoom);
      for (int gx = PatternW(img); gx < img.Picture.Width; gx += PatternW(img)) {
        cairo_move_to(cr, gx, 0);
        cairo_line_to(cr, gx, img.Picture.Height);
      }
      for (int gy = PatternH(img); gy < img.Picture.Height; gy += PatternH(img)) {
        cairo_move_to(cr, 0, gy);
        cairo_line_to(cr, img.Picture.Width, gy);
      }
      cairo_stroke(cr);
    }
    // Drops the cell's scale and offset, since the label is placed in sheet coordinates.
    cairo_restore(cr);
    cairo_surface_destroy(s);
    std::string label = p.First ? img.Name + " " + std::to_string(PatternW(img)) + "x" +
                                      std::to_string(PatternH(img)) + " #" + std::to_string(Patterns(img))
                                : std::to_string(p.Cell.Pattern);
    cairo_set_source_rgb(cr, p.First ? 1.0 : 0.7, p.First ? 0.9 : 0.7, p.First ? 0.5 : 0.7);
    // A group's title stands above its first cell, in the room kLabel reserves; later cells carry
    // their number inside.
    cairo_move_to(cr, p.X + (p.First ? 0 : 2), p.First ? p.Y - 4 : p.Y + 11);
    cairo_show_text(cr, label.c_str());
  }
  cairo_destroy(cr);
  cairo_status_t status = cairo_surface_write_to_png(sheet, file.c_str());
  // Freed before the throw, so a failed write does not leak the sheet.
  cairo_surface_destroy(sheet);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + file + ": " + cairo_status_to_string(status));
}

// Puts the first older picture of the same name ahead of its current one. Older pictures without a
// current namesake are left out.
sc::TImageArchive BesideOlder(const sc::TImageArchive& archive, const sc::TImageArchive& older) {
  // The older archive may carry another palette: its pictures are shown in today's colours.
  uint8_t lut[256];
  for (int i = 0; i < 256; ++i) {
    const auto& e = older.Palette[i];
    lut[i] = NearestIndex(e.peRed, e.peGreen, e.peBlue);
  }
  sc::TImageArchive both;
  both.Palette = archive.Palette;
  for (const auto& img : archive.Images) {
    for (const auto& old : older.Images) {
      if (old.Name != img.Name) continue;
      sc::TArchiveImage copy = old;
      // The prefix leaves the end of the name alone, so debris is still recognised by its suffix.
      copy.Name = "old " + copy.Name;
      for (auto& px : copy.Picture.Pixels)
        if (copy.TransparentIndex < 0 || px != copy.TransparentIndex) px = lut[px];
      if (copy.TransparentIndex >= 0) {
        for (auto& px : copy.Picture.Pixels)
          if (px == copy.TransparentIndex) px = kTransparent;
        copy.TransparentIndex = kTransparent;
      }
      both.Images.push_back(std::move(copy));
      break;
    }
    both.Images.push_back(img);
  }
  return both;
}

// The terrain must hold 30 x 30 codes, stored column by column. Only every step-th pixel of a tile
// is taken, so step must be at least 1.
void WriteMapView(const std::string& file, const sc::TImageArchive& archive, const uint8_t* terrain, int step) {
  const sc::TArchiveImage* map = nullptr;
  for (const auto& img : archive.Images)
    if (img.Name == "MAP") map = &img;
  if (!map) throw std::runtime_error("the archive has no MAP");
  // Tiles are taken to be square: the width serves for both directions.
  const int tile = PatternW(*map), cols = map->Picture.Width / tile, patterns = Patterns(*map);
  // A 1500 pixel tile at step 50 gives cells of 30 and a view of 900 x 900.
  const int cell = tile / step, size = 30 * cell;
  cairo_surface_t* view = cairo_image_surface_create(CAIRO_FORMAT_RGB24, size, size);
  cairo_surface_flush(view);
  unsigned char* data = cairo_image_surface_get_data(view);
  int stride = cairo_image_surface_get_stride(view);
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < size; ++x) {
      // Column 2, row 5 reads entry 65. The remainder keeps codes beyond the last tile inside the
      // picture.
      int code = terrain[(x / cell) * 30 + y / cell] % patterns;
      int px = (code % cols) * tile + (x % cell) * step, py = (code / cols) * tile + (y % cell) * step;
      const auto& e = archive.Palette[map->Picture.Pixels[static_cast<size_t>(py) * map->Picture.Width + px]];
      row[x] = (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue;
    }
  }
  cairo_surface_mark_dirty(view);
  cairo_status_t status = cairo_surface_write_to_png(view, file.c_str());
  cairo_surface_destroy(view);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + file + ": " + cairo_status_to_string(status));
}

}  // namespace mkassets
