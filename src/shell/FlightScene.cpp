// The flight: the player's aircraft in the mission's world, the instruments,
// the message line and the rules that end a mission.
#include <strings.h>

#include "platform/IniUnit.h"
#include "mission/MissionFiles.h"
#include "mission/MissionLoader.h"
#include "platform/Canvas.h"
#include "platform/Numbers.h"
#include "platform/OS.h"
#include "shell/AimPointer.h"
#include "shell/CampaignProgress.h"
#include "shell/Logs.h"
#include "shell/MenuScenes.h"
#include "shell/MainForm.h"
#include "shell/TimedList.h"
#include "world/CameraAndTerrain.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"
#include "world/Triggers.h"

namespace sc {

namespace {

const TRGB kAqua{0, 255, 255}, kRed{255, 0, 0}, kLime{0, 255, 0}, kYellow{255, 255, 0}, kWhite{255, 255, 255};

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is kept.
// "missions/3.cap" becomes "3.CAP". Only ASCII letters change, which leaves the bytes of
// multi-byte UTF-8 characters alone.
std::string FileNameUpper(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// A zero-length line of a 2-px pen.
void Dot(TCanvas& canvas, int32_t x, int32_t y, TRGB colour) {
  canvas.Pen.Color = colour;
  canvas.Pen.Width = 2;
  canvas.MoveTo(x, y);
  canvas.LineTo(x, y);
}

// The campaign file won, "1.CAP" to "6.CAP", opens the next mission.
void UnlockNextCampaignMission(const std::string& upperName) {
  // Stops at mission 6, because CampaignMarker gives nullptr for 8. Winning 3.CAP writes mission
  // 4's marker under key "4", the pair CampaignMissionUnlocked compares.
  for (int32_t n = 1; n < CampaignLength; ++n)
    if (upperName == std::to_string(n) + ".CAP")
      IniWriteString(SettingsFileName, "Campaign", std::to_string(n + 1), CampaignMarker(n + 1));
}

}  // namespace

void TMainForm::EnterFlight() {
  ResetViews();
  Flight.Begin(Choices.Difficulty);
  for (int32_t b = 1; b <= 32; ++b) DXInput.Remove(isButton(b));
  Randomize();
  // Taken straight after Randomize, before the sprites and the mission are set up, so that the
  // recorder gets the state the flight began from.
  const uint32_t seed = RandSeed;
  BuildTimedSequence(seqNone);

  auto* player = new TFighter(&SpriteEngine);
  Flight.PlayerFighter = player;
  player->TypeCode = AircraftType(AircraftName);
  player->Side = PlayerSide;
  player->X = PlayerStartX;
  player->Y = PlayerStartY;
  player->PlayerHeading = PlayerStartHeading;
  player->Throttle = 1.0f;
  player->KeyLeft = player->KeyRight = player->KeyFire = false;
  Flight.CameraTarget = player;
  Flight.Camera = new TCameraPos(&SpriteEngine);
  Flight.InFlight = true;

  auto record = NewMissionRecord();
  TMissionStart start;
  try {
    ReadMissionFile(*record, MissionFile);
    start = LoadMissionWorld(*record, SpriteEngine, ListOf(ReturnScene), Choices.Difficulty);
  } catch (const std::exception& e) {
    // A mission that cannot be flown sends the player back to its list.
    SpriteEngine.Clear();
    // These pointers led to sprites the engine has just been cleared of. With InFlight false as
    // well, the flight's rules and instruments stay off until the scene changes.
    Flight.ScrollBackground = nullptr;
    Flight.PlayerFighter = nullptr;
    Flight.CameraTarget = nullptr;
    Flight.Camera = nullptr;
    Flight.InFlight = false;
    MessageBox(e.what(), Application().Title, mbOK | mbIconError);
    RequestScene(ReturnScene);
    return;
  }
  TakeMissionStart(start);
  Flight.Loadout = start.Loadout;
  Flight.GoalWinDisabled = start.GoalWinDisabled;
  Flight.DefendMode = start.DefendMode;
  Flight.DemoMode = false;
  // Reached only when the mission has loaded, so a failed start leaves no recording. A flight
  // being played back is not recorded a second time.
  if (Playback)
    Playback->Begin(*this);
  else
    Recorder.Begin(*this, seed);
}

// The area check, the unit count and the instruments test InFlight before they touch
// PlayerFighter, so it must be false once the sprites are cleared.
void TMainForm::LeaveFlight() {
  SpriteEngine.Clear();
  Flight.InFlight = false;
}

void TMainForm::FinishWonMission() {
  // A flight watched again has been won and logged already.
  if (Playback) {
    RequestScene(SceneSuccess);
    return;
  }
  // A log or settings file that cannot be written is reported once; the mission still ends.
  Application().Guard([this] { AppendScoreLog(ScoreLogLine(LocalTimeStamp(), MissionFile, Flight.Score)); });
  // Guarded apart from the score log, so a log that cannot be written does not keep the next
  // mission locked. A mission flown from another list unlocks nothing.
  if (ReturnScene == SceneCampaignList)
    Application().Guard([this] { UnlockNextCampaignMission(FileNameUpper(MissionFile)); });
  RequestScene(SceneSuccess);
}

// One tick of the flight. The countdowns come first and the unit rules last, so a win or loss
// found at the end of this frame starts its timer in the next one, and the spawners then read the
// counts made here.
void TMainForm::FlightFrame() {
  TFlight::TEnd end = Flight.StepCountdowns(MoveCount);
  if (end.Lost) RequestScene(SceneFailure);
  if (end.Won) FinishWonMission();
  TSurface& surface = DXDraw.Surface();
  SpriteEngine.Move(MoveCount);
  SpriteEngine.Dead();
  ReleaseTimedEntry();
  // Nothing is drawn before this; a terrain that covers the whole picture needs no black under it.
  const bool drawing = PendingScene == 0;
  if (!drawing || !Flight.ScrollBackground || !Flight.ScrollBackground->CoversSurface()) surface.Fill(0);
  if (drawing) {
    SpriteEngine.Draw();
    // The snapshot taken by SetMapView goes over the sprites just drawn; PlotUnits adds the
    // current positions on top of it later in the frame.
    if (Flight.MapView && MapSurface) surface.Draw(0, 0, *MapSurface, MapSurface->ClipRect());
  }
  ++SceneFrames;
  // Counting from 0, four paused frames bring PauseFrames to 4 and the fifth stops the timer, so
  // the pause notice has been drawn several times before the frames cease.
  if (PauseFrames > 3) DXTimer.SetEnabled(false);

  TCanvas& canvas = DXDraw.Canvas();
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Font.Name.clear();
  if (Paused) {
    canvas.Font.Color = kYellow;
    canvas.Font.Size = 55;
    canvas.TextOut(220, 200, "停止中");
    ++PauseFrames;
  }
  Flight.CheckOperationArea();

  canvas.Font.Color = kWhite;
  canvas.Font.Size = 12;
  canvas.TextOut(320 - canvas.TextWidth(Flight.HqMessage) / 2, 460, Flight.HqMessage);
  Flight.AgeHqMessage(MoveCount);

  if (Flight.InFlight && Flight.PlayerFighter && Flight.PlayerFighter->State >= fsStart) {
    DrawInstruments();
    PlotUnits();
  }
  Flight.CountUnitsAndApplyRules(SpriteEngine);
}

// Needs a non-null PlayerFighter, which FlightFrame checks. Must run before PlotUnits, whose dots
// belong on top of the frame or circle drawn here.
void TMainForm::DrawInstruments() {
  TFighter& p = *Flight.PlayerFighter;
  TCanvas& canvas = DXDraw.Canvas();
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Font.Color = kWhite;
  canvas.Font.Size = 12;
  if (Flight.DebugView) {
    canvas.TextOut(10, 10, "Pos: " + std::to_string(Round(p.X)) + "," + std::to_string(Round(p.Y)));
  } else {
    canvas.TextOut(10, 10, "ＨＰ: " + std::to_string(p.HitPoints));
    canvas.TextOut(10, 30, "速度: " + std::to_string(Round(static_cast<long double>(p.Throttle) * 100)) + "%");
    // A ClimbCharge of 5000 is shown as 100%, and 2500 as 50%.
    canvas.TextOut(10, 50, "回避: " + std::to_string(Round(p.ClimbCharge / 5000.0L * 100)) + "%");
    canvas.TextOut(10, 70, "機銃: " + std::to_string(p.GunTable ? p.GunTable->Rounds[0] : 0));
    canvas.TextOut(10, 90, "爆弾: " + std::to_string(p.Bombs) + " ロケット: " + std::to_string(p.Rockets));
    std::string score = "SCORE: " + std::to_string(Flight.Score);
    canvas.TextOut(320 - canvas.TextWidth(score) / 2, 0, score);
  }
  if (!Flight.MapView) {
    canvas.Font.Size = 10;
    int32_t w = canvas.TextWidth("X");
    // The letter's width also stands in for its height, so half of it is taken off on both axes to
    // centre the X on the aim point.
    canvas.TextOut(p.AimPointX - w / 2, p.AimPointY - w / 2, "X");
    DrawAimPointer(canvas, p.ScreenX() + p.Width / 2, p.ScreenY() + p.Height / 2, p.AimPointX, p.AimPointY);
  }
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Pen.Color = kAqua;
  canvas.Pen.Width = 1;
  if (Flight.MapView) {
    // A square of 450 px, the operation area's 45000 units at 100 to the pixel. PlotUnits uses the
    // same scale and the same corner at (95, 15).
    canvas.MoveTo(95, 15);
    canvas.LineTo(545, 15);
    canvas.LineTo(545, 465);
    canvas.LineTo(95, 465);
    canvas.LineTo(95, 15);
  } else {
    // The radar circle has its centre at (85, 395) and a radius of 75 px; the clear brush leaves
    // the world visible inside it.
    canvas.Ellipse(10, 320, 160, 470);
    Dot(canvas, 85, 395, kAqua);
  }
}

void TMainForm::PlotUnits() {
  TFighter& p = *Flight.PlayerFighter;
  TCanvas& canvas = DXDraw.Canvas();
  auto plot = [&](int32_t cx, int32_t cy, double x, double y, TRGB radar, TRGB map) {
    int32_t d = PointDistance(p.CentreX, p.CentreY, cx, cy);
    // Up to 1000 units a contact shows in any direction; from there to 2000 only within 45 of the
    // heading. So one 900 behind the player appears and one 1500 behind does not. At 26 units to
    // the pixel, 2000 comes to 76 px, about the circle's radius.
    if (d <= 2000 && !(AngleDiff(p.PlayerHeading, AngleBetween(p.CentreX, p.CentreY, cx, cy)) > 45 && d > 1000) &&
        !Flight.MapView)
      Dot(canvas, 85 + (cx - p.CentreX) / 26, 395 + (cy - p.CentreY) / 26, radar);
    // A unit at (22500, 22500) lands on (320, 240), the middle of the map.
    if (Flight.MapView)
      Dot(canvas, static_cast<int32_t>(Round(x)) / 100 + 95, static_cast<int32_t>(Round(y)) / 100 + 15, map);
  };
  for (int32_t i = 0; i < SpriteEngine.Count(); ++i) {
    TSprite* s = SpriteEngine[i];
    if (auto* f = As<TFighter>(s)) {
      TRGB side = f->Side != 0 ? kRed : kLime;
      // The player's own fighter passes through this loop too, and on the map aqua sets it apart
      // from its wingmen.
      plot(f->CentreX, f->CentreY, f->X, f->Y, side, f == &p ? kAqua : side);
    } else if (auto* n = As<TnoFighter>(s)) {
      plot(n->CentreX, n->CentreY, n->X, n->Y, kYellow, kYellow);
    }
  }
}

void TMainForm::SetMapView(bool on) {
  Flight.MapView = on;
  // Without a terrain the flag still changes, but no snapshot is taken.
  if (!Flight.ScrollBackground) return;
  if (on) {
    // The snapshot: small tiles, the map's corner at the frame's corner, the world drawn once.
    Flight.ScrollBackground->Image = &ImageList.Items.Find("MAP_small");
    // Drawing uses the engine's position, so the flight's own is kept here and put back once the
    // snapshot is drawn.
    double x = SpriteEngine.X, y = SpriteEngine.Y;
    SpriteEngine.X = 95;
    SpriteEngine.Y = 15;
    DXDraw.Surface().Fill(0);
    SpriteEngine.Draw();
    SpriteEngine.X = x;
    SpriteEngine.Y = y;
    if (MapSurface) MapSurface->Draw(0, 0, DXDraw.Surface(), DXDraw.Surface().ClipRect());
  } else {
    Flight.ScrollBackground->Image = &ImageList.Items.Find("MAP");
  }
}

}  // namespace sc
