// Fighter aircraft: the type table, the player's flying and keys, guns, smoke,
// hits, being shot down, the hand-over of the player's role, and drawing.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "platform/DXImageList.h"
#include "platform/Numbers.h"
#include "support/World.h"
#include "world/BombsAndRockets.h"
#include "world/Bullets.h"
#include "world/CameraAndTerrain.h"
#include "world/Effects.h"
#include "world/Fighter.h"

using namespace sc;

namespace {

// Sprites are created straight into the engine's world with it as parent, and no test deletes one.
// A test that runs several cases calls World().Clear() first in each, so pointers from an earlier
// case must not be used again.
class FighterTest : public sc::test::WorldFixture {
protected:
  // Three different amounts let a test tell the player's ammunition (1000) from the 500 rounds of
  // other types, and bombs from rockets. An aircraft reads them when its type is set up, so a test
  // that wants other amounts must change them before that.
  FighterTest() {
    form->Flight.Loadout.GunRounds = 1000;
    form->Flight.Loadout.Bombs = 2;
    form->Flight.Loadout.Rockets = 3;
  }
  // Only fills in fields. Hit points, guns, base speed and the type's picture arrive with
  // SetUpFighterType or the first Step, so a test that needs its own HitPoints must step once
  // before setting them.
  TFighter* Make(int32_t type, uint8_t side, double x, double y) {
    auto* f = new TFighter(&World());
    f->TypeCode = static_cast<uint8_t>(type);
    f->Side = side;
    f->X = x;
    f->Y = y;
    return f;
  }
  // The player's aircraft as the flight scene makes it, with its camera.
  TFighter* Player(int32_t type = 15, double x = 1000, double y = 1000, int32_t heading = 0) {
    TFighter* f = Make(type, 0, x, y);
    f->PlayerHeading = heading;
    // A new aircraft has throttle 0, and its speed is BaseSpeed times the throttle, so without
    // this it would stand still.
    f->Throttle = 1.0f;
    Game().PlayerFighter = f;
    Game().CameraTarget = f;
    Game().Camera = new TCameraPos(&World());
    Game().InFlight = true;
    return f;
  }
  // An enemy round standing still where it is put; the victim's own scan must find it.
  TTama* EnemyRound(double centreX, double centreY, int32_t damage, uint8_t kind = bkGunShot) {
    auto* t = new TTama(&World());
    t->Side = 1;
    t->BulletKind = kind;
    t->Damage = damage;
    // X and Y are the top left corner, so half the round's size is taken off to put its centre on
    // the requested point.
    t->X = centreX - t->Width / 2;
    t->Y = centreY - t->Height / 2;
    return t;
  }
  // Rounds fired so far, from what the guns have left.
  static int32_t Fired(const TFighter* f, int32_t perGun) {
    // Sums what is missing from each gun. It needs a GunTable, so the type must be set up, and
    // perGun must be the count each gun started with: 1000 here for types 15 and 16, 500 for the
    // rest.
    int32_t n = 0;
    for (int32_t g = 0; g < f->GunTable->GunCount; ++g) n += perGun - f->GunTable->Rounds[g];
    return n;
  }
  // Walks the whole world and keeps gun rounds of one owner, in engine order. The next Step may
  // remove a round, so the list has to be fetched afresh every frame.
  std::vector<TTama*> RoundsOf(const TSprite* owner) {
    std::vector<TTama*> out;
    for (int32_t i = 0; i < World().Count(); ++i)
      if (auto* t = dynamic_cast<TTama*>(World()[i]); t && t->Owner == owner && t->BulletKind == bkGunShot)
        out.push_back(t);
    return out;
  }
};

}  // namespace

// --- the type table ------------------------------------------------------------

