// The program: the launcher first, as the main window, then the hidden game
// window; or, given a flight recording, the game window alone playing it.
#include <cstdio>
#include <string>

#include "launcher/StartForm.h"
#include "platform/Application.h"
#include "platform/OS.h"
#include "shell/MainForm.h"
#include "shell/RecordingFolder.h"
#include "shell/ReplayViewer.h"

namespace {

using namespace sc;

constexpr int ExitBadArguments = 2;
const char kUsage[] =
    "使い方: stormcrest [--replay FILE.screp]\n"
    "  --replay FILE  記録された飛行を再生する（P 一時停止、+ / - 速さ、Esc 終了）\n";

int Play() {
  TApplication& app = Application();
  TStartForm launcher;
  TMainForm game(true);
  launcher.SetGame(&game);
  game.FormCreate();
  if (!game.StartUpFault.empty()) {
    MessageBox(game.StartUpFault, app.Title, mbOK | mbIconError);
    return 1;
  }
  game.Recorder.OnFinished = KeepFlightRecording;
  launcher.Show();
  app.Run();
  return 0;
}

int Replay(const std::string& file) {
  TApplication& app = Application();
  std::string mission;
  TRecording recording;
  try {
    recording = OpenRecording(file, mission);
  } catch (const ERecordingError& e) {
    std::fprintf(stderr, "stormcrest: %s\n", e.what());
    MessageBox(std::string("このレコーディングは再生できません。\n") + e.what(), app.Title, mbOK | mbIconError);
    return ExitBadArguments;
  }
  PrepareStart(recording);
  TMainForm game(true);
  game.FormCreate();
  if (!game.StartUpFault.empty()) {
    MessageBox(game.StartUpFault, app.Title, mbOK | mbIconError);
    return 1;
  }
  TReplayViewer viewer(game, std::move(recording), mission);
  viewer.Start();
  app.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Application().Title = "Stormcrest";
  std::string first = argc > 1 ? argv[1] : "";
  if (argc == 1) return Play();
  if (first == "-h" || first == "--help") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (first == "--replay" && argc == 3) return Replay(argv[2]);
  std::fprintf(stderr, "stormcrest: 知らない引数です: %s\n%s", first.c_str(), kUsage);
  return ExitBadArguments;
}
