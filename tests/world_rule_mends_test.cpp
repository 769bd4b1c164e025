// Rules mended after play and review: the formation throttle, the fighter's
// smoke bearing, collisions wherever the camera looks, headings and trigger
// rectangles from hostile files, the ceiling on spawned units, and the word to
// the player who is moved into a wingman.
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "mission/MissionFiles.h"
#include "mission/MissionLoader.h"
#include "platform/TextCodec.h"
#include "support/Menus.h"
#include "world/BombsAndRockets.h"
#include "world/CameraAndTerrain.h"
#include "world/Effects.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"
#include "world/Triggers.h"

using namespace sc;
using sc::test::Occurrences;

namespace {

// Kept in long double because the smoke test compares bearings for exact equality; a Pi rounded to
// double would change the last bits wherever long double is wider.
constexpr long double Pi = std::numbers::pi_v<long double>;

class RuleMendTest : public sc::test::WorldFixture {
protected:
  // The loadout is set before a test makes its aircraft. The bombing test needs it, since it asks
  // for at least two drops from one wingman.
  RuleMendTest() {
    form->Flight.Loadout.GunRounds = 1000;
    form->Flight.Loadout.Bombs = 3;
  }
  // Sets type, side and position and nothing else. The engine owns the aircraft, so callers hold a
  // plain pointer that is good only while the sprite is in the world.
  TFighter* Make(int32_t type, uint8_t side, double x, double y) {
    auto* f = new TFighter(&World());
    f->TypeCode = static_cast<uint8_t>(type);
    f->Side = side;
    f->X = x;
    f->Y = y;
    return f;
  }
  // The player's aircraft without a camera: the engine stays where it is.
  TFighter* Player(double x, double y, float throttle) {
    // Registers the new aircraft as the game's player. After World().Clear() the old pointer must
    // not be used, so a test that clears the world calls this again.
    TFighter* f = Make(15, 0, x, y);
    f->Throttle = throttle;
    Game().PlayerFighter = f;
    Game().InFlight = true;
    return f;
  }
};

}  // namespace

// --- the formation throttle ----------------------------------------------------------

namespace {
// The two lists run in parallel: entry i of both belongs to the same bomb. A drop for which no
// bomb was found in the world would leave Speeds shorter, which the size check catches.
struct TBombRun {
  std::vector<int32_t> Drops;       // frames at which the wingman let a bomb go
  std::vector<long double> Speeds;  // each bomb's launch speed
};
}  // namespace

TEST_F(RuleMendTest, WingmanOnAGroundUnitBombsAsAtFullThrottleWhateverThePlayersThrottle) {
  // Plays the same scene from a cleared world with the same seed, so the player's throttle is the
  // one thing that differs between two calls and the drop frames can be compared one by one.
  auto run = [&](float playerThrottle) {
    World().Clear();
    RandSeed = 12345;
    form->Flight.WingmenFollow = false;
    auto* unit = new TnoFighter(&World());
    unit->Side = 1;
    unit->X = 2500;
    unit->Y = 800;
    // The target covers x 2500 to 5500 and y 800 to 1200, a long strip level with the wingman at
    // (1000, 1000), which gives him room for more than one drop.
    unit->Width = 3000;
    unit->Height = 400;
    unit->Moved = false;
    TFighter* player = Player(1000, 6000, playerThrottle);
    TFighter* wing = Make(15, 0, 1000, 1000);
    Step();
    player->EngagementScan();
    EXPECT_EQ(player->Formation->Members[0], wing) << "enrolled in the player's formation";
    // The order to attack is written after the scan, so the wingman is already a member of the
    // formation, and open to its throttle, when his pursuit begins.
    wing->State = 20;
    wing->Target = unit;
    TBombRun result;
    int32_t bombs = wing->Bombs;
    for (int32_t frame = 0; frame < 600; ++frame) {
      Step();
      if (wing->Bombs == bombs) continue;
      bombs = wing->Bombs;
      result.Drops.push_back(frame);
      // Searched from the end of the list, the first TBomb met is taken as the one just dropped;
      // the break keeps bombs still falling from being recorded again.
      for (int32_t i = World().Count() - 1; i >= 0; --i)
        if (auto* b = dynamic_cast<TBomb*>(World()[i])) {
          result.Speeds.push_back(b->Motion.Speed);
          break;
        }
    }
    EXPECT_FLOAT_EQ(wing->Throttle, 1.0f) << "a pursuit keeps its own full throttle";
    return result;
  };
  TBombRun full = run(1.0f), half = run(0.5f);
  ASSERT_GE(full.Drops.size(), 2u);
  EXPECT_EQ(half.Drops, full.Drops) << "the player's throttle plays no part";
  ASSERT_EQ(half.Speeds.size(), half.Drops.size());
  // Exact equality in long double: had the player's 0.5 reached the wingman, the bomb would start
  // at half of BaseSpeed.
  for (long double speed : half.Speeds) EXPECT_EQ(speed, static_cast<long double>(FighterType(15).BaseSpeed) * 1.0f);
}