TEST_F(FighterTest, TypeTableGivesEveryTypeItsAircraft) {
  struct Row {
    int32_t code;
    const char* image;
    // Indexed by difficulty, 0 to 2.
    int32_t hp[3];
    float speed, turn;
    int32_t guns, gunType, interval, rounds;  // rounds -1: the player's ammunition
    bool load;
    int32_t score;
    TPoint firstMuzzle;
  };
  // Hit points fall with difficulty only for codes 10, 11, 14, 15 and 16. The score is the speed
  // times 1000, rounded: 0.46569 gives 466. Changing a speed therefore means changing the score of
  // that row too.
  const Row rows[] = {
      {0, "spitfire_mk5", {60, 60, 60}, 0.387f, 1.1f, 2, 2, 70, 500, false, 387, {54, 26}},
      {1, "spitfire_mk1", {50, 50, 50}, 0.3781f, 1.05f, 6, 0, 120, 500, false, 378, {53, 10}},
      {2, "hurricane", {30, 30, 30}, 0.35673f, 0.75f, 4, 0, 100, 500, false, 357, {52, 17}},
      {3, "P40", {40, 40, 40}, 0.36f, 0.75f, 4, 1, 120, 500, false, 360, {54, 15}},
      {4, "P51", {80, 80, 80}, 0.456f, 1.05f, 6, 1, 100, 500, false, 456, {50, 13}},
      {5, "yak3", {70, 70, 70}, 0.389f, 0.9f, 2, 2, 100, 500, false, 389, {52, 41}},
      {6, "f2a2", {40, 40, 40}, 0.335f, 0.6f, 2, 1, 80, 500, false, 335, {45, 34}},
      {7, "f4u", {85, 85, 85}, 0.46569f, 0.9f, 6, 1, 100, 500, false, 466, {58, 10}},
      {8, "f6f", {60, 60, 60}, 0.39629f, 0.75f, 6, 1, 150, 500, false, 396, {54, 10}},
      {9, "mosquito", {100, 100, 100}, 0.3969f, 0.45f, 2, 2, 70, 500, false, 397, {79, 55}},
      {10, "hayate", {700, 400, 200}, 0.4047f, 1.05f, 4, 2, 100, 500, true, 405, {56, 21}},
      {11, "nitan", {500, 300, 200}, 0.3924f, 0.6f, 4, 1, 90, 500, true, 392, {48, 17}},
      {12, "p38", {60, 60, 60}, 0.431976f, 0.45f, 4, 1, 100, 500, false, 432, {58, 33}},
      {13, "p47", {70, 70, 70}, 0.447534f, 0.6f, 6, 1, 170, 500, false, 448, {64, 8}},
      {14, "syusui", {300, 100, 50}, 0.51888f, 0.45f, 2, 2, 70, 500, false, 519, {30, 12}},
      {15, "hayabusa", {450, 200, 100}, 0.321057f, 1.5f, 2, 1, 70, -1, true, 321, {53, 37}},
      {16, "hien", {500, 300, 200}, 0.397f, 0.9f, 2, 2, 125, -1, true, 397, {52, 19}},
  };
  for (const Row& r : rows) {
    for (uint8_t difficulty = 0; difficulty < 3; ++difficulty) {
      // Has to come before SetUpFighterType, which picks the hit points for the current
      // difficulty.
      SetDifficulty(difficulty);
      // Every aircraft is made on side 1, yet the rows marked load still get the bombs and
      // rockets: the load follows the type code, not the side.
      TFighter* f = Make(r.code, 1, 0, 0);
      f->SetUpFighterType();
      TPictureCollectionItem& image = form->ImageList.Items.Find(r.image);
      SCOPED_TRACE(std::string(r.image) + " difficulty " + std::to_string(difficulty));
      EXPECT_EQ(f->Image(), &image);
      EXPECT_EQ(f->Width, image.PatternWidth());
      EXPECT_EQ(f->AnimCount, image.PatternCount());
      EXPECT_EQ(f->HitPoints, r.hp[difficulty]);
      // An exact comparison of floats, which holds because both sides come from the same decimal
      // written as a float. A value that was computed would need a tolerance.
      EXPECT_EQ(f->BaseSpeed, r.speed);
      EXPECT_EQ(f->TurnDeg, r.turn);
      EXPECT_EQ(f->ScoreValue(), r.score);
      EXPECT_TRUE(f->SmokesWhenHit);
      ASSERT_NE(f->GunTable, nullptr);
      EXPECT_EQ(f->GunTable->GunCount, r.guns);
      EXPECT_EQ(f->GunTable->GunType, r.gunType);
      EXPECT_EQ(f->GunTable->Interval, r.interval);
      EXPECT_EQ(f->GunTable->Rounds[0], r.rounds < 0 ? 1000 : r.rounds);
      EXPECT_EQ(f->Bombs, r.load ? 2 : 0);
      EXPECT_EQ(f->Rockets, r.load ? 3 : 0);
      // Gun 0 at heading 0. One pixel of tolerance leaves room for rounding in the muzzle
      // position.
      EXPECT_NEAR(f->GunTable->Muzzle(0, 0).x, r.firstMuzzle.x, 1);
      EXPECT_NEAR(f->GunTable->Muzzle(0, 0).y, r.firstMuzzle.y, 1);
    }
  }
}

TEST_F(FighterTest, CreationDefaults) {
  TFighter* f = Make(0, 0, 0, 0);
  // Type 0 is the spitfire, but its picture is set only with the type; until then the aircraft
  // carries the one given at construction.
  EXPECT_EQ(f->Image(), &form->ImageList.Items.Find("hayabusa"));
  EXPECT_EQ(f->Z(), 10);
  EXPECT_TRUE(f->Collisioned);
  EXPECT_FALSE(f->TypeReady);
  EXPECT_EQ(f->BombTimer, 20000);
  // Already at the full 5000 a climb needs, so the first climb is available at once.
  EXPECT_EQ(f->ClimbCharge, 5000);
  EXPECT_EQ(f->ClimbScale, 1.0f);
  EXPECT_EQ(f->State, 0);
  EXPECT_EQ(f->Throttle, 0.0f);
  EXPECT_TRUE(f->EngagesFighters);
  EXPECT_TRUE(f->EngagesGround);
  EXPECT_EQ(f->GunTable, nullptr) << "guns come with the type, at the first frame";
  ASSERT_NE(f->Formation, nullptr);
  EXPECT_EQ(f->Formation->Size, 600);
  for (const TRoutePoint& p : f->Route) EXPECT_EQ(p.Action, 0);
}

