// The pictures mkassets writes into the game folder: every name the game looks up, with
// pattern sizes and counts that fit the type tables, hard transparency, and the terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/DXImageList.h"
#include "world/DDUtls.h"
#include "world/Fighter.h"
#include "world/GunTables.h"
#include "world/NoFighter.h"

using namespace sc;

namespace {

const std::string GameDir = STORMCREST_GAME_DIR;
constexpr int32_t Key = 255;        // the archive's transparent index
constexpr int32_t TurnFrames = 72;  // every turning picture

// Every image the game asks for by name.
const std::vector<std::string> RequiredNames = {
    "title", "mouse", "cross", "MAP", "MAP_small",
    // fighters
    "spitfire_mk5", "spitfire_mk1", "hurricane", "P40", "P51", "yak3", "f2a2", "f4u", "f6f", "mosquito", "hayate",
    "nitan", "p38", "p47", "syusui", "hayabusa", "hien",
    // bodies of the other units
    "C47", "burenimu", "b17", "b24", "donryu", "kyukyu", "b29", "M3_dai", "97t_dai", "m4_dai", "t34_dai", "37mm_dai",
    "75mm_dai", "m16_dai", "Track", "dump", "jp_lorry", "m3ht", "Lorry", "tractor", "Fletcher", "AAGun", "155mm",
    "25pound", "tent", "Fuelcan", "Bunker", "oiltank", "factory", "warhouse",
    // turrets
    "M3_hou", "97t_hou", "m4_hou", "t34_hou", "37mm_hou", "75mm_hou", "m16_hou",
    // weapons and effects
    "50cal", "20mm", "30cal", "bomb", "explosion_s", "Explosion", "Smoke", "rocket_smoke"};

// Bodies drawn as single level pictures: the ship, the emplacements and the buildings.
const std::set<std::string> StillBodies = {"Fletcher", "37mm_dai", "75mm_dai", "tent", "Fuelcan",
                                           "Bunker",   "oiltank",  "factory",  "warhouse"};

class MkassetsOutput : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    images_ = std::make_unique<TDXImageList>();
    images_->LoadFromFile(GameDir + "/img.dat");
  }
  static void TearDownTestSuite() { images_.reset(); }

  static TPictureCollection& Items() { return images_->Items; }
  static const TPictureCollectionItem& Image(const std::string& name) { return images_->Items.Find(name); }

  static bool Opaque(const TPictureCollectionItem& img, int32_t pattern, int32_t x, int32_t y) {
    TRect r = img.PatternRect(pattern);
    if (x < 0 || y < 0 || x >= r.Width() || y >= r.Height()) return false;
    return img.PixelIndex(r.Left + x, r.Top + y) != img.TransparentColor;
  }
  static bool OpaqueNear(const TPictureCollectionItem& img, int32_t pattern, int32_t x, int32_t y, int32_t reach) {
    for (int32_t dy = -reach; dy <= reach; ++dy)
      for (int32_t dx = -reach; dx <= reach; ++dx)
        if (Opaque(img, pattern, x + dx, y + dy)) return true;
    return false;
  }

  static double Luminance(uint8_t index) {
    const auto& e = Items().ColorTable[index];
    return 0.3 * e.peRed + 0.59 * e.peGreen + 0.11 * e.peBlue;
  }

  // The game's body names: the fighters' and the other units', each once.
  static std::vector<std::string> BodyNames() {
    std::vector<std::string> names;
    for (int32_t t = 0; t < FighterTypeCount; ++t) names.push_back(FighterType(t).Image);
    std::set<std::string> seen;
    for (const auto& row : UnitTypeTable())
      if (seen.insert(row.Body).second) names.push_back(row.Body);
    return names;
  }

  static std::unique_ptr<TDXImageList> images_;
};

std::unique_ptr<TDXImageList> MkassetsOutput::images_;

TEST_F(MkassetsOutput, HoldsEveryImageTheGameAsksFor) {
  for (const auto& name : RequiredNames) {
    ASSERT_GE(Items().IndexOf(name), 0) << name;
    EXPECT_GE(Image(name).PatternCount(), 1) << name;
  }
  // The type tables name exactly these pictures.
  std::set<std::string> required(RequiredNames.begin(), RequiredNames.end());
  for (const auto& body : BodyNames()) EXPECT_TRUE(required.count(body)) << body;
  for (const auto& row : UnitTypeTable()) {
    if (row.Turret) {
      EXPECT_TRUE(required.count(row.Turret)) << row.Turret;
    }
  }
}

