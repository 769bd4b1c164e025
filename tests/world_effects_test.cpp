// Explosions with their blasts and fragments, smoke puffs and debris pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numbers>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/Numbers.h"
#include "platform/OS.h"
#include "platform/Sdl.h"
#include "support/World.h"
#include "world/Bullets.h"
#include "world/Effects.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"

using namespace sc;

namespace {

// Checks the life of short-lived effects: what they look like when made, what they hurt, how they
// move and when they go. The tests create sprites in the fixture's world, advance it in frames of
// 16 ms unless another length is given, and read the fields back. Where an effect draws random
// numbers, a test first saves RandSeed, makes the expected draws in the same order, and puts the
// seed back so the code repeats them. Where a step may delete a sprite, the count is checked
// before its pointer is read again.
class EffectsFixture : public sc::test::WorldFixture {
protected:
  // Moved = false keeps the frames from carrying the unit off, so the distance to the blast stays
  // as placed. Starting from 1000 hit points, the loss is 1000 minus what is left.
  template <class T>
  T* Still(double x, double y, uint8_t side = 1, int32_t hitPoints = 1000) {
    auto* u = new T(&World());
    u->X = x;
    u->Y = y;
    u->Side = side;
    u->HitPoints = hitPoints;
    u->Moved = false;
    return u;
  }
  // Sprites come out in the world's own order. The tests for fragments and debris match entry i
  // with the i-th set of random draws, so they need that order to be the order of creation.
  template <class T>
  std::vector<T*> All() {
    std::vector<T*> out;
    for (int32_t i = 0; i < World().Count(); ++i)
      if (auto* s = dynamic_cast<T*>(World()[i])) out.push_back(s);
    return out;
  }
  TPictureCollectionItem& Picture(const char* name) { return form->ImageList.Items.Find(name); }
  // Pixels inside the sprite's rectangle that the draw pass changed.
  int32_t DrawnPixels(const TSprite& s) {
    TSurface& surface = form->DXDraw.Surface();
    // A pixel that no longer has this colour counts as drawn. The whole world is drawn, so another
    // sprite overlapping the rectangle would count too; effects to be told apart must not overlap.
    const uint32_t blank = surface.ColourOf({1, 2, 3});
    surface.Fill(blank);
    World().Draw();
    int32_t changed = 0;
    for (int32_t y = s.ScreenY(); y < s.ScreenY() + s.Height; ++y)
      for (int32_t x = s.ScreenX(); x < s.ScreenX() + s.Width; ++x)
        if (x >= 0 && y >= 0 && x < surface.Width() && y < surface.Height()) changed += surface.Pixel(x, y) != blank;
    return changed;
  }
};

class ExplosionTest : public EffectsFixture {};
class EffectsTest : public EffectsFixture {};
class SmokeTest : public EffectsFixture {};
class DebrisTest : public EffectsFixture {
protected:
  // A picture of cols x rows patterns of 10 x 8 pixels, added to the image list.
  TPictureCollectionItem& Grid(const std::string& name, int32_t cols, int32_t rows, bool patterned = true) {
    TPictureCollectionItem& item = form->ImageList.Items.Add();
    item.Name = name;
    item.SetPicture(cols * 10, rows * 8, std::vector<uint8_t>(static_cast<size_t>(cols) * 10 * rows * 8, 7),
                    form->ImageList.Items.ColorTable);
    if (patterned) {
      item.SetPatternWidth(10);
      item.SetPatternHeight(8);
    }
    return item;
  }
};

}  // namespace

// --- explosions --------------------------------------------------------------

TEST_F(ExplosionTest, CreatedAsAFullSizeBlastOfDepth8) {
  auto* e = new TExplosion(&World());
  TPictureCollectionItem& big = Picture("Explosion");
  EXPECT_EQ(e->Image(), &big);
  EXPECT_EQ(e->Width, big.PatternWidth());
  EXPECT_EQ(e->AnimCount, big.PatternCount());
  EXPECT_FALSE(e->AnimLooped);
  EXPECT_EQ(e->AnimSpeed, 0.012);
  EXPECT_EQ(e->Z(), 8);
  EXPECT_EQ(e->Lifetime, 400);
  EXPECT_EQ(e->Phase, 0);
  EXPECT_EQ(e->BlastDamage, 40);
}

