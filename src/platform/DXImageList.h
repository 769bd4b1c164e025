#pragma once
// Named picture collections loaded from an image archive.
#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Archive.h"
#include "platform/PagedPicture.h"

namespace sc {

class EImageNotFound : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// One picture cut into equal patterns, left to right then top to bottom.
class TPictureCollectionItem {
public:
  std::string Name;
  bool Transparent = false;
  int32_t TransparentColor = 0;  // palette index

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // A pattern size of 0 means the picture's full size.
  int32_t PatternWidth() const { return patternWidth_ > 0 ? patternWidth_ : width_; }
  int32_t PatternHeight() const { return patternHeight_ > 0 ? patternHeight_ : height_; }
  void SetPatternWidth(int32_t w) { patternWidth_ = w; }
  void SetPatternHeight(int32_t h) { patternHeight_ = h; }
  int32_t PatternCount() const;
  TRect PatternRect(int32_t pattern) const;

  void SetPicture(int32_t width, int32_t height, std::vector<uint8_t> pixels, const TPalette& palette);
  // A picture kept packed (the terrain tile set): its rows are unpacked as they are drawn.
  void SetPicture(std::shared_ptr<const TPagedPicture> paged, const TPalette& palette);
  // A picture kept as its checked PNG until it is first drawn or read: a mission
  // shows only some of the game's aircraft and vehicles.
  void SetPicture(int32_t width, int32_t height, std::shared_ptr<const std::vector<uint8_t>> png,
                  const TPalette& palette);
  bool Paged() const { return paged_ != nullptr; }
  // Empty for a paged picture; PixelIndex reads either kind.
  const std::vector<uint8_t>& Pixels() const {
    Unpack();
    return pixels_;
  }
  const TPalette& Palette() const { return palette_; }
  uint8_t PixelIndex(int32_t x, int32_t y) const {
    if (paged_) return paged_->PixelIndex(x, y);
    Unpack();
    return pixels_[static_cast<size_t>(y) * width_ + x];
  }
  // Copies picture, transparency and palette of another item (not its name or pattern size).
  void AssignPicture(const TPictureCollectionItem& other);

  // Draws a pattern (taken modulo the pattern count) with its top-left at (x, y).
  void Draw(TSurface& dest, int32_t x, int32_t y, int32_t pattern) const;
  void StretchDraw(TSurface& dest, const TRect& rect, int32_t pattern) const;

private:
  void SetPalette(const TPalette& palette);
  void Unpack() const {
    if (png_) UnpackPng();
  }
  void UnpackPng() const;
  void DrawPaged(TSurface& dest, int32_t x, int32_t y, int32_t pattern, const TRect& r) const;
  const uint16_t* ConvertedBlock(int32_t pattern, int32_t strip, const TRect& r) const;

  int32_t width_ = 0, height_ = 0, patternWidth_ = 0, patternHeight_ = 0;
  mutable std::vector<uint8_t> pixels_;
  mutable std::shared_ptr<const std::vector<uint8_t>> png_;  // until first unpacked
  std::shared_ptr<const TPagedPicture> paged_;
  TPalette palette_{};
  std::vector<uint16_t> lut565_ = std::vector<uint16_t>(256, 0);
  // Opaque patterns through lut565_, each made the first time it is drawn at 16 bits.
  struct TConverted {
    int32_t Width = 0, Height = 0;
    std::vector<std::vector<uint16_t>> Patterns;
  };
  mutable TConverted converted_;
  // A paged picture's opaque patterns at 16 bits, a strip's rows of a pattern at a
  // time, the least recently drawn let go first: a screen meets at most a dozen.
  struct TConvertedBlock {
    int32_t Pattern = -1, Strip = -1;
    uint64_t LastUse = 0;
    std::vector<uint16_t> Rgb;
  };
  static constexpr size_t KeptBlocks = 24;
  mutable std::vector<TConvertedBlock> blocks_;
  mutable uint64_t blockUses_ = 0;
};

class TPictureCollection {
public:
  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TPictureCollectionItem& operator[](int32_t i) { return *items_.at(i); }
  const TPictureCollectionItem& operator[](int32_t i) const { return *items_.at(i); }
  TPictureCollectionItem& Add();
  // Index of the first item with that name regardless of case, or -1.
  int32_t IndexOf(const std::string& name) const;
  // Raises EImageNotFound naming the image when it is missing.
  TPictureCollectionItem& Find(const std::string& name);
  void Clear() {
    items_.clear();
    Forget();
  }

  TPalette ColorTable{};
  void MakeColorTable();  // the colour table is the first picture's palette

private:
  std::vector<std::unique_ptr<TPictureCollectionItem>> items_;
  // Names asked for before: every bullet and puff of smoke looks its picture up.
  mutable std::unordered_map<std::string, int32_t> found_;
  // The last few names found, tried before the map: a frame asks for the same
  // handful (the gun rounds, the puffs) again and again.
  struct TRecent {
    std::string Name;
    int32_t Index = -1;
  };
  mutable std::array<TRecent, 8> recent_;
  mutable size_t recentNext_ = 0;
  bool Names(int32_t i, const std::string& name) const;
  void Forget();
};

class TDXImageList {
public:
  TPictureCollection Items;
  // Loads an image archive; on an error the list is left as it was.
  void LoadFromFile(const std::string& path, TLargePictures large = TLargePictures::Whole);
  // Pictures are kept in memory, so nothing is ever lost; kept for the order of start-up.
  void Restore() {}
};

}  // namespace sc
