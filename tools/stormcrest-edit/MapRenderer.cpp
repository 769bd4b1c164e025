/*
 * Turns a mission record into an RGB picture plus a list of text labels. TMapPictures::Load must
 * run first: it looks up the terrain tiles and prepares shrunken copies of them, and TMapRenderer
 * then reads those through a reference. Render paints back to front into a picture the caller has
 * already sized: terrain, triggers, routes, units in two layers, then the player's start, so a
 * later step covers an earlier one. World positions become pixels through the viewport, and
 * UnitBox gives both the drawn size of a unit and the point its route starts from. The small
 * drawing helpers clip to the picture, so callers may pass shapes that hang over its edge.
 */
#include "MapRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mission/KindCatalogue.h"
#include "platform/TextCodec.h"
#include "world/DDUtls.h"
#include "world/NoFighter.h"

namespace sc::edit {

namespace {

// World pixels along one side of a terrain tile. The shrunken copies and the near view both index
// by it, so Load refuses a tile picture of another size.
constexpr int32_t TileSize = 1500;
constexpr int32_t AreaSize = TerrainSize * TileSize;
constexpr int32_t FullLevel = 375;  // nearer than this the tiles are sampled as they are
constexpr uint32_t AreaEdgeColour = 0xFFFFFF;
constexpr uint32_t RouteColour = 0xFFFFFF;
constexpr uint32_t SelectedRouteColour = 0xFFE000;
constexpr uint32_t LoopColour = 0x909090;
// Route labels are left out when there would be more than this many on the screen.
constexpr size_t MaxRouteLabels = 400;
// Nearer than this (1:20) the markers carry their names.
constexpr double NamedScale = 0.05;

// A picture coordinate as a whole pixel; far off the picture it is held a
// little beyond it, since a record's positions are taken as they are.
int32_t Px(double v) { return static_cast<int32_t>(std::clamp(std::floor(v), -100000.0, 100000.0)); }

uint32_t Rgb(const TPaletteEntry& e) { return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue; }

// Pixels outside the picture are dropped here, which lets Line thicken a stroke to the right and
// downwards at the border without testing for itself.
void Put(TRgbImage& img, int32_t x, int32_t y, uint32_t c) {
  if (x < 0 || y < 0 || x >= img.Width || y >= img.Height) return;
  uint8_t* p = &img.Rgb[(static_cast<size_t>(y) * img.Width + x) * 3];
  p[0] = uint8_t(c >> 16);
  p[1] = uint8_t(c >> 8);
  p[2] = uint8_t(c);
}

// Right and bottom are exclusive, and a rectangle that is empty after clipping paints nothing.
// Alpha counts in 256ths: 256 overwrites, while the triggers' 48 mixes in about 19% of the colour
// and leaves the terrain readable.
void FillRect(TRgbImage& img, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c, int32_t alpha = 256) {
  l = std::max(l, 0), t = std::max(t, 0), r = std::min(r, img.Width), b = std::min(b, img.Height);
  for (int32_t y = t; y < b; ++y) {
    uint8_t* p = &img.Rgb[(static_cast<size_t>(y) * img.Width + l) * 3];
    for (int32_t x = l; x < r; ++x, p += 3) {
      if (alpha >= 256) {
        p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
      } else {
        p[0] = uint8_t((p[0] * (256 - alpha) + ((c >> 16) & 255) * alpha) >> 8);
        p[1] = uint8_t((p[1] * (256 - alpha) + ((c >> 8) & 255) * alpha) >> 8);
        p[2] = uint8_t((p[2] * (256 - alpha) + (c & 255) * alpha) >> 8);
      }
    }
  }
}

// The border grows inwards from the given rectangle. Callers that want it around a box widen the
// box first.
void FrameRect(TRgbImage& img, int32_t l, int32_t t, int32_t r, int32_t b, uint32_t c, int32_t width = 1) {
  FillRect(img, l, t, r, t + width, c);
  FillRect(img, l, b - width, r, b, c);
  FillRect(img, l, t, l + width, b, c);
  FillRect(img, r - width, t, r, b, c);
}

// Clipped to the picture first (Liang-Barsky), so a route across the whole
// area costs only its visible pixels.
void Line(TRgbImage& img, double x0, double y0, double x1, double y1, uint32_t c, int32_t width = 1) {
  // t0 and t1 bound the visible stretch of the line as fractions of its length. In a picture 101
  // wide, a level line from x = -50 to 150 enters at t0 = 0.25 and leaves at t1 = 0.75, so drawing
  // runs from 0 to 100.
  double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
  auto clip = [&](double p, double q) {
    // A line parallel to this edge has no crossing, so it is kept or rejected by the side it lies
    // on. This also keeps the division below from meeting zero.
    if (p == 0) return q >= 0;
    double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  double w = img.Width - 1, h = img.Height - 1;
  if (!clip(-dx, x0) || !clip(dx, w - x0) || !clip(-dy, y0) || !clip(dy, h - y0)) return;
  double ax = x0 + t0 * dx, ay = y0 + t0 * dy, bx = x0 + t1 * dx, by = y0 + t1 * dy;
  // One step per pixel along the longer axis leaves no holes. The added 1 keeps steps above zero,
  // so a line of no length still divides properly and paints its point.
  int32_t steps = static_cast<int32_t>(std::max(std::abs(bx - ax), std::abs(by - ay))) + 1;
  for (int32_t i = 0; i <= steps; ++i) {
    int32_t x = Px(ax + (bx - ax) * i / steps + 0.5);
    int32_t y = Px(ay + (by - ay) * i / steps + 0.5);
    for (int32_t k = 0; k < width; ++k) {
      Put(img, x + k, y, c);
      Put(img, x, y + k, c);
    }
  }
}

// Each row is 2 * span + 1 wide: a radius of 2 gives rows of 1, 3, 5, 3 and 1 pixels.
void Diamond(TRgbImage& img, int32_t cx, int32_t cy, int32_t r, uint32_t c) {
  for (int32_t dy = -r; dy <= r; ++dy) {
    int32_t span = r - std::abs(dy);
    FillRect(img, cx - span, cy + dy, cx + span + 1, cy + dy + 1, c);
  }
}

// The remainder of a negative number is negative in C++, hence the second turn: -450 gives -90,
// then 270. The result is within 0 to 359.
int32_t NormalHeading(int32_t deg) { return ((deg % 360) + 360) % 360; }

bool OnMap(uint8_t kind) { return FindKind(kind) != nullptr; }

uint32_t SideColour(uint8_t side) { return side == 0 ? PlayerSideColour : EnemySideColour; }

// A route action's marker colour.
uint32_t ActionColour(uint8_t action) {
  switch (action) {
    case 1: return 0xFFFFFF;
    case 2: return 0xFF3030;
    case 3: return 0xFF9000;
    case 4: return 0xC08040;
    case 5: return 0x30C0FF;
    case 6: return 0x80FF80;
    case 7: return 0xFF00FF;
    case 8: return 0x40FF40;
    default: return 0xA0A0A0;
  }
}

}  // namespace

const char* RouteActionName(uint8_t action) {
  switch (action) {
    case 0: return "終わり（最初へ戻る）";
    case 1: return "移動";
    case 2: return "到達で失敗";
    case 3: return "爆撃開始";
    case 4: return "爆撃終了";
    case 5: return "停止";
    case 6: return "メッセージ";
    case 7: return "自爆";
    case 8: return "任務完了";
    default: return "不明な動作";
  }
}

// Negative sizes become 0, and the old contents are replaced by black.
void TRgbImage::Resize(int32_t w, int32_t h) {
  Width = std::max(w, 0);
  Height = std::max(h, 0);
  Rgb.assign(static_cast<size_t>(Width) * Height * 3, 0);
}

// The caller must keep x and y inside the picture; unlike Put, this does no bounds test.
uint32_t TRgbImage::At(int32_t x, int32_t y) const {
  const uint8_t* p = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

// ---- pictures ----

void TMapPictures::Load(const TPictureCollection& items) {
  // Only the address is kept, and Find hands out pointers into the collection, so the collection
  // has to outlive this object.
  items_ = &items;
  terrain_ = Find("MAP");
  levels_.clear();
  // Tiles of an unexpected size count as missing. HasTerrain then reports false and the renderer
  // paints a flat area instead.
  if (!terrain_ || terrain_->PatternWidth() != TileSize || terrain_->PatternHeight() != TileSize) {
    terrain_ = nullptr;
    return;
  }
  for (int i = 0; i < 256; ++i) terrainRgb_[i] = Rgb(terrain_->Palette()[i]);
  int32_t count = terrain_->PatternCount();
  // Each level averages boxes of the full tile, so far views show the tiles' colours, not their noise.
  for (int32_t size = FullLevel; size >= 20; size /= 2) {
    TLevel level{size, {}};
    for (int32_t p = 0; p < count; ++p) {
      TRect r = terrain_->PatternRect(p);
      std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
      for (int32_t v = 0; v < size; ++v) {
        // Box edges are computed from the full tile each time, so rounding never leaves a gap
        // between boxes. At size 375 a box is 4 texels wide; at 23 the first covers 0 to 65 and
        // the last 1434 to 1500.
        int32_t y0 = v * TileSize / size, y1 = (v + 1) * TileSize / size;
        for (int32_t u = 0; u < size; ++u) {
          int32_t x0 = u * TileSize / size, x1 = (u + 1) * TileSize / size;
          uint32_t sr = 0, sg = 0, sb = 0, n = 0;
          // Every other texel is plenty for an average.
          for (int32_t y = y0; y < y1; y += 2)
            for (int32_t x = x0; x < x1; x += 2) {
              uint32_t c = terrainRgb_[terrain_->PixelIndex(r.Left + x, r.Top + y)];
              sr += c >> 16, sg += (c >> 8) & 255, sb += c & 255, ++n;
            }
          pixels[static_cast<size_t>(v) * size + u] = n ? ((sr / n) << 16) | ((sg / n) << 8) | (sb / n) : 0;
        }
      }
      level.Patterns.push_back(std::move(pixels));
    }
    levels_.push_back(std::move(level));
  }
}

// Gives nullptr before Load as well as for an unknown name, so callers need just the one test.
const TPictureCollectionItem* TMapPictures::Find(const std::string& name) const {
  if (!items_) return nullptr;
  int32_t i = items_->IndexOf(name);
  return i < 0 ? nullptr : &(*items_)[i];
}

namespace {
const char* BodyPicture(uint8_t code) {
  const TKindInfo* kind = FindKind(code);
  if (!kind) return nullptr;
  if (kind->Class == TKindClass::EventTrigger || kind->Class == TKindClass::Spawner) return "cross";
  return KindPictures(*kind).Body;
}
}  // namespace

void TMapPictures::PictureSize(uint8_t kind, int32_t& w, int32_t& h) const {
  w = h = 64;
  const char* name = BodyPicture(kind);
  if (const TPictureCollectionItem* item = name ? Find(name) : nullptr) {
    w = item->PatternWidth();
    h = item->PatternHeight();
  }
}

// ---- geometry ----

TMapRenderer::TBox TMapRenderer::UnitBox(const TUnitEntry& unit, const TViewport& view) const {
  // A unit's X and Y are the top left corner of its picture. The box is enlarged about the
  // picture's centre, which stays at its true place: a 64 x 64 picture at scale 0.02 would be 1.28
  // pixels wide, so the scale is raised to 18 / 64 and it is drawn 18 wide.
  int32_t w, h;
  pictures_.PictureSize(unit.Kind, w, h);
  double scale = std::max(view.Scale, MinUnitPixels / std::max(w, h));
  double cx = view.ToX(unit.X + w / 2.0), cy = view.ToY(unit.Y + h / 2.0);
  return {cx - w * scale / 2, cy - h * scale / 2, cx + w * scale / 2, cy + h * scale / 2};
}

TMapRenderer::TBox TMapRenderer::PlayerBox(const TMissionRecord& record, const TViewport& view) const {
  // A temporary unit entry lets the start position follow the same size and centring rules as the
  // units.
  TUnitEntry player{};
  player.Kind = FighterKind(15);  // the hayabusa stands for any of the player's aircraft
  player.X = record.PlayerStartX;
  player.Y = record.PlayerStartY;
  return UnitBox(player, view);
}

std::vector<TMapRenderer::TRoutePlace> TMapRenderer::RoutePlaces(const TUnitEntry& unit, const TViewport& view) const {
  std::vector<TRoutePlace> places;
  TBox box = UnitBox(unit, view);
  double x = (box.Left + box.Right) / 2, y = (box.Top + box.Bottom) / 2;
  int32_t stacked = 0;
  // The route ends at the first action 0. Each earlier point adds exactly one place, so an index
  // into the result is also the route point's index, which Render relies on to highlight the
  // selected point.
  for (int32_t i = 0; i < RoutePointCount && unit.Route[i].Action != 0; ++i) {
    const TRoutePoint& p = unit.Route[i];
    if (p.Action == 1) {
      x = view.ToX(p.X);
      y = view.ToY(p.Y);
      stacked = 0;
      places.push_back({x, y, p.Action});
    } else {
      // An action happens where the unit is: its markers stack beside that point.
      ++stacked;
      // After a move to picture point (100, 100), two further actions are marked at (112, 88) and
      // (124, 76). The next move starts the stack afresh.
      places.push_back({x + 12.0 * stacked, y - 12.0 * stacked, p.Action});
    }
  }
  return places;
}

int32_t TMapRenderer::Layer(uint8_t code) {
  const TKindInfo* kind = FindKind(code);
  if (!kind) return 0;
  if (kind->Class == TKindClass::Fighter) return 1;
  if (kind->Class != TKindClass::NoFighter) return 0;
  // A unit that is not a fighter counts as flying when its type row has a Z other than 0.
  return UnitTypeTable()[kind->TypeCode].Z != 0 ? 1 : 0;
}

// ---- drawing ----

void TMapRenderer::DrawTerrain(const TMissionRecord& record, const TViewport& view, TRgbImage& out) const {
  const int32_t w = out.Width, h = out.Height;
  // Without usable tiles, or with the terrain switched off, the operation area is a plain green
  // field on the outside colour.
  if (!pictures_.HasTerrain() || !terrainShown_) {
    FillRect(out, 0, 0, w, h, OutsideColour);
    FillRect(out, Px(view.ToX(0)), Px(view.ToY(0)), Px(view.ToX(AreaSize)), Px(view.ToY(AreaSize)),
             0x405040);
    return;
  }
  const TPictureCollectionItem& tiles = *pictures_.terrain_;
  const int32_t count = tiles.PatternCount();
  double tilePixels = TileSize * view.Scale;
  const TMapPictures::TLevel* level = nullptr;
  // Levels are stored from large to small, so the last match is the smallest copy that still has a
  // texel for each screen pixel. At scale 0.02 a tile is 30 pixels wide and the 46 copy is chosen;
  // above 375 pixels no copy fits and the full tile is read.
  for (const auto& l : pictures_.levels_)
    if (tilePixels <= l.Size) level = &l;
  if (tilePixels > FullLevel) level = nullptr;
  int32_t texels = level ? level->Size : TileSize;

  // Per column: the terrain column and the texel within the tile, or -1 outside the area.
  std::vector<int32_t> col(w), u(w);
  // Columns are worked out once, since they are the same for each row of the picture. World x =
  // 3200 with the 46 copy gives terrain column 2 and texel 200 * 46 / 1500 = 6.
  for (int32_t x = 0; x < w; ++x) {
    double wx = view.WorldX(x + 0.5);
    if (wx < 0 || wx >= AreaSize) {
      col[x] = -1;
      continue;
    }
    col[x] = static_cast<int32_t>(wx) / TileSize;
    u[x] = std::min(texels - 1, static_cast<int32_t>((wx - col[x] * TileSize) * texels / TileSize));
  }
  // Where each tile's pixels begin in the picture, for the near views.
  const uint8_t* pixels = tiles.Pixels().data();
  const size_t stride = static_cast<size_t>(tiles.Width());
  std::vector<size_t> origin(count);
  for (int32_t i = 0; i < count; ++i) {
    TRect r = tiles.PatternRect(i);
    origin[i] = static_cast<size_t>(r.Top) * stride + r.Left;
  }
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* p = &out.Rgb[static_cast<size_t>(y) * w * 3];
    double wy = view.WorldY(y + 0.5);
    if (wy < 0 || wy >= AreaSize) {
      // One byte serves for the three channels because the outside colour is a grey. Another tint
      // would need them written separately.
      for (int32_t x = 0; x < w; ++x, p += 3) p[0] = p[1] = p[2] = OutsideColour & 255;
      continue;
    }
    int32_t row = static_cast<int32_t>(wy) / TileSize;
    int32_t v = std::min(texels - 1, static_cast<int32_t>((wy - row * TileSize) * texels / TileSize));
    for (int32_t x = 0; x < w; ++x, p += 3) {
      uint32_t c;
      if (col[x] < 0) {
        c = OutsideColour;
      } else {
        // The grid is stored column by column, so the column is what gets multiplied. The
        // remainder brings a number past the last pattern back into the set: with 10 patterns, 12
        // shows pattern 2.
        int32_t pattern = record.Terrain[col[x] * TerrainSize + row] % count;
        if (level) {
          c = level->Patterns[pattern][static_cast<size_t>(v) * texels + u[x]];
        } else {
          c = pictures_.terrainRgb_[pixels[origin[pattern] + static_cast<size_t>(v) * stride + u[x]]];
        }
      }
      p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
    }
  }
}

void TMapRenderer::DrawPicture(const TPictureCollectionItem& item, int32_t pattern, const TBox& box,
                               TRgbImage& out) const {
  TRect r = item.PatternRect(pattern % std::max(1, item.PatternCount()));
  int32_t l = std::max(0, Px(box.Left));
  int32_t t = std::max(0, Px(box.Top));
  // Negating before and after the floor rounds up, so a right edge at 10.2 becomes 11 and a partly
  // covered last column is still painted.
  int32_t rr = std::min(out.Width, -Px(-box.Right));
  int32_t b = std::min(out.Height, -Px(-box.Bottom));
  double sx = r.Width() / (box.Right - box.Left), sy = r.Height() / (box.Bottom - box.Top);
  const TPalette& palette = item.Palette();
  for (int32_t y = t; y < b; ++y) {
    // Samples the nearest texel at the pixel's centre. The clamp is needed because the rounded-out
    // edges can fall slightly outside the box.
    int32_t v = std::clamp(static_cast<int32_t>((y + 0.5 - box.Top) * sy), 0, r.Height() - 1);
    uint8_t* p = &out.Rgb[(static_cast<size_t>(y) * out.Width + l) * 3];
    for (int32_t x = l; x < rr; ++x, p += 3) {
      int32_t u = std::clamp(static_cast<int32_t>((x + 0.5 - box.Left) * sx), 0, r.Width() - 1);
      uint8_t index = item.PixelIndex(r.Left + u, r.Top + v);
      if (item.Transparent && index == item.TransparentColor) continue;
      const TPaletteEntry& e = palette[index];
      p[0] = e.peRed, p[1] = e.peGreen, p[2] = e.peBlue;
    }
  }
}

void TMapRenderer::Render(const TMissionRecord& record, const TSelection& selection, const TViewport& view,
                          TRgbImage& out, std::vector<TLabel>& labels) const {
  labels.clear();
  DrawTerrain(record, view, out);
  FrameRect(out, Px(view.ToX(0)) - 1, Px(view.ToY(0)) - 1, Px(view.ToX(AreaSize)) + 1,
            Px(view.ToY(AreaSize)) + 1, AreaEdgeColour, 2);

  auto visible = [&](const TBox& b) { return b.Right >= 0 && b.Bottom >= 0 && b.Left < out.Width && b.Top < out.Height; };

  // Triggers under everything else.
  for (int32_t i = 0; i < UnitSlotCount; ++i) {
    const TUnitEntry& u = record.Units[i];
    if (u.Kind != EventTriggerKind) continue;
    int32_t l = Px(view.ToX(u.X)), t = Px(view.ToY(u.Y));
    // The sum is made in double, so large stored values cannot overflow an integer before Px
    // limits them.
    int32_t r = Px(view.ToX(double(u.X) + u.Width)), b = Px(view.ToY(double(u.Y) + u.Height));
    if (r < 0 || b < 0 || l >= out.Width || t >= out.Height) continue;
    FillRect(out, l, t, r, b, TriggerColour, 48);
    // The frame is kept at least 2 pixels each way, so a trigger remains visible from far out,
    // when its fill may shrink to nothing.
    FrameRect(out, l, t, std::max(r, l + 2), std::max(b, t + 2), i == selection.Slot ? SelectionColour : TriggerColour, 2);
    // The text may fill its field with no terminating zero, so the length is limited to the
    // field's size.
    std::string text(u.Text, strnlen(u.Text, sizeof u.Text));
    labels.push_back({std::max(l, 0) + 4, std::max(t, 0) + 14, "トリガー: " + Cp932ToUtf8(text), TriggerColour});
  }

  // Routes: lines through the move points, markers for every action.
  size_t routeLabels = 0;
  // Routes are collected before any is drawn, because the choice to number them depends on the
  // total. That total covers the whole mission, including routes out of view.
  std::vector<std::vector<TRoutePlace>> routes(UnitSlotCount);
  for (int32_t i = 0; i < UnitSlotCount; ++i) {
    const TUnitEntry& u = record.Units[i];
    if (!OnMap(u.Kind) || u.Kind == EventTriggerKind || u.Route[0].Action == 0) continue;
    routes[i] = RoutePlaces(u, view);
    routeLabels += routes[i].size();
  }
  bool numbered = routeLabels <= MaxRouteLabels;
  for (int32_t i = 0; i < UnitSlotCount; ++i) {
    if (routes[i].empty()) continue;
    const TUnitEntry& u = record.Units[i];
    bool selected = i == selection.Slot;
    uint32_t colour = selected ? SelectedRouteColour : RouteColour;
    TBox box = UnitBox(u, view);
    double x = (box.Left + box.Right) / 2, y = (box.Top + box.Bottom) / 2;
    const TRoutePlace* first = nullptr;
    const TRoutePlace* last = nullptr;
    for (const TRoutePlace& p : routes[i])
      if (p.Action == 1) {
        Line(out, x, y, p.X, p.Y, colour, selected ? 2 : 1);
        x = p.X, y = p.Y;
        if (!first) first = &p;
        last = &p;
      }
    // The grey line shows the return to the first move point, not to where the unit starts. It
    // needs two move points to have anything to join.
    if (first && last != first) Line(out, last->X, last->Y, first->X, first->Y, LoopColour);
    for (size_t k = 0; k < routes[i].size(); ++k) {
      const TRoutePlace& p = routes[i][k];
      int32_t px = Px(p.X + 0.5), py = Px(p.Y + 0.5);
      int32_t r = selected && int32_t(k) == selection.RoutePoint ? 6 : 4;
      if (p.Action == 1)
        FillRect(out, px - r, py - r, px + r + 1, py + r + 1, selected ? SelectedRouteColour : ActionColour(1));
      else
        Diamond(out, px, py, r + 1, ActionColour(p.Action));
      FrameRect(out, px - r - 1, py - r - 1, px + r + 2, py + r + 2, 0x000000);
      if (numbered || selected) {
        // Labels count from 1, as the SUBGOAL keys do.
        std::string text = std::to_string(k + 1);
        // Far out, the names would hide the map: the selected route keeps them.
        if (p.Action != 1 && (view.Scale >= NamedScale || selected)) text += " " + std::string(RouteActionName(p.Action));
        labels.push_back({px + r + 3, py + 4, text, ActionColour(p.Action)});
      }
    }
  }

  // Units, ground first, aircraft over them, as the game stacks them.
  auto drawUnit = [&](int32_t i) {
    // The caller must have checked that the kind is known, because it is used below without a
    // test.
    const TUnitEntry& u = record.Units[i];
    TBox box = UnitBox(u, view);
    if (!visible(box)) return;
    const TKindInfo* kind = FindKind(u.Kind);
    bool spawner = kind->Class == TKindClass::Spawner;
    const TKindInfo* shown = spawner ? FindKind(u.SpawnKind) : kind;
    // A spawner's ExVal1 is its group number, as its label shows, so it must not be read as a
    // heading.
    int32_t heading = spawner ? 0 : NormalHeading(u.ExVal1);
    const char* body = spawner ? "cross" : KindPictures(*kind).Body;
    if (const TPictureCollectionItem* item = pictures_.Find(body)) {
      DrawPicture(*item, AngleToFrame(item->PatternCount(), heading), box, out);
      const char* turret = spawner ? nullptr : KindPictures(*kind).Turret;
      if (const TPictureCollectionItem* top = turret ? pictures_.Find(turret) : nullptr) {
        // Where the unit's type puts its turret over the body.
        const TUnitTypeRow& row = UnitTypeTable()[kind->TypeCode];
        // Taken from the drawn box rather than the viewport, so the turret grows with a body
        // enlarged to the minimum size. A 64-pixel body drawn 18 wide gives 0.28, which puts an
        // offset of 16 at 4.5 pixels.
        double scale = (box.Right - box.Left) / std::max(1, item->PatternWidth());
        double l = box.Left + row.TurretOffsetX * scale, t = box.Top + row.TurretOffsetY * scale;
        DrawPicture(*top, AngleToFrame(top->PatternCount(), heading),
                    {l, t, l + top->PatternWidth() * scale, t + top->PatternHeight() * scale}, out);
      }
    } else {
      Diamond(out, Px((box.Left + box.Right) / 2), Px((box.Top + box.Bottom) / 2),
              Px((box.Right - box.Left) / 2), SideColour(u.Side));
    }
    int32_t l = Px(box.Left) - 2, t = Px(box.Top) - 2, r = Px(box.Right) + 2, b = Px(box.Bottom) + 2;
    FrameRect(out, l, t, r, b, SideColour(u.Side), u.GoalWin ? 3 : 1);
    if (u.GoalWin) {
      // Goal units: a gold diamond on the frame's corner and the word.
      Diamond(out, l, t, 6, SelectionColour);
      if (view.Scale >= NamedScale || i == selection.Slot) labels.push_back({l + 8, t - 2, "目標", SelectionColour});
    }
    if (i == selection.Slot) FrameRect(out, l - 3, t - 3, r + 3, b + 3, SelectionColour, 2);
    if (spawner) {
      std::string what = shown && shown->Keyword ? shown->Keyword : "?";
      labels.push_back({r + 2, b, "出現: " + what + " 組" + std::to_string(u.ExVal1) + " 上限" +
                                       std::to_string(u.SpawnLimit), SideColour(u.Side)});
    }
  };
  // Within a layer, a higher slot covers a lower one. A spawner goes in the layer of the kind it
  // produces, or with the ground when that kind is unknown.
  for (int32_t layer = 0; layer < 2; ++layer)
    for (int32_t i = 0; i < UnitSlotCount; ++i) {
      const TKindInfo* kind = FindKind(record.Units[i].Kind);
      if (!kind || kind->Class == TKindClass::EventTrigger) continue;
      if (Layer(kind->Class == TKindClass::Spawner ? record.Units[i].SpawnKind : kind->Code) == layer) drawUnit(i);
    }

  // The player's start and heading.
  TBox box = PlayerBox(record, view);
  int32_t heading = NormalHeading(record.PlayerStartHeading);
  if (const TPictureCollectionItem* item = pictures_.Find("hayabusa"))
    DrawPicture(*item, AngleToFrame(item->PatternCount(), heading), box, out);
  double cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2;
  // The heading line is at least 30 pixels long, so it shows beyond a small picture. As y grows
  // downwards, 0 degrees points right and 90 points down.
  double len = std::max(30.0, (box.Right - box.Left));
  double rad = heading * 3.14159265358979 / 180;
  Line(out, cx, cy, cx + std::cos(rad) * len, cy + std::sin(rad) * len, 0xFFFFFF, 2);
  FrameRect(out, Px(box.Left) - 2, Px(box.Top) - 2, Px(box.Right) + 2, Px(box.Bottom) + 2,
            selection.PlayerStart ? SelectionColour : 0xFFFFFF, 2);
  labels.push_back({Px(box.Right) + 4, Px(box.Top) + 12, "自機", 0xFFFFFF});
}

}  // namespace sc::edit