TEST_F(ExplosionTest, SpawnCentresOnThePointAndOnlyTheFlashIsSmall) {
  struct Case { uint8_t kind; const char* image; int32_t z; };
  for (Case c : {Case{ekHitFlash, "explosion_s", 11}, {ekFlak, "Explosion", 10}, {ekBomb, "Explosion", 1},
                 {ekRocket, "Explosion", 11}, {ekShellBurst, "Explosion", 1}}) {
    TExplosion* e = SpawnExplosion(&World(), 500, 300, c.kind, c.z);
    TPictureCollectionItem& image = Picture(c.image);
    EXPECT_EQ(e->Image(), &image) << int(c.kind);
    EXPECT_EQ(e->Width, image.PatternWidth()) << int(c.kind);
    // Centring uses the size of the picture chosen for the kind. The small flash would sit off the
    // point if half the big picture's size were taken off.
    EXPECT_EQ(e->X, 500 - image.PatternWidth() / 2) << int(c.kind);
    EXPECT_EQ(e->Y, 300 - image.PatternHeight() / 2) << int(c.kind);
    EXPECT_EQ(e->Z(), c.z);
    EXPECT_EQ(e->ExplosionKind, c.kind);
  }
}

TEST_F(ExplosionTest, MarkedDeadInIts27thFrame) {
  TExplosion* e = SpawnExplosion(&World(), 500, 300, ekHitFlash, 11);
  // The first frame moves Phase from 0 to 1 and spends the blast, leaving BlastDamage at 0 for the
  // frames that follow.
  Step();
  EXPECT_EQ(e->Phase, 1);
  EXPECT_EQ(e->BlastDamage, 0);
  Step(19);
  // 20 frames of 16 ms at 0.012 frames per ms.
  EXPECT_NEAR(e->AnimPos, 3.84, 1e-9);
  // The age seen in frame n is (n - 1) x 16 ms, while the animation has moved n x 16 ms. Frame 26
  // sees 25 x 16 = 400, which is not above 400; frame 27 sees 416 and ends the explosion.
  Step(6);
  ASSERT_EQ(CountOf<TExplosion>(), 1) << "Age 400 is not above the lifetime";
  // 26 x 16 x 0.012 = 4.992 frames on; it never runs past the last pattern.
  EXPECT_EQ(static_cast<int32_t>(e->AnimPos), std::min(4, e->AnimCount - 1));
  EXPECT_LT(e->AnimPos, e->AnimCount);
  Step();
  EXPECT_EQ(CountOf<TExplosion>(), 0) << "Age 416 is";
  // At 10 ms a frame: Age 400 in frame 41 is not above the lifetime, 410 in frame 42 is.
  SpawnExplosion(&World(), 500, 300, ekHitFlash, 11);
  Step(41, 10);
  EXPECT_EQ(CountOf<TExplosion>(), 1);
  Step(1, 10);
  EXPECT_EQ(CountOf<TExplosion>(), 0);
}

