// Bullets: flight and lifetimes, who can hit whom, damage, score and the hit flash.
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "support/World.h"
#include "world/Bullets.h"
#include "world/Effects.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"

using namespace sc;

namespace {

// Lets the case tables name the kind of victim, as fighters and units differ in climbing, in the
// owner's flag that applies to them and in the flash.
enum TVictimClass { vcFighter, vcUnit };

// Most tests place a shot and a motionless victim, step the world and then read hit points, score
// and explosions. A shot that has died is gone after a Step, so its own state must be read before
// that or after MoveOnly.
class BulletTest : public sc::test::WorldFixture {
protected:
  // A fighter or unit that keeps still (its own Advance stays out of the way).
  template <class T>
  T* Still(double x, double y, uint8_t side, int32_t hitPoints = 100) {
    auto* u = new T(&World());
    u->X = x;
    u->Y = y;
    u->Side = side;
    u->HitPoints = hitPoints;
    u->Moved = false;
    return u;
  }
  // Returns the common base, so one table can run the same checks of hit points, side and depth on
  // both kinds.
  TCombatUnit* Victim(TVictimClass c, double x, double y, uint8_t side) {
    if (c == vcFighter) return Still<TFighter>(x, y, side);
    return Still<TnoFighter>(x, y, side);
  }
  TFighter* Player() {
    // A shot scans for victims by itself when its Owner is Game().PlayerFighter, so the aircraft
    // has to be registered and not merely created. It is parked far away to keep it out of the
    // line of fire. After World().Clear() a case must call this again to get a live aircraft.
    Game().PlayerFighter = Still<TFighter>(-5000, -5000, 0);
    return Game().PlayerFighter;
  }
  // A round of gun type 1 ("50cal", 5 points) with its top-left at (x, y).
  TTama* Shot(TSprite* owner, double x, double y, int32_t heading, uint8_t kind = bkGunShot) {
    // The side is left unset, because the first move takes it from the owner. That move also turns
    // the launch values into a path, so a test may still change them until its first Step. A speed
    // of 2.0 gives 32 px in a 16 ms frame, and the heading is in whole degrees.
    auto* t = new TTama(&World());
    t->Owner = owner;
    t->X = x;
    t->Y = y;
    t->BulletKind = kind;
    t->LaunchSpeed = 2.0f;
    t->LaunchHeading = heading;
    t->LoadGun(1);
    return t;
  }
  // Explosion fragment as the flak and rocket explosions throw them.
  TTama* Fragment(double x, double y, int32_t heading) {
    TTama* t = Shot(nullptr, x, y, heading);
    // With no owner to copy from, the side given here stays. HitsAll makes the fragment hurt both
    // sides in spite of it.
    t->Side = 1;
    t->HitsAll = true;
    t->LaunchSpeed = 0.5f;
    // Replaces the gun that Shot loaded, which raises the damage from 5 to 10.
    t->LoadGun(2);
    return t;
  }
  std::vector<TExplosion*> Flashes() {
    // Explosions of all kinds are collected, so an empty result also shows that nothing blew up.
    // Tests that care about the kind check it themselves.
    std::vector<TExplosion*> out;
    for (int32_t i = 0; i < World().Count(); ++i)
      if (auto* e = dynamic_cast<TExplosion*>(World()[i])) out.push_back(e);
    return out;
  }
  // One move pass without the sweep, so what was marked dead can be looked at.
  void MoveOnly() {
    // The engine is moved directly here, so the form's own frame time is set by hand to the same
    // 16 ms. The marked sprites stay in the list until World().Dead() runs.
    form->MoveCount = 16;
    World().Move(16);
  }
  TPictureCollectionItem& Picture(const char* name) { return form->ImageList.Items.Find(name); }
};

}  // namespace

// --- flight and lifetime -----------------------------------------------------

