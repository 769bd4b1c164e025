// Units' targets and weapons: the search of the player's side, losing a
// target, bomb carpets, the tank gun, flak, gun bursts; and a battle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "support/World.h"
#include "world/BombsAndRockets.h"
#include "world/Bullets.h"
#include "world/Effects.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"

using namespace sc;

namespace {

// Fields not given are zero. As the routes below use them, action 1 goes to x, y, 3 and 4 switch
// bombing on and off, 5 halts, 7 begins the unit's destruction and 0 starts the route again.
TRoutePoint Pt(uint8_t action, int32_t x = 0, int32_t y = 0) {
  TRoutePoint p{};
  p.Action = action;
  p.X = x;
  p.Y = y;
  return p;
}

class WeaponsTest : public sc::test::WorldFixture {
protected:
  // Copies the route to the front of the unit's own table and leaves the later entries as they
  // were; the length is not checked, so a route must fit the table. The unit's size comes with its
  // type, through the first Step or a call of SetUpUnitType.
  TnoFighter* Unit(uint8_t type, double x, double y, uint8_t side = 1, const std::vector<TRoutePoint>& route = {}) {
    auto* u = new TnoFighter(&World());
    u->TypeCode = type;
    u->X = x;
    u->Y = y;
    u->Side = side;
    for (size_t i = 0; i < route.size(); ++i) u->Route[i] = route[i];
    return u;
  }
  // A fighter that stands where it is put.
  TFighter* Fighter(double x, double y, uint8_t side) {
    auto* f = new TFighter(&World());
    f->X = x;
    f->Y = y;
    f->Side = side;
    f->Moved = false;
    return f;
  }
  // Gives a target without any search. GunState 0 means no target, 1 the pause between bursts and
  // 2 a burst, so the unit starts in a pause.
  void Aim(TnoFighter* u, TSprite* target) {
    u->Target = target;
    u->GunState = 1;
  }
  // Undoes targets found in a set-up Step, where the search may already have happened by chance.
  // Target and GunState belong together and are reset together.
  void ForgetTargets(std::initializer_list<TnoFighter*> units) {
    for (TnoFighter* u : units) {
      u->Target = nullptr;
      u->GunState = 0;
    }
  }
  // The pointer is looked up by address and not followed, so a test may ask after a sprite the
  // engine has already freed.
  bool InWorld(const TSprite* s) { return World().IndexOf(s) >= 0; }
  // Sprites made in the last move pass have not moved yet.
  template <class T>
  std::vector<T*> Fresh() {
    // A sprite has age 0 just after the Step that made it, so calling this once after each Step
    // counts it exactly once, at the place where it was launched.
    std::vector<T*> out;
    for (int32_t i = 0; i < World().Count(); ++i)
      if (auto* s = dynamic_cast<T*>(World()[i]); s && s->Age == 0) out.push_back(s);
    return out;
  }
  // A null owner is a valid question: it finds the fragments of flak bursts, which belong to no
  // one.
  std::vector<TTama*> FreshShotsOf(const TSprite* owner) {
    std::vector<TTama*> out;
    for (TTama* t : Fresh<TTama>())
      if (t->Owner == owner) out.push_back(t);
    return out;
  }
  std::vector<TExplosion*> FreshBursts(uint8_t kind) {
    std::vector<TExplosion*> out;
    for (TExplosion* e : Fresh<TExplosion>())
      if (e->ExplosionKind == kind) out.push_back(e);
    return out;
  }
  // Seeds whose next Random(60) is, or is not, 0: the draw that lets a search happen.
  uint32_t SearchSeed(bool search) {
    // Trying a seed uses up its draw and leaves RandSeed moved on, so the caller must store the
    // returned value again. It steers the next Step only if the search's Random(60) is the first
    // draw made there, which is why the searcher is created first.
    for (uint32_t s = 1;; ++s) {
      RandSeed = s;
      if ((Random(60) == 0) == search) return s;
    }
  }
};

}  // namespace

// --- the search of the player's side -------------------------------------------

TEST_F(WeaponsTest, SearchRunsOnlyWhenItsDrawIsZero) {
  TnoFighter* lorry = Unit(19, 1000, 1000, 0);
  TnoFighter* tank = Unit(9, 1500, 1000, 1);
  Step();
  ForgetTargets({lorry, tank});
  // The failing draw comes first: it leaves both units without a target, so the second half needs
  // no reset.
  RandSeed = SearchSeed(false);
  Step();
  EXPECT_EQ(lorry->Target, nullptr);
  EXPECT_EQ(tank->Target, nullptr);
  RandSeed = SearchSeed(true);
  Step();
  EXPECT_EQ(lorry->Target, tank);
  EXPECT_NE(lorry->GunState, 0);
  EXPECT_EQ(tank->Target, lorry) << "the enemy found is handed this unit as its target";
  EXPECT_EQ(tank->GunState, 1);
}

