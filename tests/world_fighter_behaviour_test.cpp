// How the computer flies fighters: routes, engagement, pursuit, the decision to
// fire, formation flight and the wingmen's bombing; and a whole dogfight.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <map>
#include <set>
#include <numbers>
#include <vector>

#include "platform/Numbers.h"
#include "support/World.h"
#include "world/BombsAndRockets.h"
#include "world/Bullets.h"
#include "world/CameraAndTerrain.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"

using namespace sc;

namespace {

constexpr uint8_t Fly = 1;

// The tests drive aircraft by writing their fields between frames. Make leaves set-up to the first
// frame, so a test steps once before it reads hit points or overrides a state. Parked does the
// set-up at once, and a test then calls its scan by hand.
class FighterBehaviourTest : public sc::test::WorldFixture {
protected:
  // Three bombs is the figure the bombing test counts down from, so changing it here breaks that
  // test's final sum.
  FighterBehaviourTest() {
    form->Flight.Loadout.GunRounds = 1000;
    form->Flight.Loadout.Bombs = 3;
  }
  // The route is copied from index 0 on and the remaining entries stay as the constructor left
  // them. A route may hold at most RoutePointCount points, since the loop writes straight into
  // f->Route.
  TFighter* Make(int32_t type, uint8_t side, double x, double y, std::vector<TRoutePoint> route = {}) {
    auto* f = new TFighter(&World());
    f->TypeCode = static_cast<uint8_t>(type);
    f->Side = side;
    f->X = x;
    f->Y = y;
    for (size_t i = 0; i < route.size(); ++i) f->Route[i] = route[i];
    return f;
  }
  // Being the player takes more than side 0: enrolment, the formation and the camera work through
  // the context, so the fighter is entered there as player and camera target before the first
  // frame.
  TFighter* Player(double x, double y, int32_t heading = 0) {
    TFighter* f = Make(15, 0, x, y);
    f->PlayerHeading = heading;
    f->Throttle = 1.0f;
    Game().PlayerFighter = f;
    Game().CameraTarget = f;
    Game().Camera = new TCameraPos(&World());
    Game().InFlight = true;
    return f;
  }
  // An aircraft set up but not moved by the frames: a fixed mark to fly against.
  TFighter* Parked(int32_t type, uint8_t side, double x, double y) {
    TFighter* f = Make(type, side, x, y);
    // Set-up is called by hand because an aircraft with Moved off does not go through its own
    // advance. Its size and hit points are then there for a scan made before any frame has run.
    f->SetUpFighterType();
    f->TypeReady = true;
    f->Moved = false;
    return f;
  }
  // Holds the aircraft where it is while it runs a given state.
  static void Hover(TFighter* f, int32_t state) {
    f->State = state;
    // The motion is armed and then launched toward the aircraft's own rounded position, so the
    // code of the state runs each frame while the place stays put.
    ArmMotion(f->Motion, 0, f->X, f->Y, mmHoming, 0);
    LaunchMotion(f->Motion, static_cast<int32_t>(Round(f->X)), static_cast<int32_t>(Round(f->Y)), 0, 0, f->Motion);
  }
  int32_t ShotsOf(const TSprite* owner) {
    int32_t n = 0;
    // Counts the rounds in the world at this moment, not those fired so far. Probes are TTama
    // objects with the same owner, so the kind has to be checked or a mere probe would pass for a
    // shot.
    for (int32_t i = 0; i < World().Count(); ++i)
      if (auto* t = dynamic_cast<TTama*>(World()[i]); t && t->Owner == owner && t->BulletKind == bkGunShot) ++n;
    return n;
  }
  static TRoutePoint Point(uint8_t action, int32_t x = 0, int32_t y = 0) { return {action, {}, x, y}; }
};

}  // namespace

// --- routes ------------------------------------------------------------------------

TEST_F(FighterBehaviourTest, TwoPointRouteIsFlownAsALoop) {
  TFighter* f = Make(3, 1, 0, 0, {Point(Fly, 1500, 0), Point(Fly, 1500, 1500)});
  std::vector<int32_t> reached;
  // State 12 is sampled after each frame, so it must last a single frame per arrival: a second one
  // would enter the same index twice and give 0, 0, 1. The frame limit ends the loop if the
  // aircraft stops arriving.
  for (int32_t frame = 0; frame < 6000 && reached.size() < 5; ++frame) {
    Step();
    if (f->State == 12) reached.push_back(f->RouteIndex);
  }
  EXPECT_EQ(reached, (std::vector<int32_t>{0, 1, 0, 1, 0}));
  EXPECT_FLOAT_EQ(f->Throttle, 0.7f);
}

