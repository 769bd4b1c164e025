// Bombs and rockets: release, flight, fuses, the rocket's arming, trail and direct hit.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "platform/Numbers.h"
#include "support/World.h"
#include "world/BombsAndRockets.h"
#include "world/Bullets.h"
#include "world/Effects.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"

using namespace sc;

namespace {

// Sprites go into the engine that World() returns, and nothing here deletes them. A pointer to a
// bomb, rocket or puff must therefore not be read after the Step in which that sprite ends.
class WeaponsFixture : public sc::test::WorldFixture {
protected:
  template <class T>
  T* Still(double x, double y, uint8_t side = 1) {
    // Moved is cleared so that the sprite holds its place. Positions and hit points can then only
    // change through what the test sends at it.
    auto* u = new T(&World());
    u->X = x;
    u->Y = y;
    u->Side = side;
    u->HitPoints = 100;
    u->Moved = false;
    return u;
  }
  // A launcher flying along a whole-degree heading.
  template <class T>
  T* Launcher(double x, double y, int32_t headingDeg, float baseSpeed = 0.3f, float throttle = 1.0f) {
    // Launchers are on side 0. They stand still too: BaseSpeed, Throttle and Motion.Heading are
    // set only for a released weapon to read.
    T* u = Still<T>(x, y, 0);
    u->BaseSpeed = baseSpeed;
    u->Throttle = throttle;
    // Motion.Heading is in radians, so whole degrees are converted here in long double. The tests
    // compare a weapon's bearing with this value exactly.
    u->Motion.Heading = headingDeg * std::numbers::pi_v<long double> / 180;
    return u;
  }
  template <class T>
  std::vector<T*> All() {
    // The list is walked front to back, so the result keeps the engine's order. The trail test
    // relies on this when it takes front() as the oldest puff and back() as the newest.
    std::vector<T*> out;
    for (int32_t i = 0; i < World().Count(); ++i)
      if (auto* s = dynamic_cast<T*>(World()[i])) out.push_back(s);
    return out;
  }
  TPictureCollectionItem& Picture(const char* name) { return form->ImageList.Items.Find(name); }
};

class BombTest : public WeaponsFixture {};
class RocketTest : public WeaponsFixture {};
class BombAndRocketTest : public WeaponsFixture {};

}  // namespace

// --- bombs -------------------------------------------------------------------

TEST_F(BombTest, LeavesFromTheLaunchersCentreWithItsSpeedAndHeading) {
  auto* bomber = Launcher<TnoFighter>(1000, 1000, 20, 0.3f, 0.5f);
  TBomb* bomb = DropBomb(*bomber);
  EXPECT_EQ(bomb->Image(), &Picture("bomb"));
  // The two halves are truncated separately, so the expected value must be built in the same way.
  // Halving the difference of the widths could be a pixel off.
  EXPECT_EQ(bomb->X, 1000 + bomber->Width / 2 - bomb->Width / 2);
  EXPECT_EQ(bomb->Y, 1000 + bomber->Height / 2 - bomb->Height / 2);
  EXPECT_EQ(bomb->Z(), 9);
  // The float 0.3f is widened before the multiplication because the comparison is exact. Writing
  // 0.3L would give a slightly different number and fail.
  EXPECT_EQ(bomb->Motion.Speed, static_cast<long double>(0.3f) * 0.5f);
  EXPECT_EQ(bomb->Motion.Bearing, bomber->Motion.Heading);
  EXPECT_EQ(bomb->Motion.Mode, mmFixed);
  EXPECT_EQ(bomb->Motion.Travelled, 0);
  EXPECT_EQ(bomb->BombState, 0);
}

