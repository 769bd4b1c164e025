// Built-in missions, the mission loader, event triggers and spawners.
#include <gtest/gtest.h>

#include <cstring>

#include "mission/BuiltInMissions.h"
#include "mission/KindCatalogue.h"
#include "mission/MissionFiles.h"
#include "mission/MissionLoader.h"
#include "platform/TextCodec.h"
#include "support/World.h"
#include "world/CameraAndTerrain.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"
#include "world/Triggers.h"

using namespace sc;

namespace {

// Tests that turn a mission record into a populated world and then run the sprites that react to
// events. Each loader test fills or builds a record, passes it through Load, and compares the
// form's fields and the world's sprite list with the entries. Background missions are built from
// map files written to a temporary program folder, with random picks checked over many builds. The
// trigger and spawner tests skip the loader, place sprites directly and advance the world by
// frames. Fixtures share one form, game and world, so loops that load or place sprites repeatedly
// clear the world between rounds.
class LoaderTest : public sc::test::WorldFixture {
protected:
  // As the briefing and the mission title load their mission.
  void Load(const TMissionRecord& r) {
    // LoadMissionWorld runs before TakeMissionStart is entered, so when it throws, the form has
    // taken nothing over. The mode test below depends on this order.
    form->TakeMissionStart(
        LoadMissionWorld(r, World(), TMainForm::ListOf(form->ReturnScene), form->Choices.Difficulty));
  }
  std::unique_ptr<TMissionRecord> Record(const char* mode) {
    // Starts from a cleared record and sets just the mode word, so a test sees defaults in each
    // field it does not fill itself.
    auto r = NewMissionRecord();
    WriteMissionTextBytes(r->MissionMode, mode);
    return r;
  }
  // A map file in the program folder whose slot 30 holds a tank and whose terrain is recognisable.
  void WriteMap(const std::string& name, uint8_t cell) {
    auto r = NewMissionRecord();
    // One value fills the whole terrain, so reading Terrain[0] later is enough to tell which map a
    // built mission came from.
    std::memset(r->Terrain, cell, sizeof r->Terrain);
    r->Units[30].Kind = 33;
    r->Units[30].X = 777;
    r->PlayerStartX = 1234;
    WriteMissionFile(*r, folder / name);
  }
};

}  // namespace

TEST_F(LoaderTest, ModeWordMustFitTheList) {
  // SINGLEM and CAMPAIGN each load from their own list, while INTERNAL loads from either list and
  // also from scene 0. Blanks around the word and its letter case do not matter, but the whole
  // word must match: SINGLE is refused although SINGLEM begins with it.
  struct Case { const char* mode; uint8_t list; bool loads; };
  for (Case c : {Case{"SINGLEM", SceneSingleList, true}, {"SINGLEM", SceneCampaignList, false},
                 {"CAMPAIGN", SceneCampaignList, true}, {"CAMPAIGN", SceneSingleList, false},
                 {"INTERNAL", SceneCampaignList, true}, {"INTERNAL", SceneSingleList, true},
                 {"INTERNAL", 0, true}, {"  singlem \t", SceneSingleList, true}, {"SINGLE", SceneSingleList, false},
                 {"", SceneSingleList, false}}) {
    World().Clear();
    form->ReturnScene = c.list;
    form->MissionName = "before";
    auto r = Record(c.mode);
    WriteMissionText(r->MissionName, "after");
    // Gives the loader a unit to create; without it, an empty world after a refused load would
    // prove little.
    r->Units[0].Kind = 10;
    if (c.loads) {
      EXPECT_NO_THROW(Load(*r)) << c.mode << " " << int(c.list);
      EXPECT_EQ(form->MissionName, "after");
    } else {
      try {
        Load(*r);
        ADD_FAILURE() << c.mode << " loaded from list " << int(c.list);
      } catch (const EMissionModeError& e) {
        // rfind with position 0 can match only at the start, so this tests the beginning of the
        // message and lets more text follow it.
        EXPECT_EQ(std::string(e.what()).rfind("このミッションはこの一覧からは開始できません。", 0), 0u) << e.what();
      }
      EXPECT_EQ(form->MissionName, "before") << "nothing is touched";
      EXPECT_EQ(World().Count(), 0);
    }
  }
}