TEST_F(FighterTest, SetUpArmsOnlyThePlayersMotion) {
  TFighter* enemy = Make(3, 1, 500, 700);
  enemy->HeadingDeg = 90;
  enemy->SetUpFighterType();
  EXPECT_EQ(enemy->Motion, TMotionRec{}) << "computer-flown aircraft wait for their first leg";
  // Computer-flown aircraft take their first picture from HeadingDeg, whereas the player's heading
  // is kept in PlayerHeading.
  EXPECT_EQ(enemy->AnimPos, AngleToFrame(enemy->AnimCount, 90)) << "drawn facing the unit entry's heading";

  // The fractions show that the start of the motion is rounded, not cut off: 1000.4 and 999.6 both
  // become 1000.
  TFighter* p = Player(15, 1000.4, 999.6, 90);
  p->SetUpFighterType();
  EXPECT_EQ(p->Motion.Mode, mmFixed);
  // Speeds are kept as long double, so the float is widened before multiplying; a product taken in
  // float could differ in the last bits and fail the exact comparison.
  EXPECT_EQ(p->Motion.Speed, static_cast<long double>(p->BaseSpeed) * 1.0f);
  EXPECT_NEAR(static_cast<double>(p->Motion.Bearing), std::numbers::pi / 2, 1e-12);
  // TurnDeg of type 15 is 1.5, stored in radians. The tolerance is wider than for the bearing
  // because 1.5 degrees may pass through float arithmetic.
  EXPECT_NEAR(static_cast<double>(p->Motion.TurnRate), 1.5 * std::numbers::pi / 180, 1e-7);
  EXPECT_EQ(p->Motion.StartX, 1000);
  EXPECT_EQ(p->Motion.StartY, 1000);
  EXPECT_EQ(p->Motion.Travelled, 0);
}

// --- the player's flying ---------------------------------------------------------

TEST_F(FighterTest, PlayerTurnsByWholeDegreesAndWrapsToTheEdgeValue) {
  struct Case { int32_t from; bool left, right; int32_t to; };
  // Type 15 turns 4 degrees a frame. A result below 0 becomes 359 and one above 359 becomes 0,
  // with no remainder carried over: 2 - 4 = -2 gives 359, not 358, and 357 + 4 = 361 gives 0, not
  // 1. 4 - 4 = 0 and 355 + 4 = 359 are still in range and stay as they are.
  for (Case c : {Case{2, true, false, 359}, {1, true, false, 359}, {4, true, false, 0}, {100, true, false, 96},
                 {358, false, true, 0}, {357, false, true, 0}, {355, false, true, 359}, {100, false, true, 104},
                 {100, true, true, 100}, {100, false, false, 100}}) {
    World().Clear();
    TFighter* f = Player(15, 1000, 1000, c.from);
    f->KeyLeft = c.left;
    f->KeyRight = c.right;
    Step();
    EXPECT_EQ(f->PlayerHeading, c.to) << c.from << (c.left ? " left" : "") << (c.right ? " right" : "");
    // Turning follows the keys, not the result: with both held the heading stays at 100, yet the
    // flag is set.
    EXPECT_EQ(f->Turning, c.left || c.right);
    EXPECT_EQ(f->AnimPos, AngleToFrame(f->AnimCount, c.to));
  }
}

TEST_F(FighterTest, TurningRatePerFrameFollowsTheType) {
  struct Case { int32_t type, degrees; };
  // The expected steps equal three times the type's TurnDeg, rounded: 0.9 gives 2.7 and so 3, 0.45
  // gives 1.35 and so 1, while 1.5 gives 4.5 and goes to 4. Starting at 180 keeps three frames of
  // turning well away from the wrap at 0.
  for (Case c : {Case{15, 4}, {16, 3}, {10, 3}, {11, 2}, {14, 1}, {0, 3}, {9, 1}}) {
    World().Clear();
    TFighter* f = Player(c.type, 1000, 1000, 180);
    f->KeyRight = true;
    Step(3);
    EXPECT_EQ(f->PlayerHeading, 180 + 3 * c.degrees) << c.type;
  }
}

TEST_F(FighterTest, ThrottleStepsClampAndSetTheSpeedAtOnce) {
  struct Case { float from; TPlayerCommand command; float to; };
  constexpr TPlayerCommand up = TPlayerCommand::ThrottleUp, down = TPlayerCommand::ThrottleDown;
  // A step is 0.1 and the range is 0.5 to 1.0. 0.95 would reach 1.05 and is held at 1.0; 0.55
  // would fall to 0.45 and is held at 0.5.
  for (Case c : {Case{0.95f, up, 1.0f}, {1.0f, up, 1.0f}, {0.7f, up, 0.8f}, {0.55f, down, 0.5f}, {0.5f, down, 0.5f},
                 {0.8f, down, 0.7f}}) {
    World().Clear();
    TFighter* f = Player();
    // The command multiplies by BaseSpeed, which comes with the type. No Step follows, so the new
    // speed checked below can only have been set by the command itself.
    f->SetUpFighterType();
    f->Throttle = c.from;
    FighterCommand(f, c.command, true);
    EXPECT_FLOAT_EQ(f->Throttle, c.to) << c.from << " command " << static_cast<int>(c.command);
    EXPECT_EQ(f->Motion.Speed, static_cast<long double>(f->BaseSpeed) * f->Throttle);
    // The camera is given 0.05 pixels per millisecond more than the aircraft, and the same command
    // has to update both.
    EXPECT_EQ(Game().Camera->Motion.Speed, static_cast<long double>(f->BaseSpeed) * f->Throttle + 0.05L);
  }
  // Another aircraft's throttle leaves the camera alone.
  TFighter* other = Make(16, 0, 0, 0);
  // Game().PlayerFighter is still the aircraft of the last case above, so this one is on the
  // player's side without being the player's.
  other->SetUpFighterType();
  other->Throttle = 0.7f;
  long double camera = Game().Camera->Motion.Speed;
  FighterCommand(other, TPlayerCommand::ThrottleUp, true);
  EXPECT_FLOAT_EQ(other->Throttle, 0.8f);
  EXPECT_EQ(Game().Camera->Motion.Speed, camera);
}

