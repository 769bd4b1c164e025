// Where two kinds of land meet in a shipped map, the rendered terrain shows no long straight
// boundary along the cell edge: on each side of every such edge, small windows of ground
// are told apart by the colours of the two kinds' plain tiles, and the stretch over which
// the one side shows the one kind and the other side the other is measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "mission/MissionFiles.h"
#include "mission/MissionRecord.h"
#include "platform/DXImageList.h"

using namespace sc;

namespace {

const std::string GameDir = STORMCREST_GAME_DIR;
constexpr int32_t Tile = 1500, Window = 24, LongestStraight = 300;

// Kinds of ground, each with the cell code of its plain tile.
enum TLand { Water, Grass, Jungle, Farmland, Mountains, Town, Beach, LandKinds };
constexpr int32_t PlainTile[LandKinds] = {0, 3, 4, 5, 6, 8, 2};

// The cell codes as mkassets documents them: 0 sea, 1 shallows, 2 beach, 3 grass, 4 jungle,
// 5 farmland, 6 mountains, 8 town; the airfield, roads, rivers and coasts (7, 9..24) stand
// on grass; from 25 on edge pieces of jungle, farmland and mountains, 15 each.
TLand LandOf(int32_t code) {
  static const TLand plain[25] = {Water, Water, Beach, Grass, Jungle, Farmland, Mountains, Grass, Town,
                                  Grass, Grass, Grass, Grass, Grass, Grass, Grass, Grass, Grass,
                                  Grass, Grass, Grass, Grass, Grass, Grass, Grass};
  static const TLand edged[3] = {Jungle, Farmland, Mountains};
  return code < 25 ? plain[code] : edged[(code - 25) / 15];
}

class TerrainTransitions : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    images_ = std::make_unique<TDXImageList>();
    images_->LoadFromFile(GameDir + "/img.dat");
    const auto& map = Map();
    // How often each palette index shows in each kind's plain tile, as log odds.
    for (int32_t k = 0; k < LandKinds; ++k) {
      std::vector<double> count(256, 1);
      TRect r = map.PatternRect(PlainTile[k]);
      for (int32_t y = r.Top; y < r.Bottom; y += 2)
        for (int32_t x = r.Left; x < r.Right; x += 2) count[map.PixelIndex(x, y)] += 1;
      double total = 0;
      for (double c : count) total += c;
      logP_[k].resize(256);
      for (int32_t i = 0; i < 256; ++i) logP_[k][i] = std::log(count[i] / total);
    }
  }
  static void TearDownTestSuite() { images_.reset(); }

  static const TPictureCollectionItem& Map() { return images_->Items.Find("MAP"); }

  // The longest stretch along the edge between cell code a and cell code b (b east of a, or
  // south of a) over which a's side reads as a's kind and b's side as b's kind.
  static int32_t StraightBoundary(int32_t a, int32_t b, bool south) {
    const auto& map = Map();
    TLand la = LandOf(a), lb = LandOf(b);
    TRect ra = map.PatternRect(a), rb = map.PatternRect(b);
    // Per row along the edge, the evidence for a's kind over b's in the strip beside it.
    auto evidence = [&](const TRect& r, bool near) {
      std::vector<double> e(Tile, 0);
      for (int32_t i = 0; i < Tile; ++i)
        for (int32_t d = 1; d <= Window; ++d) {
          int32_t across = near ? Tile - d : d - 1;
          int32_t x = south ? r.Left + i : r.Left + across, y = south ? r.Top + across : r.Top + i;
          uint8_t idx = map.PixelIndex(x, y);
          e[i] += logP_[la][idx] - logP_[lb][idx];
        }
      return e;
    };
    std::vector<double> ea = evidence(ra, true), eb = evidence(rb, false);
    int32_t run = 0, longest = 0;
    for (int32_t i = 0; i < Tile; ++i) {
      double sa = 0, sb = 0;
      for (int32_t j = std::max(0, i - Window / 2); j < std::min(Tile, i + Window / 2 + 1); ++j) {
        sa += ea[j];
        sb += eb[j];
      }
      run = sa > 0 && sb < 0 ? run + 1 : 0;
      longest = std::max(longest, run);
    }
    return longest;
  }

  static std::unique_ptr<TDXImageList> images_;
  static std::vector<double> logP_[LandKinds];
};

std::unique_ptr<TDXImageList> TerrainTransitions::images_;
std::vector<double> TerrainTransitions::logP_[LandKinds];

// The measure sees the hard square edge of two plain tiles side by side (a clump of trees
// in the grass may break it once or twice, as it would to the eye). The town's own tile
// gives way to grass round its rim, so it is left out.
TEST_F(TerrainTransitions, PlainTilesSideBySideMeetAlongTheWholeEdge) {
  for (int32_t a = Grass; a < LandKinds; ++a)
    for (int32_t b = Grass; b < LandKinds; ++b) {
      if (a == b || a == Town || b == Town) continue;
      EXPECT_GT(StraightBoundary(PlainTile[a], PlainTile[b], false), 2 * LongestStraight)
          << PlainTile[a] << " west of " << PlainTile[b];
      EXPECT_GT(StraightBoundary(PlainTile[a], PlainTile[b], true), 2 * LongestStraight)
          << PlainTile[a] << " north of " << PlainTile[b];
    }
}

TEST_F(TerrainTransitions, NoShippedMapShowsALongStraightEdgeBetweenKindsOfLand) {
  std::map<std::tuple<int32_t, int32_t, bool>, int32_t> measured;
  int32_t meetings = 0;
  for (const char* name : {"normal1.map", "allare.map", "normal2.map", "bigisland.map", "allyama.map"}) {
    auto record = NewMissionRecord();
    ReadMissionFile(*record, GameDir + name);
    auto cell = [&](int32_t x, int32_t y) { return static_cast<int32_t>(record->Terrain[(x % 30) * 30 + y % 30]); };
    for (int32_t x = 0; x < 30; ++x)
      for (int32_t y = 0; y < 30; ++y)
        for (bool south : {false, true}) {  // the map repeats: the rim cells meet across it
          int32_t a = cell(x, y), b = south ? cell(x, y + 1) : cell(x + 1, y);
          ASSERT_LT(a, Map().PatternCount());
          TLand la = LandOf(a), lb = LandOf(b);
          if (la == lb || la == Water || lb == Water) continue;
          ++meetings;
          auto key = std::make_tuple(a, b, south);
          if (!measured.count(key)) measured[key] = StraightBoundary(a, b, south);
          EXPECT_LE(measured[key], LongestStraight)
              << name << ": cell (" << x << "," << y << ") code " << a << " and its " << (south ? "south" : "east")
              << " neighbour code " << b;
        }
  }
  EXPECT_GT(meetings, 500) << "the maps mix their land";
}

}  // namespace