TEST_F(LoaderTest, TextsStartValuesAndLoadoutByDifficulty) {
  auto r = Record("INTERNAL");
  WriteMissionText(r->MissionName, "  Test  ");
  WriteMissionText(r->Briefing, "  一行目\r\n二行目  ");
  r->PlayerStartX = 100;
  r->PlayerStartY = 200;
  r->PlayerStartHeading = 270;
  // Each difficulty gets its own value in each loadout array, so an index that is off by one shows
  // up. Difficulty 1, for example, must give 750 rounds, 2 bombs and 11 rockets.
  const int32_t guns[3] = {1000, 750, 500};
  for (int d = 0; d < 3; ++d) {
    r->GunRounds[d] = guns[d];
    r->Bombs[d] = 3 - d;
    r->Rockets[d] = 10 + d;
  }
  for (uint8_t d = 0; d < 3; ++d) {
    SetDifficulty(d);
    World().Clear();
    Load(*r);
    EXPECT_EQ(form->Flight.Loadout.GunRounds, guns[d]);
    EXPECT_EQ(form->Flight.Loadout.Bombs, 3 - d);
    EXPECT_EQ(form->Flight.Loadout.Rockets, 10 + d);
  }
  EXPECT_EQ(form->MissionName, "Test");
  EXPECT_EQ(form->BriefingText, "  一行目\r\n二行目  ") << "the briefing is not trimmed";
  EXPECT_EQ(form->PlayerStartX, 100);
  EXPECT_EQ(form->PlayerStartY, 200);
  EXPECT_EQ(form->PlayerStartHeading, 270);
}

TEST_F(LoaderTest, UsedSlotsBecomeSpritesInSlotOrder) {
  auto r = Record("INTERNAL");
  // Terrain is stored column by column with 30 cells to a column: 45 = 1 * 30 + 15, which is read
  // back below as Cell(1, 15).
  r->Terrain[45] = 7;
  r->Units[3].Kind = 12;  // P51: a fighter
  r->Units[3].X = 500;
  r->Units[3].Y = 600;
  r->Units[3].ExVal1 = 45;
  r->Units[3].Side = 0;
  r->Units[3].GoalWin = 1;
  // EngagesFighters is left at its cleared value of 1, so the two flags differ and a loader that
  // swapped them would fail the checks below.
  r->Units[3].EngagesGround = 0;
  r->Units[3].Route[0] = {1, {}, 700, 800};
  r->Units[200].Kind = 41;
  r->Units[200].ExVal1 = 90;
  r->Units[200].Side = 1;
  r->Units[100].Kind = 51;  // creates nothing
  Load(*r);
  // The scroll background takes index 0, then slots 3 and 200 follow in order. Slot 100 adds no
  // sprite and leaves no gap, so slot 200 lands at index 2.
  ASSERT_EQ(World().Count(), 3);
  EXPECT_EQ(World()[0], Game().ScrollBackground);
  EXPECT_EQ(Game().ScrollBackground->Cell(1, 15), 7);
  auto* f = dynamic_cast<TFighter*>(World()[1]);
  ASSERT_NE(f, nullptr) << "slot 3 first";
  EXPECT_EQ(f->TypeCode, FindKind(12)->TypeCode);
  EXPECT_EQ(f->X, 500);
  EXPECT_EQ(f->Y, 600);
  EXPECT_EQ(f->HeadingDeg, 45);
  EXPECT_EQ(f->Side, 0);
  EXPECT_TRUE(f->GoalWin);
  EXPECT_FALSE(f->EngagesGround);
  EXPECT_TRUE(f->EngagesFighters);
  EXPECT_EQ(f->Route[0].X, 700);
  auto* u = dynamic_cast<TnoFighter*>(World()[2]);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->TypeCode, FindKind(41)->TypeCode);
  // A unit that is not a fighter has its ExVal1 angle checked twice: as degrees in HeadingDeg and
  // as an animation frame chosen by AngleToFrame.
  EXPECT_EQ(u->AnimPos, AngleToFrame(32, 90));
  EXPECT_EQ(u->HeadingDeg, 90);
}