TEST_F(ExplosionTest, BlastReachesWhatItsKindReaches) {
  // Losses of: a moving ground unit, a halted one, a moving aircraft unit (Z 10),
  // a halted one, a moving fighter, a halted one.
  struct Case { uint8_t kind; std::array<int32_t, 6> loss; };
  // The bomb row adds up as 200 for a unit on the ground plus 200 for standing at zero throttle:
  // 200 + 200 = 400 for the halted ground unit, 0 for a moving aircraft. A rocket takes a flat 40
  // from all six; a shell burst takes the same but spares fighters.
  for (Case c : {Case{ekHitFlash, {0, 0, 0, 0, 0, 0}}, {ekFlak, {0, 0, 0, 0, 0, 0}},
                 {ekBomb, {200, 400, 0, 200, 0, 200}}, {ekRocket, {40, 40, 40, 40, 40, 40}},
                 {ekShellBurst, {40, 40, 40, 40, 0, 0}}}) {
    World().Clear();
    std::array<TCombatUnit*, 6> victims{};
    for (int32_t i = 0; i < 6; ++i) {
      TCombatUnit* v = i < 4 ? static_cast<TCombatUnit*>(Still<TnoFighter>(1010, 1010, i % 2))
                             : Still<TFighter>(1010, 1010, i % 2);
      if (i == 2 || i == 3) v->SetZ(10);
      v->Throttle = i % 2 == 0 ? 1.0f : 0.0f;
      victims[i] = v;
    }
    TnoFighter* away = Still<TnoFighter>(3000, 1010);
    away->Throttle = 0;
    SpawnExplosion(&World(), 1048, 1048, c.kind, 8);
    Step();
    for (int32_t i = 0; i < 6; ++i)
      EXPECT_EQ(1000 - victims[i]->HitPoints, c.loss[i]) << "kind " << int(c.kind) << " victim " << i;
    EXPECT_EQ(away->HitPoints, 1000) << int(c.kind);
    EXPECT_EQ(form->Flight.Score, 0) << "blasts score nothing";
    // Twelve fragments would hit the victims in the next frame and add to the losses, so these two
    // kinds stop here; the next case clears the world.
    if (c.kind == ekFlak || c.kind == ekRocket) continue;  // their fragments fly on
    Step(30);
    for (int32_t i = 0; i < 6; ++i)
      EXPECT_EQ(1000 - victims[i]->HitPoints, c.loss[i]) << "the blast is only in the first frame";
  }
}

TEST_F(ExplosionTest, BlastReachesInvisibleWrecksAndAnySide) {
  TnoFighter* wreck = Still<TnoFighter>(1010, 1010, 1, -20);
  wreck->Visible = false;
  TnoFighter* friendly = Still<TnoFighter>(1020, 1020, 0);
  TFighter* player = Still<TFighter>(1030, 1030, 0);
  Game().PlayerFighter = player;
  // Spawning centres the picture on the point, so the corner is set by hand afterwards to put the
  // explosion over all three units without knowing the picture's size.
  TExplosion* e = SpawnExplosion(&World(), 0, 0, ekRocket, 11);
  e->X = 1000;
  e->Y = 1000;
  Step();
  EXPECT_EQ(wreck->HitPoints, -60);
  EXPECT_EQ(friendly->HitPoints, 960);
  EXPECT_EQ(player->HitPoints, 960) << "a rocket's blast hurts the player's own aircraft";
}

TEST_F(ExplosionTest, FlakAndRocketsThrowTwelveFragments) {
  TPictureCollectionItem& heavy = Picture("50cal");
  struct Case { uint8_t kind; int32_t fragments; };
  for (Case c : {Case{ekHitFlash, 0}, {ekFlak, 12}, {ekBomb, 0}, {ekRocket, 12}, {ekShellBurst, 0}}) {
    World().Clear();
    TExplosion* e = SpawnExplosion(&World(), 0, 0, c.kind, 8);
    e->X = 400;
    e->Y = 200;
    // One draw of the shared generator per fragment, in creation order.
    uint32_t seed = RandSeed;
    std::vector<int32_t> headings;
    for (int32_t i = 0; i < c.fragments; ++i) headings.push_back(Random(360));
    RandSeed = seed;
    Step();
    std::vector<TTama*> fragments = All<TTama>();
    ASSERT_EQ(static_cast<int32_t>(fragments.size()), c.fragments) << int(c.kind);
    for (int32_t i = 0; i < c.fragments; ++i) {
      TTama* t = fragments[i];
      EXPECT_EQ(t->Owner, nullptr);
      EXPECT_EQ(t->Target, nullptr);
      EXPECT_EQ(t->Side, 1);
      EXPECT_TRUE(t->HitsAll);
      EXPECT_EQ(t->BulletKind, bkGunShot);
      EXPECT_EQ(t->LaunchSpeed, 0.5f);
      EXPECT_EQ(t->LaunchSpread, 0);
      EXPECT_EQ(t->LaunchHeading, headings[i]) << i;
      EXPECT_EQ(t->Image(), &Picture("20mm"));
      EXPECT_EQ(t->Damage, 10);
      // The fragment shows the 20mm picture but keeps the size of the 50cal one, and it is centred
      // by that size.
      EXPECT_EQ(t->Width, heavy.PatternWidth());
      EXPECT_EQ(t->X, 400 + e->Width / 2 - heavy.PatternWidth() / 2);
      EXPECT_EQ(t->Y, 200 + e->Height / 2 - heavy.PatternHeight() / 2);
    }
  }
}