TEST_F(FighterBehaviourTest, FirstLegArmsAHomingPathAndTurnsFromEast) {
  TFighter* f = Make(3, 1, 1000, 1000, {Point(Fly, 1000, 5000)});
  // Two frames bring a new aircraft onto its leg, armed but not yet turned, which is why the
  // heading is still 0 below. The third frame makes the first turn and move.
  Step(2);
  ASSERT_EQ(f->State, 11);
  EXPECT_FLOAT_EQ(f->Throttle, 0.7f);
  // The comparison is exact, so the factor has to be the float 0.7f widened to long double; a
  // plain 0.7 differs in the low digits and would fail.
  EXPECT_EQ(f->Motion.Speed, static_cast<long double>(f->BaseSpeed) * 0.7f);
  EXPECT_EQ(f->Motion.Mode, mmHoming);
  EXPECT_EQ(f->Motion.Spread, 30);
  EXPECT_EQ(f->Motion.TurnRate, f->TurnDeg * std::numbers::pi_v<long double> / 180);
  EXPECT_EQ(f->Motion.Heading, 0);
  Step();
  EXPECT_EQ(f->Motion.Heading, f->Motion.TurnRate) << "one turn step clockwise, toward the point to the south";
  // One frame is 16 ms, and the step is taken along the heading already turned in that frame. With
  // the old heading the cosine would be 1 and the aircraft would go slightly farther east.
  EXPECT_EQ(f->X, 1000 + Round(16 * f->Motion.Speed * std::cos(f->Motion.Heading)));
}

TEST_F(FighterBehaviourTest, EmptyRouteStandsStillAndFiresEastAtTheSideAhead) {
  TFighter* enemy = Make(3, 1, 1000, 1000);
  // Facing west is a matter of drawing here: without a route the probes still leave at heading 0,
  // so the aircraft to the east is hit and the one equally far to the west is not.
  enemy->HeadingDeg = 180;
  TFighter* east = Make(16, 0, 1300, 1000);
  TFighter* west = Make(16, 0, 700, 1000);
  Step();
  int32_t hp = east->HitPoints;
  bool probedEast = false;
  for (int32_t frame = 0; frame < 300; ++frame) {
    Step();
    // The whole world is searched after every frame and the finding is kept, since a probe need
    // not still be there when the loop ends.
    for (int32_t i = 0; i < World().Count(); ++i)
      if (auto* t = dynamic_cast<TTama*>(World()[i]); t && t->Owner == enemy && t->BulletKind == bkProbe)
        probedEast |= t->LaunchHeading == 0;
  }
  EXPECT_EQ(enemy->X, 1000);
  EXPECT_EQ(enemy->Y, 1000);
  EXPECT_EQ(enemy->State, 10);
  EXPECT_EQ(enemy->AnimPos, AngleToFrame(enemy->AnimCount, 180)) << "drawn as its entry faces";
  EXPECT_TRUE(probedEast);
  EXPECT_LT(east->HitPoints, hp);
  EXPECT_EQ(west->HitPoints, hp);
}

TEST_F(FighterBehaviourTest, ArrivalCountsWhenCornersMeetTheHundredPixelSquare) {
  // Offsets of the aircraft's top-left corner from the point; a P40 is 83 px square.
  struct Case { int32_t dx, dy; bool reached; };
  // The square reaches 50 px each way from the point. At -133 the right edge lies at -133 + 83 =
  // -50, just on its border, and counts; at -134 it lies at -51 and misses. On the other side the
  // left edge counts at 50 and misses at 51.
  for (Case c : {Case{-133, -133, true}, {-134, -133, false}, {-40, -40, true}, {49, 49, true}, {50, 0, true},
                 {51, 0, false}, {0, 200, false}}) {
    World().Clear();
    TFighter* f = Make(3, 1, 5000 + c.dx, 5000 + c.dy, {Point(Fly, 5000, 5000)});
    f->SetUpFighterType();
    f->TypeReady = true;
    // The offsets in the table are worked out for this width, so another size must stop the test
    // here and not show up as wrong arrivals.
    ASSERT_EQ(f->Width, 83);
    Hover(f, 11);
    Step();
    EXPECT_EQ(f->State, c.reached ? 12 : 11) << c.dx << "," << c.dy;
  }
}

