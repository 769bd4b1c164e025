// Text on the drawing surface at both colour depths.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Graphics.h"

using namespace sc;

namespace {

// Ink of one glyph, white on black, as a share of full white per pixel.
struct TInk {
  int32_t Width = 0, Height = 0;
  std::vector<double> Cover;
  double At(int32_t x, int32_t y) const { return Cover[static_cast<size_t>(y) * Width + x]; }
  double Total() const {
    double t = 0;
    for (double c : Cover) t += c;
    return t;
  }
};

std::shared_ptr<const TPalette> GreyPalette() {
  auto p = std::make_shared<TPalette>();
  for (int i = 0; i < 256; ++i) (*p)[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
  return p;
}

TInk Draw(int32_t bits, const std::string& font, int32_t size, const std::string& text) {
  TSurface surface(64, 64, bits, GreyPalette());
  surface.Fill(surface.ColourOf(colours::Black));
  TCanvas canvas(surface);
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Font.Name = font;
  canvas.Font.Size = size;
  canvas.Font.Color = colours::White;
  canvas.TextOut(4, 4, text);
  TInk ink;
  ink.Width = ink.Height = 64;
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      TRGB c = surface.PixelRgb(x, y);
      ink.Cover.push_back((c.r + c.g + c.b) / (3.0 * 255.0));
    }
  return ink;
}

// Rows (or columns) where the smoothed glyph has a stroke across much of the
// glyph: each must have ink at 8 bits too, within a pixel, or the stroke is lost.
std::vector<int32_t> LostStrokes(const TInk& smooth, const TInk& mono, bool rows) {
  auto line = [&](const TInk& ink, int32_t i) {
    double sum = 0;
    for (int32_t j = 0; j < 64; ++j) sum += rows ? ink.At(j, i) : ink.At(i, j);
    return sum;
  };
  std::vector<int32_t> lost;
  for (int32_t i = 0; i < 64; ++i) {
    if (line(smooth, i) < 3.0) continue;
    bool kept = false;
    for (int32_t d = -1; d <= 1; ++d)
      if (i + d >= 0 && i + d < 64 && line(mono, i + d) >= 0.5 * line(smooth, i)) kept = true;
    if (!kept) lost.push_back(i);
  }
  return lost;
}

// At 256 colours the text is drawn on or off. The dense kanji of the
// briefings and banners keep every stroke they have at 65536 colours, in the
// sizes and faces the game uses.
TEST(CanvasTextTest, EightBitGlyphsKeepTheStrokesOfTheSmoothedOnes) {
  const std::vector<std::string> glyphs = {"空", "襲", "で", "ー", "が", "航", "戦", "機", "撃", "隊", "爆", "護", "衛", "鍾", "馗", "疾", "風", "ン"};
  struct TFace {
    const char* Name;
    int32_t Size;
  };
  for (TFace face : {TFace{"ＭＳ 明朝", 12}, TFace{"ＭＳ 明朝", 13}, TFace{"ＭＳ 明朝", 20}, TFace{"", 12}}) {
    for (const std::string& g : glyphs) {
      SCOPED_TRACE(g + " in " + (face.Name[0] ? face.Name : "the default gothic") + " at " + std::to_string(face.Size));
      TInk smooth = Draw(16, face.Name, face.Size, g);
      TInk mono = Draw(8, face.Name, face.Size, g);
      ASSERT_GT(smooth.Total(), 3.0);
      // About as much ink: a glyph thinned to a few pixels has lost strokes.
      EXPECT_GE(mono.Total(), 0.85 * smooth.Total());
      EXPECT_LE(mono.Total(), 1.8 * smooth.Total());
      EXPECT_EQ(LostStrokes(smooth, mono, true), std::vector<int32_t>{}) << "horizontal strokes";
      EXPECT_EQ(LostStrokes(smooth, mono, false), std::vector<int32_t>{}) << "vertical strokes";
    }
  }
}

}  // namespace

