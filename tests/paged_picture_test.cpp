// A picture kept packed and unpacked a strip at a time reads and draws exactly
// as the same picture unpacked whole.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/Archive.h"
#include "platform/DXImageList.h"
#include "platform/PagedPicture.h"

using namespace sc;

namespace {

// Noisy palette indices with runs, so every PNG filter has something to do.
std::vector<uint8_t> Pixels(int32_t w, int32_t h) {
  std::vector<uint8_t> p(static_cast<size_t>(w) * h);
  // The seed is fixed, so a given size yields the same pixels on every call, and a test can build
  // the expected picture anew.
  uint32_t seed = 12345;
  for (size_t i = 0; i < p.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    // Of every 21 pixels the first 7 take their column divided by 5, the other 14 the generator's
    // top byte. At width 40, pixels 0 to 4 are 0, 5 and 6 are 1, 7 to 20 are noise, and pixel 21
    // is 21 / 5 = 4.
    p[i] = (i / 7) % 3 == 0 ? static_cast<uint8_t>(i % static_cast<size_t>(w) / 5) : static_cast<uint8_t>(seed >> 24);
  }
  return p;
}

TPalette TestPalette() {
  TPalette pal{};
  // Red equals the index, so no two entries are alike. Green wraps at 256: index 37 gives 259 -
  // 256 = 3. A PNG palette entry has just three channels, so the fourth byte stays 0.
  for (int i = 0; i < 256; ++i) pal[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i), 0};
  return pal;
}

void AddBytes(png_structp png, png_bytep data, png_size_t n) {
  // libpng hands back the pointer given to png_set_write_fn, here the output vector in Png.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// An 8-bit palette PNG written with the given filters (the game's own writer uses none).
std::vector<uint8_t> Png(const std::vector<uint8_t>& pixels, int32_t w, int32_t h, int filters, bool interlaced = false) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so the write structs have to be freed at this
  // point; the caller then gets an empty vector.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "libpng failed";
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AddBytes, nullptr);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_PALETTE, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  TPalette pal = TestPalette();
  std::vector<png_color> colours(256);
  for (int i = 0; i < 256; ++i) colours[i] = {pal[i].peRed, pal[i].peGreen, pal[i].peBlue};
  png_set_PLTE(png, info, colours.data(), 256);
  // This is a mask: with several bits set libpng may choose another filter for each row.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_write_info(png, info);
  std::vector<png_bytep> rows(h);
  for (int32_t y = 0; y < h; ++y) rows[y] = const_cast<uint8_t*>(pixels.data()) + static_cast<size_t>(y) * w;
  // For an interlaced picture this call runs the seven Adam7 passes itself, so the same row
  // pointers serve both kinds.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::shared_ptr<const TPagedPicture> Paged(const std::vector<uint8_t>& png, int32_t blockWidth) {
  std::unique_ptr<TPagedPicture> p = TPagedPicture::FromPng(png, "test.png", blockWidth);
  // A null is reported but does not stop the test, so callers still check the picture before using
  // it.
  EXPECT_NE(p, nullptr);
  return std::shared_ptr<const TPagedPicture>(std::move(p));
}

// One picture size with the block width asked for and the PNG filter mask. A width of 0 is among
// the cases, so the checks ask the picture for its BlockWidth() instead of using this figure.
struct TShape {
  int32_t Width, Height, BlockWidth;
  int Filters;
};

}  // namespace