TEST_F(FighterBehaviourTest, RouteActionsWithoutFlight) {
  struct Case { uint8_t action; int32_t stateAfter; const char* message; bool abort; };
  // Actions 2 and 6 are carried out where the aircraft stands and pass to state 12; 2 also calls
  // off the mission. The others listed leave it waiting in state 10 on the same point.
  for (Case c : {Case{2, 12, "司令部：敵部隊が目標地点に到達。作戦を中止せよ。", true}, {6, 12, "メッセージ", false},
                 {3, 10, "", false}, {4, 10, "", false}, {5, 10, "", false}, {8, 10, "", false},
                 {255, 10, "", false}}) {
    World().Clear();
    // Message and abort flag live in the flight, not in the world, so clearing the world does not
    // reset them and one case could otherwise satisfy the next.
    form->Flight.HqMessage.clear();
    form->Flight.HqMessageAge = 777;
    form->Flight.AbortPending = false;
    // Far from everything: an enemy that reaches its objective loses the mission wherever it is.
    TFighter* f = Make(3, 1, 40000, 40000, {Point(c.action, 100, 100), Point(0)});
    Step(2);
    EXPECT_EQ(f->State, c.stateAfter) << int(c.action);
    EXPECT_EQ(form->Flight.HqMessage, c.message) << int(c.action);
    EXPECT_EQ(form->Flight.AbortPending, c.abort) << int(c.action);
    Step(20);
    EXPECT_EQ(f->X, 40000) << int(c.action);
    EXPECT_EQ(f->Y, 40000);
    if (c.stateAfter == 10) {
      EXPECT_EQ(f->RouteIndex, 0);
    }
  }
}

TEST_F(FighterBehaviourTest, ActionSevenDestroysTheAircraftInTheSameFrame) {
  struct Case { uint8_t side; int32_t score; };
  // The P40 counts for 360 points: 1000 + 360 = 1360 when the enemy loses it, 1000 - 360 = 640
  // when side 0 does.
  for (Case c : {Case{1, 1360}, {0, 640}}) {
    World().Clear();
    form->Flight.Score = 1000;
    TFighter* f = Make(3, c.side, 3000, 3000, {Point(7)});
    Step();
    EXPECT_TRUE(f->Visible);
    Step();
    EXPECT_EQ(f->State, -1);
    EXPECT_FALSE(f->Visible);
    EXPECT_EQ(form->Flight.Score, c.score);
    // The aircraft goes down in the second frame but stays in the list, unseen, for six more. The
    // seventh removes it, and from then on f must not be read.
    Step(6);
    EXPECT_EQ(CountOf<TFighter>(), 1);
    Step();
    EXPECT_EQ(CountOf<TFighter>(), 0);
  }
}

TEST_F(FighterBehaviourTest, AfterTheLastRoutePointNothingMoreHappens) {
  std::vector<TRoutePoint> route(RoutePointCount, Point(6));
  TFighter* f = Make(3, 1, 3000, 3000, route);
  // One frame goes to set-up and two to each point, one to carry out the action and one to move
  // on, which makes 2 * RoutePointCount + 1. The index then rests one past the last entry and must
  // stay there.
  Step(2 * RoutePointCount + 1);
  EXPECT_EQ(f->RouteIndex, RoutePointCount);
  Step(50);
  EXPECT_EQ(f->RouteIndex, RoutePointCount);
  EXPECT_EQ(f->State, 10);
  EXPECT_EQ(f->X, 3000);
}

// --- engagement --------------------------------------------------------------------------

TEST_F(FighterBehaviourTest, EngagementScanPullsOnlyAircraftFlyingALeg) {
  struct Case { int32_t state; bool engages; double dx; bool pulled; };
  // The first rows vary the enemy's state and its will to engage, the last two the distance: it is
  // pulled at 1078 px and no longer at 1079, so the limit itself is outside.
  for (Case c : {Case{11, true, 500, true}, {0, true, 500, false}, {10, true, 500, false}, {12, true, 500, false},
                 {20, true, 500, false}, {21, true, 500, false}, {11, false, 500, false},
                 {11, true, 79 + 1000 - 1, true}, {11, true, 79 + 1000, false}}) {
    World().Clear();
    TFighter* scout = Parked(15, 0, 10000, 10000);
    scout->State = 10;
    TFighter* enemy = Parked(3, 1, 10000 + c.dx, 10000);
    enemy->State = c.state;
    enemy->EngagesFighters = c.engages;
    scout->EngagementScan();
    EXPECT_EQ(enemy->State, c.pulled ? 20 : c.state) << c.state << " at " << c.dx;
    EXPECT_EQ(enemy->Target, c.pulled ? scout : nullptr);
    EXPECT_EQ(scout->State, 10) << "a scout standing without a route keeps to itself";
    EXPECT_EQ(scout->Target, nullptr);
  }
}

