// The flight scene: its enter, instruments, messages and the rules that end a mission; and the keys.
#include <gtest/gtest.h>

#include "platform/IniUnit.h"
#include "mission/MissionFiles.h"
#include "shell/CampaignProgress.h"
#include "support/World.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"

using namespace sc;
using sc::test::ReadFile;

namespace {

// Flies small missions built in memory and checks what the flight scene makes of them, from
// entering and instruments to messages, endings and keys. A test edits the shared record, Fly
// writes it to a file and starts the flight, and Frames steps the game by calling the timer
// handler with 16 ms each time. The results are then read from the form, its Flight data and
// Game(). Edits to the record must come before Fly, and a test that wants an ending at once
// changes the record so that the default enemy goal no longer holds the mission open.
class FlightTest : public sc::test::WorldFixture {
protected:
  std::unique_ptr<TMissionRecord> record = NewMissionRecord();
  FlightTest() {
    WriteMissionTextBytes(record->MissionMode, "SINGLEM");
    record->PlayerStartX = 20000;
    record->PlayerStartY = 20000;
    record->GunRounds[0] = 800;
    // An enemy goal far away keeps the mission running.
    Unit(0, 33, 1, true, 40000, 40000);
  }
  void Unit(int slot, uint8_t kind, uint8_t side, bool goal, int32_t x, int32_t y) {
    TUnitEntry& u = record->Units[slot];
    u.Kind = kind;
    u.Side = side;
    u.GoalWin = goal;
    u.X = x;
    u.Y = y;
  }
  // Writes the mission and starts flying it as if picked from a list.
  void Fly(const std::string& file = "test.mis", uint8_t list = SceneSingleList) {
    // The file has to be written before StartFlight is given its path.
    WriteMissionFile(*record, folder / file);
    StartFlight(folder / file, *record, list);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) form->DXTimerTimer(16);
  }
  // Counts pixels of exactly this yellow, with the right and bottom sides left out. The radar and
  // pause tests find their drawing this way.
  int32_t CountYellowIn(const TRect& r) {
    TSurface& s = form->DXDraw.Surface();
    uint32_t yellow = s.ColourOf({255, 255, 0});
    int32_t n = 0;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x) n += s.Pixel(x, y) == yellow;
    return n;
  }
};

}  // namespace

TEST_F(FlightTest, EnterCreatesThePlayerByCaptionAndLoadsTheMission) {
  struct Case { const char* caption; uint8_t type; };
  // A caption that matches no aircraft gives type 15, the same as the 隼.
  for (Case c : {Case{"一式戦　隼Ⅰ型", 15}, {"三式戦　飛燕 Ⅰ型　丙", 16}, {"二式単戦　鍾馗Ⅰ型　乙", 11},
                 {"四式戦　疾風 乙型", 10}, {"something else", 15}}) {
    form->AircraftName = c.caption;
    record->PlayerStartHeading = 90;
    Fly();
    ASSERT_NE(Game().PlayerFighter, nullptr);
    EXPECT_EQ(Game().PlayerFighter->TypeCode, c.type) << c.caption;
    EXPECT_EQ(Game().PlayerFighter->X, 20000);
    EXPECT_EQ(Game().PlayerFighter->PlayerHeading, 90);
    EXPECT_FLOAT_EQ(Game().PlayerFighter->Throttle, 1.0f);
    EXPECT_EQ(Game().CameraTarget, Game().PlayerFighter);
    EXPECT_TRUE(Game().InFlight);
    EXPECT_FALSE(Game().DemoMode);
    EXPECT_EQ(form->Flight.Loadout.GunRounds, 800) << "the mission's loadout";
    // Leaving the flight clears InFlight and lets the next caption start from a new entry.
    form->SwitchScene(SceneSingleList);
    EXPECT_FALSE(Game().InFlight);
  }
}

TEST_F(FlightTest, ScoreStartsByDifficulty) {
  for (uint8_t d = 0; d < 3; ++d) {
    SetDifficulty(d);
    Fly();
    EXPECT_EQ(form->Flight.Score, d * 5000);
  }
}

