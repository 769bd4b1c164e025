#include "platform/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace sc {

// Scans for the least squared distance over the three channels. The starting 1 << 30 lies above
// the largest possible 3 * 255 * 255 = 195075, so some entry wins, and the strict comparison gives
// a tie to the lowest index.
uint8_t NearestPaletteIndex(const TPalette& palette, TRGB c) {
  int best = 0;
  int bestDist = 1 << 30;
  for (int i = 0; i < 256; ++i) {
    int dr = palette[i].peRed - c.r, dg = palette[i].peGreen - c.g, db = palette[i].peBlue - c.b;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = i;
      if (d == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

uint8_t TNearestColour::operator()(TRGB c) const {
  // Five bits a channel let different colours share a key: (8, 0, 0) and (15, 0, 0) both give
  // 1024. Hence the full comparison below before a slot is believed.
  int key = ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
  // Exact colours are looked up directly, so palette entries map to themselves.
  int16_t& slot = cache_[key];
  if (slot >= 0) {
    const TPaletteEntry& e = palette_[slot];
    if (e.peRed == c.r && e.peGreen == c.g && e.peBlue == c.b) return static_cast<uint8_t>(slot);
  }
  uint8_t i = NearestPaletteIndex(palette_, c);
  slot = i;
  return i;
}

TSurface::TSurface(int32_t width, int32_t height, int32_t bitCount, std::shared_ptr<const TPalette> palette)
    : width_(std::max(0, width)), height_(std::max(0, height)), bits_(bitCount) {
  if (bits_ != 8 && bits_ != 16) throw std::invalid_argument("surface bit count must be 8 or 16");
  if (bits_ == 8)
    pixels8_.assign(static_cast<size_t>(width_) * height_, 0);
  else
    pixels16_.assign(static_cast<size_t>(width_) * height_, 0);
  SetPalette(palette ? std::move(palette) : std::make_shared<TPalette>());
}

void TSurface::SetPalette(std::shared_ptr<const TPalette> palette) {
  // The palette must not be null here; the constructor replaces a null with a default one first.
  // The lookup's cached answers hold for one palette, so it is rebuilt, while pixels already drawn
  // keep their indices.
  palette_ = std::move(palette);
  nearest_ = std::make_shared<TNearestColour>(*palette_);
}

uint32_t TSurface::ColourOf(TRGB c) const {
  if (bits_ == 16) return Rgb565(c.r, c.g, c.b);
  return (*nearest_)(c);
}

TRGB TSurface::RgbOf(uint32_t native) const {
  if (bits_ == 16) {
    uint8_t r = (native >> 11) & 31, g = (native >> 5) & 63, b = native & 31;
    // The top bits are repeated at the bottom so that full scale stays full: 31 becomes 248 | 7 =
    // 255.
    return {static_cast<uint8_t>((r << 3) | (r >> 2)), static_cast<uint8_t>((g << 2) | (g >> 4)),
            static_cast<uint8_t>((b << 3) | (b >> 2))};
  }
  const TPaletteEntry& e = (*palette_)[native & 255];
  return {e.peRed, e.peGreen, e.peBlue};
}

uint32_t TSurface::Pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return bits_ == 8 ? Row8(y)[x] : Row16(y)[x];
}

void TSurface::SetPixel(int32_t x, int32_t y, uint32_t native) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (bits_ == 8)
    Row8(y)[x] = static_cast<uint8_t>(native);
  else
    Row16(y)[x] = static_cast<uint16_t>(native);
}

void TSurface::Fill(uint32_t native) { FillRect(ClipRect(), native); }

namespace {

// A 16-bit fill a word of four pixels at a time: the compiler leaves a plain
// loop of 16-bit stores, which costs a whole frame's clearing several times over.
void Fill16(uint16_t* p, size_t n, uint16_t v) {
  // When both bytes of v are equal, as in 0x0000 or 0xFFFF, filling by bytes gives the same
  // result.
  if ((v & 0xFF) == (v >> 8)) {
    std::memset(p, v & 0xFF, n * sizeof *p);
    return;
  }
  // The product repeats v in all four 16-bit lanes, 0x1234 giving 0x1234123412341234. It is stored
  // with memcpy because p need not be aligned to eight bytes.
  const uint64_t four = v * uint64_t{0x0001000100010001};
  for (; n >= 4; n -= 4, p += 4) std::memcpy(p, &four, sizeof four);
  for (; n > 0; --n) *p++ = v;
}

}  // namespace

void TSurface::FillRect(const TRect& r, uint32_t native) {
  int32_t x0 = std::max(r.Left, 0), x1 = std::min(r.Right, width_);
  int32_t y0 = std::max(r.Top, 0), y1 = std::min(r.Bottom, height_);
  // An inverted span would wrap to a huge count in the size_t cast below; inverted rows need no
  // test because the loop does not run.
  if (x0 >= x1) return;
  for (int32_t y = y0; y < y1; ++y) {
    if (bits_ == 8)
      std::fill(Row8(y) + x0, Row8(y) + x1, static_cast<uint8_t>(native));
    else
      Fill16(Row16(y) + x0, static_cast<size_t>(x1 - x0), static_cast<uint16_t>(native));
  }
}

namespace {

// Clips a blit of srcRect placed at (x, y) to the destination; returns false when nothing is left.
bool ClipBlit(int32_t& x, int32_t& y, TRect& src, int32_t destW, int32_t destH) {
  // Cutting the left moves the source by the same amount: x = -3 with Left = 0 becomes x = 0 with
  // Left = 3. This comes first because the right and bottom cuts use the width and height that
  // remain.
  if (x < 0) { src.Left -= x; x = 0; }
  if (y < 0) { src.Top -= y; y = 0; }
  if (x + src.Width() > destW) src.Right = src.Left + (destW - x);
  if (y + src.Height() > destH) src.Bottom = src.Top + (destH - y);
  return !src.Empty();
}

// The blits below work through a row in chunks of a fixed number of pixels:
// the compiler turns such a chunk's loop into vector compares and selects,
// which it does not for a loop of unknown length. The rest of a row goes one
// pixel at a time.
constexpr int32_t Chunk = 16;

// A row where every pixel but the key's is copied.
template <class Pixel>
void KeyedRow(Pixel* __restrict out, const Pixel* __restrict in, int32_t n, Pixel key) {
  int32_t i = 0;
  for (; i + Chunk <= n; i += Chunk)
    for (int32_t k = 0; k < Chunk; ++k) out[i + k] = in[i + k] != key ? in[i + k] : out[i + k];
  for (; i < n; ++i) out[i] = in[i] != key ? in[i] : out[i];
}

// Rows of one surface onto another; whole rows of both (a flip) are one block.
template <class Pixel>
void CopyRows(Pixel* out, int32_t outPitch, const Pixel* in, int32_t inPitch, int32_t w, int32_t h, bool transparent,
              uint32_t key) {
  if (!transparent && w == outPitch && w == inPitch) {
    std::memcpy(out, in, static_cast<size_t>(w) * h * sizeof(Pixel));
    return;
  }
  for (int32_t row = 0; row < h; ++row, out += outPitch, in += inPitch) {
    if (!transparent)
      std::memcpy(out, in, static_cast<size_t>(w) * sizeof(Pixel));
    else if (key == static_cast<Pixel>(key))
      KeyedRow(out, in, w, static_cast<Pixel>(key));
    else
      std::memcpy(out, in, static_cast<size_t>(w) * sizeof(Pixel));  // a key no pixel can have
  }
}

}  // namespace

void TSurface::Draw(int32_t x, int32_t y, const TSurface& src, const TRect& srcRect, bool transparent, uint32_t key) {
  if (src.bits_ != bits_) throw std::invalid_argument("surface copy between different bit counts");
  TRect s = srcRect;
  s.Left = std::max(s.Left, 0);
  s.Top = std::max(s.Top, 0);
  s.Right = std::min(s.Right, src.width_);
  s.Bottom = std::min(s.Bottom, src.height_);
  x += s.Left - srcRect.Left;
  y += s.Top - srcRect.Top;
  if (s.Empty() || !ClipBlit(x, y, s, width_, height_)) return;
  if (bits_ == 8)
    CopyRows(Row8(y) + x, width_, src.Row8(s.Top) + s.Left, src.width_, s.Width(), s.Height(), transparent, key);
  else
    CopyRows(Row16(y) + x, width_, src.Row16(s.Top) + s.Left, src.width_, s.Width(), s.Height(), transparent, key);
}

namespace {

// Eight bytes read at once, to see whether a run of pixels is all of one value.
uint64_t EightBytes(const uint8_t* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}
constexpr uint64_t EachByte(uint8_t v) { return v * uint64_t{0x0101010101010101}; }

// An 8-bit row converted to 16 bits through lut, the key's pixels left as
// they are; runs of eight transparent pixels (much of a sprite) are passed by.
void KeyedRowTo16(uint16_t* __restrict out, const uint8_t* __restrict in, int32_t n, int32_t key,
                  const uint16_t* __restrict lut) {
  int32_t i = 0;
  if (key >= 0 && key <= 255) {
    const uint64_t clear = EachByte(static_cast<uint8_t>(key));
    for (; i + 8 <= n; i += 8) {
      if (EightBytes(in + i) == clear) continue;
      for (int32_t k = 0; k < 8; ++k) out[i + k] = in[i + k] != key ? lut[in[i + k]] : out[i + k];
    }
  }
  for (; i < n; ++i) out[i] = in[i] != key ? lut[in[i]] : out[i];
}

}  // namespace

void TSurface::BlitIndexed(int32_t x, int32_t y, const uint8_t* pixels, int32_t pitch, const TRect& srcRect,
                           int32_t transparentIndex, const uint16_t* lut565) {
  TRect s = srcRect;
  if (!ClipBlit(x, y, s, width_, height_)) return;
  const bool keyed = transparentIndex >= 0 && transparentIndex <= 255;
  for (int32_t row = 0; row < s.Height(); ++row) {
    const uint8_t* in = pixels + static_cast<size_t>(s.Top + row) * pitch + s.Left;
    if (bits_ == 16)
      KeyedRowTo16(Row16(y + row) + x, in, s.Width(), transparentIndex, lut565);
    else if (keyed)
      KeyedRow(Row8(y + row) + x, in, s.Width(), static_cast<uint8_t>(transparentIndex));
    else
      std::memcpy(Row8(y + row) + x, in, static_cast<size_t>(s.Width()));
  }
}

void TSurface::BlitRgb565(int32_t x, int32_t y, const uint16_t* pixels, int32_t pitch, const TRect& srcRect) {
  if (bits_ != 16) throw std::invalid_argument("a 16-bit picture on a surface of another bit count");
  TRect s = srcRect;
  if (!ClipBlit(x, y, s, width_, height_)) return;
  for (int32_t row = 0; row < s.Height(); ++row) {
    const uint16_t* in = pixels + static_cast<size_t>(s.Top + row) * pitch + s.Left;
    std::copy(in, in + s.Width(), Row16(y + row) + x);
  }
}

void TSurface::StretchIndexed(const TRect& dest, const uint8_t* pixels, int32_t pitch, const TRect& srcRect,
                              int32_t transparentIndex, const uint16_t* lut565) {
  if (dest.Empty() || srcRect.Empty()) return;
  int32_t y0 = std::max(dest.Top, 0), y1 = std::min(dest.Bottom, height_);
  int32_t x0 = std::max(dest.Left, 0), x1 = std::min(dest.Right, width_);
  if (x0 >= x1) return;
  // The source column of each destination column, worked out once rather than on every row.
  std::vector<int32_t>& columns = stretchColumns_;
  columns.resize(static_cast<size_t>(x1 - x0));
  for (int32_t x = x0; x < x1; ++x)
    columns[static_cast<size_t>(x - x0)] =
        srcRect.Left + static_cast<int32_t>(static_cast<int64_t>(x - dest.Left) * srcRect.Width() / dest.Width());
  for (int32_t y = y0; y < y1; ++y) {
    int32_t sy = srcRect.Top + static_cast<int32_t>(static_cast<int64_t>(y - dest.Top) * srcRect.Height() / dest.Height());
    const uint8_t* in = pixels + static_cast<size_t>(sy) * pitch;
    if (bits_ == 8) {
      uint8_t* out = Row8(y) + x0;
      for (size_t i = 0; i < columns.size(); ++i) {
        const uint8_t v = in[columns[i]];
        out[i] = v != transparentIndex ? v : out[i];
      }
    } else {
      uint16_t* out = Row16(y) + x0;
      for (size_t i = 0; i < columns.size(); ++i) {
        const uint8_t v = in[columns[i]];
        out[i] = v != transparentIndex ? lut565[v] : out[i];
      }
    }
  }
}

void TSurface::Dot(int32_t x, int32_t y, uint32_t native, int32_t penWidth) {
  if (penWidth <= 1) {
    SetPixel(x, y, native);
    return;
  }
  // An even pen reaches one pixel further up and left: width 4 at x = 10 covers 8 to 11, width 3
  // covers 9 to 11.
  int32_t h = penWidth / 2;
  FillRect(Bounds(x - h, y - h, penWidth, penWidth), native);
}

namespace {

// Bresenham: every point from (x0, y0) up to, not including, (x1, y1).
template <class Plot>
void LinePoints(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot plot) {
  int32_t dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int32_t err = dx + dy;
  while (x0 != x1 || y0 != y1) {
    plot(x0, y0);
    int32_t e2 = 2 * err;
    if (e2 >= dy) { err += dy; x0 += sx; }
    if (e2 <= dx) { err += dx; y0 += sy; }
  }
}

}  // namespace

void TSurface::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t native, int32_t penWidth) {
  // Like the system's LineTo the end point itself is not drawn, but a wide
  // pen leaves its dot even on a line of no length.
  if (x0 == x1 && y0 == y1) {
    if (penWidth > 1) Dot(x0, y0, native, penWidth);
    return;
  }
  LinePoints(x0, y0, x1, y1, [&](int32_t x, int32_t y) { Dot(x, y, native, penWidth); });
}