TEST_F(MkassetsOutput, TurningPicturesAreSquareStripsOfTheSameFrameCount) {
  std::vector<std::string> turning;
  for (int32_t t = 0; t < FighterTypeCount; ++t) turning.push_back(FighterType(t).Image);
  for (const auto& row : UnitTypeTable()) {
    if (!StillBodies.count(row.Body)) turning.push_back(row.Body);
  }
  for (const auto& name : turning) {
    const auto& img = Image(name);
    EXPECT_EQ(img.PatternWidth(), img.PatternHeight()) << name;
    EXPECT_EQ(img.PatternCount(), TurnFrames) << name;
    // Whole patterns only: the count is the picture cut exactly.
    EXPECT_EQ(img.Width() % img.PatternWidth(), 0) << name;
    EXPECT_EQ(img.Height() % img.PatternHeight(), 0) << name;
  }
  for (const auto& row : UnitTypeTable()) {
    if (row.Turret) {
      EXPECT_EQ(Image(row.Turret).PatternCount(), TurnFrames) << row.Turret;
    }
  }
  // Pictures that never turn have one pattern, so the destroyer's debris is cut from it alone.
  for (const auto& name : StillBodies) EXPECT_EQ(Image(name).PatternCount(), 1) << name;
}

TEST_F(MkassetsOutput, AircraftSizesFitTheirKind) {
  for (int32_t t = 0; t < FighterTypeCount; ++t) {
    const auto& img = Image(FighterType(t).Image);
    EXPECT_GE(img.PatternWidth(), 50) << FighterType(t).Image;
    EXPECT_LE(img.PatternWidth(), 130) << FighterType(t).Image;
  }
  for (const char* bomber : {"burenimu", "b17", "b24", "donryu", "kyukyu", "b29", "C47"})
    EXPECT_GT(Image(bomber).PatternWidth(), Image("hayabusa").PatternWidth()) << bomber;
  EXPECT_GE(Image("b29").PatternWidth(), 300);
}

// A turret drawn at the body's position plus its offset turns about the body's centre.
TEST_F(MkassetsOutput, TurretsTurnAboutTheBodyCentre) {
  for (const auto& row : UnitTypeTable()) {
    if (!row.Turret) continue;
    const auto& body = Image(row.Body);
    const auto& turret = Image(row.Turret);
    EXPECT_EQ(turret.PatternWidth(), body.PatternWidth() - 2 * row.TurretOffsetX) << row.Turret;
    EXPECT_EQ(turret.PatternHeight(), body.PatternHeight() - 2 * row.TurretOffsetY) << row.Turret;
  }
}

struct TGunOwner {
  std::string Name, Turret;
  int32_t TurretX = 0, TurretY = 0;
  std::vector<TPoint> Points;
};

std::vector<TGunOwner> GunOwners() {
  std::vector<TGunOwner> owners;
  for (int32_t t = 0; t < FighterTypeCount; ++t) {
    const auto& type = FighterType(t);
    owners.push_back({type.Image, "", 0, 0, {type.Muzzles.begin(), type.Muzzles.begin() + type.GunCount}});
  }
  for (const auto& row : UnitTypeTable())
    owners.push_back({row.Body, row.Turret ? row.Turret : "", row.TurretOffsetX, row.TurretOffsetY, row.GunPoints});
  return owners;
}