TEST_F(WeaponsTest, SearchReachesAThousandPixelsBeyondThePicture) {
  struct Case {
    int32_t dx, dy;  // enemy's top-left relative to the searcher's right and top edges
    bool found;
  };
  // To the right the limit is open: 999 is found and 1000 is not. At the top the last row that
  // counts is -1130, and one pixel higher is out of reach.
  const Case cases[] = {{999, 0, true}, {1000, 0, false}, {0, -1000 - 130, true}, {0, -1001 - 130, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    World().Clear();
    TnoFighter* lorry = Unit(19, 1000, 1000, 0);
    Step();
    // Placed after the Step because the lorry's Width must be known. The tank is then held still
    // and set up by hand, since it gets no Step before the search measures it, and one pixel of
    // movement would change the result.
    TnoFighter* tank = Unit(9, 1000 + lorry->Width + c.dx, 1000 + c.dy, 1);
    tank->Moved = false;
    tank->SetUpUnitType();
    ForgetTargets({lorry});
    RandSeed = SearchSeed(true);
    Step();
    EXPECT_EQ(lorry->Target == tank, c.found);
  }
}

TEST_F(WeaponsTest, SearchTurnsEnemyFightersOnTheUnit) {
  struct Case {
    int32_t fighterState;
    bool fighterEngagesGround, unitEngagesFighters;
    bool fighterTurns, unitAims;
  };
  // The two reactions do not depend on each other: the fighter turns if it engages ground targets
  // and is not pursuing yet, the unit aims if it engages fighters. The last two rows switch off
  // one side at a time.
  const Case cases[] = {
      {11, true, true, true, true},
      {21, true, true, false, true},   // already pursuing
      {11, false, true, false, true},
      {11, true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fighterState << c.fighterEngagesGround << c.unitEngagesFighters);
    World().Clear();
    TnoFighter* aa = Unit(22, 1000, 1000, 0);
    TFighter* f = Fighter(1400, 900, 1);
    Step();
    ForgetTargets({aa});
    f->State = c.fighterState;
    f->EngagesGround = c.fighterEngagesGround;
    aa->EngagesFighters = c.unitEngagesFighters;
    RandSeed = SearchSeed(true);
    Step();
    // Both the target and state 20 are needed for a turn, so a fighter given a target but left in
    // its old state would fail.
    EXPECT_EQ(f->Target == aa && f->State == 20, c.fighterTurns);
    if (!c.fighterTurns) {
      EXPECT_EQ(f->State, c.fighterState);
    }
    EXPECT_EQ(aa->Target == f, c.unitAims);
  }
}

TEST_F(WeaponsTest, SearchKeepsTheFirstTargetButAlertsEveryEnemy) {
  TnoFighter* lorry = Unit(19, 1000, 1000, 0);
  TnoFighter* first = Unit(9, 1400, 1000, 1);
  TnoFighter* second = Unit(9, 600, 1400, 1);
  TnoFighter* deaf = Unit(22, 1000, 1400, 1);
  TnoFighter* friendly = Unit(22, 1200, 1200, 0);
  Step();
  ForgetTargets({lorry, first, second, deaf, friendly});
  // Changed after the set-up Step, so that the flag under test is the last value written before
  // the search.
  deaf->EngagesGround = false;
  friendly->Moved = false;
  RandSeed = SearchSeed(true);
  Step();
  // The search goes on after it has found a target: the first enemy met is kept, and the later
  // ones are still told about the lorry.
  EXPECT_EQ(lorry->Target, first);
  EXPECT_EQ(first->Target, lorry);
  EXPECT_EQ(second->Target, lorry);
  EXPECT_EQ(deaf->Target, nullptr) << "not engaging ground units, it never aims back";
  EXPECT_EQ(friendly->Target, nullptr) << "the player's own units are no targets";
}

TEST_F(WeaponsTest, SearchWantsAnEngagingSearcherForItsOwnTarget) {
  TnoFighter* lorry = Unit(19, 1000, 1000, 0);
  TnoFighter* tank = Unit(9, 1400, 1000, 1);
  Step();
  ForgetTargets({lorry, tank});
  // The flag stops the lorry from aiming, not from searching, so the tank still learns of it.
  lorry->EngagesGround = false;
  RandSeed = SearchSeed(true);
  Step();
  EXPECT_EQ(lorry->Target, nullptr);
  EXPECT_EQ(tank->Target, lorry);
}

TEST_F(WeaponsTest, EnemyUnitsNeverSearch) {
  TnoFighter* aa = Unit(22, 1000, 1000, 1);
  TnoFighter* tank = Unit(9, 1300, 1000, 1);
  TFighter* player = Fighter(1200, 1100, 0);
  Game().PlayerFighter = player;
  Fighter(900, 900, 1);
  // At one chance in sixty a frame, 600 frames would bring about ten searches per unit if enemy
  // units made them.
  Step(600);
  EXPECT_EQ(aa->Target, nullptr);
  EXPECT_EQ(tank->Target, nullptr);
  EXPECT_EQ(CountOf<TTama>(), 0);
}

TEST_F(WeaponsTest, NoSearchOnceDestructionHasBegun) {
  TnoFighter* lorry = Unit(19, 1000, 1000, 0, {Pt(7)});
  TnoFighter* tank = Unit(9, 1400, 1000, 1);
  Step(2);
  // The script must have reached -1 before the search is allowed; otherwise the test would say
  // nothing about a unit under destruction.
  ASSERT_EQ(lorry->ScriptState, -1);
  ForgetTargets({lorry, tank});
  RandSeed = SearchSeed(true);
  Step();
  EXPECT_EQ(tank->Target, nullptr);
  EXPECT_EQ(lorry->Target, nullptr);
}

// --- losing a target --------------------------------------------------------------

TEST_F(WeaponsTest, TargetIsLostBeyondTwoThousandPixelsOrWhenDestroyed) {
  struct Case {
    int32_t dx, dy;
    bool visible, kept;
  };
  // The distance is a straight line and 2000 itself still counts: 1200 and 1600 give exactly 2000,
  // while 1201 and 1600 go just over it. Neither part alone is near the limit.
  const Case cases[] = {
      {2000, 0, true, true}, {2001, 0, true, false}, {1200, 1600, true, true}, {1201, 1600, true, false},
      {100, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << (c.visible ? "" : " destroyed"));
    World().Clear();
    TnoFighter* aa = Unit(22, 1000, 1000, 1);
    TFighter* f = Fighter(1000 + c.dx, 1000 + c.dy, 0);
    f->Visible = c.visible;
    Aim(aa, f);
    Step();
    EXPECT_EQ(aa->Target == f, c.kept);
    EXPECT_EQ(aa->GunState, c.kept ? 1 : 0);
  }
}

TEST_F(WeaponsTest, FrozenHoldersLetGoOfWhatIsFreed) {
  TnoFighter* aa = Unit(22, 1000, 1000, 1);
  TnoFighter* lorry = Unit(19, 1200, 1000, 0);
  TFighter* pursuer = Fighter(1500, 1000, 1);
  TnoFighter* gun = Unit(11, 2000, 1000, 1);
  TFighter* player = Fighter(2100, 1000, 0);
  Step();
  Aim(aa, lorry);
  Aim(gun, player);
  pursuer->Target = lorry;
  // With this switch on, units stand frozen. The targets are set before it, so that the holders
  // cannot rely on their usual moves to let go.
  form->Flight.DebugView = true;
  lorry->Visible = false;
  player->Visible = false;
  Step();
  EXPECT_EQ(gun->Target, nullptr) << "a frozen unit still drops a target that was shot down";
  // Together with the Step before, this makes seven since the lorry turned invisible, which is
  // when a destroyed unit leaves the world.
  Step(6);
  EXPECT_FALSE(InWorld(lorry)) << "the destroyed unit is counted out even now";
  EXPECT_EQ(aa->Target, nullptr);
  EXPECT_EQ(pursuer->Target, nullptr) << "nothing points at the freed unit";
  form->Flight.DebugView = false;
  Step();
  // GunState is checked after a Step with the freeze lifted; while frozen, the test asks only that
  // the pointer is gone.
  EXPECT_EQ(aa->GunState, 0);
}

// --- bombs ------------------------------------------------------------------------

TEST_F(WeaponsTest, BomberDropsEveryEighthFrameWhileBombingAndTheTimerHoldsBetweenRuns) {
  // Bombs on the legs east, none on the legs back west, round and round.
  TnoFighter* b = Unit(2, 1000, 1000, 1, {Pt(3), Pt(1, 1900, 1100), Pt(4), Pt(1, 1000, 1100), Pt(0)});
  std::vector<int32_t> bombingFrames;  // the count of bombing frames at each bomb
  int32_t bombingOn = 0, runs = 0;
  bool wasBombing = false;
  for (int32_t frame = 1; frame <= 2500; ++frame) {
    // The timer is read before the Step, so the check below compares it across exactly one frame
    // without bombing.
    int32_t timer = b->HeavyTimer;
    Step();
    if (b->Bombing) ++bombingOn;
    if (b->Bombing && !wasBombing) ++runs;
    if (!b->Bombing) {
      EXPECT_EQ(b->HeavyTimer, timer) << "the timer holds while bombing is off";
    }
    wasBombing = b->Bombing;
    // A fresh bomb has not fallen yet and the bomber has finished its move, so the positions can
    // be compared for equality. Half the bomb's own width is taken off because X is its left edge.
    for (TBomb* bomb : Fresh<TBomb>()) {
      EXPECT_TRUE(b->Bombing);
      bombingFrames.push_back(bombingOn);
      EXPECT_EQ(bomb->Motion.Speed, static_cast<long double>(b->BaseSpeed) * b->Throttle);
      EXPECT_EQ(bomb->Motion.Bearing, b->Motion.Heading) << "the bomber's heading";
      EXPECT_EQ(bomb->X, b->X + b->Width / 2 - bomb->Width / 2) << "from the bomber's centre";
    }
  }
  ASSERT_GE(runs, 2);
  ASSERT_GT(bombingFrames.size(), 20u);
  EXPECT_EQ(bombingFrames.front(), 1) << "the first bomb falls in the frame that switched bombing on";
  // Eight bombing frames apart, across the runs too: a run goes on where the last one stopped.
  for (size_t i = 1; i < bombingFrames.size(); ++i) EXPECT_EQ(bombingFrames[i] - bombingFrames[i - 1], 8) << i;
}

TEST_F(WeaponsTest, TransportNeverBombs) {
  TnoFighter* c47 = Unit(0, 1000, 1000, 1, {Pt(3), Pt(1, 3000, 1000)});
  Step(200);
  EXPECT_TRUE(c47->Bombing);
  EXPECT_EQ(CountOf<TBomb>(), 0);
  // The route did switch bombing on, so the type alone keeps bombs from falling. The unchanged
  // timer shows that it was never even counted.
  EXPECT_EQ(c47->HeavyTimer, 20000);
}

// --- tank gun and flak -------------------------------------------------------------

TEST_F(WeaponsTest, MainGunShellsGroundTargetsBeyondThreeHundredFiftyPixels) {
  // The underscore keeps the name apart from the fixture's Fighter(), which is called below.
  enum Target { Lorry, Bomber, Fighter_ };
  struct Case {
    uint8_t shooter;
    Target target;
    int32_t dx;
    bool fires;
  };
  // The limit is open: 351 px is shelled and 350 is not. The last row shows that the distance is
  // not enough, since type 22 has no such gun.
  const Case cases[] = {
      {9, Lorry, 400, true},  {9, Lorry, 351, true},    {9, Lorry, 350, false},   {9, Bomber, 400, false},
      {9, Fighter_, 400, false}, {24, Lorry, 600, true}, {14, Lorry, 600, true}, {22, Lorry, 600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.shooter) << " at " << c.target << " " << c.dx);
    World().Clear();
    TnoFighter* gun = Unit(c.shooter, 1000, 1000, 1);
    TSprite* target = nullptr;
    if (c.target == Fighter_) {
      target = Fighter(1000 + c.dx, 1000, 0);
    } else {
      auto* u = Unit(c.target == Lorry ? 19 : 2, 1000 + c.dx, 1000, 0);
      // The target stands still and has its size before the first frame; the first shell comes in
      // that frame and is measured against its centre.
      u->Moved = false;
      u->SetUpUnitType();
      target = u;
    }
    Aim(gun, target);
    std::vector<int32_t> shellFrames;
    for (int32_t frame = 1; frame <= 420; ++frame) {
      Step();
      for (TExplosion* e : FreshBursts(ekShellBurst)) {
        shellFrames.push_back(frame);
        EXPECT_EQ(e->Z(), 1);
        TPoint t = CentreOf(*target);
        EXPECT_LE(std::abs(e->X + e->Width / 2 - t.x), 150) << "near the target's centre";
        EXPECT_LE(std::abs(e->Y + e->Height / 2 - t.y), 150);
      }
    }
    if (c.fires) {
      // At once, then each time more than 3000 ms have passed: 188 frames of counting.
      EXPECT_EQ(shellFrames, (std::vector<int32_t>{1, 190, 379}));
    } else {
      EXPECT_TRUE(shellFrames.empty());
      EXPECT_EQ(gun->HeavyTimer, 20000) << "the timer stands still";
    }
  }
}

