// The program: the launcher first, as the main window, then the hidden game window.
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "launcher/StartForm.h"
#include "platform/Application.h"
#include "platform/GameFolders.h"
#include "platform/OS.h"
#include "platform/Version.h"
#include "shell/HeadlessGame.h"

namespace {

constexpr char Usage[] =
    "使い方: stormcrest [--headless] [--version] [--help]\n"
    "  （なし）      起動時コンフィグレーションを開き、ゲームを始める\n"
    "  --headless    画面も音も出さずに起動し、オープニングとタイトルを 10 秒進めて終わる（設定は保存する）\n"
    "  --version     版を表示する\n";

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
  if (!game.StartUpFault.empty()) {
    MessageBox(game.StartUpFault, app.Title, mbOK | mbIconError);
    return 1;
  }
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

}  // namespace

int main(int argc, char** argv) {
  using namespace sc;
  TApplication& app = Application();
  app.Title = "Stormcrest";
  std::string option = argc > 1 ? argv[1] : "";
  if (argc > 2 || (argc == 2 && option != "--headless" && option != "--version" && option != "--help" &&
                   option != "-h")) {
    std::fprintf(stderr, "stormcrest: 知らない引数です: %s\n%s", argv[argc - 1], Usage);
    return 2;
  }
  if (option == "--version") {
    std::printf("stormcrest %s\n", GameVersion);
    return 0;
  }
  if (option == "--help" || option == "-h") {
    std::fputs(Usage, stdout);
    return 0;
  }
  // The player's folder is there from the first start, ready for the player's own missions.
  PlayerFolder(TPlayerFolder::Files);
  if (option == "--headless") return RunHeadless();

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
