// The program: the launcher first, as the main window, then the hidden game window.
#include "launcher/StartForm.h"
#include "platform/Application.h"
#include "platform/OS.h"
#include "shell/MainForm.h"

int main() {
  using namespace sc;
  TApplication& app = Application();
  app.Title = "Stormcrest";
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
