// The surface's blits run in chunks and pass blank runs by; each must leave
// exactly the pixels a plain loop over every pixel leaves, at both depths,
// clipped on any side, for rows of any length.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/Graphics.h"

using namespace sc;

namespace {

constexpr int32_t PicW = 53, PicH = 41, Key = 7;

// A picture of indices with runs of the transparent index as long as a sprite's margins.
std::vector<uint8_t> Picture(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> pixels(PicW * PicH);
  for (size_t i = 0; i < pixels.size();) {
    const size_t run = 1 + rng() % 20;
    const uint8_t v = rng() % 2 ? Key : static_cast<uint8_t>(rng());
    for (size_t k = 0; k < run && i < pixels.size(); ++k, ++i) pixels[i] = v;
  }
  return pixels;
}

std::vector<uint16_t> Lut() {
  std::vector<uint16_t> lut(256);
  for (int i = 0; i < 256; ++i) lut[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  return lut;
}

// Some pixels on the surface already, so that what a blit leaves alone shows.
TSurface Background(int32_t bits) {
  TSurface s(64, 48, bits, nullptr);
  for (int32_t y = 0; y < s.Height(); ++y)
    for (int32_t x = 0; x < s.Width(); ++x) s.SetPixel(x, y, static_cast<uint32_t>(x * 31 + y * 17 + 3) & (bits == 8 ? 0xFF : 0xFFFF));
  return s;
}

void ExpectSame(const TSurface& got, const TSurface& want, const std::string& what) {
  for (int32_t y = 0; y < want.Height(); ++y)
    for (int32_t x = 0; x < want.Width(); ++x)
      ASSERT_EQ(got.Pixel(x, y), want.Pixel(x, y)) << what << " at " << x << ", " << y;
}

// Placements: inside, over each edge, over corners, and rows of 1 to 53 pixels.
const TRect Sources[] = {{0, 0, PicW, PicH}, {3, 2, 20, 19}, {0, 5, 1, 30}, {10, 0, 27, 41}, {5, 5, 38, 9}};
const TPoint Places[] = {{4, 3}, {-9, 2}, {30, -11}, {40, 30}, {-20, -25}, {60, 45}, {0, 0}, {11, 7}};

std::string Case(int32_t bits, const TRect& src, TPoint at, int32_t key) {
  return std::to_string(bits) + " bits, source " + std::to_string(src.Left) + "," + std::to_string(src.Top) + "-" +
         std::to_string(src.Right) + "," + std::to_string(src.Bottom) + " at " + std::to_string(at.x) + "," +
         std::to_string(at.y) + ", key " + std::to_string(key);
}

TEST(SurfaceBlits, IndexedPicturesLeaveWhatAPixelByPixelCopyLeaves) {
  const std::vector<uint8_t> pic = Picture(1);
  const std::vector<uint16_t> lut = Lut();
  for (int32_t bits : {8, 16})
    for (int32_t key : {Key, -1})
      for (const TRect& src : Sources)
        for (TPoint at : Places) {
          TSurface got = Background(bits), want = Background(bits);
          got.BlitIndexed(at.x, at.y, pic.data(), PicW, src, key, lut.data());
          for (int32_t y = src.Top; y < src.Bottom; ++y)
            for (int32_t x = src.Left; x < src.Right; ++x) {
              const uint8_t v = pic[y * PicW + x];
              if (v != key) want.SetPixel(at.x + x - src.Left, at.y + y - src.Top, bits == 8 ? v : lut[v]);
            }
          ExpectSame(got, want, Case(bits, src, at, key));
        }
}

TEST(SurfaceBlits, StretchedPicturesTakeEachPixelFromItsScaledSourcePixel) {
  const std::vector<uint8_t> pic = Picture(2);
  const std::vector<uint16_t> lut = Lut();
  const TRect dests[] = {{5, 4, 60, 40}, {-7, -3, 20, 50}, {50, 30, 90, 70}, {10, 10, 13, 12}, {-30, 5, 100, 9}};
  for (int32_t bits : {8, 16})
    for (const TRect& src : Sources)
      for (const TRect& dest : dests) {
        TSurface got = Background(bits), want = Background(bits);
        got.StretchIndexed(dest, pic.data(), PicW, src, Key, lut.data());
        for (int32_t y = std::max(dest.Top, 0); y < std::min(dest.Bottom, want.Height()); ++y)
          for (int32_t x = std::max(dest.Left, 0); x < std::min(dest.Right, want.Width()); ++x) {
            const int32_t sx = src.Left + (x - dest.Left) * src.Width() / dest.Width();
            const int32_t sy = src.Top + (y - dest.Top) * src.Height() / dest.Height();
            const uint8_t v = pic[sy * PicW + sx];
            if (v != Key) want.SetPixel(x, y, bits == 8 ? v : lut[v]);
          }
        ExpectSame(got, want, Case(bits, src, {dest.Left, dest.Top}, Key));
      }
}

// One surface onto another, keyed or not, in part or whole (the flip).
TEST(SurfaceBlits, SurfacesCopyOntoSurfacesAsPixelByPixel) {
  const std::vector<uint8_t> pic = Picture(3);
  const TRect parts[] = {{0, 0, 64, 48}, {3, 2, 40, 19}, {0, 5, 64, 30}, {10, 0, 27, 48}};
  for (int32_t bits : {8, 16})
    for (bool keyed : {false, true})
      for (const TRect& part : parts)
        for (TPoint at : {TPoint{0, 0}, TPoint{-9, 2}, TPoint{30, -11}, TPoint{5, 7}}) {
          TSurface src(64, 48, bits, nullptr);
          for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x) src.SetPixel(x, y, pic[(y % PicH) * PicW + x % PicW]);
          TSurface got = Background(bits), want = Background(bits);
          got.Draw(at.x, at.y, src, part, keyed, Key);
          for (int32_t y = part.Top; y < part.Bottom; ++y)
            for (int32_t x = part.Left; x < part.Right; ++x)
              if (!keyed || src.Pixel(x, y) != Key) want.SetPixel(at.x + x - part.Left, at.y + y - part.Top, src.Pixel(x, y));
          ExpectSame(got, want, Case(bits, part, at, keyed ? Key : -1));
        }
}

// Every coverage over pixels of every channel value: the chunks mixed side by
// side and the pixels at the rows' ends must give what mixing the widened
// colours and narrowing the result gives. Rows of 263 pixels end in a part
// chunk; coverage (x * 7) % 256 meets every value within the first 256.
TEST(SurfaceBlits, EveryCoverageBlendsAsTheColoursMixed) {
  constexpr int32_t W = 263, H = 64;
  const TRGB inks[] = {{255, 255, 255}, {255, 255, 0}, {0, 0, 0}, {200, 90, 30}};
  auto coverage = [](int32_t x) { return (x * 7) % 256; };
  std::vector<uint8_t> mask(W * H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) mask[y * W + x] = static_cast<uint8_t>(coverage(x));
  for (const TRGB& ink : inks)
    for (int32_t bits : {8, 16}) {
      TSurface got(W, H, bits, nullptr), want(W, H, bits, nullptr);
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
          // Rows walk each channel through all its values.
          const uint32_t p = bits == 8 ? static_cast<uint32_t>(y * 4 + x) & 0xFF : (y >> 1) << 11 | y << 5 | (31 - (y >> 1));
          got.SetPixel(x, y, p);
          want.SetPixel(x, y, p);
        }
      got.BlendMask(0, 0, mask.data(), W, W, H, ink);
      for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x) {
          const int a = coverage(x);
          if (bits == 8) {
            if (a >= 128) want.SetPixel(x, y, want.ColourOf(ink));
            continue;
          }
          if (a == 0) continue;
          const TRGB d = want.PixelRgb(x, y);
          auto mix = [a](int i, int w) { return static_cast<uint8_t>((i * a + w * (255 - a)) / 255); };
          want.SetPixel(x, y, Rgb565(mix(ink.r, d.r), mix(ink.g, d.g), mix(ink.b, d.b)));
        }
      ExpectSame(got, want, std::to_string(bits) + " bits, ink " + std::to_string(ink.r) + "," +
                                std::to_string(ink.g) + "," + std::to_string(ink.b));
    }
}

// The last ellipse's shape is kept: one of other bounds in between must not leave its shape behind.
TEST(SurfaceBlits, AnEllipseIsTheSameAfterOneOfOtherBounds) {
  const TRect ring{10, 8, 50, 40}, other{3, 3, 30, 20};
  for (int32_t bits : {8, 16})
    for (bool filled : {false, true}) {
      TSurface first(64, 48, bits, nullptr), again(64, 48, bits, nullptr);
      first.Ellipse(ring, 5, filled, 9, 1);
      again.Ellipse(other, 5, filled, 9, 2);
      again.Fill(0);
      again.Ellipse(ring, 5, filled, 9, 1);
      ExpectSame(again, first, std::to_string(bits) + " bits" + (filled ? ", filled" : ""));
    }
}

}  // namespace