// The shapes leave uneven remainders: 37 columns in blocks of 10 end in one of 7, and 1201 rows in
// strips of 100 end in a strip of a single row.
TEST(PagedPicture, BlocksInAnyOrderHoldThePixelsTheLibraryUnpacks) {
  const TShape shapes[] = {
      {1, 1, 1, PNG_FILTER_NONE},     {37, 250, 10, PNG_ALL_FILTERS}, {300, 100, 300, PNG_FILTER_PAETH},
      {64, 1201, 0, PNG_FILTER_SUB},  {5, 333, 2, PNG_FILTER_UP},     {129, 420, 43, PNG_FILTER_AVG},
  };
  for (const TShape& s : shapes) {
    SCOPED_TRACE(std::to_string(s.Width) + " x " + std::to_string(s.Height));
    std::vector<uint8_t> pixels = Pixels(s.Width, s.Height);
    std::vector<uint8_t> png = Png(pixels, s.Width, s.Height, s.Filters);
    // The ordinary decoder has to agree first, so that a later mismatch points at the paged
    // reading and not at the PNG built here.
    ASSERT_EQ(DecodeIndexedPng(png, "test.png").Pixels, pixels);
    auto paged = Paged(png, s.BlockWidth);
    ASSERT_TRUE(paged);
    EXPECT_EQ(paged->Width(), s.Width);
    EXPECT_EQ(paged->Height(), s.Height);
    EXPECT_EQ(paged->Palette(), TestPalette());
    EXPECT_EQ(paged->AllPixels(), pixels);
    // Last strip first, then every other one, then back: more blocks than are kept.
    const int32_t strips = paged->StripCount();
    std::vector<int32_t> order;
    // With 13 strips the order is 12, 10, ... 2, 0 and then 0, 1, ... 12: backward jumps, one
    // strip asked for twice running, and strips that come round again.
    for (int32_t i = strips - 1; i >= 0; i -= 2) order.push_back(i);
    for (int32_t i = 0; i < strips; ++i) order.push_back(i);
    for (int32_t i : order)
      for (int32_t c = paged->BlockColumns() - 1; c >= 0; --c) {
        const uint8_t* block = paged->Block(c, i);
        // The last strip may be short: of 250 rows, strip 2 holds 50.
        const int32_t rows = std::min(TPagedPicture::StripRows, s.Height - i * TPagedPicture::StripRows);
        // The pitch also serves as the number of pixels compared, so it has to be the column's own
        // width. At width 37 column 3 has 7 pixels; a pitch of 10 would run into the next row of
        // the whole picture.
        const int32_t pitch = paged->BlockPitch(c);
        for (int32_t r = 0; r < rows; ++r) {
          const uint8_t* whole = pixels.data() + static_cast<size_t>(i * TPagedPicture::StripRows + r) * s.Width +
                                 static_cast<size_t>(c) * paged->BlockWidth();
          ASSERT_TRUE(std::equal(block + r * pitch, block + (r + 1) * pitch, whole)) << "block " << c << ", " << i;
        }
      }
    // Steps of 7 and 3 take a sample across all strips; as 7 does not divide 100, the rows hit
    // differ from strip to strip (98, then 105, which is row 5 of strip 1).
    for (int32_t y = 0; y < s.Height; y += 7)
      for (int32_t x = 0; x < s.Width; x += 3)
        ASSERT_EQ(paged->PixelIndex(x, y), pixels[static_cast<size_t>(y) * s.Width + x]) << x << ", " << y;
  }
}

// Two outcomes are kept apart: null for data this reader does not take on, such as an interlaced
// PNG or bytes that are no PNG, and EArchiveError for a PNG of the right kind that is broken.
TEST(PagedPicture, OtherKindsOfPngAreLeftToTheLibraryAndBrokenOnesRefused) {
  std::vector<uint8_t> pixels = Pixels(40, 230);
  EXPECT_EQ(TPagedPicture::FromPng(Png(pixels, 40, 230, PNG_FILTER_NONE, true), "i.png", 10), nullptr);
  EXPECT_EQ(TPagedPicture::FromPng({1, 2, 3}, "x.png", 10), nullptr);
  std::vector<uint8_t> png = Png(pixels, 40, 230, PNG_ALL_FILTERS);
  // Cut inside the pixel data: the chunk runs past the end.
  std::vector<uint8_t> cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  // The error has to come from FromPng itself, at loading, and not from a later Block call.
  EXPECT_THROW(TPagedPicture::FromPng(cut, "cut.png", 10), EArchiveError);
  // Damaged pixel data inside whole chunks.
  std::vector<uint8_t> damaged = png;
  const std::string idat = "IDAT";
  auto data = std::search(damaged.begin(), damaged.end(), idat.begin(), idat.end());
  ASSERT_NE(data, damaged.end());
  // The offset counts from the chunk's type, so its 4 letters and the first 6 data bytes stay
  // intact. The last 12 bytes, the closing IEND chunk, are spared too, and an XOR with a nonzero
  // value changes every byte it touches.
  for (auto at = data + 10; at < data + 200 && at < damaged.end() - 12; ++at) *at ^= 0x5A;
  EXPECT_THROW(TPagedPicture::FromPng(damaged, "damaged.png", 10), EArchiveError);
}