void TSurface::HSpan(int32_t x0, int32_t x1, int32_t y, uint32_t native) { FillRect({x0, y, x1, y + 1}, native); }

void TSurface::Ellipse(const TRect& b, uint32_t penNative, bool filled, uint32_t fillNative, int32_t penWidth) {
  if (b.Width() <= 0 || b.Height() <= 0) return;
  // The radar's ring is the same every frame: its rows and outline are kept for the last bounds.
  if (ellipse_.Bounds != b) {
    ellipse_.Bounds = b;
    double cx = (b.Left + b.Right - 1) / 2.0, cy = (b.Top + b.Bottom - 1) / 2.0;
    double rx = (b.Width() - 1) / 2.0, ry = (b.Height() - 1) / 2.0;
    std::vector<TPoint>& ends = ellipse_.Ends;  // left and right end of each row
    ends.resize(static_cast<size_t>(b.Height()));
    for (int32_t y = b.Top; y < b.Bottom; ++y) {
      double t = ry > 0 ? (y - cy) / ry : 0;
      double w = t * t <= 1 ? rx * std::sqrt(1 - t * t) : 0;
      ends[y - b.Top] = {static_cast<int32_t>(std::lround(cx - w)), static_cast<int32_t>(std::lround(cx + w))};
    }
    // Outline: the top and bottom rows whole, the sides joined row to row so the curve has no gaps.
    std::vector<TPoint>& outline = ellipse_.Outline;
    outline.clear();
    auto dot = [&](int32_t x, int32_t y) { outline.push_back({x, y}); };
    for (int32_t x = ends.front().x; x <= ends.front().y; ++x) dot(x, b.Top);
    for (int32_t x = ends.back().x; x <= ends.back().y; ++x) dot(x, b.Bottom - 1);
    for (int32_t i = 1; i < b.Height(); ++i) {
      int32_t y = b.Top + i;
      LinePoints(ends[i - 1].x, y - 1, ends[i].x, y, dot);
      LinePoints(ends[i - 1].y, y - 1, ends[i].y, y, dot);
      dot(ends[i].x, y);
      dot(ends[i].y, y);
    }
  }
  const std::vector<TPoint>& ends = ellipse_.Ends;
  if (filled)
    for (int32_t y = b.Top; y < b.Bottom; ++y) HSpan(ends[y - b.Top].x, ends[y - b.Top].y + 1, y, fillNative);
  for (const TPoint& p : ellipse_.Outline) Dot(p.x, p.y, penNative, penWidth);
}