TEST_F(FlightTest, NoEnemyGoalWinsAtOnceAndEndsSixSecondsLater) {
  // The unit stays in the mission but is no goal any more, so nothing is left to destroy.
  record->Units[0].GoalWin = 0;
  Fly("example.mis");
  Frames(1);
  EXPECT_EQ(form->Flight.HqMessage, "司令部：任務完了。ただちに帰還せよ。");
  EXPECT_TRUE(form->Flight.SuccessPending);
  int frames = 1;
  // The limit of 1000 keeps a mission that does not end from hanging the test.
  while (form->Scene == SceneFlight && frames < 1000) {
    Frames(1);
    ++frames;
  }
  EXPECT_EQ(form->Scene, SceneSuccess);
  // Pending from frame 1; the count passes 6000 after 376 more frames, and the next one ends it.
  EXPECT_EQ(frames, 378);
  std::string log = ReadFile(folder / "scores.log");
  // The file was flown as example.mis, and the score line holds its name in capitals.
  EXPECT_NE(log.find(",EXAMPLE.MIS,"), std::string::npos) << log;
  EXPECT_EQ(log.substr(log.size() - 2), "\r\n");
}

TEST_F(FlightTest, WonCampaignMissionOpensTheNextAndSingleMissionsNever) {
  record->Units[0].GoalWin = 0;
  WriteMissionTextBytes(record->MissionMode, "CAMPAIGN");
  Fly("2.cap", SceneCampaignList);
  // 400 frames are enough for the 378 that an ending takes.
  Frames(400);
  EXPECT_EQ(form->Scene, SceneSuccess);
  EXPECT_TRUE(CampaignMissionUnlocked(3));
  // The unlocking is stored in the settings file, with the mission number as key and a marker made
  // from that number as value.
  EXPECT_EQ(IniReadString("Skylance.ini", "Campaign", "3", ""), CampaignMarker(3));

  WriteMissionTextBytes(record->MissionMode, "SINGLEM");
  // This file name also carries a number, but flown from the single list it must not open mission
  // 4.
  Fly("3.cap", SceneSingleList);
  Frames(400);
  EXPECT_EQ(form->Scene, SceneSuccess);
  EXPECT_FALSE(CampaignMissionUnlocked(4));
}

TEST_F(FlightTest, DefendModeWithoutOwnGoalIsLost) {
  // The one goal in the record belongs to the enemy side, so there is nothing of the player's own
  // to defend.
  record->DefendMode = 1;
  Fly();
  Frames(1);
  EXPECT_EQ(form->Flight.HqMessage, "司令部：目標が破壊された。作戦を中止せよ。");
  EXPECT_TRUE(form->Flight.AbortPending);
  Frames(400);
  EXPECT_EQ(form->Scene, SceneFailure);
}

TEST_F(FlightTest, BothEndingsInOneFrameTheSuccessWins) {
  record->Units[0].GoalWin = 0;
  // With no enemy goal and no own goal, the winning and losing conditions both hold from the first
  // frame.
  record->DefendMode = 1;
  Fly();
  Frames(400);
  EXPECT_EQ(form->Scene, SceneSuccess);
}

TEST_F(FlightTest, LeavingTheOperationAreaAbandonsTheMission) {
  // The start lies left of the map's zero, outside the operation area, so the mission is given up
  // within two frames.
  record->PlayerStartX = -2000;
  Fly();
  Frames(2);
  EXPECT_EQ(form->Flight.HqMessage, "司令部：隊長が無断離脱した。作戦は中止。");
  EXPECT_TRUE(form->Flight.AbortPending);
}

TEST_F(FlightTest, MessageLineClearsAfterFiveSeconds) {
  Fly();
  form->Flight.HqMessage = "テスト";
  // Resetting the age together with the text starts the five seconds here, whatever was shown
  // before.
  form->Flight.HqMessageAge = 0;
  Frames(313);  // 312 x 16 = 4992: still shown
  EXPECT_EQ(form->Flight.HqMessage, "テスト");
  Frames(2);
  EXPECT_EQ(form->Flight.HqMessage, "");
}