TEST_F(BulletTest, GunShotMoves32PxPerFrameAndDiesInIts17thFrame) {
  struct Case { int32_t heading, dx, dy; };
  for (Case c : {Case{0, 32, 0}, {90, 0, 32}, {180, -32, 0}, {270, 0, -32}}) {
    World().Clear();
    TTama* t = Shot(nullptr, 1000, 1000, c.heading);
    // Age is tested before it grows, so frame 16 sees 240 ms and the shot lives on. Frame 17 sees
    // 256.
    for (int32_t k = 1; k <= 16; ++k) {
      Step();
      ASSERT_EQ(CountOf<TTama>(), 1) << c.heading << " frame " << k;
      EXPECT_EQ(t->X, 1000 + c.dx * k) << c.heading << " frame " << k;
      EXPECT_EQ(t->Y, 1000 + c.dy * k) << c.heading << " frame " << k;
    }
    MoveOnly();
    EXPECT_TRUE(t->Deaded()) << "Age 256 is the first above 250";
    EXPECT_EQ(t->X, 1000 + c.dx * 17);
    EXPECT_EQ(t->Y, 1000 + c.dy * 17) << "it still moves in its last frame: 544 px in all";
    World().Dead();
    EXPECT_EQ(CountOf<TTama>(), 0);
  }
}