TEST_F(FighterBehaviourTest, ScoutOnALegTakesTheFirstEnemyItFindsAndWakesUnits) {
  TFighter* scout = Parked(15, 0, 10000, 10000);
  scout->State = 11;
  // Creation order decides, not distance or state: this one is made before the second and so is
  // found first, though it is already in pursuit. The scan still goes on to pull the second, which
  // is on a leg.
  TFighter* first = Parked(3, 1, 10400, 10000);
  first->State = 21;
  TFighter* second = Parked(0, 1, 9600, 10000);
  second->State = 11;
  auto* unit = new TnoFighter(&World());
  unit->Side = 1;
  unit->X = 10000;
  unit->Y = 10700;
  unit->Moved = false;
  auto* own = new TnoFighter(&World());
  // No side is set, so the unit keeps its default, the scout's own side, and its guns must stay at
  // rest.
  own->X = 10000;
  own->Y = 9500;
  own->Moved = false;
  scout->EngagementScan();
  EXPECT_EQ(scout->State, 20);
  EXPECT_EQ(scout->Target, first) << "the first in engine order, whatever it is doing";
  EXPECT_EQ(first->State, 21);
  EXPECT_EQ(second->State, 20);
  EXPECT_EQ(second->Target, scout);
  EXPECT_EQ(unit->GunState, 1) << "an enemy unit near turns its guns on the scout";
  EXPECT_EQ(unit->Target, scout);
  EXPECT_EQ(own->GunState, 0);

  // A scout still on its leg that meets only a ground unit goes for it.
  TFighter* bomber = Parked(15, 0, 30000, 30000);
  bomber->State = 11;
  auto* tank = new TnoFighter(&World());
  tank->Side = 1;
  tank->X = 30300;
  tank->Y = 30000;
  tank->Moved = false;
  tank->GunState = 2;
  tank->EngagesFighters = true;
  bomber->EngagementScan();
  EXPECT_EQ(bomber->State, 20);
  EXPECT_EQ(bomber->Target, tank);
  EXPECT_EQ(tank->GunState, 2) << "a unit already firing keeps its target";
}

TEST_F(FighterBehaviourTest, PursuitArmsAFullThrottleLegTowardTheTarget) {
  // The fractions show that the target is rounded and not cut off: 4000.6 becomes 4001 and 5000.4
  // becomes 5000.
  TFighter* target = Parked(16, 0, 4000.6, 5000.4);
  TFighter* hunter = Make(3, 1, 3500, 4000);
  Step();
  hunter->State = 20;
  hunter->Target = target;
  Step();
  EXPECT_EQ(hunter->State, 21);
  EXPECT_FLOAT_EQ(hunter->Throttle, 1.0f);
  EXPECT_EQ(hunter->Motion.Speed, static_cast<long double>(hunter->BaseSpeed));
  EXPECT_EQ(hunter->Motion.TargetX, 4001);
  EXPECT_EQ(hunter->Motion.TargetY, 5000);
  // It aims 100 px behind the target along the target's flight direction.
  target->Motion.DirCos = 0.6L;
  target->Motion.DirSin = 0.8L;
  // DeltaX and DeltaY are measured from where the hunter stood before the move, so that position
  // is kept first. The aim comes to 4000.6 - 100 * 0.6 = 3940.6, rounded 3941, and 5000.4 - 100 *
  // 0.8 = 4920.4, rounded 4920.
  int32_t x = hunter->Motion.PosX, y = hunter->Motion.PosY;
  Step();
  EXPECT_EQ(x + hunter->Motion.DeltaX, Round(4000.6L - 60));
  EXPECT_EQ(y + hunter->Motion.DeltaY, Round(5000.4L - 80));
}

