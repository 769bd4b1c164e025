#pragma once
// The launcher dialog: the first window and the application's main window.
// The player picks colours, screen mode and difficulty, compiles mission
// scripts, opens help and score history, and starts the game.
#include <memory>
#include <string>

class Fl_Double_Window;
class Fl_Button;
class Fl_Round_Button;
class Fl_Group;
class Fl_Widget;

namespace sc {

class TMainForm;

class TStartForm {
public:
  TStartForm();
  // Writes the choices back to the settings file.
  ~TStartForm();
  TStartForm(const TStartForm&) = delete;
  TStartForm& operator=(const TStartForm&) = delete;

  // The game window, created after the launcher.
  void SetGame(TMainForm* game) { game_ = game; }
  void Show();
  void Hide();
  bool Visible() const;

  void FormCreate();
  void FormDestroy();
  void ShowChoices();

  void EightBitClick();
  void HighColClick();
  void FullScrClick();
  void WinScrClick();
  void DiffEasyClick();
  void DiffStdClick();
  void DiffRealClick();
  void StartBtnClick();
  void CancelBtnClick();
  void LoadMsrBtnClick();
  // Compiles a chosen script to a mission file beside it and says how it went.
  void CompileChosenScript(const std::string& script);
  void HelpBtnClick();
  void CDBtnClick();
  void ScoreBtnClick();
  void WEBLabelClick();

  // Controls, under their design names.
  Fl_Button* StartBtn = nullptr;
  Fl_Button* CancelBtn = nullptr;
  Fl_Group* GroupBox1 = nullptr;
  Fl_Round_Button* EightBit = nullptr;
  Fl_Round_Button* HighCol = nullptr;
  Fl_Group* GroupBox2 = nullptr;
  Fl_Round_Button* FullScr = nullptr;
  Fl_Round_Button* WinScr = nullptr;
  Fl_Group* GroupBox4 = nullptr;
  Fl_Round_Button* DiffEasy = nullptr;
  Fl_Round_Button* DiffStd = nullptr;
  Fl_Round_Button* DiffReal = nullptr;
  Fl_Group* GroupBox5 = nullptr;
  Fl_Button* LoadMsrBtn = nullptr;
  Fl_Button* HelpBtn = nullptr;
  Fl_Button* CDBtn = nullptr;
  Fl_Button* ScoreBtn = nullptr;
  Fl_Widget* WEBLabel = nullptr;

  // The address behind WEBLabel.
  static const char* const WebAddress;

private:
  // The game's data may still be being read: the dialog stays drawn, greyed
  // under a busy cursor, until it is in.
  void AwaitGameData();

  TMainForm* game_ = nullptr;
  std::unique_ptr<Fl_Double_Window> window_;
  bool destroyed_ = false;
};

}  // namespace sc