TEST_F(FighterTest, HayabusaAtFullThrottleFliesFivePixelsAFrame) {
  struct Case { int32_t heading, dx, dy; };
  // A frame is 16 ms, so 0.321057 * 16 = 5.14 pixels, rounded to 5. The rounding happens in every
  // frame, which is why ten frames give 50 pixels and not the 51 of the unrounded path. Y grows
  // downward, so heading 90 flies down the screen.
  for (Case c : {Case{0, 5, 0}, {90, 0, 5}, {180, -5, 0}, {270, 0, -5}}) {
    World().Clear();
    TFighter* f = Player(15, 1000, 2000, c.heading);
    Step(10);
    EXPECT_EQ(f->X, 1000 + 10 * c.dx) << c.heading;
    EXPECT_EQ(f->Y, 2000 + 10 * c.dy) << c.heading;
    EXPECT_EQ(f->Motion.Heading, f->Motion.Bearing);
  }
}

TEST_F(FighterTest, AimPointLiesAheadByTheSpeedAndThrottle) {
  struct Case { int32_t type; float throttle; int32_t heading, dx, dy; };
  // The distance grows with the actual speed: half throttle halves 460 to 230, and type 16 reaches
  // 569 because 0.397 / 0.321 is about 569 / 460.
  for (Case c : {Case{15, 1.0f, 0, 460, 0}, {15, 0.5f, 0, 230, 0}, {15, 1.0f, 90, 0, 460}, {16, 1.0f, 180, -569, 0}}) {
    World().Clear();
    TFighter* f = Player(c.type, 3000, 3000, c.heading);
    Game().Camera->Moved = false;  // keep the scroll offset still
    World().X = -2000;
    World().Y = -2500;
    f->Throttle = c.throttle;
    Step(2);
    // The aim point is in screen coordinates. The world's offset, here -2000 and -2500, is added
    // to the aircraft's position, and half its size leads from the corner to the centre from which
    // the distance is measured.
    EXPECT_EQ(f->AimPointX - (f->X - 2000 + f->Width / 2), c.dx) << c.type << " at " << c.heading;
    EXPECT_EQ(f->AimPointY - (f->Y - 2500 + f->Height / 2), c.dy) << c.type << " at " << c.heading;
  }
}

// --- the evasive climb -------------------------------------------------------------

TEST_F(FighterTest, ClimbRisesTwentySixFramesHoldsAndComesDown) {
  TFighter* f = Player();
  // The first frame sets up the type, so that the climb starts from an aircraft that is already
  // flying.
  Step();
  FighterCommand(f, TPlayerCommand::EvasiveClimb, true);
  EXPECT_EQ(f->ClimbState, 1);
  EXPECT_EQ(f->ClimbCharge, 0);
  // Each loop counts the frames of one phase. The limit of 100 turns a phase that never ends into
  // a failed count instead of a hang.
  int32_t up = 0, hold = 0, down = 0;
  while (f->ClimbState == 1 && up < 100) Step(), ++up;
  EXPECT_EQ(up, 26);
  // From 1.0 to just over 1.5 in 26 frames is about 0.02 a frame. The rise ends only once 1.5 has
  // been passed, hence a range and not an exact value.
  EXPECT_GT(f->ClimbScale, 1.5f);
  EXPECT_LT(f->ClimbScale, 1.53f);
  while (f->ClimbState == 2 && hold < 100) Step(), ++hold;
  // 25 frames are exactly 400 ms, which is not yet more than 400; the 26th makes 416.
  EXPECT_EQ(hold, 26) << "held until more than 400 ms have passed";
  while (f->ClimbState == 3 && down < 100) Step(), ++down;
  EXPECT_EQ(f->ClimbState, 0);
  EXPECT_LE(f->ClimbScale, 1.0f);
  EXPECT_EQ(down, 26) << "from just above 1.5 back to 1.0";
}

TEST_F(FighterTest, NextClimbWaitsFiveSecondsFromThePress) {
  TFighter* f = Player();
  Step();
  FighterCommand(f, TPlayerCommand::EvasiveClimb, true);
  // State 0 is also the state before a climb, so the first pass steps without looking at it.
  int32_t frames = 0;
  while ((frames == 0 || f->ClimbState != 0) && frames < 200) Step(), ++frames;
  FighterCommand(f, TPlayerCommand::EvasiveClimb, true);
  EXPECT_EQ(f->ClimbState, 0) << "pressed again right after the climb ends";
  // Fills up to 312 frames since the first press. The climb itself takes 3 * 26 = 78, leaving 234.
  // The refused press above must not empty the charge, or the climb would not be ready at frame
  // 313.
  Step(312 - frames);
  FighterCommand(f, TPlayerCommand::EvasiveClimb, true);
  EXPECT_EQ(f->ClimbState, 0) << "4992 ms after the press";
  Step();
  // 313 frames are 5008 ms, but the charge stops at 5000.
  EXPECT_EQ(f->ClimbCharge, 5000);
  FighterCommand(f, TPlayerCommand::EvasiveClimb, true);
  EXPECT_EQ(f->ClimbState, 1);
}