TEST_F(FighterBehaviourTest, PursuitGivesUpBeyondTwoThousandPixels) {
  struct Case { int32_t dx, dy; bool visible, keeps; };
  // Exactly 2000 px keeps the target, also on the slant, as 1200 and 1600 make 2000. With 1201 the
  // distance is about 2000.6 and the hunter lets go, so the fraction must not be dropped. A target
  // no longer visible is given up at any of these distances, here at 500.
  for (Case c : {Case{2000, 0, true, true}, {2001, 0, true, false}, {1200, 1600, true, true}, {1201, 1600, true, false},
                 {500, 0, false, false}}) {
    World().Clear();
    TFighter* target = Parked(16, 0, 7000 + c.dx, 7000 + c.dy);
    target->Visible = c.visible;
    TFighter* hunter = Make(3, 1, 7000, 7000, {Point(Fly, 0, 0)});
    hunter->Target = target;
    Hover(hunter, 21);
    Step();
    EXPECT_EQ(hunter->State, c.keeps ? 21 : 10) << c.dx << "," << c.dy;
    EXPECT_EQ(hunter->Target, c.keeps ? target : nullptr);
    if (c.keeps) continue;
    Step();
    EXPECT_EQ(hunter->State, 11) << "back on its route at the current point";
  }
}

// --- the decision to fire -------------------------------------------------------------------

TEST_F(FighterBehaviourTest, EnemyProbeOpensFireOnTheSideAhead) {
  struct Case { double dx; bool engagesFighters; bool fires; };
  for (Case c : {Case{1200, true, true}, {-1200, true, false}, {1200, false, false}}) {
    World().Clear();
    // Without a route it stands and probes east, so the sign of dx alone decides whether the other
    // aircraft lies ahead.
    TFighter* enemy = Make(3, 1, 1000, 1000);
    enemy->EngagesFighters = c.engagesFighters;
    Make(16, 0, 1000 + c.dx, 1000);
    bool fired = false;
    for (int32_t frame = 0; frame < 60; ++frame) {
      Step();
      fired |= enemy->Firing;
    }
    EXPECT_EQ(fired, c.fires) << c.dx << (c.engagesFighters ? "" : " not engaging fighters");
    if (!c.fires) {
      EXPECT_EQ(ShotsOf(enemy), 0);
    }
  }
}

TEST_F(FighterBehaviourTest, SideZeroAircraftFiresOnlyAtItsTarget) {
  for (bool hasTarget : {false, true}) {
    World().Clear();
    form->Flight.Score = 0;
    TFighter* wing = Make(15, 0, 1000, 1000);
    TFighter* enemy = Make(3, 1, 1300, 1000);
    enemy->HeadingDeg = 180;
    Step();
    int32_t hp = enemy->HitPoints;
    if (hasTarget) wing->Target = enemy;
    bool fired = false;
    // The stretch is short so that the enemy survives it. A kill would add the aircraft's worth to
    // the score, and the comparison with the hit points lost would no longer hold.
    for (int32_t frame = 0; frame < 45; ++frame) {
      Step();
      fired |= wing->Firing;
    }
    SCOPED_TRACE(hasTarget ? "with a target" : "without");
    EXPECT_EQ(fired, hasTarget);
    if (!hasTarget) {
      EXPECT_EQ(ShotsOf(wing), 0);
      EXPECT_EQ(enemy->HitPoints, hp);
      continue;
    }
    ASSERT_TRUE(enemy->Visible);
    EXPECT_LT(enemy->HitPoints, hp);
    EXPECT_EQ(form->Flight.Score, hp - enemy->HitPoints) << "its rounds score what they take";
  }
}

// --- formation --------------------------------------------------------------------------------

TEST_F(FighterBehaviourTest, PlayerEnrolsSixWingmenInJoinOrder) {
  TFighter* player = Player(10000, 10000);
  std::vector<TFighter*> wing;
  Parked(3, 1, 10500, 10000);
  // The first far away: enrolment knows no distance.
  for (int32_t i = 0; i < 7; ++i) wing.push_back(Parked(15, 0, i == 0 ? 50000 : 9000 + 300 * i, 12000));
  TFighter* other = wing[3];
  other->EngagementScan();
  for (TFighter* m : other->Formation->Members) EXPECT_EQ(m, nullptr) << "only the player enrols";
  // No frame has run yet, so the player made by Make has to be set up by hand before its scan.
  player->SetUpFighterType();
  player->EngagementScan();
  for (int32_t s = 0; s < 6; ++s) EXPECT_EQ(player->Formation->Members[s], wing[s]) << s;
  player->EngagementScan();
  for (int32_t s = 0; s < 6; ++s) EXPECT_EQ(player->Formation->Members[s], wing[s]) << "not enrolled twice";
}