TEST_F(ExplosionTest, FragmentsHurtBothSides) {
  // A unit centred on a flak burst takes all twelve fragments in their first flight frame.
  struct Case { bool fighter; uint8_t side; int32_t score; };
  // Twelve hits of 10 make 120. Hurting side 1 raises the score from 500 to 620, hurting side 0
  // lowers it to 380; the kind of unit makes no difference.
  for (Case c : {Case{false, 0, 380}, {false, 1, 620}, {true, 0, 380}, {true, 1, 620}}) {
    World().Clear();
    form->Flight.Score = 500;
    TCombatUnit* victim = c.fighter ? static_cast<TCombatUnit*>(Still<TFighter>(0, 0, c.side))
                                    : Still<TnoFighter>(0, 0, c.side);
    victim->X = 1000 - victim->Width / 2;
    victim->Y = 1000 - victim->Height / 2;
    SpawnExplosion(&World(), 1000, 1000, ekFlak, 10);
    // The first frame only creates the fragments; they fly and hit in the second.
    Step();
    EXPECT_EQ(victim->HitPoints, 1000) << "flak has no blast";
    Step();
    EXPECT_EQ(victim->HitPoints, 1000 - 12 * 10) << c.fighter << " side " << int(c.side);
    EXPECT_EQ(form->Flight.Score, c.score) << c.fighter << " side " << int(c.side);
    EXPECT_EQ(CountOf<TTama>(), 0);
  }
}

TEST_F(ExplosionTest, SoundsByKindNearTheScreen) {
  if (!form->DXSound.Initialize()) GTEST_SKIP() << "no audio device";
  TWaveCollectionItem& baku = form->DXWaveList.Find("baku");
  TWaveCollectionItem& bang = form->DXWaveList.Find("Explosion");
  struct Case { uint8_t kind; double x; size_t baku, bang; };
  // Only the bomb plays baku; rockets and shell bursts share the other sound. The last two cases
  // repeat kinds that sound, but 2000 px to the right and left, where nothing is played.
  for (Case c : {Case{ekHitFlash, 100, 0, 0}, {ekFlak, 100, 0, 0}, {ekBomb, 100, 1, 0}, {ekRocket, 100, 0, 1},
                 {ekShellBurst, 100, 0, 1}, {ekBomb, 2000, 0, 0}, {ekRocket, -2000, 0, 0}}) {
    World().Clear();
    baku.Stop();
    bang.Stop();
    TExplosion* e = SpawnExplosion(&World(), 0, 0, c.kind, 8);
    e->X = c.x;
    e->Y = 100;
    Step();
    EXPECT_EQ(baku.PlayingChannels().size(), c.baku) << int(c.kind) << " at " << c.x;
    EXPECT_EQ(bang.PlayingChannels().size(), c.bang) << int(c.kind) << " at " << c.x;
    Step(5);
    EXPECT_EQ(baku.PlayingChannels().size() + bang.PlayingChannels().size(), c.baku + c.bang)
        << "only the first frame sounds";
  }
}

// --- smoke -------------------------------------------------------------------