// At 300 px the lorry is inside the 350 that the main gun needs, so bullets must come and shells
// must not. The heavy timer has to stay untouched too, or the gun would not be ready when the
// range opens.
TEST_F(WeaponsTest, CloseTargetMeetsTheMachineGunInstead) {
  TnoFighter* tank = Unit(9, 1000, 1000, 1);
  TnoFighter* lorry = Unit(19, 1300, 1000, 0);
  lorry->Moved = false;
  Aim(tank, lorry);
  int32_t shots = 0;
  for (int32_t frame = 0; frame < 600; ++frame) {
    Step();
    shots += static_cast<int32_t>(FreshShotsOf(tank).size());
  }
  EXPECT_GT(shots, 0);
  EXPECT_EQ(CountOf<TExplosion>(), 0);
  EXPECT_EQ(tank->HeavyTimer, 20000);
}

TEST_F(WeaponsTest, SeventyFiveMillimetreGunFiresFlakAtAircraftOnly) {
  enum Target { Fighter_, Bomber, Lorry };
  struct Case {
    Target target;
    int32_t dx;
    bool fires;
  };
  const Case cases[] = {{Fighter_, 500, true}, {Bomber, 500, true}, {Lorry, 500, false}, {Fighter_, 350, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.target << " " << c.dx);
    World().Clear();
    TnoFighter* gun = Unit(12, 1000, 1000, 0);
    TSprite* target = nullptr;
    if (c.target == Fighter_) {
      target = Fighter(1000 + c.dx, 1000, 1);
    } else {
      auto* u = Unit(c.target == Lorry ? 19 : 2, 1000 + c.dx, 1000, 1);
      u->Moved = false;
      u->SetUpUnitType();
      target = u;
    }
    Step();
    Aim(gun, target);
    std::vector<int32_t> flakFrames;
    int32_t fragments = 0;
    for (int32_t frame = 1; frame <= 300; ++frame) {
      Step();
      EXPECT_TRUE(FreshShotsOf(gun).empty()) << "its own guns never fire";
      // Fragments carry no owner. That tells them from the gun's own bullets, of which there must
      // be none.
      fragments += static_cast<int32_t>(FreshShotsOf(nullptr).size());
      for (TExplosion* e : FreshBursts(ekFlak)) {
        flakFrames.push_back(frame);
        EXPECT_EQ(e->Z(), 10);
        TPoint t = CentreOf(*target);
        EXPECT_LE(std::abs(e->X + e->Width / 2 - t.x), 150) << "near the target's centre";
        EXPECT_LE(std::abs(e->Y + e->Height / 2 - t.y), 150);
      }
    }
    if (c.fires) {
      // At once, then each time more than 2000 ms have passed: 126 frames of counting.
      EXPECT_EQ(flakFrames, (std::vector<int32_t>{1, 128, 255}));
      EXPECT_EQ(fragments, 3 * 12) << "each burst throws twelve fragments";
    } else {
      EXPECT_TRUE(flakFrames.empty());
      EXPECT_EQ(gun->HeavyTimer, 20000);
    }
  }
}