TEST_F(LoaderTest, TriggerMessagesAndSpawnerFieldsComeFromTheEntry) {
  auto r = Record("INTERNAL");
  TUnitEntry& t = r->Units[0];
  t.Kind = EventTriggerKind;
  t.X = 10;
  t.Y = 20;
  t.Width = 30;
  t.Height = 40;
  // With no terminator in the field, the loader has to stop at the field's end. The message is
  // then exactly the 256 bytes and takes in nothing from the members after it.
  std::memset(t.Text, 'A', sizeof t.Text);  // no NUL anywhere
  TUnitEntry& s = r->Units[1];
  s.Kind = SpawnerKind;
  s.SpawnKind = 10;
  s.ExVal1 = 1;
  s.SpawnLimit = 3;
  s.Side = 1;
  s.EngagesFighters = 1;
  s.EngagesGround = 0;
  s.Route[0] = {1, {}, 5, 6};
  Load(*r);
  auto* trigger = dynamic_cast<TEventTrigger*>(World()[1]);
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->Message, std::string(256, 'A'));
  EXPECT_EQ(trigger->Width, 30);
  EXPECT_EQ(trigger->Z(), 10000);
  EXPECT_FALSE(trigger->Collisioned);
  auto* spawner = dynamic_cast<TEnemyAdventer*>(World()[2]);
  ASSERT_NE(spawner, nullptr);
  // The spawner reads the shared entry in its own way: SpawnKind says what it will create, and
  // ExVal1, a heading for fighters, becomes SpawnGroup.
  EXPECT_EQ(spawner->SpawnKind, 10);
  EXPECT_EQ(spawner->SpawnGroup, 1);
  EXPECT_EQ(spawner->SpawnLimit, 3);
  EXPECT_TRUE(spawner->EngagesFighters);
  EXPECT_FALSE(spawner->EngagesGround);
  EXPECT_EQ(spawner->Route[0].X, 5);
}

// Start position, unit position, route point and trigger size are all limited to the range from
// -2^30 to 2^30, that is 1073741824 either way. Values inside it, such as Y = 500, pass unchanged.
TEST_F(LoaderTest, PlacesFarBeyondTheAreaAreKeptWithinTwoToTheThirty) {
  auto r = Record("INTERNAL");
  r->PlayerStartX = INT32_MAX;
  r->PlayerStartY = INT32_MIN;
  TUnitEntry& b = r->Units[0];
  b.Kind = 3;  // a B-17
  b.X = INT32_MAX - 40;
  b.Y = 500;
  b.Route[0] = {1, {}, INT32_MIN, 7};
  TUnitEntry& t = r->Units[1];
  t.Kind = EventTriggerKind;
  t.X = 10;
  t.Y = INT32_MIN;
  t.Width = INT32_MAX;
  t.Height = 40;
  Load(*r);
  EXPECT_EQ(form->PlayerStartX, 1 << 30);
  EXPECT_EQ(form->PlayerStartY, -(1 << 30));
  auto* bomber = dynamic_cast<TnoFighter*>(World()[1]);
  ASSERT_NE(bomber, nullptr);
  EXPECT_EQ(bomber->X, 1 << 30);
  EXPECT_EQ(bomber->Y, 500);
  EXPECT_EQ(bomber->Route[0].X, -(1 << 30));
  EXPECT_EQ(bomber->Route[0].Y, 7);
  auto* trigger = dynamic_cast<TEventTrigger*>(World()[2]);
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->Y, -(1 << 30));
  EXPECT_EQ(trigger->Width, 1 << 30);
  EXPECT_EQ(trigger->Height, 40);
  // The world runs on with them; the sanitizer build checks its arithmetic.
  Step(3);
  EXPECT_EQ(World().Count(), 3);
}

