#pragma once
// A very large 8-bit picture (the terrain tile set) kept packed in blocks and
// unpacked a block at a time when drawn: the whole of it would take more memory
// than the rest of the game together. A block is StripRows rows of one column
// of blocks as wide as a pattern, so a tile on screen unpacks only its own rows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics.h"

namespace sc {

class TPagedPicture {
public:
  static constexpr int32_t StripRows = 100;
  // Blocks kept unpacked: a 480-row screen meets up to six rows of blocks in each of
  // the one or two columns of tiles across it, and the tiles come from anywhere in the picture.
  static constexpr size_t KeptBlocks = 24;

  // Reads a non-interlaced 8-bit palette PNG through once, checking it, and packs it
  // again in blocks blockWidth wide (the work spread over the cores); nullptr for any
  // other kind of PNG. A broken one raises EArchiveError naming what.
  static std::unique_ptr<TPagedPicture> FromPng(const std::vector<uint8_t>& png, const std::string& what,
                                                int32_t blockWidth);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  const TPalette& Palette() const { return palette_; }
  int32_t BlockWidth() const { return blockWidth_; }
  int32_t BlockColumns() const { return columns_; }
  int32_t StripCount() const { return (height_ + StripRows - 1) / StripRows; }
  // The block's pixels, BlockPitch(column) bytes a row: rows strip * StripRows onwards
  // (fewer in the last strip), columns column * BlockWidth() onwards. Valid until the next call.
  const uint8_t* Block(int32_t column, int32_t strip) const;
  int32_t BlockPitch(int32_t column) const { return std::min(blockWidth_, width_ - column * blockWidth_); }
  uint8_t PixelIndex(int32_t x, int32_t y) const {
    const int32_t column = x / blockWidth_;
    return Block(column, y / StripRows)[static_cast<size_t>(y % StripRows) * BlockPitch(column) + x % blockWidth_];
  }
  // Every pixel unpacked, rows top to bottom.
  std::vector<uint8_t> AllPixels() const;

private:
  struct TKept {
    int32_t Index = -1;  // strip * columns + column
    uint64_t LastUse = 0;
    std::vector<uint8_t> Pixels;
  };
  TPagedPicture() = default;
  void Unpack(int32_t index, std::vector<uint8_t>& out) const;
  size_t BlockBytes(int32_t index) const;

  int32_t width_ = 0, height_ = 0, blockWidth_ = 1, columns_ = 1;
  TPalette palette_{};
  std::vector<std::vector<uint8_t>> packed_;  // each block deflated on its own
  mutable std::vector<TKept> kept_;
  mutable uint64_t uses_ = 0;
};

}  // namespace sc
