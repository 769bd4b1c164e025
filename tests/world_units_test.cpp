// Non-fighter units: type set-up, the route script, movement and arrival,
// damage smoke, destruction and drawing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mission/KindCatalogue.h"
#include "support/World.h"
#include "world/Bullets.h"
#include "world/Effects.h"
#include "world/NoFighter.h"

using namespace sc;

namespace {

// Value-initialises the point first, so fields other than Action, X and Y are zero. The action
// numbers are written raw throughout; the tests show what they do: 0 starts the route again, 1
// drives to X/Y, 3 and 4 switch bombing on and off, 5 halts, 7 destroys the unit, and 2, 6 and 8
// send messages.
TRoutePoint Pt(uint8_t action, int32_t x = 0, int32_t y = 0) {
  TRoutePoint p{};
  p.Action = action;
  p.X = x;
  p.Y = y;
  return p;
}

// Shared by all tests here. Units are created with plain new on the fixture's world and get their
// type data only in the first Step, so a test must step once before it reads or overrides sizes,
// hit points or gun data.
class UnitTest : public sc::test::WorldFixture {
protected:
  // Fills in only what the set-up needs as input. The copy into Route is not bounds-checked, so a
  // route may hold at most RoutePointCount points; entries beyond the given ones keep what the
  // constructor left there.
  TnoFighter* Unit(uint8_t type, double x, double y, uint8_t side = 1, const std::vector<TRoutePoint>& route = {}) {
    auto* u = new TnoFighter(&World());
    u->TypeCode = type;
    u->X = x;
    u->Y = y;
    u->Side = side;
    for (size_t i = 0; i < route.size(); ++i) u->Route[i] = route[i];
    return u;
  }
  // Looks up the pointer without reading through it, so a test can also ask about a unit that has
  // already left the world.
  bool InWorld(const TSprite* s) { return World().IndexOf(s) >= 0; }
  template <class T>
  int32_t NewOnes() {
    // Sprites made during the last move pass have not moved yet.
    int32_t n = 0;
    // The cast also matches classes derived from T. Age is still 0 only until the sprite's own
    // first move, so a sprite is counted in one frame and not again in the next.
    for (int32_t i = 0; i < World().Count(); ++i)
      if (auto* s = dynamic_cast<T*>(World()[i])) n += s->Age == 0;
    return n;
  }
  // The position is rounded to whole pixels before the rectangle is built. Its right and bottom
  // edges are exclusive: at X 1000 with a width of 64, column 1063 is inside and 1064 is not.
  TRect Picture(const TnoFighter* u) {
    return Bounds(static_cast<int32_t>(Round(u->X)), static_cast<int32_t>(Round(u->Y)), u->Width, u->Height);
  }
};

}  // namespace

// --- set-up --------------------------------------------------------------------