// --- gun bursts ---------------------------------------------------------------------

TEST_F(WeaponsTest, EnemyAAGunFiresAtThePlayerOnlyAfterThePlayersSearchFoundIt) {
  TnoFighter* aa = Unit(22, 1000, 1000, 1);
  TFighter* player = Fighter(1250, 1050, 0);
  Game().PlayerFighter = player;
  // Steps the world and checks every shot of the gun in the frame it was made, before the bullet
  // moves and while the player's centre is still the point it was aimed at. Returns the number of
  // shots.
  auto shotsIn = [&](int32_t frames) {
    int32_t n = 0;
    for (int32_t i = 0; i < frames; ++i) {
      Step();
      for (TTama* t : FreshShotsOf(aa)) {
        ++n;
        TPoint c = CentreOf(*player);
        EXPECT_EQ(t->Target, player);
        EXPECT_EQ(t->BulletKind, bkAimed);
        EXPECT_EQ(t->AimX, c.x);
        EXPECT_EQ(t->AimY, c.y);
        EXPECT_EQ(t->LaunchSpeed, 0.4f);
        EXPECT_EQ(t->LaunchSpread, 100);
        EXPECT_EQ(t->Z(), 1);
        EXPECT_EQ(t->Damage, 5);
        EXPECT_EQ(t->Image()->Name, "50cal");
        EXPECT_EQ(t->X, aa->X + aa->Width / 2 - t->Width / 2) << "from the gun at its centre";
      }
    }
    return n;
  };
  EXPECT_EQ(shotsIn(600), 0) << "an enemy unit does not look for the player";
  // The scan belongs to the player, yet it is what hands the gun its target, just as a unit's
  // search does for the enemies it finds.
  player->EngagementScan();
  ASSERT_EQ(aa->Target, player);
  EXPECT_GT(shotsIn(600), 0);

  player->X = aa->X + 2001;
  Step();
  EXPECT_EQ(aa->Target, nullptr);
  EXPECT_EQ(shotsIn(600), 0) << "more than 2000 px away";

  player->X = 1250;
  // Coming back into range is not enough. The gun dropped its target and does not search, so a new
  // scan has to give it back.
  player->EngagementScan();
  ASSERT_EQ(aa->Target, player);
  player->Visible = false;
  Step();
  EXPECT_EQ(aa->Target, nullptr);
  EXPECT_EQ(shotsIn(600), 0) << "shot down";
}

