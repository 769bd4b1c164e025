/*
 * Flies one given mission straight from its file and returns when it is over. RunTestFlight sets
 * up the form, lets BeginTestFlight check the request and switch to the mission title, then pumps
 * messages until TestFlightOver sees a list or the title scene. Faults travel as text, empty
 * meaning none, and end in a message box and exit code 1.
 */
#include "shell/TestFlight.h"

#include "shell/RecordingFolder.h"

#include <algorithm>

#include "mission/MissionFiles.h"
#include "mission/MissionLoader.h"
#include "platform/Application.h"
#include "platform/IniUnit.h"
#include "platform/OS.h"
#include "shell/MainForm.h"
#include "world/Fighter.h"

namespace sc {

const char* SelectableAircraftCaption(uint8_t typeCode) {
  for (const TSelectableAircraft& a : SelectableAircraft)
    if (a.TypeCode == typeCode) return a.Caption;
  return nullptr;
}

std::string BeginTestFlight(TMainForm& game, const TTestFlight& flight) {
  const char* caption = SelectableAircraftCaption(flight.AircraftType);
  if (!caption) return "機種 " + std::to_string(flight.AircraftType) + " は選べる機体ではありません。";
  if (flight.Difficulty > 2) return "難易度は 0、1、2 のどれかです。";
  // Read only to check that the file loads and to learn its mode; the form gets the path, not this
  // record. The checks come before the form is touched, so a refused flight leaves it unchanged.
  auto record = NewMissionRecord();
  try {
    ReadMissionFile(*record, flight.Mission);
  } catch (const EMissionFileError& e) {
    return e.what();
  }
  // The list the mission would have been chosen from, as its mode word says.
  uint8_t list = MissionModeWord(*record) == "CAMPAIGN" ? SceneCampaignList : SceneSingleList;

  TDXDraw& draw = game.DXDraw;
  draw.Finalize();
  draw.DisplayWidth = 640;
  draw.DisplayHeight = 480;
  draw.DisplayBitCount = IniReadBool(SettingsFileName, "SYSTEM", "EIGHTBIT", true) ? 8 : 16;
  draw.Initialize();
  game.Choices.Difficulty = flight.Difficulty;
  game.Choices.UseFullScreen = false;
  if (game.Window) game.Window->Show();
  game.AircraftName = caption;
  game.MissionFile = flight.Mission;
  // TestFlightOver takes a list scene for the end, so the switch to the mission title must follow
  // before the loop looks.
  game.Scene = list;
  game.SwitchScene(SceneMissionTitle);
  return {};
}

bool TestFlightOver(const TMainForm& game) {
  return game.Scene == SceneSingleList || game.Scene == SceneCampaignList || game.Scene == SceneTitle;
}

int RunTestFlight(const TTestFlight& flight) {
  TApplication& app = Application();
  TMainForm game(true);
  game.FormCreate();
  game.Recorder.OnFinished = KeepFlightRecording;
  if (!game.StartUpFault.empty()) {
    MessageBox(game.StartUpFault, app.Title, mbOK | mbIconError);
    return 1;
  }
  std::string fault;
  app.Guard([&] { fault = BeginTestFlight(game, flight); });
  if (!fault.empty()) {
    MessageBox(fault, app.Title, mbOK | mbIconError);
    return 1;
  }
  while (!app.Terminated() && !TestFlightOver(game)) {
    int32_t wait = app.ProcessMessages();
    // Sleeps at most 2 ms at a time: a wait of 10 gives 2, then messages are pumped again.
    if (wait > 0) Sleep(static_cast<uint32_t>(std::min(wait, 2)));
  }
  return 0;
}

}  // namespace sc
