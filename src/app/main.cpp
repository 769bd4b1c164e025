// The program: the launcher first, as the main window, then the hidden game
// window; or, with --fly, the game straight into one mission's flight.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include "launcher/StartForm.h"
#include "platform/Application.h"
#include "platform/OS.h"
#include "shell/MainForm.h"
#include "shell/TestFlight.h"

namespace {

struct TCommandLine {
  std::optional<sc::TTestFlight> Fly;
};

constexpr char Usage[] =
    "使い方: stormcrest\n"
    "        stormcrest --fly MISSION [--aircraft TYPECODE] [--difficulty 0|1|2]\n"
    "  --fly MISSION      ランチャーとメニューを飛ばしてミッションファイルの飛行を始め、終わるとゲームも終わる\n"
    "  --aircraft N       機種番号 15（隼）、11（鍾馗）、16（飛燕）、10（疾風）（既定: 15）\n"
    "  --difficulty D     0 簡単、1 標準、2 現実（既定: 0）\n";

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

}  // namespace

int main(int argc, char** argv) {
  using namespace sc;
  TCommandLine command;
  if (int code = ParseCommandLine(argc, argv, command); code >= 0) return code;
  TApplication& app = Application();
  app.Title = "Stormcrest";
  if (command.Fly) return RunTestFlight(*command.Fly);
  TStartForm launcher;
  TMainForm game(true);
  launcher.SetGame(&game);
  game.FormCreate();
  if (!game.StartUpFault.empty()) {
    MessageBox(game.StartUpFault, app.Title, mbOK | mbIconError);
    return 1;
  }
  launcher.Show();
  app.Run();
  return 0;
}
