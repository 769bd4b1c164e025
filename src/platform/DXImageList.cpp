#include "platform/DXImageList.h"

#include <cstring>
#include <strings.h>

#include <algorithm>

#include "platform/Archive.h"

namespace sc {

// Only whole patterns count: a 100x50 picture cut into 32x16 gives 3 * 3 = 9, and the strips left
// over at the right and bottom belong to none.
int32_t TPictureCollectionItem::PatternCount() const {
  int32_t pw = PatternWidth(), ph = PatternHeight();
  if (pw <= 0 || ph <= 0) return 0;
  return (width_ / pw) * (height_ / ph);
}

TRect TPictureCollectionItem::PatternRect(int32_t pattern) const {
  int32_t pw = PatternWidth(), ph = PatternHeight();
  int32_t count = PatternCount();
  if (count <= 0) return {0, 0, 0, 0};
  // The remainder keeps the sign of the dividend, so a negative pattern is lifted back into range:
  // with 9 patterns, 10 becomes 1 and -1 becomes 8.
  pattern %= count;
  if (pattern < 0) pattern += count;
  int32_t perRow = width_ / pw;
  int32_t x = (pattern % perRow) * pw, y = (pattern / perRow) * ph;
  return Bounds(x, y, pw, ph);
}

void TPictureCollectionItem::SetPicture(int32_t width, int32_t height, std::vector<uint8_t> pixels,
                                        const TPalette& palette) {
  if (width < 0 || height < 0 || pixels.size() != static_cast<size_t>(width) * height)
    throw std::invalid_argument("picture size does not match its pixels");
  width_ = width;
  height_ = height;
  pixels_ = std::move(pixels);
  png_.reset();
  paged_.reset();
  SetPalette(palette);
}

void TPictureCollectionItem::SetPicture(int32_t width, int32_t height, std::shared_ptr<const std::vector<uint8_t>> png,
                                        const TPalette& palette) {
  if (width < 0 || height < 0 || !png) throw std::invalid_argument("no packed picture");
  width_ = width;
  height_ = height;
  std::vector<uint8_t>().swap(pixels_);
  png_ = std::move(png);
  paged_.reset();
  SetPalette(palette);
}

void TPictureCollectionItem::UnpackPng() const {
  // Checked when the archive was read: the same bytes unpack the same way now.
  pixels_ = DecodeIndexedPng(*png_, Name).Pixels;
  png_.reset();
}

void TPictureCollectionItem::SetPicture(std::shared_ptr<const TPagedPicture> paged, const TPalette& palette) {
  if (!paged) throw std::invalid_argument("no paged picture");
  width_ = paged->Width();
  height_ = paged->Height();
  std::vector<uint8_t>().swap(pixels_);
  png_.reset();
  paged_ = std::move(paged);
  SetPalette(palette);
}

void TPictureCollectionItem::SetPalette(const TPalette& palette) {
  converted_.Patterns.clear();
  blocks_.clear();
  palette_ = palette;
  for (int i = 0; i < 256; ++i) lut565_[i] = Rgb565(palette[i].peRed, palette[i].peGreen, palette[i].peBlue);
}

void TPictureCollectionItem::AssignPicture(const TPictureCollectionItem& other) {
  width_ = other.width_;
  height_ = other.height_;
  pixels_ = other.pixels_;
  png_ = other.png_;
  paged_ = other.paged_;
  converted_.Patterns.clear();
  blocks_.clear();
  lut565_ = other.lut565_;
  palette_ = other.palette_;
  Transparent = other.Transparent;
  TransparentColor = other.TransparentColor;
}

void TPictureCollectionItem::Draw(TSurface& dest, int32_t x, int32_t y, int32_t pattern) const {
  TRect r = PatternRect(pattern);
  if (r.Empty()) return;
  if (paged_) {
    DrawPaged(dest, x, y, pattern, r);
    return;
  }
  Unpack();
  // An opaque pattern (a terrain tile) covers much of the screen every frame at 16 bits:
  // converted once, the first time it is drawn. Only the patterns drawn are kept.
  if (dest.BitCount() == 16 && !Transparent) {
    int32_t count = PatternCount();
    if (converted_.Width != r.Width() || converted_.Height != r.Height() ||
        converted_.Patterns.size() != static_cast<size_t>(count)) {
      converted_.Width = r.Width();
      converted_.Height = r.Height();
      converted_.Patterns.assign(static_cast<size_t>(count), {});
    }
    int32_t p = pattern % count;
    std::vector<uint16_t>& rgb = converted_.Patterns[static_cast<size_t>(p < 0 ? p + count : p)];
    if (rgb.empty()) {
      rgb.reserve(static_cast<size_t>(r.Width()) * r.Height());
      for (int32_t row = r.Top; row < r.Bottom; ++row)
        for (int32_t col = r.Left; col < r.Right; ++col) rgb.push_back(lut565_[pixels_[static_cast<size_t>(row) * width_ + col]]);
    }
    dest.BlitRgb565(x, y, rgb.data(), r.Width(), Bounds(0, 0, r.Width(), r.Height()));
    return;
  }
  dest.BlitIndexed(x, y, pixels_.data(), width_, r, Transparent ? TransparentColor : -1, lut565_.data());
}

void TPictureCollectionItem::DrawPaged(TSurface& dest, int32_t x, int32_t y, int32_t pattern, const TRect& r) const {
  constexpr int32_t rows = TPagedPicture::StripRows;
  // Only the blocks that land on the surface are unpacked.
  const int32_t top = static_cast<int32_t>(r.Top + std::clamp<int64_t>(-int64_t{y}, 0, r.Height()));
  const int32_t bottom = static_cast<int32_t>(r.Top + std::clamp<int64_t>(int64_t{dest.Height()} - y, 0, r.Height()));
  const int32_t left = static_cast<int32_t>(r.Left + std::clamp<int64_t>(-int64_t{x}, 0, r.Width()));
  const int32_t right = static_cast<int32_t>(r.Left + std::clamp<int64_t>(int64_t{dest.Width()} - x, 0, r.Width()));
  if (left >= right) return;
  const bool converted = dest.BitCount() == 16 && !Transparent;
  const int32_t bw = paged_->BlockWidth();
  for (int32_t from = top; from < bottom;) {
    const int32_t strip = from / rows, stripTop = strip * rows;
    const int32_t to = std::min(bottom, stripTop + rows);
    const int32_t atY = y + (from - r.Top);
    if (converted) {
      // The converted block holds the pattern's part of the strip, all its columns.
      const int32_t blockTop = std::max(r.Top, stripTop);
      dest.BlitRgb565(x, atY, ConvertedBlock(pattern, strip, r), r.Width(), {0, from - blockTop, r.Width(), to - blockTop});
    } else {
      for (int32_t cx = left; cx < right;) {
        const int32_t column = cx / bw, columnLeft = column * bw;
        const int32_t cto = std::min(right, columnLeft + paged_->BlockPitch(column));
        dest.BlitIndexed(x + (cx - r.Left), atY, paged_->Block(column, strip), paged_->BlockPitch(column),
                         {cx - columnLeft, from - stripTop, cto - columnLeft, to - stripTop},
                         Transparent ? TransparentColor : -1, lut565_.data());
        cx = cto;
      }
    }
    from = to;
  }
}

const uint16_t* TPictureCollectionItem::ConvertedBlock(int32_t pattern, int32_t strip, const TRect& r) const {
  ++blockUses_;
  TConvertedBlock* oldest = nullptr;
  for (TConvertedBlock& b : blocks_) {
    if (b.Pattern == pattern && b.Strip == strip) {
      b.LastUse = blockUses_;
      return b.Rgb.data();
    }
    if (!oldest || b.LastUse < oldest->LastUse) oldest = &b;
  }
  if (blocks_.size() < KeptBlocks) {
    if (blocks_.capacity() < KeptBlocks) blocks_.reserve(KeptBlocks);
    oldest = &blocks_.emplace_back();
  }
  constexpr int32_t rows = TPagedPicture::StripRows;
  const int32_t stripTop = strip * rows;
  const int32_t blockTop = std::max(r.Top, stripTop), blockBottom = std::min(r.Bottom, stripTop + rows);
  oldest->Pattern = pattern;
  oldest->Strip = strip;
  oldest->LastUse = blockUses_;
  oldest->Rgb.resize(static_cast<size_t>(r.Width()) * (blockBottom - blockTop));
  const int32_t bw = paged_->BlockWidth();
  for (int32_t cx = r.Left; cx < r.Right;) {
    const int32_t column = cx / bw, columnLeft = column * bw, pitch = paged_->BlockPitch(column);
    const int32_t cto = std::min(r.Right, columnLeft + pitch);
    const uint8_t* pixels = paged_->Block(column, strip);
    for (int32_t row = blockTop; row < blockBottom; ++row) {
      const uint8_t* in = pixels + static_cast<size_t>(row - stripTop) * pitch + (cx - columnLeft);
      uint16_t* out = oldest->Rgb.data() + static_cast<size_t>(row - blockTop) * r.Width() + (cx - r.Left);
      for (int32_t i = 0; i < cto - cx; ++i) out[i] = lut565_[in[i]];
    }
    cx = cto;
  }
  return oldest->Rgb.data();
}

void TPictureCollectionItem::StretchDraw(TSurface& dest, const TRect& rect, int32_t pattern) const {
  TRect r = PatternRect(pattern);
  if (r.Empty()) return;
  if (paged_) throw std::logic_error("a paged picture is not drawn stretched");
  Unpack();
  dest.StretchIndexed(rect, pixels_.data(), width_, r, Transparent ? TransparentColor : -1, lut565_.data());
}

TPictureCollectionItem& TPictureCollection::Add() {
  Forget();
  items_.push_back(std::make_unique<TPictureCollectionItem>());
  return *items_.back();
}

void TPictureCollection::Forget() {
  found_.clear();
  recent_.fill({});
}

bool TPictureCollection::Names(int32_t i, const std::string& name) const {
  const std::string& own = items_[i]->Name;
  if (own.size() == name.size() && std::memcmp(own.data(), name.data(), own.size()) == 0) return true;
  return strcasecmp(own.c_str(), name.c_str()) == 0;
}

int32_t TPictureCollection::IndexOf(const std::string& name) const {
  // An item renamed since it was found is looked up again.
  TRecent* slot = nullptr;
  for (TRecent& r : recent_)
    if (r.Index >= 0 && r.Name == name) {
      if (Names(r.Index, name)) return r.Index;
      slot = &r;
    }
  int32_t at = -1;
  auto known = found_.find(name);
  if (known != found_.end() && Names(known->second, name)) {
    at = known->second;
  } else {
    for (size_t i = 0; i < items_.size(); ++i)
      if (strcasecmp(items_[i]->Name.c_str(), name.c_str()) == 0) {
        at = static_cast<int32_t>(i);
        found_[name] = at;
        break;
      }
  }
  if (at < 0) return -1;
  if (!slot) {
    slot = &recent_[recentNext_];
    recentNext_ = (recentNext_ + 1) % recent_.size();
  }
  *slot = {name, at};
  return at;
}

TPictureCollectionItem& TPictureCollection::Find(const std::string& name) {
  int32_t i = IndexOf(name);
  if (i < 0) throw EImageNotFound("画像 \"" + name + "\" が見つかりません");
  return *items_[i];
}

void TPictureCollection::MakeColorTable() {
  if (!items_.empty()) ColorTable = items_.front()->Palette();
}

void TDXImageList::LoadFromFile(const std::string& path, TLargePictures large) {
  TImageArchive archive = ReadImageArchive(path, large);
  TPictureCollection loaded;
  for (auto& img : archive.Images) {
    TPictureCollectionItem& item = loaded.Add();
    item.Name = img.Name;
    item.SetPatternWidth(img.PatternWidth);
    item.SetPatternHeight(img.PatternHeight);
    item.Transparent = img.TransparentIndex >= 0;
    item.TransparentColor = img.TransparentIndex >= 0 ? img.TransparentIndex : 0;
    if (img.Paged)
      item.SetPicture(std::move(img.Paged), archive.Palette);
    else if (img.Png)
      item.SetPicture(img.Picture.Width, img.Picture.Height, std::move(img.Png), archive.Palette);
    else
      item.SetPicture(img.Picture.Width, img.Picture.Height, std::move(img.Picture.Pixels), archive.Palette);
  }
  loaded.ColorTable = archive.Palette;
  Items = std::move(loaded);
}

}  // namespace sc