TEST_F(FlightTest, RadarShowsUnitsToTwoThousandPixelsWithinFortyFiveDegrees) {
  Fly();
  // With Moved off on both sprites, the positions set by hand hold while frames run.
  Game().PlayerFighter->Moved = false;
  Game().PlayerFighter->CentreX = 10000;
  Game().PlayerFighter->CentreY = 10000;
  Game().PlayerFighter->PlayerHeading = 0;
  auto* unit = new TnoFighter(&World());
  unit->Moved = false;
  struct Case { int32_t dx, dy; bool shown; };
  // Heading 0 looks along +x. (1300, 1300) lies exactly at 45 degrees and shows, while (1300,
  // 1400) is within range but at about 47 degrees and does not. A unit behind the aircraft shows
  // when near: at 999 pixels yes, at 1500 no.
  for (Case c : {Case{2000, 0, true}, {2001, 0, false}, {1300, 1300, true}, {1300, 1400, false}, {900, 900, true}, {-1500, 0, false},
                 {-999, 0, true}}) {
    unit->CentreX = 10000 + c.dx;
    unit->CentreY = 10000 + c.dy;
    Frames(1);
    // The radar is centred on (85, 395) at 26 world pixels to one of its own, so a unit 2000 ahead
    // is drawn at x 85 + 76 = 161.
    int32_t x = 85 + c.dx / 26, y = 395 + c.dy / 26;
    EXPECT_EQ(CountYellowIn(Bounds(x - 1, y - 1, 2, 2)) > 0, c.shown) << c.dx << "," << c.dy;
  }
}

TEST_F(FlightTest, PauseShowsItsTextAndStopsTheTimerAfterAFewFrames) {
  Fly();
  Frames(1);
  form->Paused = true;
  // The timer keeps running for four paused frames and stops on the fifth.
  for (int i = 0; i < 4; ++i) {
    Frames(1);
    EXPECT_TRUE(form->DXTimer.Enabled()) << i;
  }
  Frames(1);
  EXPECT_FALSE(form->DXTimer.Enabled());
  EXPECT_GT(CountYellowIn({220, 200, 420, 280}), 100) << "停止中 in large yellow";
  // No more ticks come from a stopped timer, so the key itself must start it again and clear the
  // frame count.
  form->FormKeyDown(vk::Letter('P'), 0);
  EXPECT_FALSE(form->Paused);
  EXPECT_EQ(form->PauseFrames, 0);
  EXPECT_TRUE(form->DXTimer.Enabled());
}

TEST_F(FlightTest, UnreadableMissionGoesBackToItsList) {
  std::string said;
  SetMessageBoxHook([&](const std::string& text, const std::string&, int32_t) {
    said = text;
    return idOK;
  });
  test::WriteFile(folder / "short.mis", "too short");
  // These fields are set by hand because Fly would write a valid mission file.
  form->MissionFile = folder / "short.mis";
  form->ReturnScene = SceneSingleList;
  form->Scene = SceneSingleList;
  form->SwitchScene(SceneFlight);
  // The hook holds a reference to the local string, so it is removed before the test ends.
  SetMessageBoxHook(nullptr);
  EXPECT_NE(said.find("short.mis"), std::string::npos) << said;
  // The failed entry asks for the list through PendingScene, and the next frame carries it out.
  EXPECT_EQ(form->PendingScene, SceneSingleList);
  EXPECT_FALSE(Game().InFlight);
  Frames(1);
  EXPECT_EQ(form->Scene, SceneSingleList);
}