TEST_F(UnitTest, EachTypeTakesItsRowAtTheFirstFrame) {
  struct Case {
    uint8_t type;
    const char* body;
    int32_t hp;
    // Kept as float because the checks below compare without a tolerance; 0.23 as a double is not
    // equal to 0.23f.
    float speed, turn;
    int32_t pause, burst;
    uint8_t gunType;
    int32_t guns, rounds, interval;
    bool faces;
    int32_t z;
    // Null for a type without a turret; tx and ty are then not checked.
    const char* turret;
    int32_t tx, ty;
  };
  const Case cases[] = {
      {0, "C47", 50, 0.23f, 1.0f, 0, -1, 1, 1, 500, 70, true, 10, nullptr, 0, 0},
      {2, "b17", 150, 0.25f, 0.6f, 4000, 2000, 1, 6, 1000, 120, true, 10, nullptr, 0, 0},
      {3, "b24", 180, 0.308085f, 0.6f, 4000, 1000, 1, 4, 1000, 150, true, 10, nullptr, 0, 0},
      {4, "donryu", 140, 0.28f, 0.6f, 3000, 1000, 2, 1, 2000, 60, true, 10, nullptr, 0, 0},
      {6, "b29", 200, 0.3735936f, 1.0f, 2000, 3000, 2, 2, 1000, 90, true, 10, nullptr, 0, 0},
      {10, "t34_dai", 200, 0.075f, 3, 4000, 500, 1, 1, 500, 70, true, 0, "t34_hou", 1, 0},
      {11, "37mm_dai", 100, 0, 3, 0, 500, 2, 1, 500, 100, false, 0, "37mm_hou", 1, -9},
      {12, "75mm_dai", 100, 0, 3, 0, -1, 2, 1, 500, 100, false, 0, "75mm_hou", -34, -31},
      {13, "m16_dai", 30, 0.08f, 3, 0, 500, 1, 4, 1000, 100, true, 0, "m16_hou", 56, 56},
      {14, "M3_dai", 150, 0.08f, 3, 4000, 500, 1, 1, 500, 70, true, 0, "M3_hou", 20, 20},
      {18, "m3ht", 30, 0.08f, 3, 2000, 1000, 1, 1, 500, 70, true, 0, nullptr, 0, 0},
      {20, "tractor", 30, 0.08f, 3, 2000, 150, 1, 1, 500, 70, true, 0, nullptr, 0, 0},
      {22, "AAGun", 50, 0, 0, 4000, 300, 1, 1, 500, 70, false, 0, nullptr, 0, 0},
      {24, "25pound", 50, 0, 0, 0, -1, 1, 1, 500, 70, true, 0, nullptr, 0, 0},
      {26, "Fuelcan", 1, 0, 0, 0, -1, 1, 1, 500, 70, false, 0, nullptr, 0, 0},
      {29, "factory", 500, 0, 0, 0, -1, 1, 1, 500, 70, false, 0, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    TnoFighter* u = Unit(c.type, 0, 0);
    // Set before the first Step, because that frame picks the body picture from it. A heading
    // other than 0 tells a chosen frame from the default one on sheets with enough directions.
    u->HeadingDeg = 200;
    Step();
    TPictureCollectionItem& body = form->ImageList.Items.Find(c.body);
    EXPECT_EQ(u->Image(), &body);
    EXPECT_EQ(u->Width, body.PatternWidth());
    EXPECT_EQ(u->Height, body.PatternHeight());
    EXPECT_EQ(u->AnimCount, body.PatternCount());
    EXPECT_EQ(u->AnimPos, AngleToFrame(body.PatternCount(), 200)) << "the body shows the initial heading";
    EXPECT_EQ(u->HitPoints, c.hp);
    EXPECT_EQ(u->MaxHitPoints, c.hp);
    EXPECT_EQ(u->BaseSpeed, c.speed);
    EXPECT_EQ(u->TurnDeg, c.turn);
    EXPECT_EQ(u->Throttle, 1.0f);
    EXPECT_EQ(u->PauseTime, c.pause);
    EXPECT_EQ(u->BurstTime, c.burst);
    // ASSERT rather than EXPECT, since the next lines read through the pointer. A failure here
    // leaves the whole test, so the remaining rows are not tried.
    ASSERT_NE(u->GunTable, nullptr);
    EXPECT_EQ(u->GunTable->GunType, c.gunType);
    EXPECT_EQ(u->GunTable->GunCount, c.guns);
    EXPECT_EQ(u->GunTable->Rounds[0], c.rounds);
    EXPECT_EQ(u->GunTable->Interval, c.interval);
    EXPECT_TRUE(u->SmokesWhenHit);
    EXPECT_EQ(u->FacesHeading, c.faces);
    EXPECT_EQ(u->Z(), c.z);
    if (c.turret) {
      TPictureCollectionItem& turret = form->ImageList.Items.Find(c.turret);
      EXPECT_EQ(u->Turret(), &turret);
      EXPECT_EQ(u->TurretFrames, turret.PatternCount());
      EXPECT_EQ(u->TurretOffsetX, c.tx);
      EXPECT_EQ(u->TurretOffsetY, c.ty);
    } else {
      EXPECT_EQ(u->Turret(), nullptr);
    }
  }
}

TEST_F(UnitTest, GunPointsAreDrawnOnTheBodyOrAtItsCentre) {
  TnoFighter* b17 = Unit(2, 0, 0);
  TnoFighter* aa = Unit(22, 0, 0);
  Step();
  // Muzzle takes the gun's index and a heading. The b17 has six guns, so 5 below is its last one.
  EXPECT_EQ(b17->GunTable->Muzzle(0, 0).x, 177);
  EXPECT_EQ(b17->GunTable->Muzzle(0, 0).y, 110);
  EXPECT_EQ(b17->GunTable->Muzzle(5, 0).x, 127);
  // The same point must come back for every heading, including one that is no multiple of 90. The
  // halves are integer divisions, as in the expected values.
  for (int32_t h : {0, 90, 181, 359}) {
    EXPECT_EQ(aa->GunTable->Muzzle(0, h).x, aa->Width / 2);
    EXPECT_EQ(aa->GunTable->Muzzle(0, h).y, aa->Height / 2);
  }
}

TEST_F(UnitTest, TypeCodeOutsideTheTableLeavesTheWorldQuietly) {
  TnoFighter* u = Unit(31, 0, 0);
  Step();
  EXPECT_FALSE(u->Visible) << "no hit points, so destroyed at once";
  EXPECT_EQ(form->Flight.Score, 0);
  // Destruction happened in the Step above; the unit then stays in the world, invisible, and
  // leaves it with the seventh further frame.
  Step(7);
  EXPECT_FALSE(InWorld(u));
}

// --- route script ----------------------------------------------------------------

TEST_F(UnitTest, RouteOfTwoPointsIsDrivenForEver) {
  // The closing action 0 sends the unit back to the first point. The two points are 300 pixels
  // apart on one line, so each leg is a drive in the opposite direction.
  const TRoutePoint a = Pt(1, 1300, 1032), b = Pt(1, 1000, 1032);
  TnoFighter* u = Unit(19, 1000, 1000, 1, {a, b, Pt(0)});
  std::vector<int32_t> arrivals;
  // Six arrivals make three rounds. The frame limit ends the loop if the unit gets stuck, and the
  // comparison of the list then fails instead of the test hanging.
  for (int32_t frame = 0; frame < 6000 && arrivals.size() < 6; ++frame) {
    int32_t before = u->ScriptState;
    Step();
    // State 11 is driving to a point and 12 is having reached it. Comparing the states before and
    // after the Step catches each arrival once, while RouteIndex still names the point just
    // reached.
    if (before == 11 && u->ScriptState == 12) {
      arrivals.push_back(u->RouteIndex);
      const TRoutePoint& p = u->Route[u->RouteIndex];
      EXPECT_TRUE(Picture(u).Contains(p.X, p.Y)) << "a ground unit arrives with the point under its picture";
    }
  }
  EXPECT_EQ(arrivals, (std::vector<int32_t>{0, 1, 0, 1, 0, 1}));
}

TEST_F(UnitTest, HaltFirstNeverMovesNorReadsOn) {
  // The points behind the halt are there as traps: action 1 would change X, and action 6 would set
  // the message checked at the end.
  TnoFighter* u = Unit(9, 500, 600, 1, {Pt(5), Pt(1, 3000, 600), Pt(6)});
  Step(400);
  EXPECT_EQ(u->X, 500);
  EXPECT_EQ(u->Y, 600);
  EXPECT_EQ(u->Throttle, 0.0f);
  EXPECT_EQ(u->RouteIndex, 0);
  EXPECT_EQ(u->ScriptState, 10);
  EXPECT_EQ(form->Flight.HqMessage, "");
}

TEST_F(UnitTest, RouteMessagesEndOrAnnounce) {
  struct Case {
    uint8_t action;
    const char* text;
    bool abort, success;
  };
  const Case cases[] = {
      {2, "司令部：敵部隊が目標地点に到達。作戦を中止せよ。", true, false},
      {6, "メッセージ", false, false},
      {8, "司令部：任務完了。ただちに帰還せよ。", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // Removes the unit of the previous row, so that what is seen below comes from this row's unit
    // alone.
    World().Clear();
    form->Flight.HqMessage.clear();
    // Starts away from 0, so the check for 0 shows that the message really reset its age.
    form->Flight.HqMessageAge = 999;
    form->Flight.AbortPending = form->Flight.SuccessPending = false;
    TnoFighter* u = Unit(19, 0, 0, 0, {Pt(c.action), Pt(5)});
    Step();
    EXPECT_EQ(form->Flight.HqMessage, "") << "the first frame only starts the route";
    Step();
    EXPECT_EQ(form->Flight.HqMessage, c.text);
    EXPECT_EQ(form->Flight.HqMessageAge, 0);
    EXPECT_EQ(form->Flight.AbortPending, c.abort);
    EXPECT_EQ(form->Flight.SuccessPending, c.success);
    // Each point takes two frames, one to act on it and one to step on. These two therefore move
    // to index 1 and read the halt there, which is why the throttle is 0.
    Step(2);
    EXPECT_EQ(u->RouteIndex, 1) << "the route goes on to the next point";
    EXPECT_EQ(u->Throttle, 0.0f);
  }
}

TEST_F(UnitTest, BombingIsSwitchedOnAndOffByTheRoute) {
  TnoFighter* u = Unit(2, 0, 0, 1, {Pt(3), Pt(4), Pt(5)});
  // One frame starts the route and the second reads action 3. The next two step on and read action
  // 4.
  Step(2);
  EXPECT_TRUE(u->Bombing);
  Step(2);
  EXPECT_FALSE(u->Bombing);
}

TEST_F(UnitTest, UnknownActionKeepsTheUnitOnItsPoint) {
  // Were the unknown action skipped, the message of the second point would appear.
  TnoFighter* u = Unit(19, 100, 100, 1, {Pt(9), Pt(6)});
  Step(200);
  EXPECT_EQ(u->RouteIndex, 0);
  EXPECT_EQ(u->ScriptState, 10);
  EXPECT_EQ(form->Flight.HqMessage, "");
}

TEST_F(UnitTest, PastTheLastPointTheUnitStaysForGood) {
  std::vector<TRoutePoint> route(RoutePointCount, Pt(6));
  TnoFighter* u = Unit(19, 100, 100, 1, route);
  // One frame to start, two per point.
  Step(1 + 2 * RoutePointCount);
  // The index comes to rest one past the last valid entry, so code that uses RouteIndex must not
  // assume that it names a point.
  EXPECT_EQ(u->RouteIndex, RoutePointCount);
  // The points of the route have set a message themselves. It is emptied so that one from a later
  // read would show.
  form->Flight.HqMessage.clear();
  Step(100);
  EXPECT_EQ(u->RouteIndex, RoutePointCount);
  EXPECT_EQ(u->ScriptState, 10);
  EXPECT_EQ(form->Flight.HqMessage, "") << "nothing beyond the route is read";
  EXPECT_EQ(u->X, 100);
}

TEST_F(UnitTest, DestructionByActionComesOneFrameAfterTheActionIsRead) {
  TnoFighter* scripted = Unit(19, 100, 100, 1, {Pt(7)});
  TnoFighter* shot = Unit(19, 300, 100, 1);
  // The first frame sets both units up and the second reads action 7, which only puts the state to
  // -1. The destruction itself follows in the third.
  Step(2);
  EXPECT_EQ(scripted->ScriptState, -1);
  EXPECT_TRUE(scripted->Visible) << "the action is read in this frame";
  shot->HitPoints = 0;
  Step();
  EXPECT_FALSE(scripted->Visible);
  EXPECT_FALSE(shot->Visible) << "no hit points: destroyed in the same frame's route step";
  // Both enemy lorries went in the same frame, at 100 points each.
  EXPECT_EQ(form->Flight.Score, 200);
}

// --- movement -------------------------------------------------------------------

TEST_F(UnitTest, AircraftArriveWithinFiftyPixelsGroundUnitsUnderThePicture) {
  struct Case {
    uint8_t type;
    int32_t gap;  // from the picture's right edge to the point
    bool arrivesAtFirstStep;
  };
  // A negative gap puts the point inside the picture. For the aircraft, 40 is within its 50 pixels
  // and 60 is still outside after one step; for the ground unit 40 is too far, and only the point
  // 10 pixels inside counts.
  const Case cases[] = {{0, 40, true}, {0, 60, false}, {19, 40, false}, {19, -10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " gap " << c.gap);
    World().Clear();
    TnoFighter* u = Unit(c.type, 1000, 1000);
    // The width and height used for the point exist only after this frame. The route may still be
    // written afterwards, as its first point is read in the next frame.
    Step();
    // Half the height down, so that only the horizontal gap decides about the arrival.
    TRoutePoint p = Pt(1, 1000 + u->Width + c.gap, 1000 + u->Height / 2);
    u->Route[0] = p;
    Step(2);  // read the point and start, then one movement step
    EXPECT_EQ(u->ScriptState, c.arrivesAtFirstStep ? 12 : 11);
    EXPECT_GT(u->X, 1000) << "it has moved";
  }
}

TEST_F(UnitTest, GroundUnitKeepsGoingUntilThePointIsUnderIt) {
  TnoFighter* u = Unit(19, 1000, 1000, 1, {Pt(1, 1200, 1032), Pt(5)});
  int32_t frames = 0;
  while (u->ScriptState != 12 && frames < 1000) {
    Step();
    ++frames;
  }
  ASSERT_EQ(u->ScriptState, 12);
  EXPECT_TRUE(Picture(u).Contains(1200, 1032));
  // With X + Width at 1201 the last column of the picture is 1200, so the unit stops at the first
  // position that covers the point.
  EXPECT_EQ(u->X, 1200 - u->Width + 1) << "the right edge lies outside the picture";
}

TEST_F(UnitTest, UnitWithoutSpeedNeverMoves) {
  TnoFighter* u = Unit(22, 700, 800, 1, {Pt(1, 3000, 3000), Pt(6)});
  Step(500);
  EXPECT_EQ(u->X, 700);
  EXPECT_EQ(u->Y, 800);
  // The move action has been read and stays in progress for good, so the message of the second
  // point is never reached.
  EXPECT_EQ(u->ScriptState, 11);
  EXPECT_EQ(form->Flight.HqMessage, "");
}

TEST_F(UnitTest, BodyShowsTheInitialHeadingUntilTheFirstMoveThenTheMotion) {
  TnoFighter* u = Unit(9, 1000, 1000, 1, {Pt(1, 2000, 1500)});
  u->HeadingDeg = 270;
  // Set-up and reading the point, with no movement yet; the picture still comes from HeadingDeg.
  Step(2);
  EXPECT_EQ(u->AnimPos, AngleToFrame(u->AnimCount, 270));
  Step();
  // Motion starts at 0 whatever HeadingDeg says. The point lies 500 down and 1000 across, about 27
  // degrees clockwise from east, so one frame's turn gives a small positive angle and not one near
  // 270.
  EXPECT_GT(u->Motion.HeadingDeg, 0) << "it sets out east and turns toward the point";
  EXPECT_LT(u->Motion.HeadingDeg, 4);
  EXPECT_EQ(u->AnimPos, AngleToFrame(u->AnimCount, u->Motion.HeadingDeg));
  EXPECT_NE(u->AnimPos, AngleToFrame(u->AnimCount, 270));
}

TEST_F(UnitTest, GunWithoutSpeedOnAMoveTurnsItsPictureToItsTarget) {
  TnoFighter* gun = Unit(24, 1000, 1000, 1, {Pt(1, 5000, 1000)});
  TnoFighter* target = Unit(19, 1000, 1600, 0);
  target->Moved = false;
  Step();
  int32_t initial = static_cast<int32_t>(gun->AnimPos);
  gun->Target = target;
  // The first of these frames reads the move action and the second carries it out. Having no
  // speed, the gun stays at X 1000, but the step still turns its picture.
  Step(2);
  TPoint t = CentreOf(*target);
  // Worked out from the centres of gun and target. The target is below the gun while the gun's
  // picture began at heading 0, so the frame has to change.
  int32_t expected = AngleToFrame(gun->AnimCount, AngleBetween(gun->CentreX, gun->CentreY, t.x, t.y));
  EXPECT_EQ(gun->AnimPos, expected);
  EXPECT_NE(expected, initial);
  EXPECT_EQ(gun->X, 1000);
}

// --- damage smoke -----------------------------------------------------------------

TEST_F(UnitTest, SmokeAtOneThirdOfHitPointsEveryThirdFrame) {
  struct Case {
    uint8_t type;
    int32_t hp;
    std::vector<int32_t> puffFrames;
    int32_t z;
  };
  const Case cases[] = {
      {20, 10, {3, 6, 9, 12, 15}, 1},  // 30 div 3
      {20, 11, {}, 1},
      {0, 16, {3, 6, 9, 12, 15}, 9},  // 50 div 3; an aircraft's smoke lies just beneath it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " at " << c.hp);
    World().Clear();
    TnoFighter* u = Unit(c.type, 400, 400);
    Step();
    u->HitPoints = c.hp;
    std::vector<int32_t> puffs;
    // Starts at 2 because the Step above was frame 1, which keeps these numbers equal to the
    // unit's own frame count.
    for (int32_t frame = 2; frame <= 16; ++frame) {
      Step();
      int32_t fresh = NewOnes<TSmoke>();
      if (fresh == 0) continue;
      puffs.push_back(frame);
      EXPECT_EQ(fresh, 1);
      for (int32_t i = 0; i < World().Count(); ++i) {
        auto* s = dynamic_cast<TSmoke*>(World()[i]);
        if (!s || s->Age != 0) continue;
        EXPECT_EQ(s->Z(), c.z);
        // Both halves are integer divisions and must stay so; with an odd width a floating half
        // would move the expected value by half a pixel.
        EXPECT_EQ(s->X, u->X + u->Width / 2 - s->Width / 2) << "from the unit's centre";
        // The unit heads east at 0, so backwards is 180, with a spread of up to 10 degrees to
        // either side.
        EXPECT_GE(s->DriftHeadingDeg, 170) << "roughly backwards";
        EXPECT_LT(s->DriftHeadingDeg, 190);
        // The suffix matters where long double is wider than double: 0.1 and 0.1L are then
        // different values and the exact comparison would fail.
        EXPECT_EQ(s->Motion.Speed, 0.1L);
      }
    }
    EXPECT_EQ(puffs, c.puffFrames);
  }
}

// --- destruction -------------------------------------------------------------------

TEST_F(UnitTest, DestructionScoresByTheUnitsSide) {
  struct Case {
    uint8_t type, side;
    bool byAction;
    int32_t before, after;
  };
  // The starting scores separate adding from setting. 7 becomes 5007, 250 becomes 150, and 50 less
  // 100 stops at 0.
  const Case cases[] = {
      {19, 0, false, 50, 0},     // a player's lorry costs 100, never below 0
      {19, 0, true, 250, 150},   // the same by the route's action
      {29, 1, false, 0, 5000},   // an enemy factory
      {29, 1, true, 7, 5007},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.type) << " side " << int(c.side) << (c.byAction ? " action" : " hit"));
    World().Clear();
    form->Flight.Score = c.before;
    TnoFighter* u = Unit(c.type, 100, 100, c.side);
    if (c.byAction) u->Route[0] = Pt(7);
    Step();
    // Below zero on purpose: a hit may take more than is left, and the unit must be destroyed just
    // as at exactly 0.
    if (!c.byAction) u->HitPoints = -3;
    // Enough for both ways, as the action needs one frame to be read and another to take effect.
    // The frames after that also show that the score is changed only once.
    Step(3);
    EXPECT_FALSE(u->Visible);
    EXPECT_EQ(form->Flight.Score, c.after);
  }
}

