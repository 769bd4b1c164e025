// The program: the launcher first, as the main window, then the hidden game
// window; with --fly, the game straight into one mission's flight; with
// --replay, the game window alone playing a flight recording; with
// --headless, a start with no window for checking an installation.
#include <stdlib.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include "launcher/StartForm.h"
#include "platform/Application.h"
#include "platform/GameFolders.h"
#include "platform/OS.h"
#include "platform/Version.h"
#include "shell/HeadlessGame.h"
#include "shell/RecordingFolder.h"
#include "shell/ReplayViewer.h"
#include "shell/TestFlight.h"

namespace {

struct TCommandLine {
  std::optional<sc::TTestFlight> Fly;
  std::optional<std::string> Replay;
  bool Headless = false;
};

constexpr char Usage[] =
    "使い方: stormcrest\n"
    "        stormcrest --fly MISSION [--aircraft TYPECODE] [--difficulty 0|1|2]\n"
    "        stormcrest --replay FILE.screp\n"
    "        stormcrest --headless | --version | --help\n"
    "  （なし）           起動時コンフィグレーションを開き、ゲームを始める\n"
    "  --fly MISSION      ランチャーとメニューを飛ばしてミッションファイルの飛行を始め、終わるとゲームも終わる\n"
    "  --aircraft N       機種番号 15（隼）、11（鍾馗）、16（飛燕）、10（疾風）（既定: 15）\n"
    "  --difficulty D     0 簡単、1 標準、2 現実（既定: 0）\n"
    "  --replay FILE      記録された飛行を再生する（P 一時停止、+ / - 速さ、Esc 終了）\n"
    "  --headless         画面も音も出さずに起動し、オープニングとタイトルを 10 秒進めて終わる（設定は保存する）\n"
    "  --version          版を表示する\n";

// How often the loop looks whether the archives have been read while the launcher is shown.
constexpr int32_t kReadingPollMs = 10;

// Without its pictures the game cannot start: the player is told, and the program ends.
int StartUpFailed(const sc::TMainForm& game) {
  sc::MessageBox(game.StartUpFault, sc::Application().Title, sc::mbOK | sc::mbIconError);
  return 1;
}

// Ten seconds of fixed 16-ms frames: the opening and into the title.
constexpr int32_t kHeadlessFrames = 625;

// A start with no window and no sound, for checking an installation: the
// launcher reads and writes its settings, the game window loads its data and
// flies the opening into the title, as the start button begins it.
int RunHeadless() {
  using namespace sc;
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TApplication& app = Application();
  SetMessageBoxHook([](const std::string& text, const std::string&, int32_t) {
    std::fprintf(stderr, "stormcrest: %s\n", text.c_str());
    return idOK;
  });
  TStartForm launcher;
  TMainForm game(false);
  launcher.SetGame(&game);
  game.FormCreate();
  if (!game.StartUpFault.empty()) return StartUpFailed(game);
  app.Guard([&] { launcher.StartBtnClick(); });
  game.FixedStep = true;
  game.DXTimer.Interval = HeadlessFrameMs;
  for (int32_t n = 0; n < kHeadlessFrames; ++n) HeadlessTick(game);
  if (game.Scene != SceneTitle) {
    std::fprintf(stderr, "stormcrest: タイトル画面まで進みませんでした（場面 %d）\n", game.Scene);
    return 1;
  }
  return 0;
}

bool SmallNumber(const char* text, uint8_t& out) {
  std::string s = text;
  unsigned v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || v > 255) return false;
  out = static_cast<uint8_t>(v);
  return true;
}

// Returns -1 to go on, else the exit code.
int ParseCommandLine(int argc, char** argv, TCommandLine& command) {
  auto bad = [](const std::string& message) {
    std::fprintf(stderr, "stormcrest: %s\n%s", message.c_str(), Usage);
    return 2;
  };
  sc::TTestFlight fly;
  bool flying = false, options = false;
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("stormcrest %s\n", sc::GameVersion);
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "--headless") {
    command.Headless = true;
    return -1;
  }
  if (argc == 3 && std::string(argv[1]) == "--replay") {
    command.Replay = argv[2];
    return -1;
  }
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "-h" || arg == "--help") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (arg == "--fly" && hasValue) {
      fly.Mission = argv[++i];
      flying = true;
    } else if (arg == "--aircraft" && hasValue) {
      if (!SmallNumber(argv[++i], fly.AircraftType) || !sc::SelectableAircraftCaption(fly.AircraftType))
        return bad("--aircraft は選べる機体の機種番号です。");
      options = true;
    } else if (arg == "--difficulty" && hasValue) {
      if (!SmallNumber(argv[++i], fly.Difficulty) || fly.Difficulty > 2) return bad("--difficulty は 0、1、2 です。");
      options = true;
    } else if (arg == "--fly" || arg == "--aircraft" || arg == "--difficulty") {
      return bad(arg + " には値が要ります。");
    } else {
      return bad("知らない指定です: " + arg);
    }
  }
  if (options && !flying) return bad("--aircraft と --difficulty は --fly と使います。");
  if (flying) command.Fly = fly;
  return -1;
}

// The game window alone, playing a recorded flight; exit 2 for a recording that cannot be played.
int Replay(const std::string& file) {
  using namespace sc;
  TApplication& app = Application();
  std::string mission;
  TRecording recording;
  try {
    recording = OpenRecording(file, mission);
  } catch (const ERecordingError& e) {
    std::fprintf(stderr, "stormcrest: %s\n", e.what());
    MessageBox(std::string("このレコーディングは再生できません。\n") + e.what(), app.Title, mbOK | mbIconError);
    return 2;
  }
  PrepareStart(recording);
  TMainForm game(true);
  game.FormCreate();
  if (!game.StartUpFault.empty()) return StartUpFailed(game);
  TReplayViewer viewer(game, std::move(recording), mission);
  viewer.Start();
  app.Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace sc;
  TCommandLine command;
  if (int code = ParseCommandLine(argc, argv, command); code >= 0) return code;
  TApplication& app = Application();
  app.Title = "Stormcrest";
  // The player's folder is there from the first start, ready for the player's own missions.
  PlayerFolder(TPlayerFolder::Files);
  if (command.Headless) return RunHeadless();
  if (command.Replay) return Replay(*command.Replay);
  if (command.Fly) return RunTestFlight(*command.Fly);
  TStartForm launcher;
  TMainForm game(true);
  launcher.SetGame(&game);
  // The launcher is shown while the archives are read; without a desktop to
  // show it on, the archives are read first, and a fault is told as ever.
  game.FormCreate(DesktopPresent() ? TDataReading::InBackground : TDataReading::AtOnce);
  if (!game.StartUpFault.empty()) return StartUpFailed(game);
  game.Recorder.OnFinished = KeepFlightRecording;
  // A broken archive is told as soon as it is found, the launcher gone; by then
  // nothing of the game has begun, and its start button waits for the reading.
  int exitCode = 0;
  TDXTimer reading;
  reading.ActiveOnly = false;
  reading.Interval = kReadingPollMs;
  reading.OnTimer = [&](int32_t) {
    if (!game.DataRead()) return;
    reading.SetEnabled(false);
    game.AwaitData();
    if (game.StartUpFault.empty()) return;
    launcher.Hide();
    exitCode = StartUpFailed(game);
    app.Terminate();
  };
  reading.SetEnabled(true);
  launcher.Show();
  app.Run();
  return exitCode;
}