TEST_F(FlightTest, KeysGiveTheirCommands) {
  Fly();
  Frames(1);
  // One press of the Up arrow arrives as a key and as an input state: two steps; K only as a state.
  Game().PlayerFighter->Throttle = 0.5f;
  form->PressKey(vk::Up);
  EXPECT_FLOAT_EQ(Game().PlayerFighter->Throttle, 0.6f);
  // Three frames with the key down add a single step, so the held state counts once per press.
  Frames(3);
  EXPECT_FLOAT_EQ(Game().PlayerFighter->Throttle, 0.7f);
  form->ReleaseKey(vk::Up);
  form->PressKey(vk::Letter('K'));
  Frames(3);
  form->ReleaseKey(vk::Letter('K'));
  EXPECT_FLOAT_EQ(Game().PlayerFighter->Throttle, 0.8f);
  // Space held fires every frame; released, both paths stop it.
  form->PressKey(vk::Space);
  Frames(2);
  EXPECT_TRUE(Game().PlayerFighter->KeyFire);
  form->ReleaseKey(vk::Space);
  Frames(1);
  EXPECT_FALSE(Game().PlayerFighter->KeyFire);

  // F1 toggles the developer view in single missions only.
  form->FormKeyDown(vk::F(1), 0);
  EXPECT_TRUE(form->Flight.DebugView);
  form->FormKeyDown(vk::F(1), 0);
  // ReturnScene decides whether the mission counts as a campaign one. The second F1 had turned the
  // view off, so a third that worked would show it again.
  form->ReturnScene = SceneCampaignList;
  form->FormKeyDown(vk::F(1), 0);
  EXPECT_FALSE(form->Flight.DebugView);

  // F sends the wingman signal.
  form->FormKeyDown(vk::Letter('F'), 0);
  EXPECT_TRUE(form->Flight.WingmenFollow);
  EXPECT_EQ(form->Flight.HqMessage, "友軍機に「ついて来い」信号を送りました。");
  form->FormKeyDown(vk::Letter('F'), 0);
  EXPECT_EQ(form->Flight.HqMessage, "友軍機に「散開して各個に行動」信号を送りました。");

  // Escape does nothing while paused.
  form->Paused = true;
  form->FormKeyDown(vk::Escape, 0);
  EXPECT_EQ(form->PendingScene, 0);
  form->Paused = false;
  form->FormKeyDown(vk::Escape, 0);
  EXPECT_EQ(form->PendingScene, SceneFailure);

  // Alt+F7 twice is back in real time.
  form->FormKeyDown(vk::F(7), ssAlt);
  EXPECT_TRUE(form->FixedStep);
  EXPECT_EQ(form->DXTimer.Interval, 16);
  form->FormKeyDown(vk::F(7), ssAlt);
  EXPECT_FALSE(form->FixedStep);
  EXPECT_EQ(form->DXTimer.Interval, 0);
  form->FormKeyDown(vk::F(7), 0);
  EXPECT_FALSE(form->FixedStep) << "F7 without Alt";
}

TEST_F(FlightTest, HeldButtonsActOncePerPressAndGunsFollowTheHold) {
  TDXInput& input = form->DXInput;
  Fly();
  Frames(1);
  TJoystickReading stick;
  stick.Buttons[0] = true;  // guns
  stick.Buttons[1] = true;  // rocket
  input.SetJoystickOverride(&stick);
  // Sets the stock to 3 and keeps that number for the comparison after the loop.
  int32_t rockets = Game().PlayerFighter->Rockets = 3;
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    EXPECT_TRUE(Game().PlayerFighter->KeyFire) << "guns held, frame " << i;
  }
  EXPECT_EQ(Game().PlayerFighter->Rockets, rockets - 1) << "one rocket for one press";
  stick = {};
  input.SetJoystickOverride(&stick);
  Frames(1);
  EXPECT_FALSE(Game().PlayerFighter->KeyFire);
  // The override points to a local variable, so it is taken away before that variable is gone.
  input.SetJoystickOverride(nullptr);
}

TEST_F(FlightTest, AGameWindowGoneTakesTheFlightsPointersWithIt) {
  Fly();
  ASSERT_NE(Game().PlayerFighter, nullptr);
  ASSERT_NE(Game().ScrollBackground, nullptr);
  form.reset();
  // The pointers lived in the window's flight: nothing is left to lead into the freed engine.
  EXPECT_EQ(CurrentGame(), nullptr);
  // CurrentGame reports a missing game with null, while Game throws.
  EXPECT_THROW(Game(), std::logic_error);
}
