/*
 * Runs the game as a scene machine driven by a frame timer. Each tick reads input, steps the
 * current scene, applies a pending scene change and flips the display. The constructor only wires
 * the callbacks; FormCreate then opens the display and starts the reading, and AwaitData must take
 * in the pictures and sounds before scenes use them. Opening the display starts the timer and
 * closing it stops it. Scenes change through PendingScene, applied late in the tick, or at once
 * through SwitchScene, and both ways end in LeaveScene and EnterScene.
 */
#include "shell/MainForm.h"

#include <strings.h>

#include <cmath>
#include <exception>

#include "platform/GameFolders.h"
#include "platform/Numbers.h"
#include "platform/OS.h"
#include "shell/Logs.h"
#include "shell/TimedList.h"
#include "world/Effects.h"

namespace sc {

TMainForm* MainForm = nullptr;

namespace {
const char* const kTitle = "Stormcrest";
// Real-time ticks come no sooner than this after the previous one, so that
// whole-pixel motion steps never round to nothing on a fast machine.
constexpr int32_t kFrameGapMs = 16;
}  // namespace

// Members are built in the order of their declaration, so Window, HeadlessKeys and DXSound exist
// before the components that are given pointers to them.
TMainForm::TMainForm(bool withWindow)
    : Window(withWindow ? std::make_unique<TWindow>() : nullptr),
      DXDraw(Window.get()),
      DXWaveList(&DXSound),
      DXWaveMusicList(&DXSound),
      DXInput(Window ? &Window->Keys : &HeadlessKeys) {
  // The newest form takes over this global and the world context; the destructor clears each only
  // if it still points to this form.
  MainForm = this;
  SetWorldContext(&Flight);
  DXTimer.ActiveOnly = true;
  DXTimer.Interval = 0;
  DXTimer.MinimumInterval = kFrameGapMs;
  DXTimer.OnTimer = [this](int32_t lag) { DXTimerTimer(lag); };
  DXTimer.OnActivate = [this] { DXTimerActivate(); };
  DXTimer.OnDeactivate = [this] { DXTimerDeactivate(); };
  // Wired before FormCreate opens the display, because that first opening must already create the
  // map surface and point the sprite engines at the display.
  DXDraw.OnInitialize = [this] { DXDrawInitialize(); };
  DXDraw.OnFinalize = [this] { DXDrawFinalize(); };
  if (Window) {
    Window->SetCaption(kTitle);
    Window->OnMouseMove = [this](TShiftState s, int32_t x, int32_t y) { DXDrawMouseMove(s, x, y); };
    Window->OnMouseDown = [this](TMouseButton b, TShiftState s, int32_t x, int32_t y) { DXDrawMouseDown(b, s, x, y); };
    Window->OnClose = [this] { FormClose(); };
    Window->OnKeyDown = [this](int32_t key, TShiftState s) { FormKeyDown(key, s); };
    Window->OnKeyUp = [this](int32_t key, TShiftState s) { FormKeyUp(key, s); };
    Application().AddWindow(Window.get());
  }
}

TMainForm::~TMainForm() {
  SpriteEngine.Clear();
  SpriteEngine_fixed.Clear();
  // Members are destroyed in reverse order, so DXTimer and MapSurface go before DXDraw. Without
  // the callbacks, a late finalise cannot reach them.
  DXDraw.OnInitialize = nullptr;
  DXDraw.OnFinalize = nullptr;
  if (Window) Application().RemoveWindow(Window.get());
  if (MainForm == this) MainForm = nullptr;
  if (CurrentGame() == &Flight) SetWorldContext(nullptr);
}

void TMainForm::Wait(uint32_t ms) {
  if (!Headless()) Sleep(ms);
}

void TMainForm::FormCreate(TDataReading reading) {
  // 1. Every error from here on goes to the error log.
  Application().OnException = [](const std::exception& e) { LogError(e); };
  // The mode is captured by reference: a missing picture archive turns it into AtOnce inside, and
  // the test after the guard must see that change.
  Application().Guard([this, &reading] {
    Randomize();
    // Kept before any random number is drawn, so that the recorder holds the seed the whole run
    // starts from.
    Recorder.StartSeed = RandSeed;
    FixedStep = false;
    MissionFile = DataFolder() + "example.mis";
    FindFileDirectory = DataFolder();
    MouseX = 0;
    MouseY = 0;
    PauseFrames = 0;

    TStartUpFiles files{DataFolder() + "img.dat", DataFolder() + "mapimg.dat", DataFolder() + "ExpMusic.dxw",
                        PictureKeeping};
    if (!FileExists(files.Music)) files.Music = DataFolder() + "DefMusic.dxw";
    if (!FileExists(files.Pictures) || !FileExists(files.MenuMaps)) reading = TDataReading::AtOnce;
    // In the background the reading begins before the display, which takes a while on a desktop.
    if (reading == TDataReading::InBackground)
      reading_ = std::make_unique<TStartUpReading>(reading, files, &DXSound, OnReadingBegins);

    try {
      DXDraw.Finalize();
      DXDraw.DisplayWidth = 640;
      DXDraw.DisplayHeight = 480;
      DXDraw.DisplayBitCount = 8;
      DXDraw.Initialize();
    } catch (...) {
      // With no reading left, the AwaitData call below returns at once.
      reading_.reset();  // the rest of the start-up is skipped, the reading too
      throw;
    }

    if (reading == TDataReading::AtOnce)
      reading_ = std::make_unique<TStartUpReading>(reading, std::move(files), &DXSound, OnReadingBegins);
  });
  if (reading == TDataReading::AtOnce) AwaitData();
}

// No reading counts as finished: it was never started, was dropped after a display error, or has
// been taken in already.
bool TMainForm::DataRead() const { return !reading_ || reading_->Done(); }

void TMainForm::AwaitData() {
  if (!reading_) return;
  reading_->Wait();
  // Taking ownership first empties reading_, so a second call does nothing even if a step below
  // throws.
  std::unique_ptr<TStartUpReading> read = std::move(reading_);
  Application().Guard([this, &read] {
    StartUpFault = read->Fault;
    if (read->PicturesRead) ImageList = std::move(read->Pictures);
    if (read->MenuMapsRead) {
      DXMenuMapImageList = std::move(read->MenuMaps);
      CutDebrisPictures(ImageList.Items);

      DXMenuMapImageList.Restore();
      DXMenuMapImageList.Items.MakeColorTable();
      ImageList.Restore();
      ImageList.Items.MakeColorTable();
      // The display palette comes from the main pictures, not from the menu maps.
      DXDraw.SetPalettes(ImageList.Items.ColorTable);

      TimedList.clear();
    }
    if (read->EffectsMade) DXWaveList = std::move(read->Effects);
    if (read->MusicRead) DXWaveMusicList = std::move(read->Music);
    // Raised last, so that whatever was read before the error is still taken in.
    if (read->Error) std::rethrow_exception(read->Error);
  });
}

void TMainForm::FormClose() {
  if (Scene == SceneFlight) Recorder.End(*this, "closed");
  TimedList.clear();
  DXTimer.SetEnabled(false);
  Application().Terminate();
}

void TMainForm::DXDrawInitialize() {
  // Repeated at each opening of the display, since a change of depth or full screen closes and
  // reopens it.
  SpriteEngine.Surface = &DXDraw.Surface();
  SpriteEngine_fixed.Surface = &DXDraw.Surface();
  DXTimer.SetEnabled(true);
  MapSurface = DXDraw.CreateSurface(640, 480);
}

void TMainForm::DXDrawFinalize() {
  // Stopped first, so that no tick draws while the display and the map surface are gone.
  DXTimer.SetEnabled(false);
  MapSurface.reset();
}

void TMainForm::DXTimerActivate() {
  if (Window) Window->SetCaption(kTitle);
}

void TMainForm::DXTimerDeactivate() {
  if (Window) Window->SetCaption(std::string(kTitle) + " [停止中]");
}

void TMainForm::DXDrawMouseMove(TShiftState, int32_t x, int32_t y) {
  MouseX = x;
  MouseY = y;
}

void TMainForm::DXTimerTimer(int32_t lagCount) {
  if (!DXDraw.CanDraw()) return;
  // Asked once per frame, so that the input and the frame time come from the same source.
  bool playing = Playback && Playback->Flying();
  if (playing)
    Playback->ReadInput(DXInput);
  else
    DXInput.Update(Application().Active() || Headless());
  // Recorded before MapInputStates, which removes the once-per-press states as it uses them.
  Recorder.InputRead(DXInput.States());
  if (Flight.InFlight && !Flight.DebugView) MapInputStates();
  MoveCount = playing ? Playback->MoveCount() : FixedStep ? 16 : lagCount;
  Recorder.FrameTime(MoveCount);
  // A step may itself switch scenes through FadeThenSwitch, so Scene can differ afterwards.
  SceneStep();
  if (PendingScene != 0) {
    // Cleared first, so that a scene whose enter asks for another (a mission
    // that cannot be flown goes back to its list) keeps that request.
    uint8_t next = PendingScene;
    PendingScene = 0;
    SwitchScene(next);
  }
  if (Flight.DebugView) DrawDeveloperOverlay();
  DXDraw.Flip();
  Recorder.FrameDone(*this);
  if (Playback) Playback->FrameDone(*this);
}

void TMainForm::DrawDeveloperOverlay() {
  TCanvas& canvas = DXDraw.Canvas();
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Font.Color = colours::Yellow;
  canvas.Font.Size = 12;
  canvas.TextOut(0, 30, "FPS: " + std::to_string(DXTimer.FrameRate()) + ",Sprite: " +
                            std::to_string(SpriteEngine.Count()));
  canvas.TextOut(0, 72, FixedStep ? "Time mode: 60 FPS" : "Time mode: Real time");
}

// --- scene machine -----------------------------------------------------------

void TMainForm::SwitchScene(uint8_t newScene) {
  // The recording and the playback are closed while Scene still names the flight and before
  // LeaveFlight clears it up.
  if (Scene == SceneFlight) {
    Recorder.End(*this, OutcomeOfScene(newScene));
    if (Playback) Playback->End(*this, OutcomeOfScene(newScene));
  }
  if (Scene != SceneNone) LeaveScene(Scene);
  // Only leaving a list changes ReturnScene. Leaving list 5 stores 5, and the later switches
  // through 8, 9 and 10 keep it, so the success text leads back to that list.
  if (Scene == SceneCampaignList || Scene == SceneSingleList) ReturnScene = Scene;
  Scene = newScene;
  EnterScene(newScene);
}

TMissionList TMainForm::ListOf(uint8_t scene) {
  if (scene == SceneCampaignList) return TMissionList::Campaign;
  if (scene == SceneSingleList) return TMissionList::Single;
  return TMissionList::Unlisted;
}

void TMainForm::TakeMissionStart(const TMissionStart& start) {
  BriefingText = start.BriefingText;
  MissionName = start.MissionName;
  PlayerStartX = start.PlayerStartX;
  PlayerStartY = start.PlayerStartY;
  PlayerStartHeading = start.PlayerStartHeading;
  Flight.Loadout = start.Loadout;
}

void TMainForm::ResetViews() {
  Flight.MapView = false;
  Flight.DebugView = false;
}

void TMainForm::StartSequence(int32_t sequence) {
  TimedCursor = 0;
  // The opening and the timed texts measure their length with this count, so it must restart with
  // the sequence.
  SceneFrames = 0;
  BuildTimedSequence(sequence);
}

void TMainForm::CommonEnter(int32_t sequence) {
  ResetViews();
  StartSequence(sequence);
}

void TMainForm::EnterScene(uint8_t scene) {
  // The menus' background battle is fought at the chosen difficulty too.
  Flight.Difficulty = Choices.Difficulty;
  switch (scene) {
    case SceneOpening:
      CommonEnter(seqMakerSplash);
      if (Choices.UseFullScreen) SetFullScreen(true);
      break;
    case SceneTitle: EnterTitleMenu(); break;
    case SceneCampaignList: EnterCampaignList(); break;
    case SceneSingleList: EnterSingleList(); break;
    case SceneBriefing: EnterBriefing(); break;
    case SceneAircraftSelect: EnterAircraftSelect(); break;
    case SceneMissionTitle: EnterMissionTitle(); break;
    case SceneFlight: EnterFlight(); break;
    case SceneSuccess: CommonEnter(seqSuccess); break;
    case SceneFailure: CommonEnter(seqFailure); break;
    default: break;
  }
}

void TMainForm::LeaveScene(uint8_t scene) {
  if (scene == SceneFlight) {
    LeaveFlight();
    return;
  }
  SpriteEngine.Clear();
  SpriteEngine_fixed.Clear();
}

void TMainForm::SceneStep() {
  switch (Scene) {
    case SceneOpening: OpeningFrame(); break;
    case SceneTitle:
    case SceneCampaignList:
    case SceneSingleList:
    case SceneAircraftSelect:
    case SceneBriefing: MenuFrame(); break;
    case SceneMissionTitle:
    case SceneSuccess:
    case SceneFailure: TimedTextFrame(); break;
    case SceneFlight: FlightFrame(); break;
    default: break;  // before the first scene the loop only reads input and flips
  }
}

void TMainForm::MoveAndSweep(TSpriteEngine& engine) {
  engine.Move(MoveCount);
  engine.Dead();
}

void TMainForm::MenuFrame() {
  MoveAndSweep(SpriteEngine);
  MoveAndSweep(SpriteEngine_fixed);
  ReleaseTimedEntry();
  DXDraw.Surface().Fill(0);
  // While a request is pending the screen stays black; otherwise the old scene would flash up once
  // more after its fade.
  if (PendingScene == 0) {
    SpriteEngine.Draw();
    if (Scene == SceneTitle) ImageList.Items.Find("title").Draw(DXDraw.Surface(), 0, 0, 0);
    SpriteEngine_fixed.Draw();
    // The picture is drawn 25 pixels up and left of the pointer: with the mouse at (100, 100) it
    // starts at (75, 75).
    ImageList.Items.Find("mouse").Draw(DXDraw.Surface(), MouseX - 25, MouseY - 25, 0);
    DrawMenuTexts();
  }
  ++SceneFrames;
}

void TMainForm::OpeningFrame() {
  MoveAndSweep(SpriteEngine);
  MoveAndSweep(SpriteEngine_fixed);
  ReleaseTimedEntry();
  DXDraw.Surface().Fill(0);
  if (PendingScene == 0) {
    SpriteEngine.Draw();
    SpriteEngine_fixed.Draw();
  }
  // Counted in frames, not in time. From 0, the frames that see 0 to 80 pass, and the 82nd, seeing
  // 81, switches.
  if (SceneFrames > 80) {
    FadeThenSwitch(SceneTitle);
  }
  // After a switch above, this already counts for the new scene.
  ++SceneFrames;
}

void TMainForm::TimedTextFrame() {
  MoveAndSweep(SpriteEngine_fixed);
  ReleaseTimedEntry();
  DXDraw.Surface().Fill(0);
  if (PendingScene == 0) SpriteEngine_fixed.Draw();
  if (SceneFrames > 80) {
    // The mission title leads on to the flight; success and failure go back to the list the
    // mission was chosen from.
    FadeThenSwitch(Scene == SceneMissionTitle ? static_cast<uint8_t>(SceneFlight) : ReturnScene);
  }
  ++SceneFrames;
}

// --- services ----------------------------------------------------------------

void TMainForm::FadeOut(TRGB colour, int32_t durationMs) {
  if (!DXDraw.Initialized()) return;
  // Looked up before the fade alters the palette.
  uint32_t native = DXDraw.NearestColour(colour);
  bool animated = false;
  if (DXDraw.CanPaletteAnimation() && !Headless()) {
    uint32_t start = GetTickCount();
    for (;;) {
      int32_t elapsed = std::abs(static_cast<int32_t>(GetTickCount() - start));
      if (elapsed >= durationMs) break;
      // Reached only while elapsed is below durationMs, so the divisor is positive and step stays
      // under 255. Halfway through 1000 ms, step is 127, and a red of 200 fading to black becomes
      // 200 - 99 = 101.
      int32_t step = static_cast<int32_t>(Trunc(static_cast<long double>(elapsed) / durationMs * 255));
      for (int i = 0; i < 256; ++i) {
        const TPaletteEntry& d = DXDraw.DefColorTable[i];
        auto blend = [step](int entry, int target) { return static_cast<uint8_t>(entry + (step * (target - entry)) / 256); };
        DXDraw.ColorTable[i] = {blend(d.peRed, colour.r), blend(d.peGreen, colour.g), blend(d.peBlue, colour.b), 0};
      }
      DXDraw.UpdatePalette();
      animated = true;
      Sleep(5);
    }
  } else {
    // A negative duration would turn into a huge unsigned wait: -1 becomes 4294967295 ms.
    Wait(static_cast<uint32_t>(std::max(0, durationMs)));
  }
  // The solid colour has to cover the flipped buffers before the default palette returns, or the
  // old picture would reappear in full colour.
  for (int i = 0; i < 4; ++i) {
    DXDraw.Surface().Fill(native);
    DXDraw.Flip();
  }
  if (animated) {
    DXDraw.ColorTable = DXDraw.DefColorTable;
    DXDraw.UpdatePalette();
  }
  DXDraw.Surface().Fill(native);
  DXDraw.Flip();
}

void TMainForm::RequestScene(uint8_t scene) {
  // Only noted here; the frame loop switches after its scene step. A second request before then
  // replaces the first.
  PendingScene = scene;
  FadeOut(colours::Black, 1000);
  Wait(200);
}

void TMainForm::FadeThenSwitch(uint8_t scene) {
  FadeOut(colours::Black, 1000);
  Wait(200);
  // Switches inside the call, so the caller continues with the new scene already entered.
  SwitchScene(scene);
}

void TMainForm::SetFullScreen(bool on) {
  if (DXDraw.FullScreenOption == on) return;
  // Closing and reopening runs the display callbacks, which stop and restart the timer and rebuild
  // the map surface.
  DXDraw.Finalize();
  DXDraw.FullScreenOption = on;
  DXDraw.Initialize();
}

void TMainForm::PlaySoundAt(const std::string& name, double x, double y) {
  // The 640 by 480 screen plus a margin of 300 on each side: 640 + 300 = 940 and 480 + 300 = 780.
  // A sound exactly on the limit is not played.
  if (x > -300 && x < 940 && y > -300 && y < 780) PlaySound(name);
}

void TMainForm::PlaySound(const std::string& name) {
  // Sound is opened by the first sound played, and tried again at each later one while it is not
  // initialised.
  if (!DXSound.Initialized()) DXSound.Initialize();
  DXWaveList.Find(name).Play();
}

}  // namespace sc
