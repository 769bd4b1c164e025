#pragma once
// The 640 x 480 display: an 8-bit palette or 16-bit back surface presented in
// a window (scaled by whole numbers, or filling the screen) or kept headless.
#include <functional>
#include <memory>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Graphics.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace sc {

class TWindow;

class TDXDraw {
public:
  // A null window means headless: everything works but nothing is shown.
  explicit TDXDraw(TWindow* window);
  ~TDXDraw();
  TDXDraw(const TDXDraw&) = delete;
  TDXDraw& operator=(const TDXDraw&) = delete;

  // Display settings, read by Initialize.
  int32_t DisplayWidth = 640, DisplayHeight = 480, DisplayBitCount = 8;
  bool FullScreenOption = false;

  void Initialize();
  void Finalize();
  bool Initialized() const { return initialized_; }
  bool CanDraw() const { return initialized_; }
  int32_t Width() const { return DisplayWidth; }
  int32_t Height() const { return DisplayHeight; }
  int32_t BitCount() const { return initialized_ ? surface_->BitCount() : DisplayBitCount; }

  std::function<void()> OnInitialize, OnFinalize;

  TSurface& Surface() { return *surface_; }
  TCanvas& Canvas() { return *canvas_; }
  // Presents the back surface.
  void Flip();
  int64_t FlipCount() const { return flips_; }
  // The picture presented by the last flip, as the player sees it.
  TRGB PresentedPixel(int32_t x, int32_t y) const;

  // Palettes: the current one is what the player sees in 8-bit mode.
  TPalette ColorTable{};
  TPalette DefColorTable{};
  void UpdatePalette();  // applies ColorTable to what is on screen
  void SetPalettes(const TPalette& palette);  // both current and default
  bool CanPaletteAnimation() const { return initialized_ && FullScreenOption && BitCount() <= 8; }
  // The display colour nearest to an RGB colour (a palette index in 8-bit mode).
  uint32_t NearestColour(TRGB c) const;

  // A surface of the display's bit count and palette.
  std::unique_ptr<TSurface> CreateSurface(int32_t w, int32_t h) const;


private:
  void Present();
  void CreateRenderer();
  void DestroyRenderer();

  TWindow* window_;
  bool initialized_ = false;
  std::unique_ptr<TSurface> surface_;
  std::unique_ptr<TSurface> front_;
  std::unique_ptr<TCanvas> canvas_;
  std::shared_ptr<TPalette> defPalette_ = std::make_shared<TPalette>();
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  std::vector<uint32_t> argb_;
  int64_t flips_ = 0;
};

}  // namespace sc