TEST_F(FighterTest, ClimbingAircraftNeitherShootsNorBombsNorIsHit) {
  // The level pass is the control: the same keys and the same round must have their effect there,
  // so that nothing happening in the climbing pass means something.
  for (bool climbing : {false, true}) {
    World().Clear();
    TFighter* f = Player();
    f->KeyFire = true;
    Step();
    if (climbing) FighterCommand(f, TPlayerCommand::EvasiveClimb, true);
    // Together with the 7 frames below this makes 12, well inside the 26 frames of the rise, so
    // the climbing aircraft is in its climb throughout.
    Step(5);
    int32_t rounds = Fired(f, 1000);
    int32_t hp = f->HitPoints;
    // Put over the middle of the aircraft, close enough to strike within the next frames if hits
    // are looked for.
    EnemyRound(f->X + f->Width / 2 + 5, f->Y + f->Height / 2, 5);
    FighterCommand(f, TPlayerCommand::Bomb, true);
    FighterCommand(f, TPlayerCommand::Rocket, true);
    Step(7);  // longer than one gun's interval
    SCOPED_TRACE(climbing ? "climbing" : "level");
    EXPECT_EQ(CountOf<TBomb>(), climbing ? 0 : 1);
    EXPECT_EQ(CountOf<TRocket>(), climbing ? 0 : 1);
    EXPECT_EQ(f->Bombs, climbing ? 2 : 1);
    EXPECT_EQ(f->Rockets, climbing ? 3 : 2);
    EXPECT_EQ(f->HitPoints, climbing ? hp : hp - 5);
    if (climbing)
      EXPECT_EQ(Fired(f, 1000), 0);
    else
      EXPECT_GT(Fired(f, 1000), rounds);
  }
}

// --- bombs, rockets and guns ---------------------------------------------------------

TEST_F(FighterTest, BombAndRocketKeysUseTheLoadout) {
  // Must precede Player and the first Step, because the aircraft copies the loadout when its type
  // is set up. With one of each, the second press of a key meets an empty rack.
  form->Flight.Loadout.Bombs = 1;
  form->Flight.Loadout.Rockets = 1;
  TFighter* f = Player(15, 1000, 1000, 90);
  Step();
  FighterCommand(f, TPlayerCommand::Bomb, true);
  FighterCommand(f, TPlayerCommand::Bomb, true);
  ASSERT_EQ(CountOf<TBomb>(), 1) << "one bomb, then none left";
  EXPECT_EQ(f->Bombs, 0);
  TBomb* bomb = nullptr;
  for (int32_t i = 0; i < World().Count(); ++i)
    if (auto* b = dynamic_cast<TBomb*>(World()[i])) bomb = b;
  EXPECT_EQ(bomb->X, f->X + f->Width / 2 - bomb->Width / 2);
  // The bomb starts with the aircraft's own speed and heading, and centred on it from left to
  // right.
  EXPECT_EQ(bomb->Motion.Speed, static_cast<long double>(f->BaseSpeed) * f->Throttle);
  EXPECT_EQ(bomb->Motion.Bearing, f->Motion.Heading);
  FighterCommand(f, TPlayerCommand::Rocket, true);
  FighterCommand(f, TPlayerCommand::Rocket, true);
  EXPECT_EQ(CountOf<TRocket>(), 1);
  EXPECT_EQ(f->Rockets, 0);
}

TEST_F(FighterTest, GunsFireFromTheMuzzlesWithTheRoundOfTheGunType) {
  struct Case { int32_t type; const char* image; int32_t damage; };
  // The three types cover the three gun types of the table: 15 has gun type 1, 16 has 2 and 1 has
  // 0.
  for (Case c : {Case{15, "50cal", 5}, {16, "20mm", 10}, {1, "30cal", 2}}) {
    World().Clear();
    TFighter* f = Player(c.type, 1000, 1000, 90);
    f->KeyFire = true;
    int32_t checked = 0;
    for (int32_t frame = 0; frame < 40; ++frame) {
      // Rounds are placed from where the aircraft stood at the start of the frame, and it moves on
      // in that same frame. Reading the position after Step would put every expected muzzle some
      // pixels off.
      double x = f->X, y = f->Y;
      Step();
      for (TTama* t : RoundsOf(f)) {
        // Launched is still false only in the frame a round was fired, so each round is checked
        // once and the total can be compared with the ammunition used.
        if (t->Launched) continue;  // fired in an earlier frame
        ++checked;
        EXPECT_EQ(t->Image()->Name, c.image);
        EXPECT_EQ(t->Damage, c.damage);
        EXPECT_EQ(t->LaunchHeading, 90);
        EXPECT_EQ(t->LaunchSpeed, 2.0f);
        EXPECT_EQ(t->Target, nullptr) << "the player's rounds find their own victims";
        // Whatever picture a round shows, its size stays that of the 50cal picture, and the muzzle
        // offsets below depend on it.
        EXPECT_EQ(t->Width, form->ImageList.Items.Find("50cal").PatternWidth());
        bool atAMuzzle = false;
        // Any gun may have fired the round, so a match with one muzzle is enough.
        for (int32_t g = 0; g < f->GunTable->GunCount; ++g) {
          TPoint m = f->GunTable->Muzzle(g, 90);
          atAMuzzle |= t->X == x + m.x - t->Width / 2 && t->Y == y + m.y - t->Height / 2;
        }
        EXPECT_TRUE(atAMuzzle) << c.image;
      }
    }
    int32_t fired = Fired(f, c.type == 1 ? 500 : 1000);
    EXPECT_EQ(checked, fired);
    // An estimate of the shots per gun in 40 frames of 16 ms: the interval cut down to whole
    // frames, plus two frames. Type 15 gives 64 + 32 = 96 ms and 640 / 96 = 6; types 16 and 1 give
    // 112 + 32 = 144 ms and 4. One shot either way is allowed, so type 15 with two guns may fire
    // 10 to 14 rounds.
    int32_t guns = f->GunTable->GunCount, perGun = 40 * 16 / (f->GunTable->Interval / 16 * 16 + 32);
    EXPECT_GE(fired, guns * (perGun - 1)) << c.type;
    EXPECT_LE(fired, guns * (perGun + 1)) << c.type;
  }
}