TEST_F(FighterBehaviourTest, FollowSignalFliesTheFormationAtTheLeadersThrottle) {
  TFighter* player = Player(10000, 10000);
  std::vector<TFighter*> wing;
  for (int32_t i = 0; i < 7; ++i) wing.push_back(Make(15, 0, 9000 + 100 * i, 11000, {Point(Fly, 9000, 30000)}));
  TFighter* idle = Make(15, 0, 9500, 9000);  // no route: never follows
  // The wingmen must be on their legs before the signal, as an aircraft without a route does not
  // follow; the idle one shows this.
  Step(2);
  player->EngagementScan();
  // Two notches take the leader from 1.0 to about 0.8, which differs from the 0.7 of route flight,
  // so the throttles checked below show who really follows.
  FighterCommand(player, TPlayerCommand::ThrottleDown, true);
  FighterCommand(player, TPlayerCommand::ThrottleDown, true);
  form->Flight.WingmenFollow = true;
  std::vector<int32_t> start;
  for (TFighter* w : wing) start.push_back(PointDistance(w->Motion.PosX, w->Motion.PosY, 0, 0));
  Step(30);
  const TFormationPosClass& formation = *player->Formation;
  // The slot is looked up by whole degrees, cut off and not rounded, and the test has to do the
  // same to arrive at the same point.
  int32_t h = static_cast<int32_t>(Trunc(player->Motion.HeadingDeg));
  for (int32_t s = 0; s < 6; ++s) {
    TFighter* w = wing[s];
    EXPECT_EQ(w->FormationPoint.x, Round(player->X) + formation.Slot(s, h).x - 300) << s;
    EXPECT_EQ(w->FormationPoint.y, Round(player->Y) + formation.Slot(s, h).y - 300) << s;
    EXPECT_FLOAT_EQ(w->Throttle, player->Throttle) << "the leader's throttle";
    EXPECT_EQ(w->State, 11);
    EXPECT_EQ(w->RouteIndex, 0);
    EXPECT_EQ(w->Motion.TargetX, 9000) << "formation flight does not re-arm the leg";
  }
  TFighter* seventh = wing[6];
  EXPECT_EQ(seventh->FormationPoint.x, 0);
  EXPECT_EQ(seventh->FormationPoint.y, 0);
  EXPECT_FLOAT_EQ(seventh->Throttle, 0.7f) << "no slot, no leader's throttle";
  Step(600);
  EXPECT_LT(PointDistance(seventh->Motion.PosX, seventh->Motion.PosY, 0, 0), start[6] - 1000)
      << "the seventh wingman homes on (0, 0)";
  EXPECT_EQ(idle->X, 9500);
  EXPECT_EQ(idle->Y, 9000);
  EXPECT_EQ(idle->State, 10);

  // A member shot down loses its slot, and the next enrolment fills it.
  wing[2]->HitPoints = 0;
  // The slot is emptied while the frames run but not refilled by them; it takes the scan below to
  // give it to the seventh.
  Step(3);
  EXPECT_EQ(formation.Members[2], nullptr);
  player->EngagementScan();
  EXPECT_EQ(formation.Members[2], seventh);
}

TEST_F(FighterBehaviourTest, FollowingWingmenHomeOnTheirSlotsEveryFrame) {
  // The leader is made first and so moves first in each frame. The wingmen then home on the slot
  // of this frame, not the one before.
  TFighter* player = Player(10000, 10000);
  player->Throttle = 0.5f;
  // Placed on their slots, heading east as the leader does.
  std::vector<TFighter*> wing = {Make(15, 0, 9700, 9700, {Point(Fly, 40000, 9700)}),
                                 Make(15, 0, 9701, 10202, {Point(Fly, 40000, 10202)})};
  Step(2);
  player->EngagementScan();
  form->Flight.WingmenFollow = true;
  int32_t offAim = 0, farthest = 0;
  for (int32_t frame = 0; frame < 900; ++frame) {
    std::vector<TPoint> before;
    // The step is relative to the position before the frame, so that has to be saved: old position
    // plus delta must give the slot exactly.
    for (TFighter* w : wing) before.push_back({w->Motion.PosX, w->Motion.PosY});
    Step();
    for (size_t k = 0; k < wing.size(); ++k) {
      TFighter* w = wing[k];
      offAim += before[k].x + w->Motion.DeltaX != w->FormationPoint.x || before[k].y + w->Motion.DeltaY != w->FormationPoint.y;
      // The first 300 frames are left out, to give the wingmen time to settle about their slots.
      if (frame > 300)
        farthest = std::max(farthest, PointDistance(w->Motion.PosX, w->Motion.PosY, w->FormationPoint.x,
                                                    w->FormationPoint.y));
    }
  }
  EXPECT_EQ(offAim, 0) << "each step homes on the slot the leader has just given";
  EXPECT_LT(farthest, 400) << "faster than the leader, they keep about their slots";
  EXPECT_GT(player->X, 10000 + 2000);
  // Spread out: back to the route.
  form->Flight.WingmenFollow = false;
  Step();
  EXPECT_FLOAT_EQ(wing[0]->Throttle, 0.7f);
}