TEST_F(LoaderTest, TitleBackgroundFillsTwentyOneFighterSlots) {
  WriteMap("normal1.map", 4);
  int32_t enemies = 0, total = 0;
  // The builder picks at random, so the mission is built repeatedly: 60 builds of 21 slots give
  // 1260 samples for the share checked at the end.
  for (int32_t build = 0; build < 60; ++build) {
    auto r = NewMissionRecord();
    BuildInternalMission(1, *r);
    EXPECT_EQ(MissionModeWord(*r), "INTERNAL");
    EXPECT_EQ(r->GunRounds[2], 500);
    EXPECT_EQ(r->Rockets[0], 5);
    EXPECT_EQ(r->Terrain[0], 4) << "the map's terrain";
    EXPECT_EQ(r->Units[30].Kind, 33) << "other slots keep the map's";
    // Slots 0 to 20 are overwritten. Slot 21 is the first left alone, and WriteMap kept it empty,
    // so a loop running one slot too far would be caught here.
    EXPECT_EQ(r->Units[21].Kind, 0);
    for (int32_t slot = 0; slot <= 20; ++slot) {
      const TUnitEntry& u = r->Units[slot];
      ASSERT_TRUE((u.Kind == 10 && u.Side == 1) || (u.Kind == 23 && u.Side == 0)) << int(u.Kind);
      EXPECT_EQ(u.GoalWin, 0);
      // Both ranges hold 3000 whole values: X runs from 1875 to 4874 and Y from 2000 to 4999, ends
      // included.
      EXPECT_GE(u.X, 1875);
      EXPECT_LE(u.X, 4874);
      EXPECT_GE(u.Y, 2000);
      EXPECT_LE(u.Y, 4999);
      EXPECT_EQ(u.Route[4].X, 2719);
      EXPECT_EQ(u.Route[4].Action, 1);
      EXPECT_EQ(u.Route[5].Action, 0);
      enemies += u.Kind == 10;
      ++total;
    }
  }
  // About seven in ten slots are enemies. With 1260 samples the standard deviation is near 0.013,
  // so a tolerance of 0.05 is almost four of them and chance failures are rare.
  EXPECT_NEAR(static_cast<double>(enemies) / total, 0.7, 0.05);
}

TEST_F(LoaderTest, MenuBackgroundTakesOneOfFourMapsWhole) {
  WriteMap("allare.map", 0);
  WriteMap("normal2.map", 1);
  WriteMap("bigisland.map", 2);
  WriteMap("allyama.map", 3);
  bool seen[4] = {};
  // If the four maps are equally likely, a given one is missed by all 40 builds with a chance of
  // 0.75^40, about 1 in 100000.
  for (int32_t build = 0; build < 40; ++build) {
    auto r = NewMissionRecord();
    BuildInternalMission(2, *r);
    // This must stop the test on failure, because the value is used as an index into seen on the
    // next line.
    ASSERT_LT(r->Terrain[0], 4);
    seen[r->Terrain[0]] = true;
    EXPECT_EQ(r->Units[30].Kind, 33);
    EXPECT_EQ(r->Units[30].X, 777);
    EXPECT_EQ(r->PlayerStartX, 1234);
    // WriteMap sets no bombs, so this 2 comes from the builder, which puts its own loadout over
    // the map's.
    EXPECT_EQ(r->Bombs[1], 2);
    form->ReturnScene = SceneCampaignList;
    World().Clear();
    EXPECT_NO_THROW(Load(*r));
  }
  for (bool s : seen) EXPECT_TRUE(s);
}