// Filled rectangles at 16 bits, whose fill goes four pixels at a time: every
// start and width, colours whose two bytes differ or match, and nothing
// outside the rectangle touched.
TEST(SurfaceFill, SixteenBitRectanglesCoverExactlyTheirPixels) {
  for (uint16_t colour : {uint16_t{0xF81F}, uint16_t{0x0000}, uint16_t{0x4242}, uint16_t{0x07E0}}) {
    for (int32_t left = 0; left < 5; ++left)
      for (int32_t width = 0; width < 11; ++width) {
        TSurface s(16, 3, 16, GreyPalette());
        s.Fill(0x1234);
        s.FillRect({left, 1, left + width, 2}, colour);
        for (int32_t y = 0; y < 3; ++y)
          for (int32_t x = 0; x < 16; ++x) {
            bool inside = y == 1 && x >= left && x < left + width;
            ASSERT_EQ(s.Pixel(x, y), inside ? colour : 0x1234u)
                << "colour " << colour << ", left " << left << ", width " << width << " at " << x << ", " << y;
          }
      }
  }
}

// A blended mask half off any edge leaves on the surface exactly the pixels
// the same mask leaves there when the surface reaches further, at both depths.
TEST(SurfaceBlend, MasksOverTheEdgesBlendAsWhereTheSurfaceGoesOn) {
  // Runs of empty pixels between inked ones, as a text's mask has.
  std::vector<uint8_t> mask(21 * 5);
  for (int32_t my = 0; my < 5; ++my)
    for (int32_t mx = 0; mx < 21; ++mx) {
      int32_t k = (mx + my) % 16;
      mask[static_cast<size_t>(my) * 21 + mx] = k < 8 ? 0 : k == 11 ? 255 : static_cast<uint8_t>(23 * mx + 40 * my + 1);
    }
  const TRGB ink{200, 90, 30};
  for (int32_t bits : {8, 16})
    for (auto [x, y] : {std::pair{-3, 1}, {6, -2}, {7, 3}, {2, 7}, {-8, 0}, {1, 1}, {-15, 2}}) {
      TSurface small(10, 10, bits, GreyPalette());
      TSurface big(50, 30, bits, GreyPalette());
      small.Fill(small.ColourOf({60, 120, 180}));
      big.Fill(big.ColourOf({60, 120, 180}));
      small.BlendMask(x, y, mask.data(), 21, 21, 5, ink);
      big.BlendMask(x + 10, y + 10, mask.data(), 21, 21, 5, ink);
      for (int32_t py = 0; py < 10; ++py)
        for (int32_t px = 0; px < 10; ++px)
          ASSERT_EQ(small.Pixel(px, py), big.Pixel(px + 10, py + 10)) << bits << " bits, mask at " << x << ", " << y;
      // Where the mask is empty the surface stays, where it is full it takes the ink.
      for (int32_t my = 0; my < 5; ++my)
        for (int32_t mx = 0; mx < 21; ++mx) {
          uint8_t a = mask[static_cast<size_t>(my) * 21 + mx];
          const int32_t bx = x + 10 + mx, by = y + 10 + my;
          if (bx < 0 || by < 0) continue;  // off the larger surface too
          uint32_t p = big.Pixel(bx, by);
          if (a == 0) {
            ASSERT_EQ(p, big.ColourOf({60, 120, 180})) << bits << " bits, mask pixel " << mx << ", " << my;
          } else if (a == 255) {
            ASSERT_EQ(p, big.ColourOf(ink)) << bits << " bits, mask pixel " << mx << ", " << my;
          } else if (bits == 16) {
            // Between, the ink and the pixel's colour mixed by the mask's value.
            TRGB d = big.RgbOf(big.ColourOf({60, 120, 180}));
            auto mix = [a](int i, int b) { return static_cast<uint8_t>((i * a + b * (255 - a)) / 255); };
            ASSERT_EQ(p, Rgb565(mix(ink.r, d.r), mix(ink.g, d.g), mix(ink.b, d.b))) << "mask pixel " << mx << ", " << my;
          }
        }
    }
}