TEST_F(FighterTest, ComputerFlownAircraftHeadingRoundedTo360UsesTheEastRow) {
  TFighter* f = Make(0, 1, 2000, 2000);
  f->State = 99;  // flies nothing
  Step();
  // Rounds to 360, which is not a heading of its own in the muzzle table. The round keeps 360 as
  // its launch heading, while the muzzle has to be looked up as heading 0.
  f->Motion.HeadingDeg = 359.7L;
  f->Firing = true;
  std::vector<TTama*> rounds;
  // Ten frames are 160 ms, more than twice the 70 ms interval of type 0. The loop stops at the
  // first round, while it still lies at the muzzle.
  for (int32_t frame = 0; frame < 10 && rounds.empty(); ++frame) {
    Step();
    rounds = RoundsOf(f);
  }
  ASSERT_FALSE(rounds.empty());
  TTama* t = rounds.front();
  EXPECT_EQ(t->LaunchHeading, 360);
  bool atEastMuzzle = false;
  for (int32_t g = 0; g < 2; ++g) {
    // The plain 2000 serves as the position because an aircraft in state 99 does not move.
    TPoint m = f->GunTable->Muzzle(g, 0);
    atEastMuzzle |= t->X == 2000 + m.x - t->Width / 2 && t->Y == 2000 + m.y - t->Height / 2;
  }
  EXPECT_TRUE(atEastMuzzle);
}

TEST_F(FighterTest, ComputerFlownBurstEndsAfterASecond) {
  TFighter* f = Make(3, 1, 2000, 2000);
  f->State = 99;
  Step();
  f->Firing = true;
  f->FireTimer = 0;
  int32_t frames = 0;
  while (f->Firing && frames < 200) Step(), ++frames;
  // After 62 frames the timer stands at 992, after 63 at 1008. That frame still fires, and the
  // next one, the 64th, ends the burst.
  EXPECT_EQ(frames, 64) << "the frame in which FireTimer first exceeds 1000 still fires";
}

// --- smoke, hits and being shot down ---------------------------------------------------

TEST_F(FighterTest, SmokeTrailsFromTwentyHitPointsDown) {
  // 21 and 20 lie on either side of the limit; 1 shows that smoke continues down to the last hit
  // point.
  for (int32_t hp : {21, 20, 1}) {
    World().Clear();
    TFighter* f = Make(15, 0, 1000, 1000);
    Step();
    // Set after the first frame, since setting up the type writes the full hit points.
    f->HitPoints = hp;
    Step(10);
    int32_t puffs = CountOf<TSmoke>();
    if (hp > 20) {
      EXPECT_EQ(puffs, 0) << hp;
      continue;
    }
    EXPECT_GE(puffs, 3) << hp;
    for (int32_t i = 0; i < World().Count(); ++i)
      if (auto* s = dynamic_cast<TSmoke*>(World()[i])) {
        // The aircraft heads 0, so backward is 180, with a spread of ten degrees: 170 is included
        // and 190 is not.
        EXPECT_GE(s->DriftHeadingDeg, 170) << "drifts backward from an east heading";
        EXPECT_LT(s->DriftHeadingDeg, 190);
        EXPECT_EQ(s->Z(), 8);
      }
  }
}

TEST_F(FighterTest, EnemyRoundsStrikeOncePerFrameWithAFlash) {
  TFighter* f = Make(16, 0, 1000, 1000);
  f->Moved = true;
  Step();
  int32_t hp = f->HitPoints;
  // All three rounds overlap the aircraft, so only the one-hit rule separates the frames: the
  // first strikes, then the second, and the third frame finds nothing but the round of its own
  // side.
  TTama* first = EnemyRound(1040, 1040, 10);
  TTama* second = EnemyRound(1045, 1040, 10);
  TTama* own = EnemyRound(1050, 1040, 10);
  own->Side = 0;
  int32_t score = form->Flight.Score = 500;
  Step();
  EXPECT_EQ(f->HitPoints, hp - 10) << "one hit per frame";
  EXPECT_EQ(World().IndexOf(first), -1) << "the round that struck is gone";
  EXPECT_NE(World().IndexOf(second), -1);
  EXPECT_EQ(CountOf<TExplosion>(), 1);
  Step();
  EXPECT_EQ(f->HitPoints, hp - 20);
  Step();
  EXPECT_EQ(f->HitPoints, hp - 20) << "the player's side's rounds pass through";
  EXPECT_EQ(form->Flight.Score, score) << "hits found by the victim never score";
}