TEST_F(WeaponsTest, BurstsAndPausesFollowTheirTimes) {
  TnoFighter* aa = Unit(22, 1000, 1000, 1);
  TFighter* f = Fighter(1200, 1000, 0);
  Step();
  Aim(aa, f);
  // Starting the timer from 0 fixes the length of the first pause, which otherwise would depend on
  // the Step before.
  aa->GunTimer = 0;
  // Run lengths of the state after each frame, and the states shots were fired in.
  std::vector<std::pair<int32_t, int32_t>> runs;
  std::set<int32_t> firingStates;
  for (int32_t frame = 0; frame < 1200; ++frame) {
    // Shots are set against the state before the Step, because the switch between pause and burst
    // happens inside it.
    int32_t before = aa->GunState;
    Step();
    if (!FreshShotsOf(aa).empty()) firingStates.insert(before);
    if (runs.empty() || runs.back().first != aa->GunState)
      runs.push_back({aa->GunState, 1});
    else
      ++runs.back().second;
  }
  ASSERT_GE(runs.size(), 5u);
  // A pause counts to 4016 ms (252 frames incl. the switch); a burst to 304 ms (20 frames).
  EXPECT_EQ(runs[0], std::make_pair(1, 251));
  // The last run is left out because the end of the loop cuts it short.
  for (size_t i = 1; i + 1 < runs.size(); ++i)
    EXPECT_EQ(runs[i], runs[i].first == 2 ? std::make_pair(2, 20) : std::make_pair(1, 252)) << i;
  EXPECT_EQ(firingStates, (std::set<int32_t>{2}));
}