// Age is tested before it grows, so frame n sees (n - 1) x 16 ms. Frame 95 sees 94 x 16 = 1504 and
// sets BombState to -1, and frame 96 acts on that state.
TEST_F(BombTest, ExplodesAtTheStartOfIts96thFrame) {
  auto* bomber = Launcher<TnoFighter>(1000, 1000, 0);
  TBomb* bomb = DropBomb(*bomber);
  double x0 = bomb->X, y0 = bomb->Y;
  Step(95);
  ASSERT_EQ(CountOf<TBomb>(), 1);
  EXPECT_EQ(CountOf<TExplosion>(), 0);
  EXPECT_EQ(bomb->BombState, -1) << "Age 1504 is the first above 1500";
  // 0.3 px/ms: Round(4.8) = 5 px a frame.
  EXPECT_EQ(bomb->X, x0 + 95 * 5);
  EXPECT_EQ(bomb->Y, y0);
  // The centre is taken now because the next Step removes the bomb, and the blast has to be
  // compared with where it stood.
  double cx = bomb->X + bomb->Width / 2, cy = bomb->Y + bomb->Height / 2;
  Step();
  EXPECT_EQ(CountOf<TBomb>(), 0);
  std::vector<TExplosion*> blasts = All<TExplosion>();
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_EQ(blasts[0]->ExplosionKind, ekBomb);
  EXPECT_EQ(blasts[0]->Z(), 1);
  EXPECT_EQ(blasts[0]->X, cx - blasts[0]->Width / 2) << "the bomb does not move in its last frame";
  EXPECT_EQ(blasts[0]->Y, cy - blasts[0]->Height / 2);
}

TEST_F(BombTest, FuseCountsMilliseconds) {
  // At 10 ms a frame Age 1500 (frame 151) is not above the fuse, 1510 (frame 152) is;
  // the explosion follows at the start of frame 153.
  DropBomb(*Launcher<TnoFighter>(1000, 1000, 0));
  Step(151, 10);
  EXPECT_EQ(All<TBomb>().front()->BombState, 0);
  Step(1, 10);
  EXPECT_EQ(All<TBomb>().front()->BombState, -1);
  Step(1, 10);
  EXPECT_EQ(CountOf<TBomb>(), 0);
  EXPECT_EQ(CountOf<TExplosion>(), 1);
}

TEST_F(BombTest, EachFrameIsItsOwnRoundedStep) {
  // 5 px a frame, split on the axes and rounded every frame: 20 degrees gives
  // (5, 2) a frame, so (50, 20) in ten frames where one straight path would reach (47, 17).
  struct Case { int32_t heading, dx, dy; };
  // The values are totals after ten frames. At 110 degrees a 5 px step splits into -1.71 and 4.70,
  // which round to -2 and 5 a frame, so -20 and 50 in all.
  for (Case c : {Case{0, 50, 0}, {20, 50, 20}, {110, -20, 50}, {250, -20, -50}}) {
    World().Clear();
    TBomb* bomb = DropBomb(*Launcher<TnoFighter>(1000, 1000, c.heading));
    double x0 = bomb->X, y0 = bomb->Y;
    Step(10);
    EXPECT_EQ(bomb->X - x0, c.dx) << c.heading;
    EXPECT_EQ(bomb->Y - y0, c.dy) << c.heading;
  }
}

TEST_F(BombTest, BombFromAHaltedBomberExplodesWhereItWasReleased) {
  // Throttle 0 makes the release speed 0.3 x 0 = 0, so the heading of 45 degrees has no effect.
  // The fuse must still run out on time without any movement.
  TBomb* bomb = DropBomb(*Launcher<TnoFighter>(-400, 700, 45, 0.3f, 0.0f));
  double x0 = bomb->X, y0 = bomb->Y;
  int32_t width = bomb->Width;  // the bomb is gone once it has gone off
  Step(95);
  EXPECT_EQ(bomb->X, x0);
  EXPECT_EQ(bomb->Y, y0);
  Step();
  std::vector<TExplosion*> blasts = All<TExplosion>();
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_EQ(blasts[0]->X, x0 + width / 2 - blasts[0]->Width / 2);
}

TEST_F(BombTest, TouchesNothingInFlight) {
  auto* bomber = Launcher<TnoFighter>(0, 0, 0);
  // One unit lies right under the release point and a fighter 40 px ahead on the path, so the bomb
  // passes over both as it covers 95 x 5 = 475 px.
  TnoFighter* below = Still<TnoFighter>(0, 0);
  TFighter* fighter = Still<TFighter>(40, 0);
  DropBomb(*bomber);
  // This stops one frame short of the explosion, so only the flight itself can have changed any
  // hit points.
  Step(95);
  EXPECT_EQ(below->HitPoints, 100);
  EXPECT_EQ(fighter->HitPoints, 100);
  EXPECT_EQ(bomber->HitPoints, 100);
}

