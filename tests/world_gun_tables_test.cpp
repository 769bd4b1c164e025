// Muzzle and formation tables turned to every heading.
#include <gtest/gtest.h>

#include "platform/Numbers.h"
#include "support/World.h"
#include "world/Fighter.h"
#include "world/GunTables.h"

using namespace sc;

// Checks the gun and formation tables against hand-worked numbers. The gun tests build a table
// directly and step ShouldFire in frames of 16 ms. The formation tests need a world, since the
// table hangs off a live leader: wingmen Join to take slots, then Update places them and frees the
// slots of those lost. Both kinds of table turn with a heading in degrees, 0 facing east and 90
// south on a y-down screen.
TEST(GunTable, MuzzleTurnsClockwiseAboutTheImageCentre) {
  RandSeed = 1;
  TFrontGunPosClass gun(1, 70, 100, 2, 500, {{54, 26}, {50, 50}});
  struct Case { int32_t h; TPoint p; };
  // With size 100 the centre is (50, 50), so the first muzzle is offset (4, -24). A quarter turn
  // maps (x, y) to (-y, x), giving (24, 4), hence (74, 54) at 90.
  for (Case c : {Case{0, {54, 26}}, {90, {74, 54}}, {180, {46, 74}}, {270, {26, 46}}}) {
    EXPECT_EQ(gun.Muzzle(0, c.h).x, c.p.x) << c.h;
    EXPECT_EQ(gun.Muzzle(0, c.h).y, c.p.y) << c.h;
  }
  for (int32_t h : {0, 45, 359}) {
    EXPECT_EQ(gun.Muzzle(1, h).x, 50) << "a muzzle at the centre stays there";
    EXPECT_EQ(gun.Muzzle(1, h).y, 50);
  }
  EXPECT_EQ(gun.GunCount, 2);
  EXPECT_EQ(gun.GunType, 1);
  for (int32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(gun.Rounds[k], 500);
    EXPECT_EQ(gun.GunTimers[k] % 10, 0) << "random phase in steps of 10 ms";
    EXPECT_LT(gun.GunTimers[k], 70);
  }
}

TEST(GunTable, FiresEveryIntervalDivSixteenPlusTwoFrames) {
  struct Case { int32_t interval, frames; };
  // For 70 ms: 70 div 16 is 4, plus 2 makes 6 frames.
  for (Case c : {Case{70, 6}, {100, 8}, {120, 9}, {150, 11}}) {
    TFrontGunPosClass gun(0, c.interval, 100, 1, 1000, {{60, 50}});
    std::vector<int32_t> shots;
    for (int32_t frame = 0; frame < 60; ++frame)
      if (gun.ShouldFire(0, 16)) shots.push_back(frame);
    // Three shots guarantee two gaps to compare. Only gaps are checked, because the random phase
    // shifts the first shot.
    ASSERT_GE(shots.size(), 3u) << c.interval;
    for (size_t i = 1; i < shots.size(); ++i) EXPECT_EQ(shots[i] - shots[i - 1], c.frames) << c.interval;
  }
}

TEST(GunTable, RoundsRunOutAndShortIntervalsStartInPhase) {
  TFrontGunPosClass one(0, 5, 100, 1, 1, {{60, 50}});
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(one.GunTimers[k], 0) << "Random(0) counts as 0";
  int32_t fired = 0;
  for (int32_t frame = 0; frame < 100; ++frame) fired += one.ShouldFire(0, 16);
  EXPECT_EQ(fired, 1);
  // 100 frames add up to about 1600 ms and the one shot falls early, so 1000 leaves a margin.
  EXPECT_GT(one.GunTimers[0], 1000) << "an empty gun's timer keeps growing";
  TFrontGunPosClass none(0, 5, 100, 1, 0, {{60, 50}});
  for (int32_t frame = 0; frame < 100; ++frame) EXPECT_FALSE(none.ShouldFire(0, 16));
}

namespace {
class FormationTest : public sc::test::WorldFixture {};
}  // namespace

TEST_F(FormationTest, FighterSlotsFormALineAbreastBehindTheLeader) {
  TFighter& leader = *new TFighter(&World());  // the engine owns its sprites
  struct Case { int32_t slot; TPoint east, south, west; };
  for (Case c : {Case{0, {-300, -300}, {300, -300}, {300, 300}}, Case{1, {-299, 202}, {-202, -299}, {299, -202}},
                 Case{2, {-303, -197}, {197, -303}, {303, 197}}, Case{3, {-299, 103}, {-103, -299}, {299, -103}},
                 Case{4, {-301, -98}, {98, -301}, {301, 98}}, Case{5, {-300, 0}, {0, -300}, {300, 0}}}) {
    // Rows are indexed by whole degrees, and the stored points carry a bias of 300, taken off
    // below.
    const auto& row = (*leader.Formation->Slots)[c.slot];
    EXPECT_EQ(row[0].x - 300, c.east.x) << c.slot;
    EXPECT_EQ(row[0].y - 300, c.east.y) << c.slot;
    EXPECT_EQ(row[90].x - 300, c.south.x) << c.slot;
    EXPECT_EQ(row[90].y - 300, c.south.y) << c.slot;
    EXPECT_EQ(row[180].x - 300, c.west.x) << c.slot;
    EXPECT_EQ(row[180].y - 300, c.west.y) << c.slot;
  }
}

TEST_F(FormationTest, JoinTakesFreeSlotsAndUpdatePlacesAndDropsMembers) {
  TFighter& leader = *new TFighter(&World());
  leader.X = 1000.4;
  // The fractions differ on purpose: 1000.4 must become 1000 and 2000.6 must become 2001, so
  // truncation would fail.
  leader.Y = 2000.6;
  std::vector<TFighter*> wing;
  for (int i = 0; i < 7; ++i) wing.push_back(new TFighter(&World()));
  TFormationPosClass& f = *leader.Formation;
  for (TFighter* w : wing) f.Join(w);
  f.Join(wing[0]);
  for (int s = 0; s < 6; ++s) EXPECT_EQ(f.Members[s], wing[s]) << "first come, first slot; the seventh finds none";

  // The leader's throttle goes only to a member in formation flight.
  form->Flight.WingmenFollow = true;
  // Only this wingman gets state 11; wing[4] keeps its initial state as the control.
  wing[3]->State = 11;
  f.Update(&leader, 0, 0.8f);
  EXPECT_EQ(wing[0]->FormationPoint.x, 1000 - 300);
  EXPECT_EQ(wing[0]->FormationPoint.y, 2001 - 300);
  EXPECT_EQ(wing[5]->FormationPoint.x, 1000 - 300);
  EXPECT_EQ(wing[5]->FormationPoint.y, 2001);
  EXPECT_FLOAT_EQ(wing[3]->Throttle, 0.8f);
  EXPECT_FLOAT_EQ(wing[4]->Throttle, 0.0f) << "not following: its own throttle";

  wing[2]->Visible = false;
  // Clearing Visible alone frees nothing; this Update empties the slot, so it must run before the
  // next Join.
  f.Update(&leader, 90, 0.8f);
  EXPECT_EQ(f.Members[2], nullptr) << "a member shot down loses its slot";
  f.Join(wing[6]);
  EXPECT_EQ(f.Members[2], wing[6]);
}