TEST_F(WeaponsTest, BurstTimeMinusOneNeverFires) {
  TnoFighter* c47 = Unit(0, 1000, 1000, 1);
  TFighter* f = Fighter(1200, 1000, 0);
  Aim(c47, f);
  std::set<int32_t> states;
  for (int32_t frame = 0; frame < 600; ++frame) {
    Step();
    states.insert(c47->GunState);
    EXPECT_TRUE(FreshShotsOf(c47).empty());
  }
  // Both states must turn up, or the silence might just mean that no burst was ever due.
  EXPECT_EQ(states, (std::set<int32_t>{1, 2})) << "it still cycles between pause and burst";
}

TEST_F(WeaponsTest, GunFallsSilentAfterItsRounds) {
  TnoFighter* tank = Unit(7, 1000, 1000, 1);
  TFighter* f = Fighter(1300, 1000, 0);
  Aim(tank, f);
  int32_t shots = 0, framesAfterLast = 0;
  // Ends after 1200 frames without a shot, far longer than the pause of 252 frames measured above,
  // so an ordinary pause is not taken for an empty gun. The 40000 is a stop in case the gun never
  // falls silent.
  for (int32_t frame = 0; frame < 40000 && framesAfterLast < 1200; ++frame) {
    Step();
    int32_t n = static_cast<int32_t>(FreshShotsOf(tank).size());
    shots += n;
    framesAfterLast = n ? 0 : framesAfterLast + 1;
  }
  EXPECT_EQ(shots, 500);
  EXPECT_EQ(tank->GunTable->Rounds[0], 0);
  EXPECT_NE(tank->GunState, 0) << "it keeps its target and its bursts";
}

// --- a destroyed unit in its last frames ---------------------------------------------

TEST_F(WeaponsTest, DestroyedUnitStillTakesThePlayersHitsAndBlasts) {
  TnoFighter* u = Unit(29, 1000, 1000, 1);
  TFighter* player = Fighter(3000, 3000, 0);
  Game().PlayerFighter = player;
  Step();
  u->HitPoints = 0;
  Step();
  ASSERT_FALSE(u->Visible);
  // Read after the unit is destroyed, so that points for the destruction itself are not mixed with
  // the 5 for the hit.
  int32_t score = form->Flight.Score;
  auto* shot = new TTama(&World());
  shot->Owner = player;
  shot->X = 1050;
  shot->Y = 1050;
  shot->LoadGun(1);
  Step();
  EXPECT_EQ(u->HitPoints, -5);
  EXPECT_EQ(form->Flight.Score, score + 5) << "the player's hit still counts";
  EXPECT_FALSE(InWorld(shot));
  SpawnExplosion(&World(), 1100, 1100, ekShellBurst, 1);
  Step();
  // The shell burst takes 40 from a count that is already at -5: hit points go on falling below
  // zero.
  EXPECT_EQ(u->HitPoints, -45);
  // With the two Steps above, six have passed since the unit turned invisible; the seventh removes
  // it.
  Step(4);
  EXPECT_TRUE(InWorld(u));
  Step();
  EXPECT_FALSE(InWorld(u));
}