// --- wingmen bombing ---------------------------------------------------------------------------

TEST_F(FighterBehaviourTest, WingmenOfTheLoadedTypesBombTheUnitTheyPursue) {
  struct Case { int32_t type; bool bombs; };
  // All five types get the same target and time, so the type alone decides whether a bomb falls.
  for (Case c : {Case{15, true}, {11, true}, {16, true}, {0, false}, {12, false}}) {
    World().Clear();
    // A long column, so that the aim point lies on it again and again.
    auto* unit = new TnoFighter(&World());
    unit->Side = 1;
    unit->X = 2500;
    unit->Y = 800;
    unit->Width = 3000;
    unit->Height = 400;
    unit->Moved = false;
    TFighter* wing = Make(c.type, 0, 1000, 1000);
    Step();
    wing->State = 20;
    wing->Target = unit;
    std::vector<int32_t> drops;
    int32_t bombs = wing->Bombs;
    for (int32_t frame = 0; frame < 600; ++frame) {
      // Taken before the frame, because the release is judged by the aim point the frame starts
      // with and the move then changes it.
      TPoint aim{wing->AimPointX, wing->AimPointY};
      Step();
      if (wing->Bombs == bombs) continue;
      drops.push_back(frame);
      bombs = wing->Bombs;
      EXPECT_TRUE(unit->BoundsOf().Contains(aim.x, aim.y)) << "released with the aim point on the target";
    }
    SCOPED_TRACE(c.type);
    if (!c.bombs) {
      EXPECT_TRUE(drops.empty());
      EXPECT_EQ(CountOf<TBomb>(), 0);
      continue;
    }
    ASSERT_GE(drops.size(), 2u);
    // 1000 / 16 is 62 in whole numbers, so two drops lie at least 63 frames apart, which is 1008
    // ms.
    for (size_t i = 1; i < drops.size(); ++i) EXPECT_GT(drops[i] - drops[i - 1], 1000 / 16) << "a bomb a second at most";
    EXPECT_EQ(wing->Bombs, 3 - static_cast<int32_t>(drops.size())) << "the player's loadout";
  }
}

// --- a whole dogfight ----------------------------------------------------------------------------