TEST_F(RuleMendTest, ParkedOwnFighterEnrolledByTheScanStaysAtRestAndABombBlastHitsIt) {
  TFighter* player = Player(10000, 10000, 0.8f);
  TFighter* parked = Make(15, 0, 10400, 10000);
  // Set up by hand, so the aircraft has its type's values, and Moved is cleared before the first
  // Step can set it flying.
  parked->SetUpFighterType();
  parked->TypeReady = true;
  parked->Moved = false;
  Step();
  player->EngagementScan();
  ASSERT_EQ(player->Formation->Members[0], parked);
  // Being a member must not be enough to hand over the player's 0.8: the throttle has to stay 0
  // both with and without the signal to follow.
  for (bool follow : {false, true}) {
    form->Flight.WingmenFollow = follow;
    Step(5);
    EXPECT_FLOAT_EQ(parked->Throttle, 0.0f) << "follow signal " << follow << ": it never left the ground";
  }
  // Read just before the blast, so the difference of 200 is due to this one explosion at the
  // aircraft's centre.
  int32_t hp = parked->HitPoints;
  SpawnExplosion(&World(), parked->X + parked->Width / 2, parked->Y + parked->Height / 2, ekBomb, 8);
  Step();
  EXPECT_EQ(parked->HitPoints, hp - 200) << "a bomb reaches an aircraft at rest";
}

// --- the fighter's smoke -------------------------------------------------------------

TEST_F(RuleMendTest, FighterSmokeTakesItsBearingAsDegreesOverOneEightyTimesPi) {
  TFighter* f = Make(15, 1, 5000, 5000);
  // The eight points go twice round the corners of a 3000 px square: p = 0 to 3 gives (5000,
  // 5000), (8000, 5000), (5000, 8000) and (8000, 8000), then the same again. The fighter keeps
  // turning through the whole run.
  for (int32_t p = 0; p < 8; ++p) f->Route[p] = {1, {}, 5000 + (p % 2) * 3000, 5000 + (p / 2 % 2) * 3000};
  Step();
  f->HitPoints = 10;
  int32_t puffs = 0, ordersDiffer = 0;
  std::vector<bool> seen(360);
  for (int32_t frame = 0; frame < 3000; ++frame) {
    Step();
    for (int32_t i = 0; i < World().Count(); ++i) {
      auto* s = dynamic_cast<TSmoke*>(World()[i]);
      // A Step adds 16 to the age, so a puff is looked at once, in its first aged frame. The seen
      // table then lets one puff through for a drift heading, which makes puffs a count of
      // different headings, 360 at most.
      if (!s || s->Age != 16 || seen[static_cast<size_t>(s->DriftHeadingDeg)]) continue;
      seen[static_cast<size_t>(s->DriftHeadingDeg)] = true;
      ++puffs;
      long double deg = s->DriftHeadingDeg;
      EXPECT_EQ(s->Motion.Bearing, deg / 180 * Pi) << deg;
      // Dividing first and multiplying first can round differently in the last bit. Counting the
      // degrees where they do shows that the equality above could have failed with the other
      // order.
      ordersDiffer += deg / 180 * Pi != deg * Pi / 180;
    }
  }
  EXPECT_GT(puffs, 100) << "drifts over most of the circle";
  EXPECT_GT(ordersDiffer, 0) << "some of them tell the two orders apart";
}