TEST_F(UnitTest, DestroyedUnitBreaksUpAndIsCountedOutInSevenFrames) {
  TnoFighter* u = Unit(28, 210, 130);
  Step();
  u->HitPoints = 0;
  Step();
  ASSERT_FALSE(u->Visible);
  TPictureCollectionItem& debris = form->ImageList.Items.Find("oiltank_JIB");
  // With a single piece, the count below could not tell one piece per picture from one piece per
  // unit.
  ASSERT_GT(debris.PatternCount(), 1);
  // The debris sheet gives one flying piece for each of its pictures, all made in the frame of the
  // destruction.
  EXPECT_EQ(CountOf<TJIB>(), debris.PatternCount());
  EXPECT_EQ(CountOf<TExplosion>(), 0) << "no explosion and no wreck";
  // Gathered over all pieces, since the order of sprites in the world is not relied on. It must be
  // looked at before another Step moves the pieces.
  bool cornerPiece = false;
  for (int32_t i = 0; i < World().Count(); ++i)
    if (auto* j = dynamic_cast<TJIB*>(World()[i])) cornerPiece |= j->X == 210 && j->Y == 130 && j->AnimPos == 0;
  EXPECT_TRUE(cornerPiece) << "the first piece starts where the picture's corner was";
  // The invisible unit is kept for these frames with its gun table still in place. DeathFrames
  // starts counting in the frame after the destruction.
  for (int32_t k = 1; k <= 6; ++k) {
    Step();
    ASSERT_TRUE(InWorld(u)) << "after " << k;
    EXPECT_EQ(u->DeathFrames, k);
    EXPECT_NE(u->GunTable, nullptr);
  }
  Step();
  EXPECT_FALSE(InWorld(u)) << "removed after the seventh Advance";
}

