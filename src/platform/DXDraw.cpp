#include "platform/DXDraw.h"

#include <SDL.h>

#include <algorithm>
#include <stdexcept>

#include "platform/Window.h"

namespace sc {

TDXDraw::TDXDraw(TWindow* window) : window_(window) {}

TDXDraw::~TDXDraw() {
  DestroyRenderer();
}

void TDXDraw::Initialize() {
  if (initialized_) Finalize();
  // Any depth other than 8 or 16 becomes 16, so the rest of the class handles just two pixel
  // formats.
  if (DisplayBitCount != 8 && DisplayBitCount != 16) DisplayBitCount = 16;
  surface_ = std::make_unique<TSurface>(DisplayWidth, DisplayHeight, DisplayBitCount, defPalette_);
  front_ = std::make_unique<TSurface>(DisplayWidth, DisplayHeight, DisplayBitCount, defPalette_);
  canvas_ = std::make_unique<TCanvas>(*surface_);
  argb_.assign(static_cast<size_t>(DisplayWidth) * DisplayHeight, 0xFF000000u);
  if (window_) {
    window_->SetClientSize(DisplayWidth, DisplayHeight);
    window_->SetFullScreen(FullScreenOption);
    if (!FullScreenOption) {
      // The largest whole scale that fits the desktop.
      SDL_Rect usable;
      int scale = 1;
      // The margins leave room for the window's frame. At 640 x 480 with 1920 x 1040 usable, 1904
      // / 640 and 976 / 480 both give 2, so the window is 1280 x 960; a small desktop still gets
      // 1.
      if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        scale = std::max(1, std::min((usable.w - 16) / DisplayWidth, (usable.h - 64) / DisplayHeight));
      window_->SetClientSize(DisplayWidth * scale, DisplayHeight * scale);
    }
    CreateRenderer();
  }
  // Set before the handler runs, so that OnInitialize can already draw and flip.
  initialized_ = true;
  if (OnInitialize) OnInitialize();
}

void TDXDraw::Finalize() {
  if (!initialized_) return;
  // The handler runs while the display still counts as initialized. The surfaces outlive this call
  // and are replaced by the next Initialize.
  if (OnFinalize) OnFinalize();
  initialized_ = false;
  DestroyRenderer();
}

void TDXDraw::CreateRenderer() {
  if (!window_ || !window_->Handle()) return;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // The renderer SDL_RENDER_DRIVER names (software unless the player chose), in step with the screen if it can.
  renderer_ = SDL_CreateRenderer(window_->Handle(), -1, SDL_RENDERER_PRESENTVSYNC);
  if (!renderer_) renderer_ = SDL_CreateRenderer(window_->Handle(), -1, SDL_RENDERER_SOFTWARE);
  if (!renderer_) throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  // Keeps 4:3: whole-number scale in a window, letterboxed when filling the screen.
  SDL_RenderSetLogicalSize(renderer_, DisplayWidth, DisplayHeight);
  SDL_RenderSetIntegerScale(renderer_, FullScreenOption ? SDL_FALSE : SDL_TRUE);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, DisplayWidth,
                               DisplayHeight);
  if (!texture_) throw std::runtime_error(std::string("cannot create the display texture: ") + SDL_GetError());
}

void TDXDraw::DestroyRenderer() {
  // The texture goes first, because destroying a renderer also frees its textures.
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
}

// Nothing is presented here: the screen shows the new colours at the next Flip or UpdatePalette.
void TDXDraw::SetPalettes(const TPalette& palette) {
  ColorTable = palette;
  DefColorTable = palette;
  // Every surface of the display shares this palette; the back and front
  // surfaces drop their cached nearest colours.
  *defPalette_ = palette;
  if (surface_) surface_->SetPalette(defPalette_);
  if (front_) front_->SetPalette(defPalette_);
}

uint32_t TDXDraw::NearestColour(TRGB c) const {
  if (surface_) return surface_->ColourOf(c);
  // Before the first Initialize there is no surface to ask, so the requested depth decides the
  // format.
  if (DisplayBitCount == 16) return Rgb565(c.r, c.g, c.b);
  return NearestPaletteIndex(*defPalette_, c);
}

std::unique_ptr<TSurface> TDXDraw::CreateSurface(int32_t w, int32_t h) const {
  return std::make_unique<TSurface>(w, h, BitCount(), defPalette_);
}

void TDXDraw::Flip() {
  if (!initialized_) return;
  front_->Draw(0, 0, *surface_, surface_->ClipRect());
  ++flips_;
  Present();
}

void TDXDraw::UpdatePalette() {
  if (initialized_) Present();
}

TRGB TDXDraw::PresentedPixel(int32_t x, int32_t y) const {
  if (!front_) return {};
  uint32_t v = front_->Pixel(x, y);
  if (front_->BitCount() == 16) return front_->RgbOf(v);
  // Looks the index up in the current ColorTable, so a palette change shows here even before
  // UpdatePalette.
  const TPaletteEntry& e = ColorTable[v & 255];
  return {e.peRed, e.peGreen, e.peBlue};
}

void TDXDraw::Present() {
  if (!renderer_ || !texture_) return;
  const int32_t w = front_->Width(), h = front_->Height();
  if (front_->BitCount() == 8) {
    // Rebuilt on each call, since ColorTable is public and may have changed since the last one.
    uint32_t lut[256];
    for (int i = 0; i < 256; ++i)
      lut[i] = 0xFF000000u | (ColorTable[i].peRed << 16) | (ColorTable[i].peGreen << 8) | ColorTable[i].peBlue;
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* in = front_->Row8(y);
      uint32_t* out = argb_.data() + static_cast<size_t>(y) * w;
      for (int32_t x = 0; x < w; ++x) out[x] = lut[in[x]];
    }
  } else {
    for (int32_t y = 0; y < h; ++y) {
      const uint16_t* in = front_->Row16(y);
      uint32_t* out = argb_.data() + static_cast<size_t>(y) * w;
      for (int32_t x = 0; x < w; ++x) {
        uint32_t p = in[x];
        uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        // Repeats each channel's top bits in its low ones so that full intensity stays full: 31
        // becomes 248 | 7 = 255, where a plain shift would stop at 248.
        out[x] = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
      }
    }
  }
  SDL_UpdateTexture(texture_, nullptr, argb_.data(), w * 4);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Blackens the bars that the logical size leaves around the picture.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

}  // namespace sc