TEST_F(FighterBehaviourTest, HayabusaFlightAgainstFourP40s) {
  SetDifficulty(2);
  // The score stops at zero when losses are taken off. Starting high keeps it clear of that floor,
  // even with all four own aircraft lost (4 * 321 = 1284), so the sum at the end works out
  // exactly.
  form->Flight.Score = 10000;
  form->Flight.Loadout.GunRounds = 2000;
  // A fixed seed makes the fight run the same way each time; another seed, or one more random draw
  // in the world, can change who is shot down.
  RandSeed = 4242;
  TFighter* player = Player(10000, 10000);
  std::vector<TFighter*> wing = {Make(15, 0, 9700, 9700, {Point(Fly, 40000, 9700)}),
                                 Make(15, 0, 9701, 10202, {Point(Fly, 40000, 10202)}),
                                 Make(15, 0, 9697, 9803, {Point(Fly, 40000, 9803)})};
  std::vector<TFighter*> enemies;
  for (int32_t i = 0; i < 4; ++i)
    enemies.push_back(Make(3, 1, 26000, 9400 + 400 * i, {Point(Fly, 5000, 10000), Point(Fly, 30000, 10000)}));
  std::vector<TFighter*> all = {player};
  all.insert(all.end(), wing.begin(), wing.end());
  all.insert(all.end(), enemies.begin(), enemies.end());

  int32_t enemyKills = 0, ownKills = 0;
  bool enemiesEngaged = false, wingmenEngaged = false, formationChecked = false;
  for (int32_t i = 0; i < 5; ++i) FighterCommand(player, TPlayerCommand::ThrottleDown, true);  // half throttle: the wingmen keep up
  Step();
  std::map<TFighter*, int32_t> firstHp, lastHp;
  std::set<TFighter*> down, gone;  // shot down; removed from the world, never touched again
  std::map<TFighter*, bool> enemy;
  // The side is noted now because the sums at the end cover aircraft that have left the world by
  // then. There the pointers serve as keys and are not followed.
  for (TFighter* f : all) firstHp[f] = lastHp[f] = f->HitPoints, enemy[f] = f->Side != 0;

  for (int32_t frame = 0; frame < 8000; ++frame) {
    // The player turns toward the nearest enemy and keeps the guns going.
    if (TFighter* p = Game().PlayerFighter) {
      int32_t best = 999999, bearing = p->PlayerHeading;
      for (TFighter* e : enemies) {
        // This check must come before the enemy's position is read: one that is down may already
        // have been removed.
        if (down.count(e)) continue;
        int32_t d = PointDistance(p->CentreX, p->CentreY, e->CentreX, e->CentreY);
        if (d < best) best = d, bearing = AngleBetween(p->CentreX, p->CentreY, e->CentreX, e->CentreY);
      }
      // Brings the difference into -180 to 179, the shorter way round. From heading 350 to bearing
      // 10 it is (-340 + 540) % 360 - 180 = 20, a right turn; adding 540 keeps the left side of %
      // positive.
      int32_t turn = (bearing - p->PlayerHeading + 540) % 360 - 180;
      FighterCommand(p, TPlayerCommand::TurnLeft, turn < -3);
      FighterCommand(p, TPlayerCommand::TurnRight, turn > 3);
      FighterCommand(p, TPlayerCommand::Guns, true);
    }
    form->MoveCount = 16;
    // Move and Dead are called apart here so that the loop between them can read the last hit
    // points of an aircraft before Dead takes it out of the world.
    World().Move(16);
    for (TFighter* f : all) {
      if (gone.count(f)) continue;
      lastHp[f] = f->HitPoints;
      // insert reports true the first time alone, so a wreck that stays in the list for several
      // frames is counted once.
      if (!f->Visible && down.insert(f).second) (enemy[f] ? enemyKills : ownKills) += 1;
      if (enemy[f])
        enemiesEngaged |= f->State == 21;
      else if (f != Game().PlayerFighter)
        wingmenEngaged |= f->State == 21;
      // Marked before Dead runs below; from the next frame on the loop skips this pointer.
      if (f->Deaded()) gone.insert(f);
    }
    World().Dead();

    if (frame == 300) {
      // By now the player's scans have enrolled all three; the signal goes out.
      for (TFighter* w : wing) {
        bool member = false;
        for (TFighter* m : player->Formation->Members) member |= m == w;
        EXPECT_TRUE(member);
      }
      form->Flight.WingmenFollow = true;
    }
    if (frame == 1200) {
      formationChecked = true;
      int32_t h = static_cast<int32_t>(Trunc(player->Motion.HeadingDeg));
      for (int32_t s = 0; s < 3; ++s) {
        TFighter* w = player->Formation->Members[s];
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->State, 11) << "no enemy near yet";
        EXPECT_EQ(w->FormationPoint.x, Round(player->X) + player->Formation->Slot(s, h).x - 300);
        EXPECT_LT(PointDistance(Round(w->X), Round(w->Y), w->FormationPoint.x, w->FormationPoint.y), 150);
        EXPECT_FLOAT_EQ(w->Throttle, player->Throttle);
      }
    }
    if (enemyKills == 4) break;
  }

  EXPECT_TRUE(formationChecked);
  EXPECT_TRUE(enemiesEngaged) << "the enemies were pulled into pursuit";
  EXPECT_TRUE(wingmenEngaged) << "the wingmen left the formation to fight";
  int32_t damageDealt = 0, damageTaken = 0;
  // Uses the noted hit points, as aircraft shot down can no longer be asked.
  for (TFighter* f : all) (enemy[f] ? damageDealt : damageTaken) += firstHp[f] - lastHp[f];
  EXPECT_GT(damageDealt, 0);
  EXPECT_GT(damageTaken, 0);
  EXPECT_GE(enemyKills, 2);
  if (down.count(player)) {
    EXPECT_NE(Game().PlayerFighter, player) << "a surviving wingman took over";
    EXPECT_TRUE(Game().InFlight);
  }
  // Every point of the score is accounted for: hits on enemies, enemies shot
  // down, own aircraft lost.
  EXPECT_EQ(form->Flight.Score, 10000 + damageDealt + 360 * enemyKills - 321 * ownKills)
      << enemyKills << " kills, " << ownKills << " lost";
}