TEST_F(LoaderTest, MissingMapIsAnErrorThatLeavesTheRecord) {
  std::filesystem::remove(folder / "normal1.map");
  auto r = NewMissionRecord();
  r->PlayerStartX = 42;
  // The file error must come before the record is changed, so the caller keeps the start position
  // of 42 it had set.
  EXPECT_THROW(BuildInternalMission(1, *r), EMissionFileError);
  EXPECT_EQ(r->PlayerStartX, 42);
}

namespace {

class TriggerTest : public sc::test::WorldFixture {
protected:
  TFighter* player = nullptr;
  TriggerTest() {
    player = new TFighter(&World());
    // The tests set CentreX and CentreY by hand and rely on them holding through Step, so the
    // player must stay where it was put.
    player->Moved = false;
    Game().PlayerFighter = player;
    Game().InFlight = true;
  }
  TEventTrigger* Trigger(int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* t = new TEventTrigger(&World());
    t->X = x;
    t->Y = y;
    t->Width = w;
    t->Height = h;
    t->Message = "敵機発見";
    return t;
  }
};

}  // namespace

TEST_F(TriggerTest, FiresOnceWhenThePlayersCentreIsInside) {
  struct Case { int32_t cx, cy; bool fires; };
  // The rectangle includes its left and top edges and excludes the right and bottom ones. From 100
  // with size 50, 100 and 149 are inside, while 99 and 150 are outside.
  for (Case c : {Case{100, 100, true}, {149, 149, true}, {150, 120, false}, {120, 150, false}, {99, 120, false},
                 {120, 99, false}}) {
    TEventTrigger* t = Trigger(100, 100, 50, 50);
    player->CentreX = c.cx;
    player->CentreY = c.cy;
    form->Flight.HqMessage.clear();
    // A value other than 0, so that the reset to 0 on firing can be seen.
    form->Flight.HqMessageAge = 999;
    Step();
    EXPECT_EQ(form->Flight.HqMessage == "敵機発見", c.fires) << c.cx << "," << c.cy;
    // Here t serves only as a value to look up in the list. It is not dereferenced, since a
    // trigger that fired has left the world.
    EXPECT_EQ(World().IndexOf(t) < 0, c.fires) << "a fired trigger is gone";
    if (c.fires) {
      EXPECT_EQ(form->Flight.HqMessageAge, 0);
    }
    // Clearing empties the list that also holds the player, so a new fighter is made and
    // PlayerFighter pointed at it before the next round.
    World().Clear();
    player = new TFighter(&World());
    player->Moved = false;
    Game().PlayerFighter = player;
  }
}

TEST_F(TriggerTest, EmptyRectangleOrNoFlightNeverFires) {
  // A width of 0 leaves no X that is both at least 100 and below 100, so even a centre exactly on
  // the corner stays outside. The next trigger does the same for height.
  Trigger(100, 100, 0, 50);
  Trigger(100, 100, 50, 0);
  player->CentreX = player->CentreY = 100;
  Step(3);
  EXPECT_EQ(CountOf<TEventTrigger>(), 2);
  Game().InFlight = false;
  // This rectangle does contain the player's centre at 100, 100, so InFlight being false is what
  // keeps it from firing.
  Trigger(90, 90, 50, 50);
  Step();
  EXPECT_EQ(CountOf<TEventTrigger>(), 3);
}