// Every muzzle lies on the drawn picture, facing east and turned to every quarter: the
// strip turns clockwise about the point the gun table turns the muzzles about.
TEST_F(MkassetsOutput, MuzzlePointsLieOnTheDrawnMachine) {
  for (auto owner : GunOwners()) {
    const auto& body = Image(owner.Name);
    int32_t w = body.PatternWidth(), h = body.PatternHeight();
    if (owner.Points.empty()) owner.Points = {{w / 2, h / 2}};
    const TPictureCollectionItem* turret = owner.Turret.empty() ? nullptr : &Image(owner.Turret);
    TFrontGunPosClass table(1, 70, w, static_cast<int32_t>(owner.Points.size()), 500, owner.Points);
    for (size_t g = 0; g < owner.Points.size(); ++g) {
      const TPoint p = owner.Points[g];
      EXPECT_TRUE(p.x >= 0 && p.x < w && p.y >= 0 && p.y < h) << owner.Name << " gun " << g;
      bool onTurret = turret && Opaque(*turret, 0, p.x - owner.TurretX, p.y - owner.TurretY);
      EXPECT_TRUE(Opaque(body, 0, p.x, p.y) || onTurret) << owner.Name << " gun " << g << " facing east";
      // Turned by the gun table's rule the point moves with the drawing; the table's rounding
      // may put it a pixel or two off.
      bool turns = body.PatternCount() > 1 || turret;
      for (int32_t heading : {0, 90, 180, 270}) {
        if (heading > 0 && !turns) continue;
        TPoint m = table.Muzzle(static_cast<int32_t>(g), heading);
        bool drawn = OpaqueNear(body, AngleToFrame(body.PatternCount(), heading), m.x, m.y, 2);
        if (turret)
          drawn = drawn || OpaqueNear(*turret, AngleToFrame(turret->PatternCount(), heading), m.x - owner.TurretX,
                                      m.y - owner.TurretY, 2);
        EXPECT_TRUE(drawn) << owner.Name << " gun " << g << " at heading " << heading << ": (" << m.x << ", " << m.y
                           << ")";
      }
    }
  }
}

TEST_F(MkassetsOutput, SpritesHaveHardTransparentEdges) {
  for (int32_t i = 0; i < Items().Count(); ++i) {
    const auto& img = Items()[i];
    if (img.Name == "MAP" || img.Name == "MAP_small") continue;
    ASSERT_TRUE(img.Transparent) << img.Name;
    EXPECT_EQ(img.TransparentColor, Key) << img.Name;
  }
  // Turning pictures leave their corners clear in every frame: nothing is cut off when turning.
  for (const auto& name : BodyNames()) {
    const auto& img = Image(name);
    if (img.PatternCount() < 2) continue;
    int32_t w = img.PatternWidth(), h = img.PatternHeight();
    for (int32_t k = 0; k < img.PatternCount(); ++k)
      for (TPoint c : {TPoint{0, 0}, TPoint{w - 1, 0}, TPoint{0, h - 1}, TPoint{w - 1, h - 1}})
        ASSERT_FALSE(Opaque(img, k, c.x, c.y)) << name << " frame " << k;
  }
  // The palette is shared, with black first.
  const TPalette& pal = Items().ColorTable;
  EXPECT_EQ(pal[0], (TPaletteEntry{0, 0, 0, 0}));
  for (int32_t i = 0; i < Items().Count(); ++i) EXPECT_EQ(Items()[i].Palette(), pal) << Items()[i].Name;
}

TEST_F(MkassetsOutput, EveryBodyHasItsDebrisExceptTheDestroyer) {
  for (const auto& name : BodyNames()) {
    if (name == "Fletcher") {
      EXPECT_LT(Items().IndexOf("Fletcher_JIB"), 0) << "the game cuts the destroyer's debris itself";
      continue;
    }
    ASSERT_GE(Items().IndexOf(name + "_JIB"), 0) << name;
    const auto& body = Image(name);
    const auto& jib = Image(name + "_JIB");
    // Enough pieces to read as a break-up, few enough that each shows a part.
    EXPECT_GE(jib.PatternCount(), 9) << name;
    EXPECT_LE(jib.PatternCount(), 25) << name;
    EXPECT_EQ(jib.Width() % jib.PatternWidth(), 0) << name;
    EXPECT_EQ(jib.Height() % jib.PatternHeight(), 0) << name;
    // The pieces lie where their parts lie in the east-facing picture, burnt darker.
    ASSERT_GE(jib.Width(), body.PatternWidth()) << name;
    ASSERT_GE(jib.Height(), body.PatternHeight()) << name;
    ASSERT_LT(jib.Width(), body.PatternWidth() + jib.PatternWidth()) << name;
    ASSERT_LT(jib.Height(), body.PatternHeight() + jib.PatternHeight()) << name;
    double bodyLight = 0, jibLight = 0;
    for (int32_t y = 0; y < jib.Height(); ++y)
      for (int32_t x = 0; x < jib.Width(); ++x) {
        bool inside = x < body.PatternWidth() && y < body.PatternHeight();
        bool solid = inside && body.PixelIndex(x, y) != Key;
        ASSERT_EQ(jib.PixelIndex(x, y) != Key, solid) << name << " at " << x << ", " << y;
        if (!solid) continue;
        bodyLight += Luminance(body.PixelIndex(x, y));
        jibLight += Luminance(jib.PixelIndex(x, y));
      }
    EXPECT_LT(jibLight, bodyLight * 0.7) << name << " debris is charred";
  }
}

