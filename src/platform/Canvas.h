#pragma once
// Text, pens and shapes on a surface, in the manner of a window's drawing canvas.
#include <string>

#include "platform/Graphics.h"

namespace sc {

struct TFont {
  std::string Name;  // family name; "ＭＳ 明朝" and "ＭＳ Ｐゴシック" map to the IPA fonts
  int32_t Size = 9;  // points at 96 dpi
  TRGB Color = colours::Black;
  bool Bold = false;
};

enum class TBrushStyle { Solid, Clear };

struct TBrush {
  TRGB Color = colours::White;
  TBrushStyle Style = TBrushStyle::Solid;
};

struct TPen {
  TRGB Color = colours::Black;
  int32_t Width = 1;
};

class TCanvas {
public:
  explicit TCanvas(TSurface& surface) : surface_(surface) {}

  TFont Font;
  TBrush Brush;
  TPen Pen;

  // UTF-8 text with its top-left at (x, y); a solid brush fills the text's box first.
  void TextOut(int32_t x, int32_t y, const std::string& text);
  int32_t TextWidth(const std::string& text);
  // The font's height, or more where the text's glyphs reach lower: a line at
  // this height below the text's top is clear of every glyph.
  int32_t TextHeight(const std::string& text);

  void MoveTo(int32_t x, int32_t y) { penX_ = x; penY_ = y; }
  void LineTo(int32_t x, int32_t y);
  void Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  void Release() {}

private:
  // An 8-bit surface has no shades to blend with: its text is drawn on or off.
  bool Mono() const;

  TSurface& surface_;
  int32_t penX_ = 0, penY_ = 0;
};

// Pixel size of a point size at 96 dpi.
int32_t PointsToPixels(int32_t points);
// The font file fontconfig picks for a family name ("" = the default gothic).
std::string FindFontFile(const std::string& family, bool bold);

}  // namespace sc