// --- collisions and the camera --------------------------------------------------------

namespace {
// A bare rectangle that counts what its scans meet.
class TBox : public TSprite {
public:
  // Sets the rectangle directly, with no image or type behind it, so the edges under test are
  // exactly the numbers passed in.
  TBox(TSpriteEngine* engine, double x, double y, int32_t w, int32_t h) : TSprite(engine) {
    X = x;
    Y = y;
    Width = w;
    Height = h;
  }
  // Leaves the bool alone and just notes the other sprite. Met holds borrowed pointers and grows
  // with every scan until the test clears it.
  void HandleCollision(TSprite* other, bool&) override { Met.push_back(other); }
  std::vector<TSprite*> Met;
};
}  // namespace

TEST_F(RuleMendTest, CollisionsAreTheSameWhereverTheCameraLooks) {
  // Pairs whose truncated world edges meet exactly or just overlap; taken at the
  // screen position, a fractional scroll offset would move one of each pair by a pixel.
  auto* a = new TBox(&World(), 10.5, 10, 10, 10);    // 10..20
  auto* b = new TBox(&World(), 20.0, 10, 10, 10);    // 20..30: edges meet, no overlap
  auto* c = new TBox(&World(), 100.9, 10, 10, 10);   // 100..110
  auto* d = new TBox(&World(), 109.2, 10, 10, 10);   // 109..119: one pixel of overlap
  // Truncation goes towards zero, so -0.5 becomes 0 and the box reaches x = 10, one pixel into the
  // next box's 9..19. Rounding down would give -1..9, which merely touches it.
  auto* e = new TBox(&World(), -0.5, 300.7, 10, 10);  // 0..10 across the screen's left edge at offset 0
  auto* g = new TBox(&World(), 9.6, 309.2, 10, 10);   // 9..19 and 309..319: a corner pixel shared
  struct Want { TBox* box; std::vector<TSprite*> met; };
  const Want want[] = {{a, {}}, {b, {}}, {c, {d}}, {d, {c}}, {e, {g}}, {g, {e}}};
  // Both signs of a half are listed. Added to the positions, 0.5 would take the first box from
  // 10.5 to 11 while the second, at 20.5, still starts at 20, and two boxes that only touch would
  // overlap.
  for (double offset : {0.0, 0.5, 0.3, -0.5, -0.7, 640.25, -12345.75}) {
    World().X = offset;
    World().Y = -offset;
    for (const Want& w : want) {
      w.box->Met.clear();
      // Collision is called directly, without a Step, so nothing moves between the offsets. Met is
      // emptied first because the hits of the previous offset are still in it.
      w.box->Collision();
      EXPECT_EQ(w.box->Met, w.met) << "scroll offset " << offset;
    }
  }
}

// --- hostile files ---------------------------------------------------------------------