TEST_F(MkassetsOutput, EffectsHaveTheFramesTheirAnimationsReach) {
  struct TCase {
    const char* Name;
    int32_t Least, Most;
  };
  // Explosions step 0.012 patterns a millisecond for about 416 ms and stop on the last: the
  // hit flash has five stages, the explosion at least eight, its growth in the first five.
  // Smoke starts on a random pattern and steps 0.5 a millisecond, looped: 8 patterns stay put
  // at 16 ms a frame. Rounds, bombs and the invisible marker always show pattern 0.
  for (TCase c : {TCase{"explosion_s", 5, 5}, {"Explosion", 8, 16}, {"Smoke", 8, 8}, {"rocket_smoke", 8, 8},
                  {"50cal", 1, 1}, {"20mm", 1, 1}, {"30cal", 1, 1}, {"bomb", 1, 1}}) {
    const auto& img = Image(c.Name);
    EXPECT_GE(img.PatternCount(), c.Least) << c.Name;
    EXPECT_LE(img.PatternCount(), c.Most) << c.Name;
    for (int32_t k = 0; k < img.PatternCount(); ++k) {
      TRect r = img.PatternRect(k);
      EXPECT_TRUE(Opaque(img, k, r.Width() / 2, r.Height() / 2)) << c.Name << " pattern " << k << " is centred";
    }
  }
  for (const char* single : {"cross", "title", "mouse"}) EXPECT_EQ(Image(single).PatternCount(), 1) << single;
  // Collisions of every round use the "50cal" size: a small round dot.
  EXPECT_LE(Image("50cal").PatternWidth(), 8);
  EXPECT_EQ(Image("50cal").PatternWidth(), Image("50cal").PatternHeight());
}

// The fireball grows through the stages a player sees, then gives way to smoke.
TEST_F(MkassetsOutput, ExplosionGrowsInItsFirstStagesAndEndsInSmoke) {
  const auto& img = Image("Explosion");
  const TPalette& pal = Items().ColorTable;
  auto measure = [&](int32_t k, int64_t& area, int64_t& fire) {
    TRect r = img.PatternRect(k);
    area = fire = 0;
    for (int32_t y = 0; y < r.Height(); ++y)
      for (int32_t x = 0; x < r.Width(); ++x) {
        if (!Opaque(img, k, x, y)) continue;
        ++area;
        const auto& e = pal[img.PixelIndex(r.Left + x, r.Top + y)];
        fire += e.peRed > 150 && e.peRed > e.peBlue + 80;
      }
  };
  int64_t area[5], fire[5];
  for (int32_t k = 0; k < 5; ++k) measure(k, area[k], fire[k]);
  EXPECT_LT(area[0], area[2]) << "the flash is smaller than the full fireball";
  EXPECT_GT(fire[2], area[2] / 2) << "the full fireball is fire";
  EXPECT_LT(fire[4], area[4] / 4) << "the last stage a player sees is smoke";
  int64_t lastArea, lastFire;
  measure(img.PatternCount() - 1, lastArea, lastFire);
  EXPECT_EQ(lastFire, 0) << "it ends in smoke";
}