namespace {
class SpawnerTest : public sc::test::WorldFixture {
protected:
  TEnemyAdventer* Spawner(uint8_t kind, int32_t group, int32_t limit) {
    auto* s = new TEnemyAdventer(&World());
    s->SpawnKind = kind;
    s->SpawnGroup = group;
    s->SpawnLimit = limit;
    // The fractions lie on either side of one half, so rounding (301 and 400) can be told from
    // cutting off (300 and 400).
    s->X = 300.6;
    s->Y = 400.2;
    s->Side = 1;
    s->Route[0] = {1, {}, 9000, 9000};
    return s;
  }
  // Frames at which new fighters appeared (they fire and smoke, so only fighters count).
  std::vector<int32_t> SpawnFrames(int32_t frames) {
    std::vector<int32_t> at;
    int32_t before = CountOf<TFighter>();
    for (int32_t i = 1; i <= frames; ++i) {
      Step();
      if (CountOf<TFighter>() > before) at.push_back(i);
      // The baseline follows the count down as well as up, so a fighter lost in one frame does not
      // hide one that appears in a later frame.
      before = CountOf<TFighter>();
    }
    return at;
  }
};
}  // namespace

TEST_F(SpawnerTest, FirstAfterAboutASecondThenEveryOneToThreeSeconds) {
  Spawner(10, 1, 5);
  // The timer starts at 2000 and gains 16 a frame: 2992 after 62 frames is still too low, 3008
  // after 63 is enough.
  auto first = SpawnFrames(64);
  ASSERT_EQ(first, std::vector<int32_t>{64}) << "2000 rises above 3000 after 63 frames of 16 ms; the next frame spawns";
  TFighter* f = nullptr;
  for (int32_t i = 0; i < World().Count() && !f; ++i) f = dynamic_cast<TFighter*>(World()[i]);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->X, 301) << "placed at the spawner, rounded";
  EXPECT_EQ(f->Y, 400);
  EXPECT_EQ(f->Side, 1);
  EXPECT_EQ(f->HeadingDeg, 0);
  EXPECT_EQ(f->Route[0].X, 9000);
  auto at = SpawnFrames(2000);
  ASSERT_GE(at.size(), 4u);
  // The earlier call ended on the frame of the first spawn, so frame 0 of this run stands for that
  // spawn and the first gap is measured from it.
  at.insert(at.begin(), 0);
  for (size_t i = 1; i < at.size(); ++i) {
    int32_t gap = (at[i] - at[i - 1]) * 16;
    // Gaps are multiples of 16 ms, so the shortest that passes is 63 frames (1008 ms) and the
    // longest 189 frames (3024 ms).
    EXPECT_GE(gap, 1001);
    EXPECT_LE(gap, 3000 + 32);
  }
}

TEST_F(SpawnerTest, PausedWhileItsGroupIsAboveTheLimit) {
  TEnemyAdventer* s = Spawner(10, 2, 3);
  form->Flight.UnitCounts[2] = 4;
  Step(300);
  EXPECT_EQ(s->SpawnTimer, 2000) << "the timer stands still";
  EXPECT_EQ(CountOf<TFighter>(), 0);
  // A count equal to the limit does not pause the spawner, only one above it. The timer resumes
  // from 2000, so 100 frames are more than the 64 needed.
  form->Flight.UnitCounts[2] = 3;
  EXPECT_FALSE(SpawnFrames(100).empty());
}

TEST_F(SpawnerTest, NothingForKindZeroNegativeLimitsOrOddGroups) {
  TEnemyAdventer* none = Spawner(0, 0, 5);
  Step(70);
  // Left to run, the timer would stand at 2000 + 70 * 16 = 3120. A value below 2000 shows that the
  // spawn moment came and reset it, though kind 0 created nothing.
  EXPECT_LT(none->SpawnTimer, 2000) << "the timer was consumed";
  EXPECT_EQ(World().Count(), 1);
  World().Clear();
  // A group count of 0 is already above a limit of -1, so this spawner stays paused. The other two
  // have generous limits and are held back by their group numbers.
  Spawner(10, 0, -1);
  Spawner(10, 3, 100);
  Spawner(10, -1, 100);
  Step(400);
  EXPECT_EQ(CountOf<TFighter>(), 0);
}
