#pragma once
// Rectangles, colours, palettes and the pixel surfaces everything is drawn on.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace sc {

struct TPoint {
  int32_t x = 0, y = 0;
};

// Left and top inside, right and bottom outside.
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  bool Contains(int32_t x, int32_t y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  bool operator==(const TRect&) const = default;
};

// A mission file may place a unit anywhere in 32 bits: the far edges stop at
// the end of the range instead of wrapping round.
inline TRect Bounds(int32_t x, int32_t y, int32_t w, int32_t h) {
  auto edge = [](int32_t from, int32_t size) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{from} + size, INT32_MIN, INT32_MAX));
  };
  return {x, y, edge(x, w), edge(y, h)};
}

// Strict overlap: each left less than the other's right, each top less than the other's bottom.
inline bool OverlapRect(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

struct TRGB {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const TRGB&) const = default;
};

namespace colours {
inline constexpr TRGB Black{0, 0, 0};
inline constexpr TRGB White{255, 255, 255};
inline constexpr TRGB Yellow{255, 255, 0};
inline constexpr TRGB Red{255, 0, 0};
inline constexpr TRGB Lime{0, 255, 0};
inline constexpr TRGB Green{0, 128, 0};
inline constexpr TRGB Blue{0, 0, 255};
inline constexpr TRGB Aqua{0, 255, 255};
inline constexpr TRGB Gray{128, 128, 128};
inline constexpr TRGB Silver{192, 192, 192};
}  // namespace colours

struct TPaletteEntry {
  uint8_t peRed = 0, peGreen = 0, peBlue = 0, peFlags = 0;
  bool operator==(const TPaletteEntry&) const = default;
};
using TPalette = std::array<TPaletteEntry, 256>;

inline uint16_t Rgb565(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// Nearest palette entry by squared RGB distance, cached per 15-bit colour.
class TNearestColour {
public:
  explicit TNearestColour(const TPalette& palette) : palette_(palette) { cache_.fill(-1); }
  uint8_t operator()(TRGB c) const;

private:
  TPalette palette_;
  mutable std::array<int16_t, 32768> cache_;
};

uint8_t NearestPaletteIndex(const TPalette& palette, TRGB c);

// An 8-bit indexed or 16-bit RGB565 pixel buffer. In 8-bit mode colours are
// palette indices of the surface's palette; in 16-bit mode they are RGB565.
class TSurface {
public:
  TSurface(int32_t width, int32_t height, int32_t bitCount, std::shared_ptr<const TPalette> palette);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t BitCount() const { return bits_; }
  TRect ClipRect() const { return {0, 0, width_, height_}; }
  const std::shared_ptr<const TPalette>& Palette() const { return palette_; }
  void SetPalette(std::shared_ptr<const TPalette> palette);

  // Native pixel value of a colour: nearest palette index or RGB565.
  uint32_t ColourOf(TRGB c) const;
  TRGB RgbOf(uint32_t native) const;

  uint8_t* Row8(int32_t y) { return pixels8_.data() + static_cast<size_t>(y) * width_; }
  uint16_t* Row16(int32_t y) { return pixels16_.data() + static_cast<size_t>(y) * width_; }
  const uint8_t* Row8(int32_t y) const { return pixels8_.data() + static_cast<size_t>(y) * width_; }
  const uint16_t* Row16(int32_t y) const { return pixels16_.data() + static_cast<size_t>(y) * width_; }

  uint32_t Pixel(int32_t x, int32_t y) const;
  void SetPixel(int32_t x, int32_t y, uint32_t native);
  TRGB PixelRgb(int32_t x, int32_t y) const { return RgbOf(Pixel(x, y)); }

  void Fill(uint32_t native);
  void FillRect(const TRect& r, uint32_t native);
  // Copies a part of another surface of the same bit count; transparent skips pixels equal to key.
  void Draw(int32_t x, int32_t y, const TSurface& src, const TRect& srcRect, bool transparent = false,
            uint32_t key = 0);

  // Copies part of a 16-bit picture onto a 16-bit surface, clipped.
  void BlitRgb565(int32_t x, int32_t y, const uint16_t* pixels, int32_t pitch, const TRect& srcRect);
  // Blits part of an 8-bit indexed picture; lut565 converts its indices for 16-bit surfaces.
  void BlitIndexed(int32_t x, int32_t y, const uint8_t* pixels, int32_t pitch, const TRect& srcRect,
                   int32_t transparentIndex, const uint16_t* lut565);
  void StretchIndexed(const TRect& dest, const uint8_t* pixels, int32_t pitch, const TRect& srcRect,
                      int32_t transparentIndex, const uint16_t* lut565);

  // Outline and filled shapes in native colours.
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t native, int32_t penWidth = 1);
  void Ellipse(const TRect& bounds, uint32_t penNative, bool filled, uint32_t fillNative, int32_t penWidth = 1);
  void FrameRect(const TRect& r, uint32_t native, int32_t penWidth = 1);

  // Writes a coverage mask (0..255) in a colour: blended in 16-bit, thresholded in 8-bit.
  void BlendMask(int32_t x, int32_t y, const uint8_t* mask, int32_t pitch, int32_t w, int32_t h, TRGB colour);

private:
  void Dot(int32_t x, int32_t y, uint32_t native, int32_t penWidth);
  void HSpan(int32_t x0, int32_t x1, int32_t y, uint32_t native);

  int32_t width_, height_, bits_;
  std::vector<uint8_t> pixels8_;
  std::vector<uint16_t> pixels16_;
  std::shared_ptr<const TPalette> palette_;
  std::shared_ptr<TNearestColour> nearest_;
  struct TEllipseShape {
    TRect Bounds;
    std::vector<TPoint> Ends, Outline;  // each row's left and right end; the outline's dots in drawing order
  } ellipse_;
  std::vector<int32_t> stretchColumns_;  // StretchIndexed's scratch, kept to save an allocation a call
};

}  // namespace sc