TEST_F(UnitTest, DestructionSoundDependsOnHeight) {
  if (!form->DXSound.Initialize()) GTEST_SKIP() << "no audio device";
  struct Case {
    uint8_t type;
    double x;
    const char* played;  // nullptr: off the screen, nothing sounds
  };
  // The lorry is drawn at height 0 and the C47 at 10, which decides between the two sounds. The
  // last row repeats the lorry far to the right of the 640-pixel screen.
  const Case cases[] = {{19, 100, "destroyed"}, {0, 100, "Explosion"}, {19, 5000, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    World().Clear();
    // A sound from the previous row may still be playing and would be taken for this row's.
    for (const char* name : {"destroyed", "Explosion"}) form->DXWaveList.Find(name).Stop();
    TnoFighter* u = Unit(c.type, c.x, 100);
    Step();
    u->HitPoints = 0;
    Step();
    for (const char* name : {"destroyed", "Explosion"}) {
      // Both names are checked in each row, so the wrong sound fails as well as a missing one. The
      // null test has to come first, because strcmp must not get a null pointer.
      bool expected = c.played && std::strcmp(c.played, name) == 0;
      EXPECT_EQ(!form->DXWaveList.Find(name).PlayingChannels().empty(), expected) << name;
    }
  }
}

// --- collisions and the developer view ----------------------------------------------

TEST_F(UnitTest, PlayersUnitTakesOneEnemyRoundPerFrameWithoutFlashOrScore) {
  TnoFighter* u = Unit(30, 400, 400, 0);
  Step();
  form->Flight.Score = 77;
  // Makes an enemy round lying 20 pixels inside the unit's picture. It reads the unit's position
  // when called and takes 10 hit points when it strikes.
  auto round = [&] {
    auto* t = new TTama(&World());
    t->X = u->X + 20;
    t->Y = u->Y + 20;
    t->Side = 1;
    t->BulletKind = bkAimed;
    t->LoadGun(2);
    return t;
  };
  // Both lie on the same spot, so only the limit of one round per frame can keep the second from
  // striking at once.
  TTama* first = round();
  TTama* second = round();
  Step();
  EXPECT_EQ(u->HitPoints, 40);
  EXPECT_EQ(form->Flight.Score, 77);
  EXPECT_EQ(CountOf<TExplosion>(), 0) << "a unit shows no hit flash";
  EXPECT_FALSE(InWorld(first));
  EXPECT_TRUE(InWorld(second)) << "the second round waits for the next frame";
  Step();
  EXPECT_EQ(u->HitPoints, 30);
  EXPECT_FALSE(InWorld(second));
}

// The same round in the same place costs a unit of side 0 ten points in the test above; here unit
// and round are both of side 1 and the hit points stay at 50.
TEST_F(UnitTest, EnemyUnitsDoNotLookForRounds) {
  TnoFighter* u = Unit(30, 400, 400, 1);
  Step();
  auto* t = new TTama(&World());
  t->X = u->X + 20;
  t->Y = u->Y + 20;
  t->Side = 1;
  t->BulletKind = bkAimed;
  t->LoadGun(2);
  Step();
  EXPECT_EQ(u->HitPoints, 50);
}

TEST_F(UnitTest, DeveloperViewFreezesUnits) {
  TnoFighter* u = Unit(19, 400, 400, 0, {Pt(1, 1000, 400)});
  // Lets the lorry get under way first, so that a standstill afterwards is due to the view and not
  // to the route.
  Step(5);
  double x = u->X;
  int32_t age = u->Age;
  form->Flight.DebugView = true;
  auto* t = new TTama(&World());
  t->X = u->X + 20;
  t->Y = u->Y + 20;
  t->Side = 1;
  t->BulletKind = bkAimed;
  // Keeps the round on the unit through the ten frozen frames, so it is still there to strike once
  // the view is switched off.
  t->LaunchSpeed = 0;
  t->LoadGun(2);
  Step(10);
  EXPECT_EQ(u->X, x);
  EXPECT_EQ(u->Age, age);
  EXPECT_EQ(u->HitPoints, 10) << "and they do not collide";
  form->Flight.DebugView = false;
  // In this one frame the unit both drives on and loses its last 10 hit points to the waiting
  // round.
  Step();
  EXPECT_GT(u->X, x);
  EXPECT_EQ(u->HitPoints, 0);
}

// --- drawing ------------------------------------------------------------------------

namespace {

// Checks drawing pixel by pixel: the expected picture is put together by hand on a surface of its
// own and compared with what the world draws on the screen surface.
class UnitRenderTest : public UnitTest {
protected:
  TSurface& Screen() { return form->DXDraw.Surface(); }
  // The same size as the area compared and filled with the same 0 as the screen, so untouched
  // pixels are equal on both.
  std::unique_ptr<TSurface> Expected() {
    auto s = form->DXDraw.CreateSurface(640, 480);
    s->Fill(0);
    return s;
  }
  // Clears first, because the tests draw several times and remains of the previous picture would
  // count as differences.
  void DrawWorld() {
    Screen().Fill(0);
    World().Draw();
  }
  // Returns the number of unequal pixels: 0 means identical pictures, and anything above 0 means
  // that something else was drawn.
  int32_t Differences(const TSurface& expected) {
    int32_t n = 0;
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x) n += Screen().Pixel(x, y) != expected.Pixel(x, y);
    return n;
  }
};

}  // namespace

