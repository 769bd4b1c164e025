// Types a player must tell apart by shape alone: the opaque outlines of frame 0 (tanks with
// their turret on), scaled to one square, differ in a good share of their pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/DXImageList.h"
#include "world/NoFighter.h"

using namespace sc;

namespace {

const std::string GameDir = STORMCREST_GAME_DIR;
constexpr int32_t Square = 160;

using TMask = std::vector<bool>;

class MkassetsSilhouettes : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    images_ = std::make_unique<TDXImageList>();
    images_->LoadFromFile(GameDir + "/img.dat");
  }
  static void TearDownTestSuite() { images_.reset(); }

  // The picture's frame 0 as a full-size opaque mask; a turret is laid on at its offset.
  static std::vector<bool> FullMask(const std::string& name, int32_t& w, int32_t& h) {
    const auto& img = images_->Items.Find(name);
    TRect r = img.PatternRect(0);
    w = r.Width();
    h = r.Height();
    std::vector<bool> mask(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        mask[static_cast<size_t>(y) * w + x] = img.PixelIndex(r.Left + x, r.Top + y) != img.TransparentColor;
    for (const auto& row : UnitTypeTable()) {
      if (name != row.Body || !row.Turret) continue;
      const auto& turret = images_->Items.Find(row.Turret);
      TRect t = turret.PatternRect(0);
      for (int32_t y = 0; y < t.Height(); ++y)
        for (int32_t x = 0; x < t.Width(); ++x)
          if (turret.PixelIndex(t.Left + x, t.Top + y) != turret.TransparentColor)
            mask[static_cast<size_t>(y + row.TurretOffsetY) * w + x + row.TurretOffsetX] = true;
      break;
    }
    return mask;
  }

  // Scaled to the test square by sampling the middle of each square pixel.
  static TMask Silhouette(const std::string& name) {
    int32_t w = 0, h = 0;
    std::vector<bool> full = FullMask(name, w, h);
    TMask mask(static_cast<size_t>(Square) * Square);
    for (int32_t y = 0; y < Square; ++y)
      for (int32_t x = 0; x < Square; ++x) {
        int32_t sx = std::min(w - 1, static_cast<int32_t>((x + 0.5) * w / Square));
        int32_t sy = std::min(h - 1, static_cast<int32_t>((y + 0.5) * h / Square));
        mask[static_cast<size_t>(y) * Square + x] = full[static_cast<size_t>(sy) * w + sx];
      }
    return mask;
  }

  // Pixels opaque in one mask only, as a share of the larger mask.
  static double Difference(const TMask& a, const TMask& b) {
    int64_t differ = 0, na = 0, nb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      differ += a[i] != b[i];
      na += a[i];
      nb += b[i];
    }
    return static_cast<double>(differ) / static_cast<double>(std::max<int64_t>(1, std::max(na, nb)));
  }

  static void ExpectAllPairsDiffer(const std::vector<std::string>& names, double least) {
    std::vector<TMask> masks;
    for (const auto& n : names) masks.push_back(Silhouette(n));
    for (size_t i = 0; i < names.size(); ++i)
      for (size_t j = i + 1; j < names.size(); ++j)
        EXPECT_GE(Difference(masks[i], masks[j]), least)
            << names[i] << " and " << names[j] << " look alike";
  }

  static std::unique_ptr<TDXImageList> images_;
};

std::unique_ptr<TDXImageList> MkassetsSilhouettes::images_;

TEST_F(MkassetsSilhouettes, BombersAndTransportsEachHaveTheirOwnShape) {
  ExpectAllPairsDiffer({"b17", "b24", "b29", "C47", "donryu", "kyukyu", "burenimu"}, 0.25);
}

TEST_F(MkassetsSilhouettes, LookalikeFightersAreToldApart) {
  ExpectAllPairsDiffer({"f4u", "f6f"}, 0.20);
  ExpectAllPairsDiffer({"P40", "hurricane"}, 0.20);
}

TEST_F(MkassetsSilhouettes, EveryTankHasItsOwnShape) {
  ExpectAllPairsDiffer({"M3_dai", "97t_dai", "m4_dai", "t34_dai"}, 0.15);
}

// The measure itself: a mask differs from itself in nothing, from its mirror image in a lot.
TEST_F(MkassetsSilhouettes, TheMeasureSeesShape) {
  TMask b17 = Silhouette("b17");
  EXPECT_EQ(Difference(b17, b17), 0.0);
  TMask flipped(b17.size());
  for (int32_t y = 0; y < Square; ++y)
    for (int32_t x = 0; x < Square; ++x)
      flipped[static_cast<size_t>(y) * Square + x] = b17[static_cast<size_t>(y) * Square + (Square - 1 - x)];
  EXPECT_GT(Difference(b17, flipped), 0.25) << "nose and tail swapped";
}

}  // namespace