TEST_F(RuleMendTest, HeadingsEnterTheWorldAsWholeTurnsOfZeroTo359) {
  struct Case { int32_t given, kept; };
  // INT32_MAX leaves 127 after whole turns of 360. INT32_MIN leaves -128, and a negative remainder
  // gets one turn added: 232. In the same way -90 becomes 270.
  const Case cases[] = {{INT32_MAX, 127}, {INT32_MIN, 232}, {-90, 270}, {360, 0}, {725, 5}, {359, 359}, {0, 0}};
  for (Case c : cases) {
    World().Clear();
    auto r = NewMissionRecord();
    WriteMissionTextBytes(r->MissionMode, "INTERNAL");
    r->PlayerStartHeading = c.given;
    r->Units[0].Kind = 10;  // a P40
    r->Units[0].ExVal1 = c.given;
    r->Units[1].Kind = 33;  // a tank
    r->Units[1].ExVal1 = c.given;
    r->Units[2].Kind = 41;  // shows its heading from the start
    r->Units[2].ExVal1 = c.given;
    form->TakeMissionStart(LoadMissionWorld(*r, World(), TMissionList::Unlisted, 0));
    EXPECT_EQ(form->PlayerStartHeading, c.kept) << c.given;
    // The three units stand at 1, 2 and 3 in the order of their records, after the sprite at 0.
    // Clearing the world for each case keeps these places fixed.
    auto* fighter = dynamic_cast<TFighter*>(World()[1]);
    auto* tank = dynamic_cast<TnoFighter*>(World()[2]);
    auto* turned = dynamic_cast<TnoFighter*>(World()[3]);
    ASSERT_TRUE(fighter && tank && turned);
    EXPECT_EQ(fighter->HeadingDeg, c.kept) << c.given;
    EXPECT_EQ(tank->HeadingDeg, c.kept) << c.given;
    // This unit is checked by its picture: the kept heading must already have been turned into one
    // of 32 frames.
    EXPECT_EQ(turned->AnimPos, AngleToFrame(32, c.kept)) << c.given;
  }
}

TEST_F(RuleMendTest, PlayerStartingAtAnExtremeHeadingFliesAndTurnsWithinTheCircle) {
  auto r = NewMissionRecord();
  WriteMissionTextBytes(r->MissionMode, "SINGLEM");
  r->PlayerStartX = r->PlayerStartY = 20000;
  r->PlayerStartHeading = INT32_MIN;
  // The entry is reset to defaults first, so that only the fields set below differ from an empty
  // one.
  r->Units[0] = TUnitEntry{};
  r->Units[0].Kind = 33;
  r->Units[0].Side = 1;
  r->Units[0].GoalWin = 1;
  r->Units[0].X = r->Units[0].Y = 21000;  // in radar range from the first frame
  // The record goes through a real file and the scene changes of the game, so the heading is
  // tested on the whole way from disk to the flying aircraft.
  WriteMissionFile(*r, folder / "turn.mis");
  form->MissionFile = folder / "turn.mis";
  form->AircraftName = "一式戦　隼Ⅰ型";
  form->Scene = SceneSingleList;
  form->SwitchScene(SceneMissionTitle);
  // The title gives way to the flight after some ticks. The limit of 100 ends the wait if it never
  // does, and the assertion after it then stops the test.
  for (int32_t i = 0; i < 100 && form->Scene != SceneFlight; ++i) form->DXTimerTimer(16);
  ASSERT_EQ(form->Scene, SceneFlight);
  ASSERT_NE(Game().PlayerFighter, nullptr);
  EXPECT_EQ(Game().PlayerFighter->PlayerHeading, 232);
  form->PressKey(37);  // left
  // The range is tested after every tick, so a heading that left the circle for one frame and came
  // back would be caught too.
  for (int32_t i = 0; i < 120; ++i) {
    form->DXTimerTimer(16);
    ASSERT_GE(Game().PlayerFighter->PlayerHeading, 0);
    ASSERT_LE(Game().PlayerFighter->PlayerHeading, 359);
  }
  EXPECT_NE(Game().PlayerFighter->PlayerHeading, 232) << "it turned";
}

