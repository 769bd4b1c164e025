#pragma once
// The game window: its components, the shared game state, the frame loop and
// the scene machine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Application.h"
#include "platform/DXDraw.h"
#include "platform/DXImageList.h"
#include "platform/DXInput.h"
#include "platform/DXSound.h"
#include "platform/Sprites.h"
#include "platform/Window.h"
#include "mission/MissionLoader.h"
#include "shell/Flight.h"
#include "shell/FlightRecorder.h"
#include "shell/StartUpReading.h"

namespace sc {

// What the launcher chose that the game reads while it runs.
struct TGameChoices {
  uint8_t Difficulty = 0;  // 0 easy, 1 standard, 2 real
  bool UseFullScreen = true;
};

enum TScene : uint8_t {
  SceneNone = 0,
  SceneOpening = 1,
  SceneTitle = 2,
  SceneCampaignList = 3,
  SceneSingleList = 5,
  SceneAircraftSelect = 6,
  SceneBriefing = 7,
  SceneMissionTitle = 8,
  SceneFlight = 9,
  SceneSuccess = 10,
  SceneFailure = 11,
};

class TMainForm {
public:
  // Without a window the game runs headless: same frames, nothing shown, no waits.
  explicit TMainForm(bool withWindow);
  ~TMainForm();
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // Components.
  std::unique_ptr<TWindow> Window;  // null when headless
  TKeyboard HeadlessKeys;           // the keys held when there is no window
  TDXDraw DXDraw;
  TDXImageList ImageList;
  TDXImageList DXMenuMapImageList;
  TDXTimer DXTimer;
  TDXSound DXSound;
  TDXWaveList DXWaveList;
  TDXWaveList DXWaveMusicList;
  TSpriteEngine SpriteEngine;
  TSpriteEngine SpriteEngine_fixed;
  TDXInput DXInput;
  std::string FindFileDirectory;  // where the single-mission list looks for "*.mis"

  // The sortie's state and rules, and the world's context: the flight scene
  // begins it anew, the menus' background battle runs in it too.
  TFlight Flight{*this};
  // The launcher's choices, handed over when it starts the game.
  TGameChoices Choices;
  // Every flight is recorded; while a recording plays back, its inputs and
  // frame times stand in for the keyboard, the joystick and the clock.
  TFlightRecorder Recorder;
  TFlightPlayback* Playback = nullptr;

  // Shared game state.
  int32_t MouseX = 0, MouseY = 0;
  bool FixedStep = false;
  int32_t MoveCount = 0;
  bool Paused = false;
  int32_t PauseFrames = 0;
  int32_t PlayerStartX = 0, PlayerStartY = 0, PlayerStartHeading = 0;
  uint8_t ReturnScene = 0;
  uint8_t PendingScene = 0;
  uint8_t Scene = SceneNone;
  int32_t SceneFrames = 0;
  std::string MissionFile;
  std::string BriefingText;
  std::string MissionName;
  std::string AircraftName;
  std::unique_ptr<TSurface> MapSurface;

  // Start-up, in its fixed order; an error skips the rest (and is logged).
  // The archives are read, then taken in by AwaitData. AtOnce reads them
  // before it returns; InBackground begins the reading on a thread of its own
  // and returns, unless a picture archive is missing: that is known without
  // reading it, and told before the launcher appears.
  void FormCreate(TDataReading reading = TDataReading::AtOnce);
  // The reading is over (what it read may not be taken in yet).
  bool DataRead() const;
  // Waits for the reading and takes in what it read, on the main thread: the
  // pictures, those cut into debris (the game's random numbers drawn as they
  // always were, before anything else draws them), the palettes, the sounds
  // and StartUpFault. Nothing the second time.
  void AwaitData();
  // Runs on the reading thread before it reads anything; tests hold the reading back with it.
  std::function<void()> OnReadingBegins;
  // How the pictures are kept: packed until drawn (the game's way, some
  // 150 MB less), or whole (a batch of simulator flights, a second of start-up
  // and the unpacking in flight less each).
  TLargePictures PictureKeeping = TLargePictures::Paged;
  // Set when the pictures cannot be loaded: what to tell the player before
  // the program ends. Empty when the game can start.
  std::string StartUpFault;
  void FormClose();
  void DXDrawInitialize();
  void DXDrawFinalize();
  // One frame; lagCount is the milliseconds since the previous tick.
  void DXTimerTimer(int32_t lagCount);
  void DXTimerActivate();
  void DXTimerDeactivate();
  void SwitchScene(uint8_t newScene);
  void FadeOut(TRGB colour, int32_t durationMs);
  // Every scene change goes through the fade to black and a short pause:
  // a request the frame loop applies, or a switch at once.
  void RequestScene(uint8_t scene);
  void FadeThenSwitch(uint8_t scene);
  void SetFullScreen(bool on);
  void PlaySoundAt(const std::string& name, double x, double y);
  void PlaySound(const std::string& name);

  void DXDrawMouseMove(TShiftState shift, int32_t x, int32_t y);
  // The keys held, in the window or headless.
  TKeyboard& Keys() { return Window ? Window->Keys : HeadlessKeys; }
  // A key pressed or released as the keyboard delivers it: held state, then the key handler.
  void PressKey(int32_t key, TShiftState shift = 0);
  void ReleaseKey(int32_t key, TShiftState shift = 0);
  // Keys (InputMapping.cpp).
  void FormKeyDown(int32_t key, TShiftState shift);
  void FormKeyUp(int32_t key, TShiftState shift);
  // Input states to the player's aircraft, once a frame in flight.
  void MapInputStates();
  // The full map in flight: turning it on takes the snapshot.
  void SetMapView(bool on);
  // Menu clicks (MenuScenes.cpp).
  void DXDrawMouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);

  bool Headless() const { return !Window; }

  // The list a scene stands for, as the mission loader knows lists.
  static TMissionList ListOf(uint8_t scene);
  // Keeps what a loaded mission tells the briefing, the mission title and the flight.
  void TakeMissionStart(const TMissionStart& start);
  // Blocking waits of fades and scene changes; skipped headless.
  void Wait(uint32_t ms);

  // The reset every scene but the flight begins with: views off, counts and
  // timed list anew; the briefing and mission title load their mission in between.
  void ResetViews();
  void StartSequence(int32_t sequence);
  void CommonEnter(int32_t sequence);

private:
  void EnterScene(uint8_t scene);
  void LeaveScene(uint8_t scene);
  void SceneStep();
  void MenuFrame();
  void OpeningFrame();
  void TimedTextFrame();
  void MoveAndSweep(TSpriteEngine& engine);
  void DrawDeveloperOverlay();

  // Menu scenes (MenuScenes.cpp).
  void EnterTitleMenu();
  void EnterCampaignList();
  void EnterSingleList();
  void EnterBriefing();
  void EnterAircraftSelect();
  void EnterMissionTitle();
  void DrawMenuTexts();

  // The flight (FlightScene.cpp).
  void EnterFlight();
  void FlightFrame();
  void LeaveFlight();
  void FinishWonMission();
  void DrawInstruments();
  void PlotUnits();  // the radar or map dots

  // Last, so that it is the first to go: the reading is waited for before anything it would fill.
  std::unique_ptr<TStartUpReading> reading_;
};

// The single game window.
extern TMainForm* MainForm;

}  // namespace sc