// --- a battle -------------------------------------------------------------------------

TEST_F(WeaponsTest, BomberStreamTankDuelAndHaltedConvoy) {
  const char* objectiveReached = "司令部：敵部隊が目標地点に到達。作戦を中止せよ。";
  form->Flight.Score = 100000;
  // The player's depot under two AA guns and a flak gun.
  std::vector<TnoFighter*> depot = {Unit(30, 5000, 5120, 0), Unit(28, 5200, 5130, 0), Unit(26, 5120, 5240, 0)};
  std::vector<TnoFighter*> aa = {Unit(22, 4800, 4950, 0), Unit(22, 5450, 4950, 0)};
  TnoFighter* flak = Unit(12, 4700, 5500, 0);
  // Three B-24s in trail: bombs on from the initial point to past the depot, on to the objective, round again.
  std::vector<TnoFighter*> bombers;
  for (int32_t i = 0; i < 3; ++i)
    bombers.push_back(Unit(3, 2000 - 450 * i, 4950, 1,
                           {Pt(1, 3800, 5050), Pt(3), Pt(1, 6200, 5050), Pt(4), Pt(1, 9000, 5050), Pt(2)}));
  // A tank duel far from the raid.
  TnoFighter* ourTank = Unit(8, 8000, 1500, 0);
  TnoFighter* theirTank = Unit(9, 8600, 1500, 1);
  // The player's convoy drives up and halts.
  std::vector<TnoFighter*> convoy;
  // The last point, at the origin, is bait: a lorry that read past its halt would set off for it.
  for (int32_t i = 0; i < 3; ++i)
    convoy.push_back(Unit(19, 2000 - 100 * i, 9000, 0, {Pt(1, 2600 - 100 * i, 9030), Pt(5), Pt(1, 0, 0)}));

  std::vector<TnoFighter*> all = depot;
  for (auto* group : {&aa, &bombers, &convoy}) all.insert(all.end(), group->begin(), group->end());
  for (TnoFighter* u : {flak, ourTank, theirTank}) all.push_back(u);
  auto among = [](const std::vector<TnoFighter*>& group, const TSprite* s) {
    return std::find(group.begin(), group.end(), s) != group.end();
  };

  // The pointers serve as keys. A lost unit is freed after seven frames, so the loops look it up
  // here before they follow its pointer, and that order of the conditions must be kept.
  std::map<const TnoFighter*, int32_t> lostAt;  // the frame it turned invisible
  std::map<const TnoFighter*, std::vector<int32_t>> shellsFrom;
  int32_t bombs = 0, aaShotsAtBombers = 0, bomberShotsAtAA = 0, flakBursts = 0;
  int32_t objectiveFrame = 0;  // when the first bomber reached its objective
  Step();
  // Stored as values now that the first Step has given the tanks their size; the loser will be
  // gone before the last shells are judged.
  const TPoint ourCentre = CentreOf(*ourTank), theirCentre = CentreOf(*theirTank);
  for (int32_t frame = 2; frame <= 3000; ++frame) {
    // Taken before the Step and as whole numbers, so the check afterwards wants a halted lorry at
    // rest on a whole pixel.
    std::map<TnoFighter*, TPoint> halted;
    for (TnoFighter* c : convoy)
      if (c->Throttle == 0) halted[c] = {static_cast<int32_t>(c->X), static_cast<int32_t>(c->Y)};
    Step();
    if (!objectiveFrame && form->Flight.AbortPending) objectiveFrame = frame;
    for (TnoFighter* u : all) {
      if (!lostAt.count(u) && !u->Visible) lostAt[u] = frame;
      if (lostAt.count(u) && frame - lostAt[u] == 7) {
        EXPECT_FALSE(InWorld(u)) << "counted out";
      }
    }
    for (auto& [c, pos] : halted) {
      EXPECT_EQ(c->X, pos.x) << "a halted lorry stays put";
      EXPECT_EQ(c->Y, pos.y);
    }
    for (TBomb* b : Fresh<TBomb>()) {
      ++bombs;
      bool fromABombingBomber = false;
      for (TnoFighter* bb : bombers)
        if ((!lostAt.count(bb) || lostAt[bb] == frame) && bb->Bombing)
          fromABombingBomber |= b->X == bb->X + bb->Width / 2 - b->Width / 2;
      EXPECT_TRUE(fromABombingBomber) << "bombs fall only on the bombing leg";
    }
    for (TTama* t : Fresh<TTama>()) {
      EXPECT_NE(t->Owner, flak) << "the flak gun has no bullets";
      if (among(aa, t->Owner) && among(bombers, t->Target)) ++aaShotsAtBombers;
      if (among(bombers, t->Owner) && among(aa, t->Target)) ++bomberShotsAtAA;
    }
    if (!FreshBursts(ekFlak).empty()) {
      ++flakBursts;
      EXPECT_TRUE(among(bombers, flak->Target)) << "flak goes up at the bombers only";
    }
    for (TExplosion* e : FreshBursts(ekShellBurst)) {
      TPoint c{static_cast<int32_t>(e->X) + e->Width / 2, static_cast<int32_t>(e->Y) + e->Height / 2};
      // The tanks were placed 600 px apart and a shell scatters 150 at most, so the two squares
      // cannot overlap and the place of a burst tells which tank fired it.
      bool onTheirs = std::abs(c.x - theirCentre.x) <= 150 && std::abs(c.y - theirCentre.y) <= 150;
      bool onOurs = std::abs(c.x - ourCentre.x) <= 150 && std::abs(c.y - ourCentre.y) <= 150;
      ASSERT_NE(onTheirs, onOurs) << "every shell lands near one tank";
      shellsFrom[onTheirs ? ourTank : theirTank].push_back(frame);
    }
  }

  // The raid: the stream bombs along its leg under fire from the ground, and fires back.
  EXPECT_GT(bombs, 40);
  EXPECT_GT(aaShotsAtBombers, 0);
  EXPECT_GT(bomberShotsAtAA, 0) << "found by the AA guns' search, the bombers aim back";
  EXPECT_GT(flakBursts, 0);
  for (TnoFighter* d : depot) EXPECT_TRUE(lostAt.count(d)) << "the depot is bombed flat";
  // The route goes round again, so count those still flying when the first reached the objective.
  ASSERT_GT(objectiveFrame, 0);
  int32_t bombersThrough = 0;
  // Testing for the entry first matters: reading lostAt of a surviving bomber would create one
  // with frame 0 and count it as lost.
  for (TnoFighter* b : bombers) bombersThrough += !lostAt.count(b) || lostAt[b] > objectiveFrame;
  EXPECT_GT(bombersThrough, 0) << "flak and AA do not stop the whole stream";
  EXPECT_LT(bombersThrough, 3) << "but they take their toll";
  EXPECT_TRUE(form->Flight.AbortPending) << "a bomber that reaches its objective ends the mission";
  EXPECT_EQ(form->Flight.HqMessage, objectiveReached);

  // The duel: both tanks shell each other, one shell in more than 3000 ms, until one is gone.
  ASSERT_EQ(shellsFrom.size(), 2u);
  for (auto& [tank, shells] : shellsFrom) {
    EXPECT_GE(shells.size(), 2u);
    for (size_t i = 1; i < shells.size(); ++i) EXPECT_GE(shells[i] - shells[i - 1], 189);
  }
  // The counts are 0 or 1, so being unequal means that exactly one tank was lost; the loser is
  // worked out from that.
  ASSERT_NE(lostAt.count(ourTank), lostAt.count(theirTank)) << "one tank wins";
  const TnoFighter* loser = lostAt.count(ourTank) ? ourTank : theirTank;
  TnoFighter* winner = loser == ourTank ? theirTank : ourTank;
  EXPECT_EQ(winner->Target, nullptr) << "the winner lets go of the wreck";
  EXPECT_EQ(winner->GunState, 0);
  // Shelling in the frame of the loss is allowed, as the last shell may be the one that did it.
  // The loser serves as a key only.
  EXPECT_LE(shellsFrom[winner].back(), lostAt[loser]) << "and shells it no more";

  // The convoy halted on its point and never read further.
  for (TnoFighter* c : convoy) {
    EXPECT_FALSE(lostAt.count(c));
    EXPECT_EQ(c->Throttle, 0.0f);
    // Route entry 0 is the point and entry 1 the halt, so the index must stay at 1.
    EXPECT_EQ(c->RouteIndex, 1);
    EXPECT_TRUE(Bounds(static_cast<int32_t>(c->X), static_cast<int32_t>(c->Y), c->Width, c->Height)
                    .Contains(c->Route[0].X, c->Route[0].Y));
  }
}