TEST(MkassetsIcon, IsASquareRgbaPngBesideTheArchives) {
  std::FILE* f = std::fopen((GameDir + "/stormcrest.png").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  uint8_t head[26] = {};
  size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  ASSERT_EQ(got, sizeof head);
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, head));
  auto be32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  EXPECT_EQ(be32(16), 128) << "width";
  EXPECT_EQ(be32(20), 128) << "height";
  EXPECT_EQ(head[24], 8) << "bit depth";
  EXPECT_EQ(head[25], 6) << "colour type RGBA";
}

TEST_F(MkassetsOutput, MouseAimsAtItsCentreAndTitleLetsTheWorldShowThrough) {
  const auto& mouse = Image("mouse");
  EXPECT_EQ(mouse.PatternWidth(), 51);
  EXPECT_EQ(mouse.PatternHeight(), 51);
  EXPECT_TRUE(Opaque(mouse, 0, 25, 25));
  for (TPoint p : {TPoint{24, 25}, TPoint{26, 25}, TPoint{25, 24}, TPoint{25, 26}})
    EXPECT_EQ(Opaque(mouse, 0, p.x, p.y), Opaque(mouse, 0, 50 - p.x, 50 - p.y)) << "symmetric about the aim point";
  EXPECT_FALSE(Opaque(mouse, 0, 0, 0));

  const auto& title = Image("title");
  ASSERT_EQ(title.Width(), 640);
  ASSERT_EQ(title.Height(), 480);
  int64_t clear = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) clear += !Opaque(title, 0, x, y);
  EXPECT_GT(clear, 640 * 480 * 3 / 4) << "mostly see-through";
  EXPECT_LT(clear, 640 * 480) << "but a logo is drawn";
  EXPECT_TRUE(Opaque(title, 0, 580, 403)) << "a plate behind the edition name";
}

TEST_F(MkassetsOutput, TerrainTilesComeInBigAndSmallSetsOfTheSameCodes) {
  const auto& big = Image("MAP");
  const auto& small = Image("MAP_small");
  EXPECT_EQ(big.PatternWidth(), 1500);
  EXPECT_EQ(big.PatternHeight(), 1500);
  EXPECT_EQ(small.PatternWidth(), 15);
  EXPECT_EQ(small.PatternHeight(), 15);
  ASSERT_EQ(big.PatternCount(), small.PatternCount());
  EXPECT_GE(big.PatternCount(), 16);
  EXPECT_EQ(big.Width() % 1500, 0);
  EXPECT_EQ(big.Height() % 1500, 0);
  EXPECT_FALSE(big.Transparent);
  EXPECT_FALSE(small.Transparent);
  const TPalette& pal = Items().ColorTable;
  auto mean = [&](const TPictureCollectionItem& img, int32_t k, int32_t step) {
    TRect r = img.PatternRect(k);
    double sum[3] = {0, 0, 0};
    int64_t n = 0;
    for (int32_t y = r.Top; y < r.Bottom; y += step)
      for (int32_t x = r.Left; x < r.Right; x += step) {
        uint8_t i = img.PixelIndex(x, y);
        EXPECT_NE(i, Key) << img.Name << " shows the key colour";
        if (i == Key) return std::array<double, 3>{0, 0, 0};
        sum[0] += pal[i].peRed;
        sum[1] += pal[i].peGreen;
        sum[2] += pal[i].peBlue;
        ++n;
      }
    return std::array<double, 3>{sum[0] / n, sum[1] / n, sum[2] / n};
  };
  // The small tile is the big one seen from far away.
  for (int32_t k = 0; k < big.PatternCount(); ++k) {
    auto a = mean(big, k, 5), b = mean(small, k, 1);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 20) << "tile " << k << " channel " << c;
  }
}

// What each cell code shows along its north, east, south and west edges, as the cell code
// list of mkassets documents it: L grass, S deep sea, W shallows, B beach, J jungle,
// F farmland, M mountains, R road and V river across the middle (a town gives way to grass
// round its rim, its main streets running on to the edges), and a
// shore across the middle with the land on the first half of the edge (D: top or left)
// or on the second (d).
const char* const CellEdges[] = {
    "SSSS", "WWWW", "BBBB", "LLLL", "JJJJ", "FFFF", "MMMM", "LLLL", "RRRR", "LRLR", "RLRL", "LVLV", "VLVL",
    "LDSD", "SdLd", "DSDL", "dLdS", "DSSD", "dDSS", "SSDd", "SddS", "dLLd", "DdLL", "LLdD", "LDDL"};