TEST_F(SmokeTest, CreatedLoopingOnARandomFrame) {
  TPictureCollectionItem& smoke = Picture("Smoke");
  uint32_t seed = RandSeed;
  int32_t frame = Random(smoke.PatternCount());
  RandSeed = seed;
  auto* p = new TSmoke(&World());
  EXPECT_EQ(p->Image(), &smoke);
  EXPECT_EQ(p->AnimCount, smoke.PatternCount());
  EXPECT_TRUE(p->AnimLooped);
  EXPECT_EQ(p->AnimSpeed, 0.5);
  EXPECT_EQ(p->AnimPos, frame);
  EXPECT_EQ(p->Z(), 8);
  EXPECT_EQ(p->DriftHeadingDeg, 0);
}

TEST_F(SmokeTest, PuffDriftsBackwardFromTheSourcesCentre) {
  TPictureCollectionItem& smoke = Picture("Smoke");
  // Draws: the puff's start frame, then the drift.
  struct Case { long double heading; int32_t base; };
  // The base is the whole degrees of the heading plus 170, wrapped at 360: 90.7 gives 90 + 170 =
  // 260, 200 gives 370 - 360 = 10. Random(20) adds 0 to 19, so the drift lies between 170 and 189
  // degrees from the heading, roughly straight back.
  for (Case c : {Case{0, 170}, {90.7L, 260}, {200, 10}, {189.9L, 359}, {359, 169}}) {
    World().Clear();
    TnoFighter* source = Still<TnoFighter>(500, 600);
    uint32_t seed = RandSeed;
    // This draw is thrown away; it stands for the start frame, which the puff takes from the
    // generator before its drift.
    Random(smoke.PatternCount());
    int32_t r = Random(20);
    RandSeed = seed;
    int32_t drift = c.base + r >= 360 ? c.base + r - 360 : c.base + r;
    TSmoke* p = EmitSmoke(*source, c.heading, 0.1L, 7);
    EXPECT_EQ(p->DriftHeadingDeg, drift) << c.heading;
    EXPECT_EQ(p->Z(), 7);
    EXPECT_EQ(p->X, 500 + source->Width / 2 - smoke.PatternWidth() / 2);
    EXPECT_EQ(p->Y, 600 + source->Height / 2 - smoke.PatternHeight() / 2);
    EXPECT_EQ(p->Motion.Mode, mmFixed);
    EXPECT_EQ(p->Motion.Speed, 0.1L);
    EXPECT_EQ(p->Motion.Bearing, drift * std::numbers::pi_v<long double> / 180);
    EXPECT_EQ(p->Motion.Travelled, 0);
  }
}

TEST_F(SmokeTest, PuffLivesTwentyFramesMovingTwoPixelsAFrame) {
  TSmoke* p = EmitSmoke(*Still<TnoFighter>(500, 600), 0, 0.1L, 8);
  // Frame 19 sees an age of 18 x 16 = 288 ms and frame 20 one of 19 x 16 = 304, so the puff is
  // there after 19 steps and gone after 20.
  for (int32_t k = 1; k <= 19; ++k) {
    Step();
    ASSERT_EQ(CountOf<TSmoke>(), 1) << k;
    // 16 x 0.1 = 1.6 is rounded in each frame, so the rounding adds up: after 19 frames the puff
    // has gone 38 px rather than 30.4.
    EXPECT_EQ(p->Motion.Travelled, 2 * k) << "Round(16 x 0.1) = 2";
    EXPECT_EQ(p->X, p->Motion.PosX);
  }
  Step();
  EXPECT_EQ(CountOf<TSmoke>(), 0) << "Age 304 is the first above 300";
  // At 10 ms a frame: Age 300 in frame 31 is not above, 310 in frame 32 is.
  EmitSmoke(*Still<TnoFighter>(500, 600), 0, 0.1L, 8);
  Step(31, 10);
  EXPECT_EQ(CountOf<TSmoke>(), 1);
  Step(1, 10);
  EXPECT_EQ(CountOf<TSmoke>(), 0);
}

// --- debris ------------------------------------------------------------------