void TSurface::FrameRect(const TRect& r, uint32_t native, int32_t penWidth) {
  // Each pass draws a ring one pixel further in, so the frame grows inward from r.
  for (int32_t i = 0; i < penWidth; ++i) {
    FillRect({r.Left + i, r.Top + i, r.Right - i, r.Top + i + 1}, native);
    FillRect({r.Left + i, r.Bottom - i - 1, r.Right - i, r.Bottom - i}, native);
    FillRect({r.Left + i, r.Top + i, r.Left + i + 1, r.Bottom - i}, native);
    FillRect({r.Right - i - 1, r.Top + i, r.Right - i, r.Bottom - i}, native);
  }
}

namespace {

// An RGB565 pixel p under a coverage a of the ink: its colour as RgbOf widens
// it, mixed with the ink and narrowed as Rgb565 does. Every sum stays below
// 2^16 (ink * a + pixel * (255 - a) <= 255 * 255), so it is the same in
// 16-bit vector lanes, and x / 255 is (x + 1 + (x >> 8)) >> 8 over that range.
// No coverage leaves the pixel as it was, a full one gives the ink.
template <class T>
T MixWithInk(T p, T a, TRGB ink) {
  const T rest = 255 - a;
  const T r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
  auto mix = [&](uint16_t i, T wide) {
    const T x = i * a + wide * rest;
    return (x + 1 + (x >> 8)) >> 8;
  };
  const T r = mix(ink.r, (r5 << 3) | (r5 >> 2)), g = mix(ink.g, (g6 << 2) | (g6 >> 4)), b = mix(ink.b, (b5 << 3) | (b5 >> 2));
  return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

// Eight pixels at once in the lanes of the compiler's vector extension, no pixel tested.
void MixEight(uint16_t* out, const uint8_t* m, TRGB ink) {
  using TLanes = uint16_t __attribute__((vector_size(16)));
  using TBytes = uint8_t __attribute__((vector_size(8)));
  TBytes coverage;
  TLanes p;
  std::memcpy(&coverage, m, sizeof coverage);
  std::memcpy(&p, out, sizeof p);
  p = MixWithInk(p, __builtin_convertvector(coverage, TLanes), ink);
  std::memcpy(out, &p, sizeof p);
}

// An 8-bit surface has no shades: the ink goes where the coverage is at least half.
void ThresholdRow8(uint8_t* __restrict out, const uint8_t* __restrict m, int32_t n, uint8_t ink) {
  int32_t i = 0;
  for (; i + Chunk <= n; i += Chunk)
    for (int32_t k = 0; k < Chunk; ++k) out[i + k] = m[i + k] >= 128 ? ink : out[i + k];
  for (; i < n; ++i) out[i] = m[i] >= 128 ? ink : out[i];
}

}  // namespace

void TSurface::BlendMask(int32_t x, int32_t y, const uint8_t* mask, int32_t pitch, int32_t w, int32_t h, TRGB c) {
  const uint32_t native = ColourOf(c);
  // The mask's columns and rows that land on the surface, found once.
  const int32_t col0 = std::max(0, -x), col1 = std::min(w, width_ - x);
  const int32_t row0 = std::max(0, -y), row1 = std::min(h, height_ - y);
  if (col0 >= col1 || row0 >= row1) return;
  const int32_t n = col1 - col0;
  for (int32_t row = row0; row < row1; ++row) {
    const uint8_t* m = mask + static_cast<size_t>(row) * pitch + col0;
    if (bits_ == 8) {
      ThresholdRow8(Row8(y + row) + x + col0, m, n, static_cast<uint8_t>(native));
      continue;
    }
    // Most of a text's box is blank: eight blank pixels are passed by at once.
    uint16_t* out = Row16(y + row) + x + col0;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8)
      if (EightBytes(m + i) != 0) MixEight(out + i, m + i, c);
    for (; i < n; ++i)
      if (m[i] != 0) out[i] = static_cast<uint16_t>(MixWithInk<uint32_t>(out[i], m[i], c));
  }
}

}  // namespace sc