constexpr int32_t PlainCodes = static_cast<int32_t>(std::size(CellEdges));

// After them the edge pieces: 15 for each of jungle, farmland and mountains, one for each set
// of sides (N 1, E 2, S 4, W 8) that give way to grass. Such a side is grass; the other sides
// show the type, except at an end where the side across the corner gives way, which is
// grass there as well.
constexpr char EdgedGround[] = {'J', 'F', 'M'};
constexpr int32_t TileCount = PlainCodes + 15 * 3;

// An edge as (grass at its start, ground, grass at its end); north and south edges run
// west to east, east and west edges north to south.
std::string Edge(int32_t code, int32_t side) {
  if (code < PlainCodes) return std::string("-") + CellEdges[code][side] + "-";
  char ground = EdgedGround[(code - PlainCodes) / 15];
  int32_t sides = (code - PlainCodes) % 15 + 1;
  auto grass = [&](int32_t s) { return (sides >> s & 1) != 0; };
  if (grass(side)) return "-L-";
  bool across = side == 0 || side == 2;  // the sides at the start and end of this edge
  int32_t first = across ? 3 : 0, last = across ? 1 : 2;
  return std::string(grass(first) ? "g" : "-") + ground + (grass(last) ? "g" : "-");
}

// Tiles whose edges match join without a seam: across the join the ground changes no more
// than it does from one pixel to the next a few pixels inside the tile.
TEST_F(MkassetsOutput, TerrainTilesWithMatchingEdgesJoinWithoutSeams) {
  const auto& big = Image("MAP");
  ASSERT_EQ(big.PatternCount(), TileCount);
  const TPalette& pal = Items().ColorTable;
  auto lum = [&](int32_t x, int32_t y) {
    const auto& e = pal[big.PixelIndex(x, y)];
    return 0.3 * e.peRed + 0.59 * e.peGreen + 0.11 * e.peBlue;
  };
  int32_t joins = 0, pieceJoins = 0;
  for (int32_t a = 0; a < big.PatternCount(); ++a)
    for (int32_t b = 0; b < big.PatternCount(); ++b) {
      TRect ra = big.PatternRect(a), rb = big.PatternRect(b);
      bool piece = a >= PlainCodes || b >= PlainCodes;
      if (Edge(a, 1) == Edge(b, 3)) {  // b east of a
        double seam = 0, step = 0;
        for (int32_t i = 0; i < 1500; ++i) {
          seam += std::fabs(lum(ra.Right - 1, ra.Top + i) - lum(rb.Left, rb.Top + i));
          step += std::fabs(lum(ra.Right - 4, ra.Top + i) - lum(ra.Right - 5, ra.Top + i));
        }
        EXPECT_LT(seam, step * 1.5 + 1500) << "tile " << b << " east of tile " << a;
        ++joins;
        pieceJoins += piece;
      }
      if (Edge(a, 2) == Edge(b, 0)) {  // b south of a
        double seam = 0, step = 0;
        for (int32_t i = 0; i < 1500; ++i) {
          seam += std::fabs(lum(ra.Left + i, ra.Bottom - 1) - lum(rb.Left + i, rb.Top));
          step += std::fabs(lum(ra.Left + i, ra.Bottom - 4) - lum(ra.Left + i, ra.Bottom - 5));
        }
        EXPECT_LT(seam, step * 1.5 + 1500) << "tile " << b << " south of tile " << a;
        ++joins;
        pieceJoins += piece;
      }
    }
  EXPECT_GT(joins, 150);
  EXPECT_GT(pieceJoins, 1000) << "edge pieces join grass, their own type and each other";
}

TEST(MkassetsMenuMap, LoadsWithTheSmallTiles) {
  TDXImageList list;
  list.LoadFromFile(GameDir + "/mapimg.dat");
  ASSERT_GE(list.Items.Count(), 1);
  const auto& small = list.Items.Find("MAP_small");
  EXPECT_EQ(small.PatternWidth(), 15);
  EXPECT_EQ(small.PatternHeight(), 15);
  EXPECT_GE(small.PatternCount(), 16);
}

}  // namespace