TEST_F(DebrisTest, OnePieceForEachPatternLaidWhereItsPartLies) {
  struct Case { int32_t cols, rows; bool patterned; int32_t pieces; };
  for (Case c : {Case{4, 3, true, 12}, {1, 1, true, 1}, {3, 2, false, 1}, {0, 0, false, 0}}) {
    World().Clear();
    std::string name = "grid" + std::to_string(c.cols) + "x" + std::to_string(c.rows) + "_JIB";
    TPictureCollectionItem& grid = Grid(name, c.cols, c.rows, c.patterned);
    // Per piece: up or level, then right or left.
    uint32_t seed = RandSeed;
    std::vector<std::pair<float, float>> velocities;
    for (int32_t i = 0; i < c.pieces; ++i) {
      // A level piece skips the Random(12) draw, so a piece uses three or four numbers, and one
      // wrong branch shifts all that follow. Upward speeds run from 0 to 11 / 8 = 1.375, sideways
      // ones from 0 to 8 / 10 = 0.8 either way.
      float vy = Random(2) == 0 ? -(Random(12) / 8.0f) : 0.0f;
      float vx = Random(2) == 0 ? Random(9) / 10.0f : -(Random(9) / 10.0f);
      velocities.emplace_back(vx, vy);
    }
    RandSeed = seed;
    SpawnDebris(&World(), name, 100, 200);
    std::vector<TJIB*> pieces = All<TJIB>();
    ASSERT_EQ(static_cast<int32_t>(pieces.size()), c.pieces) << name;
    for (int32_t i = 0; i < c.pieces; ++i) {
      TJIB* p = pieces[i];
      int32_t cols = c.patterned ? c.cols : 1;
      EXPECT_EQ(p->Image(), &grid);
      EXPECT_EQ(p->AnimPos, i) << "piece i shows pattern i";
      EXPECT_EQ(p->AnimCount, c.pieces);
      EXPECT_EQ(p->AnimSpeed, 0);
      EXPECT_EQ(p->Width, grid.PatternWidth());
      EXPECT_EQ(p->Height, grid.PatternHeight());
      // Pieces fill the grid row by row. In the 4 by 3 case piece 5 has column 5 % 4 = 1 and row 5
      // / 4 = 1, so it lies at (110, 208).
      EXPECT_EQ(p->X, 100 + (i % cols) * 10) << name << " piece " << i;
      EXPECT_EQ(p->Y, 200 + (i / cols) * 8) << name << " piece " << i;
      EXPECT_EQ(p->Z(), 1);
      EXPECT_FALSE(p->Collisioned);
      EXPECT_EQ(p->AccelX, 0.0f);
      EXPECT_EQ(p->AccelY, 0.7f);
      EXPECT_FLOAT_EQ(p->VelX, velocities[i].first) << i;
      EXPECT_FLOAT_EQ(p->VelY, velocities[i].second) << i;
      EXPECT_LE(p->VelY, 0.0f) << "no piece starts downward";
      EXPECT_GE(p->VelY, -1.375f);
      EXPECT_LE(std::abs(p->VelX), 0.8f);
    }
  }
}

TEST_F(DebrisTest, MissingPictureIsTheImageListsError) {
  EXPECT_THROW(SpawnDebris(&World(), "no such picture_JIB", 0, 0), EImageNotFound);
  EXPECT_EQ(CountOf<TJIB>(), 0);
}

TEST_F(DebrisTest, PiecesFallUnderTheirAcceleration) {
  Grid("one_JIB", 1, 1);
  SpawnDebris(&World(), "one_JIB", 0, 0);
  TJIB* p = All<TJIB>().front();
  p->VelX = 0.25f;
  p->VelY = 0;
  // VelY grows by 16 x 0.7 / 1000 = 0.0112 a frame; each frame moves Round(16 x VelY).
  const std::array<int32_t, 10> fallen{0, 0, 0, 1, 2, 3, 4, 5, 6, 8};
  // Each frame moves by the speed from before its own gain. Frame 4 has 3 x 0.0112 = 0.0336, and
  // 16 x 0.0336 = 0.54 rounds to the first pixel; frame 10 has 0.1008, which gives 1.61 and so 2
  // px, taking the fall from 6 to 8.
  for (int32_t k = 1; k <= 10; ++k) {
    Step();
    EXPECT_EQ(p->X, 4 * k) << k;
    EXPECT_EQ(p->Y, fallen[k - 1]) << k;
  }
  EXPECT_NEAR(p->VelY, 0.112f, 1e-6);
}