TEST_F(UnitRenderTest, TurretFollowsTheTargetOrTheHeading) {
  TnoFighter* tank = Unit(10, 100, 120);
  TnoFighter* target = Unit(19, 150, 2000, 0);  // off the screen, below
  target->Moved = false;
  Step();
  TPictureCollectionItem& body = form->ImageList.Items.Find("t34_dai");
  TPictureCollectionItem& turret = form->ImageList.Items.Find("t34_hou");
  // Body first and turret on top, as the order decides which pixels remain. The turret's X is the
  // body's 100 plus its offset of 1. A negative frame leaves the turret out.
  auto drawn = [&](int32_t turretFrame) {
    auto e = Expected();
    body.Draw(*e, 100, 120, static_cast<int32_t>(tank->AnimPos));
    if (turretFrame >= 0) turret.Draw(*e, 101, 120, turretFrame);
    return e;
  };

  DrawWorld();
  EXPECT_EQ(Differences(*drawn(AngleToFrame(turret.PatternCount(), 0))), 0) << "along the heading, east";

  tank->Target = target;
  TPoint t = CentreOf(*target);
  int32_t toward = AngleToFrame(turret.PatternCount(), AngleBetween(tank->CentreX, tank->CentreY, t.x, t.y));
  // Frame 0 is what the first picture showed for east, so without a different frame here the next
  // comparison would prove nothing.
  ASSERT_NE(toward, 0);
  EXPECT_EQ(tank->TurretFrame(), toward);
  DrawWorld();
  EXPECT_EQ(Differences(*drawn(toward)), 0) << "toward the target";

  // Set by hand and drawn without a Step, so the unit is caught while it is marked for destruction
  // but still visible.
  tank->ScriptState = -1;
  DrawWorld();
  EXPECT_EQ(Differences(*drawn(-1)), 0) << "a unit being destroyed shows no turret";
}

TEST_F(UnitRenderTest, MapViewDrawsNoUnit) {
  Unit(29, 50, 50);
  Step();
  DrawWorld();
  // Shows that the factory is drawn in the normal view; otherwise the empty picture in the map
  // view would mean nothing.
  EXPECT_GT(Differences(*Expected()), 0);
  form->Flight.MapView = true;
  DrawWorld();
  EXPECT_EQ(Differences(*Expected()), 0);
}