TEST_F(FighterTest, ShotDownAtZeroExplodesAndIsRemovedSixFramesLater) {
  // Exactly 0 and an overshoot below it must both bring the aircraft down, while 1 leaves it
  // flying.
  for (int32_t hp : {1, 0, -7}) {
    World().Clear();
    TFighter* f = Make(3, 1, 1000, 1000);
    Step();
    f->HitPoints = hp;
    Step();
    if (hp > 0) {
      EXPECT_EQ(f->State, 10);
      continue;
    }
    // Being shot down is spread over frames: the first sets state -1, the second hides the
    // aircraft and throws the pieces, six more count DeathFrames up to 6, and the one after that
    // removes it. Other tests here step by these counts, so a change in the sequence affects them
    // too.
    EXPECT_EQ(f->State, -1);
    EXPECT_TRUE(f->Visible) << "the explosion comes in the next frame";
    Step();
    EXPECT_FALSE(f->Visible);
    EXPECT_GT(CountOf<TJIB>(), 0) << "it breaks into pieces";
    Step(6);
    EXPECT_NE(World().IndexOf(f), -1);
    EXPECT_EQ(f->DeathFrames, 6);
    Step();
    EXPECT_EQ(CountOf<TFighter>(), 0);
  }
}

TEST_F(FighterTest, LossesScoreByTheAircraftSpeed) {
  struct Case { int32_t type; uint8_t side; int32_t before, after; };
  // The amount is the type's ScoreValue, added for side 1 and taken off for side 0, never going
  // below zero: 1000 + 387 = 1387, 1000 - 321 = 679, and 100 - 321 stops at 0.
  for (Case c : {Case{0, 1, 1000, 1387}, {3, 1, 0, 360}, {15, 0, 1000, 679}, {15, 0, 100, 0}, {10, 0, 405, 0}}) {
    World().Clear();
    form->Flight.Score = c.before;
    TFighter* f = Make(c.type, c.side, 1000, 1000);
    Step();
    f->HitPoints = 0;
    Step(2);
    EXPECT_EQ(form->Flight.Score, c.after) << c.type << " side " << int(c.side);
    // The wreck is still in the world during these frames, so a loss counted per frame would show
    // up here.
    Step(3);
    EXPECT_EQ(form->Flight.Score, c.after) << "counted once";
  }
}

// --- the player's aircraft lost ----------------------------------------------------------

TEST_F(FighterTest, LostPlayerHandsOverToTheFirstLiveWingman) {
  TFighter* p = Player(15, 1000, 1000, 0);
  // The order of creation matters. An enemy and a hidden wingman come before the aircraft that
  // should take over, and another good candidate after it, so a search that skips a check or runs
  // the wrong way picks a different one.
  TFighter* enemy = Make(3, 1, 9000, 9000);
  TFighter* dead = Make(16, 0, 3000, 3000);
  TFighter* wing = Make(16, 0, 5000, 5000);
  wing->Route[0] = {1, {}, 5000, 20000};
  TFighter* later = Make(10, 0, 7000, 7000);
  Step();
  dead->Visible = false;
  p->HitPoints = 0;
  // Kept only for comparing addresses; once the hand-over has replaced the camera it must not be
  // dereferenced.
  TCameraPos* oldCamera = Game().Camera;
  Step(2);
  EXPECT_FALSE(p->Visible);
  Step(6);
  EXPECT_EQ(Game().PlayerFighter, p) << "still falling";
  // The ninth frame since the hit points reached 0: removal, hand-over and the new camera all fall
  // into it.
  Step();
  EXPECT_EQ(World().IndexOf(p), -1);
  EXPECT_EQ(Game().PlayerFighter, wing) << "the first visible side-0 fighter in engine order";
  EXPECT_NE(Game().PlayerFighter, later);
  EXPECT_NE(Game().PlayerFighter, enemy);
  EXPECT_TRUE(Game().InFlight);
  EXPECT_EQ(Game().CameraTarget, wing);
  EXPECT_NE(Game().Camera, oldCamera);
  EXPECT_EQ(World().IndexOf(oldCamera), -1) << "the old camera was swept";
  EXPECT_EQ(wing->Motion.Mode, mmFixed);
  EXPECT_EQ(wing->Motion.Speed, static_cast<long double>(wing->BaseSpeed) * 0.7f) << "the speed of its last leg";
  // From now on it follows the keys: heading 0, east, at the speed of its last leg.
  double x = wing->X, y = wing->Y;
  Step();
  EXPECT_EQ(wing->PlayerHeading, 0);
  EXPECT_EQ(wing->Y, y);
  // 16 * 0.397 * 0.7 = 4.45, so it moves 4 pixels.
  EXPECT_EQ(wing->X, x + Round(16 * static_cast<long double>(wing->BaseSpeed) * 0.7f));
  FighterCommand(Game().PlayerFighter, TPlayerCommand::TurnRight, true);
  Step();
  // One frame of type 16's turn, which also shows that the command reached the new player's
  // aircraft.
  EXPECT_EQ(wing->PlayerHeading, 3);
}

TEST_F(FighterTest, LostPlayerWithoutWingmenCallsTheOperationOff) {
  TFighter* p = Player(15, 1000, 1000, 0);
  // An enemy in the world must not pass for a wingman.
  Make(3, 1, 9000, 9000);
  Step();
  p->HitPoints = 0;
  Step(8);
  EXPECT_FALSE(form->Flight.AbortPending);
  // Moving and sweeping are called separately here instead of through Step, to look at the state
  // between them: the call-off is announced during the move, but the aircraft is freed, and the
  // pointer cleared, only by Dead().
  World().Move(16);
  EXPECT_EQ(form->Flight.HqMessage, "司令部：飛行隊が全滅した。作戦を中止する。");
  EXPECT_EQ(form->Flight.HqMessageAge, 0);
  EXPECT_TRUE(form->Flight.AbortPending);
  EXPECT_FALSE(Game().InFlight);
  EXPECT_EQ(Game().PlayerFighter, p) << "unchanged while the sprite is still there";
  World().Dead();
  EXPECT_EQ(Game().PlayerFighter, nullptr) << "a freed aircraft is not left behind as the player's";
}