// --- rockets -----------------------------------------------------------------

TEST_F(RocketTest, LeavesFromTheLaunchersCentreAt07) {
  auto* player = Launcher<TFighter>(0, 500, 90);
  TRocket* rocket = FireRocket(*player);
  EXPECT_EQ(rocket->Image(), &Picture("50cal"));
  EXPECT_EQ(rocket->X, player->Width / 2 - rocket->Width / 2);
  EXPECT_EQ(rocket->Y, 500 + player->Height / 2 - rocket->Height / 2);
  EXPECT_EQ(rocket->Z(), 9);
  // The launcher has BaseSpeed 0.3 at full throttle, so this shows that a rocket has a speed of
  // its own, whereas a bomb takes its launcher's.
  EXPECT_EQ(rocket->Motion.Speed, 0.7L);
  EXPECT_EQ(rocket->Motion.Bearing, player->Motion.Heading);
  EXPECT_EQ(rocket->RocketState, 0);
}

TEST_F(RocketTest, CannotStrikeWhileArming) {
  auto* player = Launcher<TFighter>(0, 500, 0);
  TRocket* rocket = FireRocket(*player);
  double x0 = rocket->X;
  // 11 px a frame; armed in frame 14 (Age 208), first scan in frame 15 at x0 + 165.
  TnoFighter* passed = Still<TnoFighter>(0, 500, 0);
  // The unit's right edge is put exactly where the rocket's left edge stands in frame 15. In frame
  // 14, at x0 + 154, the two still overlap, but at the first scan they merely share an edge, which
  // is no hit.
  passed->X = x0 + 165 - passed->Width;
  Step(13);
  EXPECT_EQ(rocket->RocketState, 0);
  Step();
  EXPECT_EQ(rocket->RocketState, 1);
  Step(20);
  EXPECT_EQ(player->HitPoints, 100) << "the launching aircraft is safe";
  EXPECT_EQ(passed->HitPoints, 100) << "overlapped only before it was armed";
  EXPECT_EQ(CountOf<TRocket>(), 1);
}

TEST_F(RocketTest, ArmsOnceAgeIsAbove200) {
  // At 10 ms a frame: Age 200 (frame 21) is not above the arming time, 210 (frame 22) is.
  TRocket* rocket = FireRocket(*Launcher<TFighter>(0, 3000, 0));
  Step(21, 10);
  EXPECT_EQ(rocket->RocketState, 0);
  Step(1, 10);
  EXPECT_EQ(rocket->RocketState, 1);
}

// The hit is spread over four frames: direct damage in 15, explosion in 16, blast damage and
// fragments in 17, fragment hits in 18. Checking each frame separately pins the order as well as
// the amounts.
TEST_F(RocketTest, StrikesAnySideThenExplodesOneStepFurther) {
  // A direct hit costs a unit 30 points and a fighter 10. The score starts at 1000 and moves by 12
  // fragments x 10 points, down to 880 for a side 0 victim and up to 1120 for side 1.
  struct Case { bool fighter; uint8_t side; int32_t direct; int32_t score; };
  for (Case c : {Case{false, 0, 30, 880}, {false, 1, 30, 1120}, {true, 0, 10, 880}, {true, 1, 10, 1120}}) {
    World().Clear();
    form->Flight.Score = 1000;
    auto* player = Launcher<TFighter>(0, 500, 0);
    TRocket* rocket = FireRocket(*player);
    double x0 = rocket->X;
    int32_t width = rocket->Width;  // the rocket is gone once it has gone off
    TCombatUnit* victim = c.fighter ? static_cast<TCombatUnit*>(Still<TFighter>(x0 + 170, 500, c.side))
                                    : Still<TnoFighter>(x0 + 170, 500, c.side);
    std::string what = std::string(c.fighter ? "fighter" : "unit") + " side " + std::to_string(c.side);
    // After 14 frames the rocket is at x0 + 154 and has only just armed. It scans first in frame
    // 15, at x0 + 165, where its front reaches the victim at x0 + 170.
    Step(14);
    ASSERT_EQ(victim->HitPoints, 100) << what;
    Step();
    EXPECT_EQ(victim->HitPoints, 100 - c.direct) << what;
    EXPECT_EQ(rocket->RocketState, -1) << what;
    EXPECT_EQ(CountOf<TExplosion>(), 0) << what;
    Step();
    EXPECT_EQ(CountOf<TRocket>(), 0) << what;
    std::vector<TExplosion*> blasts = All<TExplosion>();
    ASSERT_EQ(blasts.size(), 1u) << what;
    EXPECT_EQ(blasts[0]->ExplosionKind, ekRocket);
    EXPECT_EQ(blasts[0]->Z(), 11);
    double rocketX = x0 + 16 * 11;  // it moved once more
    EXPECT_EQ(blasts[0]->X, rocketX + width / 2 - blasts[0]->Width / 2) << what;
    EXPECT_EQ(form->Flight.Score, 1000) << "a direct hit scores nothing";
    Step();
    EXPECT_EQ(victim->HitPoints, 100 - c.direct - 40) << "then the blast: " << what;
    EXPECT_EQ(CountOf<TTama>(), 12) << what;
    Step();
    // Hit points are not held at zero: a unit ends at 100 - 30 - 40 - 120 = -90 and a fighter at
    // -70.
    EXPECT_EQ(victim->HitPoints, 100 - c.direct - 40 - 120) << "and twelve fragments: " << what;
    EXPECT_EQ(form->Flight.Score, c.score) << "fragments score by the victim's side: " << what;
    EXPECT_EQ(player->HitPoints, 100) << what;
  }
}