TEST_F(BulletTest, EachKindLivesItsOwnTime) {
  TFighter* owner = Still<TFighter>(-3000, 0, 1);
  // Marked dead in the first frame whose Age, before it grows, is above the kind's time.
  struct Case { uint8_t kind; int32_t moveCount, frames; };
  for (Case c : {Case{bkGunShot, 16, 17}, {bkProbe, 16, 17}, {bkAimed, 16, 64}, {bkGunShot, 10, 27},
                 {bkProbe, 10, 27}, {bkAimed, 10, 102}, {bkGunShot, 50, 7}}) {
    TTama* t = Shot(owner, 0, 0, 0, c.kind);
    t->AimX = 5000;
    int32_t frames = 0;
    // The bound of 200 frames turns a shot that does not expire into a failed comparison instead
    // of an endless loop.
    while (CountOf<TTama>() > 0 && frames < 200) {
      Step(1, c.moveCount);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << int(c.kind) << " at " << c.moveCount << " ms";
  }
}

TEST_F(BulletTest, ProbeDiesInTheFrameItFindsItsOwnerGone) {
  TFighter* owner = Still<TFighter>(-3000, 0, 1);
  Shot(owner, 0, 0, 0, bkProbe);
  Step(4);
  ASSERT_EQ(CountOf<TTama>(), 1);
  // An invisible owner counts as gone. The probe is only in its fifth frame here, far from the
  // 17th in which it would run out of time.
  owner->Visible = false;
  Step();
  EXPECT_EQ(CountOf<TTama>(), 0);
}

TEST_F(BulletTest, PrepareFlightSetsDepthSideAndPath) {
  TnoFighter* unit = Still<TnoFighter>(-3000, 0, 2);
  TTama* gun = Shot(unit, 0, 0, 0);
  TTama* aimed = Shot(unit, 100, 100, 0, bkAimed);
  // The depth is set before the first move to show that the move leaves it alone for an aimed
  // shot, while it puts the gun shot at 9.
  aimed->SetZ(1);
  aimed->LaunchSpeed = 0.4f;
  aimed->AimX = 160;
  aimed->AimY = 180;
  TTama* fragment = Fragment(0, 300, 0);
  TTama* loose = Shot(nullptr, 0, 600, 0);
  loose->Side = 3;
  Step();
  // The gun shot has to be checked now, because the 19 steps below outlast its 17 frames.
  EXPECT_EQ(gun->Z(), 9);
  EXPECT_EQ(aimed->Z(), 1) << "an aimed shot keeps the depth its shooter gave";
  EXPECT_EQ(gun->Side, 2) << "taken from the owner";
  EXPECT_EQ(aimed->Side, 2);
  EXPECT_EQ(fragment->Side, 1);
  EXPECT_EQ(loose->Side, 3) << "no owner: the side stays as given";
  EXPECT_TRUE(gun->Launched);
  EXPECT_EQ(gun->Motion.Mode, mmFixed);
  EXPECT_EQ(aimed->Motion.Mode, mmToward);
  // Toward (160, 180) from (100, 100): direction (0.6, 0.8), 6 px a frame, and on past it.
  Step(19);
  // The path is worked out from the whole distance: 20 frames x 6 px = 120, giving 100 + 72 and
  // 100 + 96. Rounding each frame's share by itself would give 4 and 5 px a frame and end at 180
  // and 200. The aim point is only 100 px away, so the shot has flown past it.
  EXPECT_EQ(aimed->Motion.Travelled, 120);
  EXPECT_EQ(aimed->X, 172);
  EXPECT_EQ(aimed->Y, 196);
}

// --- target-bound hits -------------------------------------------------------

TEST_F(BulletTest, ExpiringShotStillMakesItsTargetTestButNoScan) {
  // The shot reaches the enemy only in its 17th frame, the one it expires in.
  struct Case { bool fromWingman; bool hits; };
  // The wingman's shot has a Target and tests only that, while the player's shot has none and
  // depends on its scan. At x 512 after 16 frames both fall short of the enemy at 530, and frame
  // 17 takes them to 544.
  for (Case c : {Case{true, true}, Case{false, false}}) {
    World().Clear();
    form->Flight.Score = 0;
    TFighter* enemy = Still<TFighter>(530, 480, 1);
    TFighter* shooter = c.fromWingman ? Still<TFighter>(-3000, 0, 0) : Player();
    TTama* t = Shot(shooter, 0, 500, 0);
    if (c.fromWingman) t->Target = enemy;
    Step(16);
    ASSERT_EQ(enemy->HitPoints, 100) << "no contact before the last frame";
    Step();
    EXPECT_EQ(CountOf<TTama>(), 0);
    EXPECT_EQ(enemy->HitPoints, c.hits ? 95 : 100) << c.fromWingman;
    EXPECT_EQ(form->Flight.Score, c.hits ? 5 : 0) << c.fromWingman;
    EXPECT_EQ(Flashes().size(), c.hits ? 1u : 0u) << c.fromWingman;
  }
}

TEST_F(BulletTest, SidedShotHitsOnlyAnEnemyTarget) {
  struct Case { TVictimClass victim; uint8_t side; bool hits; };
  for (Case c : {Case{vcFighter, 1, true}, {vcUnit, 1, true}, {vcFighter, 0, false}, {vcUnit, 0, false}}) {
    World().Clear();
    TCombatUnit* target = Victim(c.victim, 100, 480, c.side);
    // The owner is on side 0 but is not the player's aircraft, so the shot makes no scan and can
    // hit only through its Target.
    TTama* t = Shot(Still<TnoFighter>(-3000, 0, 0), 0, 500, 0);
    t->Target = target;
    // Runs the shot's whole life, so a friendly target is passed right through and not merely
    // reached late.
    Step(17);
    EXPECT_EQ(target->HitPoints, c.hits ? 95 : 100) << c.victim << " side " << int(c.side);
  }
}

TEST_F(BulletTest, SideZeroShotDropsAnInvisibleTarget) {
  // The enemy lies right where the shot starts, so it is spared because it is invisible and not
  // because it is out of reach.
  TFighter* enemy = Still<TFighter>(0, 480, 1);
  enemy->Visible = false;
  TTama* t = Shot(Still<TFighter>(-3000, 0, 0), 0, 500, 0);
  t->Target = enemy;
  Step();
  EXPECT_EQ(t->Target, nullptr);
  EXPECT_EQ(enemy->HitPoints, 100);
  EXPECT_EQ(CountOf<TTama>(), 1);
}

TEST_F(BulletTest, SideZeroProbeOpensItsOwnersFireAndFliesOn) {
  // The probe opens fire only if its target is an enemy and the owner's flag for that kind of
  // target is set. In the second row a fighter is met by an owner that engages ground targets
  // alone, so nothing happens.
  struct Case { TVictimClass victim; uint8_t side; bool engagesFighters, engagesGround, fires; };
  for (Case c : {Case{vcFighter, 1, true, false, true}, {vcFighter, 1, false, true, false},
                 {vcUnit, 1, false, true, true}, {vcUnit, 1, true, false, false},
                 {vcFighter, 0, true, true, false}, {vcUnit, 0, true, true, false}}) {
    World().Clear();
    TCombatUnit* target = Victim(c.victim, 200, 200, c.side);
    TFighter* owner = Still<TFighter>(-3000, 0, 0);
    owner->EngagesFighters = c.engagesFighters;
    owner->EngagesGround = c.engagesGround;
    TTama* probe = Shot(owner, 200, 220, 0, bkProbe);
    probe->SetImage(&Picture("cross"));
    probe->LaunchSpeed = 1.0f;  // slow, so it stays on the target for a few frames
    probe->Target = target;
    for (int32_t frame = 0; frame < 2; ++frame) {
      // Both fields are reset before each frame to show that the probe opens fire anew in every
      // frame it touches. The 777 is just a value that tells an untouched timer from one set to 0.
      owner->Firing = false;
      owner->FireTimer = 777;
      Step();
      EXPECT_EQ(owner->Firing, c.fires) << c.victim << " frame " << frame;
      EXPECT_EQ(owner->FireTimer, c.fires ? 0 : 777) << c.victim << " frame " << frame;
      EXPECT_EQ(CountOf<TTama>(), 1) << "a probe never dies by touching";
    }
    EXPECT_EQ(target->HitPoints, 100);
    EXPECT_TRUE(Flashes().empty());
  }
}

// --- the player's own scan ---------------------------------------------------

TEST_F(BulletTest, PlayersShotPassesItsOwnSideAndClimbingEnemies) {
  struct Case { TVictimClass victim; uint8_t side; int32_t climb; bool hits; };
  for (Case c : {Case{vcFighter, 0, 0, false}, {vcUnit, 0, 0, false}, {vcFighter, 1, 1, false},
                 {vcFighter, 1, 3, false}, {vcFighter, 1, 0, true}, {vcUnit, 1, 0, true}}) {
    World().Clear();
    form->Flight.Score = 0;
    TCombatUnit* victim = Victim(c.victim, 100, 480, c.side);
    // The cast gives null for a unit, so the climb value applies to fighters only. Any state other
    // than 0 lets the shot pass, as the rows with 1 and 3 show.
    if (auto* f = dynamic_cast<TFighter*>(victim)) f->ClimbState = c.climb;
    Shot(Player(), 0, 500, 0);
    // Its rectangle first overlaps the victim's in frame 3 (x 96..102).
    Step(3);
    EXPECT_EQ(victim->HitPoints, c.hits ? 95 : 100) << c.victim << " side " << int(c.side) << " climb " << c.climb;
    EXPECT_EQ(CountOf<TTama>(), c.hits ? 0 : 1);
    EXPECT_EQ(form->Flight.Score, c.hits ? 5 : 0);
    std::vector<TExplosion*> flashes = Flashes();
    ASSERT_EQ(flashes.size(), c.hits ? 1u : 0u);
    if (c.hits) {
      EXPECT_EQ(flashes[0]->ExplosionKind, ekHitFlash);
      EXPECT_EQ(flashes[0]->Z(), victim->Z() + 1);
    }
  }
}

TEST_F(BulletTest, ShotWithoutOwnerMakesNoScanOfItsOwn) {
  // Even with no player's aircraft at all: no owner is not the player's owner.
  ASSERT_EQ(Game().PlayerFighter, nullptr);
  TFighter* enemy = Still<TFighter>(100, 480, 1);
  Shot(nullptr, 0, 500, 0);
  Step(17);
  EXPECT_EQ(enemy->HitPoints, 100);
}

TEST_F(BulletTest, OfTwoOverlappingEnemiesTheFirstInEngineOrderIsHit) {
  for (bool fighterFirst : {true, false}) {
    World().Clear();
    TCombatUnit* first = Victim(fighterFirst ? vcFighter : vcUnit, 100, 480, 1);
    // Both stand on the same spot, so only the order in which they were made can decide. Swapping
    // the kinds shows that neither is preferred.
    TCombatUnit* second = Victim(fighterFirst ? vcUnit : vcFighter, 100, 480, 1);
    Shot(Player(), 0, 500, 0);
    Step(17);
    EXPECT_EQ(first->HitPoints, 95) << fighterFirst;
    EXPECT_EQ(second->HitPoints, 100) << fighterFirst;
    EXPECT_EQ(Flashes().size(), 1u);
  }
}

TEST_F(BulletTest, DestroyedEnemyStillTakesThePlayersShot) {
  // The wreck is invisible and already below zero, yet the player's scan takes it: -4 becomes -9
  // and the score rises by 5. A shot with a Target, by contrast, drops a target that is invisible.
  TnoFighter* wreck = Still<TnoFighter>(100, 480, 1, -4);
  wreck->Visible = false;
  TTama* t = Shot(Player(), 0, 500, 0);
  Step(2);
  // The position is saved one frame before the hit. The shot moves 32 px before it strikes, which
  // is why x + 32 appears in the check below.
  double x = t->X, y = t->Y;
  MoveOnly();
  EXPECT_TRUE(t->Deaded());
  EXPECT_EQ(wreck->HitPoints, -9);
  EXPECT_EQ(form->Flight.Score, 5);
  std::vector<TExplosion*> flashes = Flashes();
  ASSERT_EQ(flashes.size(), 1u);
  // Centred on the shot where it struck; the flash has its own small picture.
  TPictureCollectionItem& small = Picture("explosion_s");
  EXPECT_EQ(flashes[0]->Width, small.PatternWidth());
  EXPECT_EQ(flashes[0]->X, x + 32 + t->Width / 2 - small.PatternWidth() / 2);
  EXPECT_EQ(flashes[0]->Y, y + t->Height / 2 - small.PatternHeight() / 2);
  EXPECT_EQ(flashes[0]->Z(), 1);
}

TEST_F(BulletTest, ScoreFollowsTheVictimsSideAndNeverGoesBelowZero) {
  struct Case { uint8_t side; int32_t before, after; };
  // A fragment's 10 points are added for an enemy on any side but 0 and taken off for side 0. A
  // score of 3 would fall to -7 and is held at 0.
  for (Case c : {Case{0, 25, 15}, {0, 3, 0}, {0, 0, 0}, {1, 3, 13}, {2, 0, 10}}) {
    World().Clear();
    form->Flight.Score = c.before;
    Player();  // fragments scan for themselves whoever the player is
    TnoFighter* unit = Still<TnoFighter>(100, 480, c.side);
    // The fragment starts inside the unit and moves only 8 px in its first frame, so a single Step
    // is enough for the hit.
    Fragment(100, 500, 0);
    Step();
    EXPECT_EQ(unit->HitPoints, 90) << "fragments hurt either side";
    EXPECT_EQ(form->Flight.Score, c.after) << int(c.side) << " from " << c.before;
  }
}

// --- gun types ---------------------------------------------------------------

TEST_F(BulletTest, GunTypeChoosesPictureAndDamageButNotSize) {
  TPictureCollectionItem& heavy = Picture("50cal");
  struct Case { int32_t type; const char* name; int32_t damage; };
  // Type 7 stands for a number without a gun of its own: picture, name and damage all fall back to
  // those of type 0.
  for (Case c : {Case{0, "30cal", 2}, {1, "50cal", 5}, {2, "20mm", 10}, {7, "30cal", 2}}) {
    TTama* t = new TTama(&World());
    t->LoadGun(c.type);
    EXPECT_EQ(t->Image(), &Picture(c.name)) << c.type;
    EXPECT_STREQ(GunName(c.type), c.name);
    EXPECT_EQ(t->Damage, c.damage) << c.type;
    EXPECT_EQ(t->Width, heavy.PatternWidth()) << c.type;
    EXPECT_EQ(t->Height, heavy.PatternHeight()) << c.type;
  }
}

TEST_F(BulletTest, CannonShotCollidesWithTheHeavyRoundsSize) {
  // "20mm" is a pixel larger than "50cal"; the shot keeps the smaller rectangle.
  int32_t h = Picture("50cal").PatternHeight();
  ASSERT_GT(Picture("20mm").PatternHeight(), h);
  struct Case { int32_t gap; bool hits; };
  // With a gap of h - 1 the rectangles share one row of pixels. With a gap of h they only touch,
  // which is no hit, though the taller "20mm" picture would have reached.
  for (Case c : {Case{h - 1, true}, Case{h, false}}) {
    World().Clear();
    TFighter* enemy = Still<TFighter>(100, 500 + c.gap, 1);
    TTama* t = Shot(Player(), 0, 500, 0);
    t->LoadGun(2);
    Step(10);
    EXPECT_EQ(enemy->HitPoints, c.hits ? 90 : 100) << c.gap;
  }
}

// --- hits found by the victims -----------------------------------------------

TEST_F(BulletTest, VictimsScanTakesEnemyRoundsAndProbes) {
  struct Case {
    TVictimClass victim;
    uint8_t kind, side;
    bool engages;  // the owner's flag that fits the victim
    bool done;
    int32_t hitPoints;
    bool bulletDead, flash, fires;
  };
  // A gun shot or aimed shot is used up by an enemy, while a probe stays alive and opens its
  // owner's fire instead. Unlike in the player's own scan, a unit struck this way shows no flash.
  for (Case c : {Case{vcFighter, bkGunShot, 1, true, true, 95, true, true, false},
                 {vcUnit, bkGunShot, 1, true, true, 95, true, false, false},
                 {vcUnit, bkAimed, 2, true, true, 95, true, false, false},
                 {vcFighter, bkGunShot, 0, true, false, 100, false, false, false},
                 {vcFighter, bkProbe, 1, true, true, 100, false, false, true},
                 {vcUnit, bkProbe, 1, true, true, 100, false, false, true},
                 {vcUnit, bkProbe, 1, false, false, 100, false, false, false},
                 {vcFighter, bkProbe, 0, true, false, 100, false, false, false}}) {
    World().Clear();
    form->Flight.Score = 40;
    TCombatUnit* victim = Victim(c.victim, 100, 100, 0);
    TFighter* owner = Still<TFighter>(-3000, 0, c.side);
    // Only the flag that fits the victim counts; the other says the opposite.
    owner->EngagesFighters = (c.victim == vcFighter) == c.engages;
    owner->EngagesGround = (c.victim == vcUnit) == c.engages;
    owner->FireTimer = 500;
    TTama* t = Shot(owner, 120, 120, 0, c.kind);
    // No move has run to copy the owner's side, so it is set by hand.
    t->Side = c.side;
    // Starts as the opposite of the expected result, so the check fails if StrikeVictim leaves it
    // unwritten.
    bool done = !c.done;
    t->StrikeVictim(*victim, done);
    std::string what = std::to_string(c.victim) + " kind " + std::to_string(c.kind) + " side " +
                       std::to_string(c.side);
    EXPECT_EQ(done, c.done) << what;
    EXPECT_EQ(victim->HitPoints, c.hitPoints) << what;
    EXPECT_EQ(t->Deaded(), c.bulletDead) << what;
    EXPECT_EQ(owner->Firing, c.fires) << what;
    EXPECT_EQ(owner->FireTimer, c.fires ? 0 : 500) << what;
    EXPECT_EQ(form->Flight.Score, 40) << "victims' hits never score";
    std::vector<TExplosion*> flashes = Flashes();
    ASSERT_EQ(flashes.size(), c.flash ? 1u : 0u) << what;
    if (c.flash) {
      EXPECT_EQ(flashes[0]->Z(), victim->Z() + 1);
    }
  }
}

// --- sound and drawing -------------------------------------------------------

TEST_F(BulletTest, HitSoundsOnlyNearTheScreen) {
  if (!form->DXSound.Initialize()) GTEST_SKIP() << "no audio device";
  TWaveCollectionItem& kan = form->DXWaveList.Find("kan");
  struct Case { double scrollX; bool heard; };
  for (Case c : {Case{0, true}, Case{-5000, false}}) {
    World().Clear();
    kan.Stop();
    // The hit is at the same world position in both cases and only the scroll differs, so hearing
    // depends on the distance from the screen and not from the shooter.
    World().X = c.scrollX;
    Still<TFighter>(100, 480, 1);
    Shot(Player(), 0, 500, 0);
    // The shot meets the enemy in its third frame, at x 96, so the sound is checked in the frame
    // that starts it.
    Step(3);
    EXPECT_EQ(kan.PlayingChannels().size(), c.heard ? 1u : 0u) << c.scrollX;
  }
}

TEST_F(BulletTest, ProbesAndTheMapViewDrawNothing) {
  TSurface& surface = form->DXDraw.Surface();
  const uint32_t blank = surface.ColourOf({1, 2, 3});
  struct Case { uint8_t kind; bool mapView, drawn; };
  for (Case c : {Case{bkGunShot, false, true}, {bkAimed, false, true}, {bkProbe, false, false},
                 {bkGunShot, true, false}}) {
    World().Clear();
    form->Flight.MapView = c.mapView;
    // No Step follows, so the shot is drawn exactly where it was placed and the pixel count can
    // use its own rectangle.
    TTama* t = Shot(nullptr, 100, 100, 0, c.kind);
    surface.Fill(blank);
    World().Draw();
    int32_t changed = 0;
    for (int32_t y = 100; y < 100 + t->Height; ++y)
      for (int32_t x = 100; x < 100 + t->Width; ++x) changed += surface.Pixel(x, y) != blank;
    EXPECT_EQ(changed > 0, c.drawn) << int(c.kind) << " map " << c.mapView;
  }
}