// Patterns of 50 x 120 cross strips of 100 rows, and blocks of 50 or 40 columns; the surface
// is smaller than a pattern's column.
TEST(PagedPicture, PatternsDrawAsTheWholePictureDrawsThemAtBothDepths) {
  // This makes 3 by 3 patterns. Those in the first row cover rows 0 to 119 and so need strips 0
  // and 1.
  const int32_t w = 150, h = 360;
  std::vector<uint8_t> pixels = Pixels(w, h);
  std::vector<uint8_t> png = Png(pixels, w, h, PNG_ALL_FILTERS);
  struct TCase {
    int32_t Bits;
    bool Transparent;
    int32_t BlockWidth;
  };
  // The surface is 90 x 110, so the places clip at every edge: (-49, 5) leaves one column, (60,
  // -119) one row, and (100, 40) lies wholly outside and must change nothing.
  const TPoint places[] = {{0, 0}, {-20, -90}, {30, 70}, {-49, 5}, {60, -119}, {10, 100}, {-5, 0}, {100, 40}};
  // Blocks of 40 do not line up with patterns of 50: pattern 1 covers columns 50 to 99 and takes
  // pixels from blocks 1 and 2.
  for (TCase c : {TCase{8, false, 50}, TCase{16, false, 50}, TCase{8, true, 40}, TCase{16, true, 50}, TCase{16, false, 40}}) {
    SCOPED_TRACE(std::to_string(c.Bits) + (c.Transparent ? " bits, transparent" : " bits, opaque") + ", blocks " +
                 std::to_string(c.BlockWidth));
    TPictureCollectionItem whole, paged;
    whole.SetPicture(w, h, pixels, TestPalette());
    paged.SetPicture(Paged(png, c.BlockWidth), TestPalette());
    ASSERT_TRUE(paged.Paged());
    for (TPictureCollectionItem* item : {&whole, &paged}) {
      item->SetPatternWidth(50);
      item->SetPatternHeight(120);
      item->Transparent = c.Transparent;
      // Index 3 does occur in the picture: pixel 315 is row 2, column 15, and 15 / 5 = 3. The
      // opaque cases set it as well, with the flag off.
      item->TransparentColor = 3;
    }
    ASSERT_EQ(paged.PatternCount(), 9);
    auto palette = std::make_shared<TPalette>(TestPalette());
    // Twice over every pattern and place: the second round draws from what the first kept.
    for (int round = 0; round < 2; ++round)
      for (int32_t pattern = 0; pattern < 9; ++pattern)
        for (TPoint at : places) {
          TSurface a(90, 110, c.Bits, palette), b(90, 110, c.Bits, palette);
          // A background other than zero, 0x34 at 8 bits and 0x1234 at 16, shows up pixels wrongly
          // written or wrongly left out. The compare below therefore covers the whole surface.
          a.Fill(0x1234 & (c.Bits == 8 ? 0xFF : 0xFFFF));
          b.Fill(0x1234 & (c.Bits == 8 ? 0xFF : 0xFFFF));
          whole.Draw(a, at.x, at.y, pattern);
          paged.Draw(b, at.x, at.y, pattern);
          for (int32_t y = 0; y < a.Height(); ++y)
            for (int32_t x = 0; x < a.Width(); ++x)
              ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y))
                  << "pattern " << pattern << " at " << at.x << ", " << at.y << ": pixel " << x << ", " << y;
        }
  }
}