TEST_F(RocketTest, OfTwoOverlappingUnitsStrikesOnlyTheFirst) {
  auto* player = Launcher<TFighter>(0, 500, 0);
  TRocket* rocket = FireRocket(*player);
  TnoFighter* first = Still<TnoFighter>(rocket->X + 170, 500);
  TnoFighter* second = Still<TnoFighter>(rocket->X + 170, 500);
  // Frame 15 is the direct hit alone. Running on would let the blast and the fragments reach the
  // units and hide which of them was struck.
  Step(15);
  EXPECT_EQ(first->HitPoints, 70);
  EXPECT_EQ(second->HitPoints, 100);
}

TEST_F(RocketTest, ExplodesAfter1500msMoreThan1000pxAway) {
  auto* player = Launcher<TFighter>(0, 500, 0);
  TRocket* rocket = FireRocket(*player);
  double x0 = rocket->X;
  int32_t width = rocket->Width;  // the rocket is gone once it has gone off
  Step(94);
  EXPECT_EQ(rocket->RocketState, 1);
  Step();
  EXPECT_EQ(rocket->RocketState, -1) << "Age 1504";
  ASSERT_EQ(CountOf<TExplosion>(), 0);
  Step();
  std::vector<TExplosion*> blasts = All<TExplosion>();
  ASSERT_EQ(blasts.size(), 1u);
  // This undoes the centring of the blast on the rocket to recover the rocket's last position. It
  // comes to 96 x 11 = 1056 px, because a rocket, unlike a bomb, still moves in the frame it
  // explodes in.
  double travelled = blasts[0]->X + blasts[0]->Width / 2 - width / 2 - x0;
  EXPECT_EQ(travelled, 96 * 11);
  EXPECT_GT(travelled, 1000);
}