// --- the developer view ---------------------------------------------------------------------

TEST_F(FighterTest, DeveloperViewFreezesFightersAndMovesThePlayerByTheInputs) {
  TFighter* p = Player(15, 1000, 1000, 45);
  TFighter* enemy = Make(3, 1, 3000, 3000);
  enemy->Route[0] = {1, {}, 0, 0};
  Step(3);
  double ex = enemy->X, ey = enemy->Y;
  form->Flight.DebugView = true;
  TJoystickReading stick;
  stick.X = -1000;
  stick.Y = 1000;
  // The override refers to a local variable and outlasts the test unless cleared, which the last
  // line does. The checks in between are EXPECT, not ASSERT, so a failure cannot skip it.
  form->DXInput.SetJoystickOverride(&stick);
  double px = p->X, py = p->Y;
  float throttle = p->Throttle;
  FighterCommand(p, TPlayerCommand::ThrottleDown, true);
  FighterCommand(p, TPlayerCommand::EvasiveClimb, true);
  Step(4);
  // Ten pixels a frame in each direction the stick is pushed, for four frames, whatever the
  // aircraft's speed and heading.
  EXPECT_EQ(p->X, px - 40);
  EXPECT_EQ(p->Y, py + 40);
  EXPECT_EQ(p->PlayerHeading, 45);
  EXPECT_EQ(p->Throttle, throttle) << "commands are ignored";
  EXPECT_EQ(p->ClimbState, 0);
  EXPECT_EQ(enemy->X, ex);
  EXPECT_EQ(enemy->Y, ey);
  form->DXInput.SetJoystickOverride(nullptr);
}

TEST_F(FighterTest, AircraftFreedWhileTheOthersAreFrozenLeavesNoReferenceBehind) {
  TFighter* p = Player(15, 1000, 1000, 0);
  TFighter* hunter = Make(3, 1, 1500, 1500);  // before its prey in engine order
  TFighter* member = Make(16, 0, 1200, 1200);
  Step();
  p->Formation->Join(member);
  hunter->State = 21;
  hunter->Target = member;
  member->HitPoints = 0;
  // The member is shot down in the first frame and hidden in the second. The hunter moves before
  // it in each frame, so it has not yet met a hidden target.
  Step(2);
  ASSERT_FALSE(member->Visible);
  ASSERT_EQ(hunter->Target, member) << "the hunter has not looked again yet";
  ASSERT_EQ(p->Formation->Members[0], member);
  form->Flight.DebugView = true;  // everyone but the wreck stands still
  Step(7);
  ASSERT_EQ(CountOf<TFighter>(), 2) << "the wreck was removed";
  // The hunter is frozen and cannot have dropped its target itself; the reference has to be
  // cleared as the member is removed. The same goes for the place in the formation.
  EXPECT_EQ(hunter->Target, nullptr);
  EXPECT_EQ(p->Formation->Members[0], nullptr);
  form->Flight.DebugView = false;
  Step(2);
  EXPECT_EQ(hunter->State, 10) << "the hunter goes back to its route";
}

// --- drawing --------------------------------------------------------------------------------

TEST_F(FighterTest, ClimbingAircraftIsDrawnLargerAboutItsCentre) {
  TFighter* f = Make(15, 0, 200, 150);
  f->SetUpFighterType();
  TSurface& s = form->DXDraw.Surface();
  // Clears the surface, draws the world and returns the number of pixels that are not 0, with the
  // box around them. The box starts inside out, so the first pixel found sets all four sides;
  // Right and Bottom lie one past the last pixel.
  auto drawn = [&](TRect& box) {
    s.Fill(0);
    World().Draw();
    int32_t n = 0;
    box = {640, 480, 0, 0};
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x)
        if (s.Pixel(x, y) != 0) {
          ++n;
          box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
        }
    return n;
  };
  TRect level, climb;
  int32_t normal = drawn(level);
  ASSERT_GT(normal, 100);
  EXPECT_GE(level.Left, 200);
  EXPECT_LE(level.Right, 200 + f->Width);
  f->ClimbState = 2;
  f->ClimbScale = 1.5f;
  int32_t large = drawn(climb);
  // 1.5 * 1.5 is 2.25 times the area, so more than twice the pixels leaves some room for the
  // edges.
  EXPECT_GT(large, normal * 2) << "one and a half times the size each way";
  EXPECT_LT(climb.Left, level.Left);
  EXPECT_GT(climb.Right, level.Right);
  // The growth is shared equally by both sides. For a width of 100, (100 - 150) / 2 = -25, so the
  // picture may reach from 175 to 325 instead of 200 to 300.
  EXPECT_GE(climb.Left, static_cast<int32_t>(Round(200 + (f->Width - f->Width * 1.5L) / 2)));
  EXPECT_LE(climb.Right, static_cast<int32_t>(Round(200 + f->Width - (f->Width - f->Width * 1.5L) / 2)));
  form->Flight.MapView = true;
  EXPECT_EQ(drawn(climb), 0) << "nothing while the map is shown";
}