// The game's own terrain tile set, paged, against the same archive read whole.
TEST(PagedPicture, TheTerrainTileSetPagedHoldsEveryPixelOfTheWholeOne) {
  const std::string path = std::string(STORMCREST_GAME_DIR) + "img.dat";
  TImageArchive paged = ReadImageArchive(path, TLargePictures::Paged);
  ASSERT_EQ(paged.Images.front().Name, "MAP");
  ASSERT_TRUE(paged.Images.front().Paged);
  // Paging is for the tile set alone; the other pictures must not come back paged.
  for (size_t i = 1; i < paged.Images.size(); ++i) EXPECT_FALSE(paged.Images[i].Paged) << paged.Images[i].Name;
  TImageArchive whole = ReadImageArchive(path);
  EXPECT_FALSE(whole.Images.front().Paged);
  EXPECT_EQ(paged.Palette, whole.Palette);
  const TPagedPicture& map = *paged.Images.front().Paged;
  const TIndexedPicture& all = whole.Images.front().Picture;
  ASSERT_EQ(map.Width(), all.Width);
  ASSERT_EQ(map.Height(), all.Height);
  // The loops below use 1500 as pitch and compare length for every column, so they rely on a
  // picture width that is a multiple of it.
  ASSERT_EQ(map.BlockWidth(), 1500);
  for (int32_t s = 0; s < map.StripCount(); ++s)
    for (int32_t c = 0; c < map.BlockColumns(); ++c) {
      const uint8_t* block = map.Block(c, s);
      for (int32_t r = 0; r < TPagedPicture::StripRows && s * TPagedPicture::StripRows + r < all.Height; ++r) {
        const size_t from = static_cast<size_t>(s * TPagedPicture::StripRows + r) * all.Width + static_cast<size_t>(c) * 1500;
        ASSERT_TRUE(std::equal(block + r * 1500, block + (r + 1) * 1500, all.Pixels.begin() + static_cast<std::ptrdiff_t>(from)))
            << "block " << c << ", " << s;
      }
    }
}

// In the game's reading every picture but the tile set stays a PNG until it is first
// drawn or read, and then draws and reads as the picture read whole.
TEST(PackedPicture, ReadsAndDrawsAsTheWholePictureAtBothDepths) {
  // The process id keeps test runs going on at the same time from sharing one file.
  const std::string path = ::testing::TempDir() + "sc_packed_" + std::to_string(::getpid()) + ".dat";
  TImageArchive archive;
  archive.Palette = TestPalette();
  for (auto [name, key] : {std::pair<const char*, int32_t>{"opaque", -1}, {"keyed", 3}}) {
    TArchiveImage img;
    img.Name = name;
    img.PatternWidth = 30;
    img.PatternHeight = 25;
    img.TransparentIndex = key;
    img.Picture = {90, 50, Pixels(90, 50), TestPalette()};
    archive.Images.push_back(img);
  }
  WriteImageArchive(path, archive);
  TDXImageList whole, packed;
  whole.LoadFromFile(path);
  packed.LoadFromFile(path, TLargePictures::Paged);
  // The file goes before anything is drawn, so unpacking later must not depend on opening it
  // again.
  std::remove(path.c_str());
  ASSERT_EQ(packed.Items.Count(), 2);
  auto palette = std::make_shared<TPalette>(TestPalette());
  for (int32_t i = 0; i < 2; ++i)
    for (int32_t bits : {8, 16}) {
      for (int32_t pattern = 0; pattern < 6; ++pattern) {
        TSurface a(70, 60, bits, palette), b(70, 60, bits, palette);
        // Patterns 0 to 5 move from (20, -10) to (-15, 15): the first two are clipped at the top,
        // the last three at the left.
        whole.Items[i].Draw(a, 20 - pattern * 7, pattern * 5 - 10, pattern);
        packed.Items[i].Draw(b, 20 - pattern * 7, pattern * 5 - 10, pattern);
        for (int32_t y = 0; y < a.Height(); ++y)
          for (int32_t x = 0; x < a.Width(); ++x)
            ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << packed.Items[i].Name << " pattern " << pattern << " at " << x << ", " << y;
      }
      EXPECT_EQ(packed.Items[i].Pixels(), whole.Items[i].Pixels());
      // The very last pixel, 49 * 90 + 89 = 4499 of 4500.
      EXPECT_EQ(packed.Items[i].PixelIndex(89, 49), whole.Items[i].PixelIndex(89, 49));
    }
  // A copy made before either is drawn (as the debris pictures are) reads the same.
  TPictureCollectionItem copy;
  TDXImageList again;
  again.LoadFromFile(std::string(STORMCREST_GAME_DIR) + "img.dat", TLargePictures::Paged);
  const TPictureCollectionItem& b29 = again.Items.Find("b29");
  copy.AssignPicture(b29);
  EXPECT_EQ(copy.Width(), b29.Width());
  EXPECT_EQ(copy.Pixels(), b29.Pixels());
  // Two empty pictures would pass the compare above, so the size is checked too.
  EXPECT_EQ(copy.Pixels().size(), static_cast<size_t>(b29.Width()) * b29.Height());
}