TEST_F(RocketTest, LeavesATrailOfSmallPuffsEveryOtherFrame) {
  auto* player = Launcher<TFighter>(0, 500, 0);
  TRocket* rocket = FireRocket(*player);
  TPictureCollectionItem& puff = Picture("rocket_smoke");
  // The trail timer is 0 after a puff and counts the next frame: a puff every second 16-ms frame.
  struct Case { int32_t frames, puffs; };
  int32_t done = 0;
  for (Case c : {Case{1, 0}, {2, 1}, {3, 1}, {4, 2}, {10, 5}}) {
    // Runs up to the frame before the one under test, so that its random draws can be foretold.
    // For the case of 10 frames, with 4 done, this is 5 steps, and the Step below is the tenth.
    Step(c.frames - 1 - done);
    double before = rocket->X;
    // The puff's draws: the plain puff's start frame, the trail picture's start frame, the drift.
    uint32_t seed = RandSeed;
    // The result is dropped, but the draw must be made: each call moves the seed on, so leaving it
    // out would shift the two draws that follow.
    Random(Picture("Smoke").PatternCount());
    int32_t startFrame = Random(puff.PatternCount());
    int32_t drift = 170 + Random(20);
    // Restoring the seed lets the coming frame make the same draws again, in the same order.
    RandSeed = seed;
    Step();
    done = c.frames;
    std::vector<TSmoke*> trail = All<TSmoke>();
    ASSERT_EQ(static_cast<int32_t>(trail.size()), c.puffs) << c.frames;
    if (c.frames % 2 == 0) {
      TSmoke* newest = trail.back();
      EXPECT_EQ(newest->Image(), &puff);
      EXPECT_EQ(newest->AnimCount, puff.PatternCount());
      EXPECT_TRUE(newest->AnimLooped);
      EXPECT_EQ(newest->AnimSpeed, 0.5);
      EXPECT_EQ(newest->Z(), 8);
      EXPECT_EQ(newest->Motion.Speed, 0.05L);
      // A new puff still shows its start frame, so its animation has not yet advanced in the frame
      // that made it.
      EXPECT_EQ(newest->AnimPos, startFrame) << c.frames;
      EXPECT_EQ(newest->DriftHeadingDeg, drift) << c.frames;
      // Centred on the rocket where it stood before this frame's move.
      EXPECT_EQ(newest->X, before + rocket->Width / 2 - puff.PatternWidth() / 2) << c.frames;
      // The rocket's current Y will do here, since at heading 0 only X changes. X needs the value
      // saved before the step.
      EXPECT_EQ(newest->Y, rocket->Y + rocket->Height / 2 - puff.PatternHeight() / 2) << c.frames;
    }
  }
  // A trail puff drifts Round(16 x 0.05) = 1 px a frame.
  TSmoke* first = All<TSmoke>().front();
  // The oldest puff was made in frame 2 and has moved in frames 3 to 10, which is 8 steps of 1 px.
  EXPECT_EQ(first->Motion.Travelled, 8);
}

// --- sound and drawing -------------------------------------------------------

TEST_F(BombAndRocketTest, ReleaseSoundsNearTheScreenOnly) {
  if (!form->DXSound.Initialize()) GTEST_SKIP() << "no audio device";
  struct Case { bool rocket; double x; bool heard; };
  for (Case c : {Case{false, 100, true}, {false, 5000, false}, {true, 100, true}, {true, -5000, false}}) {
    World().Clear();
    TWaveCollectionItem& sound = form->DXWaveList.Find(c.rocket ? "bazooka" : "bomb_drop");
    // Stops what an earlier case may have left playing, which would otherwise be counted as this
    // case's sound.
    sound.Stop();
    auto* launcher = Launcher<TFighter>(c.x, 100, 0);
    if (c.rocket)
      FireRocket(*launcher);
    else
      DropBomb(*launcher);
    EXPECT_EQ(sound.PlayingChannels().size(), c.heard ? 1u : 0u) << c.rocket << " at " << c.x;
  }
}

TEST_F(BombAndRocketTest, MapViewHidesBombsAndRockets) {
  TSurface& surface = form->DXDraw.Surface();
  const uint32_t blank = surface.ColourOf({1, 2, 3});
  for (bool rocket : {false, true}) {
    for (bool mapView : {false, true}) {
      World().Clear();
      form->Flight.MapView = mapView;
      // Made directly rather than through DropBomb or FireRocket, so that no launcher is in the
      // world to draw over the pixels being counted.
      TImageSprite* s = rocket ? static_cast<TImageSprite*>(new TRocket(&World())) : new TBomb(&World());
      s->X = 200;
      s->Y = 200;
      surface.Fill(blank);
      World().Draw();
      int32_t changed = 0;
      for (int32_t y = 200; y < 200 + s->Height; ++y)
        for (int32_t x = 200; x < 200 + s->Width; ++x) changed += surface.Pixel(x, y) != blank;
      // One changed pixel is enough to count as drawn, since parts of the picture may leave the
      // background as it was.
      EXPECT_EQ(changed > 0, !mapView) << rocket << " map " << mapView;
    }
  }
}