// The video subsystem for the length of a test, so the desktop is the driver's
// (the dummy driver's is larger than the drawing surface).
class VideoUp {
public:
  // Whether the subsystem was already up has to be noted before EnsureSdl starts it. The
  // destructor then shuts down only what this object started.
  VideoUp() : was_(SDL_WasInit(SDL_INIT_VIDEO) != 0), up_(EnsureSdl(SDL_INIT_VIDEO)) {}
  ~VideoUp() {
    if (up_ && !was_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  bool Up() const { return up_; }

private:
  // Members are initialised in the order declared here, whatever the constructor's list says, so
  // was_ must stay ahead of up_.
  bool was_, up_;
};

TEST_F(DebrisTest, PiecesLeaveOffTheDesktopButNotAboveIt) {
  VideoUp video;
  if (!video.Up()) GTEST_SKIP() << "no video driver";
  int32_t deskW = 0, deskH = 0;
  DesktopSize(deskW, deskH);
  ASSERT_GT(deskW, 640);
  ASSERT_GT(deskH, 481) << "pieces below the drawing surface live on while on the desktop";
  Grid("one_JIB", 1, 1);
  World().X = -100;
  World().Y = 50;
  // 0.0625 px/ms is exactly 1 px a 16-ms frame; start positions are on the screen.
  // Each piece lives `frames` frames; the next one removes it, or not.
  struct Case { const char* what; double sx, sy; float vx, vy; int32_t frames; bool dies; };
  // sx and sy are screen positions. The piece below starts 2 px above the lower edge and is wholly
  // past it after two frames; the one on the left is 10 px wide, so from -8 it has just left at
  // -10. The third frame removes them.
  for (Case c : {Case{"below", 0, deskH - 2.0, 0, 0.0625f, 2, true},
                 {"right", deskW - 2.0, 0, 0.0625f, 0, 2, true},
                 {"left", -8, 0, -0.0625f, 0, 2, true},
                 {"above", 0, -5000, 0, -1, 50, false},
                 {"below the drawing surface", 0, 481, 0, 0, 3, false}}) {
    World().Clear();
    SpawnDebris(&World(), "one_JIB", 0, 0);
    TJIB* p = All<TJIB>().front();
    ASSERT_EQ(p->Width, 10);
    // Takes off the world's offset, so the test also fails if the code compares world positions
    // with the desktop.
    p->X = c.sx - World().X;
    p->Y = c.sy - World().Y;
    p->VelX = c.vx;
    p->VelY = c.vy;
    p->AccelY = 0;
    Step(c.frames);
    ASSERT_EQ(CountOf<TJIB>(), 1) << c.what;
    Step();
    EXPECT_EQ(CountOf<TJIB>(), c.dies ? 0 : 1) << c.what;
  }
}

// --- drawing -----------------------------------------------------------------

TEST_F(EffectsTest, MapViewHidesEveryEffect) {
  for (bool mapView : {false, true}) {
    World().Clear();
    form->Flight.MapView = mapView;
    auto* e = new TExplosion(&World());
    e->X = 50;
    e->Y = 50;
    auto* p = new TSmoke(&World());
    p->X = 300;
    p->Y = 50;
    p->AnimPos = 0;
    SpawnDebris(&World(), "hayabusa_JIB", 400, 200);
    EXPECT_EQ(DrawnPixels(*e) > 0, !mapView) << "explosion, map " << mapView;
    EXPECT_EQ(DrawnPixels(*p) > 0, !mapView) << "smoke, map " << mapView;
    int32_t debris = 0;
    for (TJIB* j : All<TJIB>()) debris += DrawnPixels(*j);
    EXPECT_EQ(debris > 0, !mapView) << "debris, map " << mapView;
  }
}
