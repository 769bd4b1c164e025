#include "platform/Canvas.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>
#include <mutex>
#include <stdexcept>
#include <tuple>

namespace sc {

int32_t PointsToPixels(int32_t points) { return (std::abs(points) * 96 + 36) / 72; }

std::string FindFontFile(const std::string& family, bool bold) {
  std::string name = family;
  if (name.empty() || name == "ＭＳ Ｐゴシック" || name == "ＭＳ ゴシック" || name == "MS PGothic") name = "IPAPGothic";
  if (name == "ＭＳ 明朝" || name == "ＭＳ Ｐ明朝" || name == "MS Mincho") name = "IPAMincho";
  static std::map<std::pair<std::string, bool>, std::string> cache;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  auto key = std::make_pair(name, bold);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  std::string file;
  if (FcInit()) {
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    if (match) {
      FcChar8* path = nullptr;
      if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  cache[key] = file;
  return file;
}

namespace {

// On/off pixels for an 8-bit surface: glyphs hinted for a one-bit target, whose
// strokes are whole pixels at that size. Cutting smoothed glyphs at half
// coverage instead loses the thin strokes of dense kanji.
TTF_Font* OpenFont(const TFont& font, bool mono) {
  static std::map<std::tuple<std::string, int, bool, bool>, TTF_Font*> fonts;
  if (!TTF_WasInit() && TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
  int px = PointsToPixels(font.Size);
  auto key = std::make_tuple(font.Name, px, font.Bold, mono);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  std::string file = FindFontFile(font.Name, font.Bold);
  if (file.empty()) throw std::runtime_error("font not found: " + font.Name);
  TTF_Font* f = TTF_OpenFont(file.c_str(), px);
  if (!f) throw std::runtime_error("cannot open font " + file + ": " + TTF_GetError());
  if (font.Bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
  if (mono) TTF_SetFontHinting(f, TTF_HINTING_MONO);
  fonts[key] = f;
  return f;
}

// A text's coverage as the font draws it, one byte a pixel.
struct TTextMask {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Alpha;
};

// The instruments draw the same few texts every frame; shaping them anew each
// time costs more than the whole world's move. Forgotten all at once when full.
const TTextMask* RenderedText(const TFont& font, const std::string& text, bool mono) {
  using TKey = std::tuple<std::string, int32_t, bool, bool, std::string>;
  static std::map<TKey, TTextMask> cache;
  TKey key{font.Name, font.Size, font.Bold, mono, text};
  if (auto it = cache.find(key); it != cache.end()) return &it->second;
  TTF_Font* f = OpenFont(font, mono);
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* s = mono ? TTF_RenderUTF8_Solid(f, text.c_str(), white) : TTF_RenderUTF8_Blended(f, text.c_str(), white);
  if (!s) return nullptr;
  if (cache.size() >= 512) cache.clear();
  TTextMask& mask = cache[key];
  mask.Width = s->w;
  mask.Height = s->h;
  mask.Alpha.resize(static_cast<size_t>(s->w) * s->h);
  SDL_LockSurface(s);
  // The blended picture comes as ARGB8888, whose alpha byte is read in place.
  const bool argb = s->format->format == SDL_PIXELFORMAT_ARGB8888;
  for (int row = 0; row < s->h; ++row) {
    const uint8_t* line = static_cast<const uint8_t*>(s->pixels) + row * s->pitch;
    for (int col = 0; col < s->w; ++col) {
      uint8_t& out = mask.Alpha[static_cast<size_t>(row) * s->w + col];
      if (mono) {
        // The solid picture is indexed: 0 is the background, anything else the text.
        out = line[col] != 0 ? 255 : 0;
      } else {
        // The blended picture's alpha is the coverage.
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(line)[col];
        uint8_t r, g, b, a;
        if (argb)
          a = static_cast<uint8_t>(pixel >> 24);
        else
          SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
        out = a;
      }
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return &mask;
}

}  // namespace

int32_t TCanvas::TextWidth(const std::string& text) {
  if (text.empty()) return 0;
  // The instruments centre the same texts every frame: their widths are kept like their pictures.
  using TKey = std::tuple<std::string, int32_t, bool, bool, std::string>;
  static std::map<TKey, int32_t> widths;
  TKey key{Font.Name, Font.Size, Font.Bold, Mono(), text};
  if (auto it = widths.find(key); it != widths.end()) return it->second;
  int w = 0, h = 0;
  TTF_SizeUTF8(OpenFont(Font, Mono()), text.c_str(), &w, &h);
  if (widths.size() >= 512) widths.clear();
  widths.emplace(std::move(key), w);
  return w;
}

int32_t TCanvas::TextHeight(const std::string& text) {
  int32_t height = TTF_FontHeight(OpenFont(Font, Mono()));
  // The IPA fonts give a descent smaller than their kana and kanji reach (ン,
  // 了): the height goes down to the lowest foot drawn and a blank row below
  // it, so that a line drawn at the height (an underline) is clear of the text.
  const TTextMask* mask = text.empty() ? nullptr : RenderedText(Font, text, Mono());
  if (!mask) return height;
  for (int32_t row = mask->Height - 1; row >= 0; --row) {
    const uint8_t* m = mask->Alpha.data() + static_cast<size_t>(row) * mask->Width;
    for (int32_t col = 0; col < mask->Width; ++col)
      if (m[col] >= 128 || (!Mono() && m[col] > 0)) return std::max(height, row + 2);
  }
  return height;
}

bool TCanvas::Mono() const { return surface_.BitCount() == 8; }

void TCanvas::TextOut(int32_t x, int32_t y, const std::string& text) {
  if (text.empty()) return;
  const TTextMask* mask = RenderedText(Font, text, Mono());
  if (!mask) return;
  if (Brush.Style == TBrushStyle::Solid)
    surface_.FillRect(Bounds(x, y, mask->Width, mask->Height), surface_.ColourOf(Brush.Color));
  surface_.BlendMask(x, y, mask->Alpha.data(), mask->Width, mask->Width, mask->Height, Font.Color);
}

void TCanvas::LineTo(int32_t x, int32_t y) {
  surface_.Line(penX_, penY_, x, y, surface_.ColourOf(Pen.Color), Pen.Width);
  penX_ = x;
  penY_ = y;
}

void TCanvas::Ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  surface_.Ellipse({x1, y1, x2, y2}, surface_.ColourOf(Pen.Color), Brush.Style == TBrushStyle::Solid,
                   surface_.ColourOf(Brush.Color), Pen.Width);
}

void TCanvas::Rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (Brush.Style == TBrushStyle::Solid) surface_.FillRect({x1, y1, x2, y2}, surface_.ColourOf(Brush.Color));
  surface_.FrameRect({x1, y1, x2, y2}, surface_.ColourOf(Pen.Color), Pen.Width);
}

void TCanvas::FillRect(const TRect& r) { surface_.FillRect(r, surface_.ColourOf(Brush.Color)); }
void TCanvas::FrameRect(const TRect& r) { surface_.FrameRect(r, surface_.ColourOf(Brush.Color), 1); }

}  // namespace sc