TEST_F(RuleMendTest, TriggerAtTheClampLimitStillFires) {
  auto* player = Make(15, 0, 0, 0);
  player->Moved = false;
  Game().PlayerFighter = player;
  Game().InFlight = true;
  auto* t = new TEventTrigger(&World());
  // Position plus size is 2147483648, one more than INT32_MAX, so a right or lower edge worked out
  // in 32-bit signed integers would overflow and the trigger could not contain the player.
  t->X = 1 << 30;
  t->Y = 1 << 30;
  t->Width = 1 << 30;
  t->Height = 1 << 30;
  t->Message = "遠方の敵";
  // The centre is written by hand while X and Y stay 0. The trigger has to go by the centre, and
  // Moved is off so that the Step leaves the aircraft where it is.
  player->CentreX = (1 << 30) + 10;
  player->CentreY = (1 << 30) + 10;
  Step();
  EXPECT_EQ(form->Flight.HqMessage, "遠方の敵");
  // A trigger that has fired is gone from the world. Its pointer is looked up by address here and
  // must not be followed.
  EXPECT_LT(World().IndexOf(t), 0);
}

// --- the ceiling on spawned units ---------------------------------------------------------

TEST_F(RuleMendTest, SpawnersStopAtTheCeilingLogOnceAndGoOnBelowIt) {
  auto* s = new TEnemyAdventer(&World());
  s->SpawnKind = 10;
  s->SpawnGroup = 2;  // counting ground units, making fighters: its own limit never stops it
  s->SpawnLimit = 150;
  s->Route[0] = {1, {}, 9000, 9000};
  // The first two counts add up to exactly SpawnCeiling. The third, which the spawner's own limit
  // looks at, stays 0, so the ceiling alone can hold it back.
  form->Flight.UnitCounts[0] = 100;
  form->Flight.UnitCounts[1] = SpawnCeiling - 100;
  form->Flight.UnitCounts[2] = 0;
  Step(400);
  EXPECT_EQ(CountOf<TFighter>(), 0) << "none beyond the ceiling";
  const std::string note = "出現ユニットの上限 " + std::to_string(SpawnCeiling);
  EXPECT_EQ(Occurrences(ErrorLog(), note), 1) << ErrorLog();
  // One less brings the sum to SpawnCeiling - 1. The spawner has been held up for 400 frames, so a
  // single Step is enough for it to act.
  form->Flight.UnitCounts[1] -= 1;
  Step();
  EXPECT_EQ(CountOf<TFighter>(), 1) << "made as soon as there is room";
  form->Flight.UnitCounts[1] += 1;
  Step(400);
  EXPECT_EQ(CountOf<TFighter>(), 1);
  EXPECT_EQ(Occurrences(ErrorLog(), note), 1) << "logged once in a flight";
  // Begin makes the note due again; the counts are then filled by hand, as they do not carry the
  // old flight's load over.
  form->Flight.Begin(0);  // a new flight, as full as the last
  form->Flight.UnitCounts[0] = 100;
  form->Flight.UnitCounts[1] = SpawnCeiling - 100;
  Step(400);
  EXPECT_EQ(Occurrences(ErrorLog(), note), 2) << "a new flight logs its own";
}

// --- the player moved into a wingman ---------------------------------------------------------

TEST_F(RuleMendTest, PlayerShotDownIsToldCommandPassedToAWingman) {
  TFighter* player = Player(10000, 10000, 1.0f);
  TFighter* wing = Make(15, 0, 10500, 10000);
  Step();
  form->Flight.HqMessage.clear();
  // The old message is emptied and aged, so the text found at the end must come from the loss of
  // the player's aircraft.
  form->Flight.HqMessageAge = 999;
  player->HitPoints = 0;
  // From here on the shot-down aircraft is not touched through its pointer; the game's own
  // PlayerFighter must already name the wingman.
  Step(10);
  ASSERT_EQ(Game().PlayerFighter, wing);
  EXPECT_TRUE(Game().InFlight);
  EXPECT_EQ(form->Flight.HqMessage, "司令部：隊長機撃墜さる。指揮を僚機に移す。");
  EXPECT_FALSE(form->Flight.AbortPending);
}
