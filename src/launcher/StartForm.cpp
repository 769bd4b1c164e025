/*
 * Builds the start-up window from FLTK widgets, keeps the player's choices in the shared
 * Launcher() state and hands them to the game when it starts. The constructor makes the widgets,
 * wires each callback to a member function and then loads the settings; the destructor saves them.
 * A click on a choice changes the shared state first and then redraws the radio buttons from it,
 * so the state decides what is shown. Start and the music button need the game given through
 * SetGame and wait for its data before they touch it. Compiling a mission script is separate and
 * needs no game.
 */
#include "launcher/StartForm.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_draw.H>

#include "platform/IniUnit.h"
#include "launcher/LauncherState.h"
#include "mission/MissionCompiler.h"
#include "mission/MissionFiles.h"
#include "mission/MissionRecord.h"
#include "mission/ScriptDiagnostics.h"
#include "platform/Application.h"
#include "platform/GameFolders.h"
#include "platform/OS.h"
#include "shell/Logs.h"
#include "shell/MainForm.h"

namespace sc {

// Relative to the data folder; WEBLabelClick would open a value containing "://" unchanged.
const char* const TStartForm::WebAddress = "help/about.html";

namespace {

// The first font slot FLTK leaves to programs; the constructor binds it to the face.
constexpr Fl_Font kGothic = FL_FREE_FONT;  // " IPAPGothic": the leading blank means plain style
constexpr int kFontPx = 12;
const char* const kSettings = SettingsFileName;

// What the compiler remarked on a script, as stormcrest-msr prints it; a box
// shows the first few.
std::string ScriptRemarks(const std::string& script, const TScriptDiagnostics& diagnostics) {
  constexpr size_t Shown = 10;
  // Empty remarks give an empty string, so callers can append the result without a test.
  if (diagnostics.empty()) return {};
  std::string text = "\n\nスクリプトについての注意（" + std::to_string(diagnostics.size()) + "件）：";
  for (size_t i = 0; i < diagnostics.size() && i < Shown; ++i)
    text += "\n" + FormatScriptDiagnostic(script, diagnostics[i]);
  // With 13 remarks the loop prints ten and this line counts the other 3; with exactly ten it adds
  // nothing.
  if (diagnostics.size() > Shown)
    text += "\nほか " + std::to_string(diagnostics.size() - Shown) + " 件は stormcrest-msr --check で確かめられます。";
  return text;
}

// Turns a member function into the plain function FLTK calls. The handler is a template argument
// because the callback's one pointer is already taken by the form.
template <void (TStartForm::*Handler)()>
void Call(Fl_Widget*, void* form) {
  Application().Guard([form] { (static_cast<TStartForm*>(form)->*Handler)(); });
}

void Style(Fl_Widget* w) {
  w->labelfont(kGothic);
  w->labelsize(kFontPx);
}

// A new Fl_Group becomes FLTK's current group, so widgets made after it become its children until
// end() is called. The caption is drawn above the frame, outside the given height.
Fl_Group* GroupBox(int x, int y, int w, int h, const char* caption) {
  auto* g = new Fl_Group(x, y, w, h, caption);
  g->box(FL_ENGRAVED_FRAME);
  g->align(FL_ALIGN_TOP_LEFT);
  Style(g);
  return g;
}

// FLTK places children in window coordinates, so the group's corner is added: x 16 in a group at
// 16 lands at 32. Buttons of the radio type exclude only those with the same parent, which keeps
// the three choices independent.
Fl_Round_Button* Radio(Fl_Group* in, int x, int y, int w, int h, const char* caption) {
  auto* r = new Fl_Round_Button(in->x() + x, in->y() + y, w, h, caption);
  r->type(FL_RADIO_BUTTON);
  Style(r);
  return r;
}

Fl_Button* Button(int x, int y, int w, int h, const char* caption) {
  auto* b = new Fl_Button(x, y, w, h, caption);
  Style(b);
  return b;
}

// A link: navy, underlined, with a hand cursor.
class TLinkLabel : public Fl_Button {
public:
  TLinkLabel(int x, int y, int w, int h, const char* caption) : Fl_Button(x, y, w, h, caption) {
    box(FL_NO_BOX);
    labelcolor(fl_rgb_color(0, 0, 128));
    Style(this);
    align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    // Takes the link out of keyboard focus: no focus box is drawn and Tab passes over it.
    visible_focus(0);
  }
  void draw() override {
    draw_label();
    // fl_measure uses the current font, so the font must be set before the width is taken.
    fl_font(labelfont(), labelsize());
    fl_color(labelcolor());
    int tw = 0, th = 0;
    fl_measure(label(), tw, th, 0);
    // One pixel below the baseline of a vertically centred line. With a height of 12, a font
    // height of 14 and a descent of 3 this is y + 11. The 3 added to x matches FLTK's own inset
    // for labels aligned inside.
    int base = y() + (h() + fl_height()) / 2 - fl_descent() + 1;
    fl_line(x() + 3, base, x() + 3 + tw, base);
  }
  // FLTK sends the leave event to the widget that accepted the enter event, so both are accepted;
  // otherwise the hand cursor could stay on.
  int handle(int event) override {
    if (event == FL_ENTER) window()->cursor(FL_CURSOR_HAND);
    if (event == FL_LEAVE) window()->cursor(FL_CURSOR_DEFAULT);
    return Fl_Button::handle(event) || event == FL_ENTER || event == FL_LEAVE;
  }
};

// Without a program to open it, the player at least learns which file to open by hand.
void OpenOrSayWhere(const std::string& file) {
  if (!OpenDocument(file))
    MessageBox("このファイルを開くプログラムが見つかりません。次のファイルをブラウザーやエディターで開いてください。\n" +
                   file,
               Application().Title, mbOK | mbIconWarning);
}

}  // namespace

TStartForm::TStartForm() {
  Fl::set_font(kGothic, " IPAPGothic");
  window_ = std::make_unique<Fl_Double_Window>(526, 442, "StormcrestLight Ver1.1 起動時コンフィグレーション");
  Style(window_.get());
  // In tab order.
  StartBtn = Button(16, 384, 145, 25, "ゲーム開始");
  CancelBtn = Button(168, 384, 51, 25, "中止");
  GroupBox1 = GroupBox(16, 16, 489, 57, "描画色数");
  EightBit = Radio(GroupBox1, 16, 24, 225, 17, "256色(8bit：標準色彩・高速度)　*推奨*");
  HighCol = Radio(GroupBox1, 264, 24, 209, 17, "High Color(16bit：高色彩・低速度)");
  // Closes the group; without this the next group box would become a child of this one.
  GroupBox1->end();
  GroupBox2 = GroupBox(16, 88, 489, 57, "スクリーンモード");
  FullScr = Radio(GroupBox2, 16, 24, 225, 17, "フルスクリーン　*強く推奨*");
  WinScr = Radio(GroupBox2, 232, 24, 249, 17, "ウインドウモード（低速度・色数設定無効）");
  GroupBox2->end();
  GroupBox4 = GroupBox(16, 160, 489, 57, "難易度");
  DiffEasy = Radio(GroupBox4, 56, 24, 89, 17, "簡単モード");
  DiffStd = Radio(GroupBox4, 200, 24, 105, 17, "標準モード");
  DiffReal = Radio(GroupBox4, 344, 24, 105, 17, "現実モード");
  GroupBox4->end();
  GroupBox5 = GroupBox(16, 232, 489, 57, "ミッションスクリプト読みこみ・ミッション作成");
  LoadMsrBtn = Button(GroupBox5->x() + 40, GroupBox5->y() + 24, 417, 25, "読みこみ");
  LoadMsrBtn->box(FL_THIN_UP_BOX);
  GroupBox5->end();
  HelpBtn = Button(432, 384, 73, 25, "ヘルプ");
  CDBtn = Button(256, 384, 83, 25, "CDプレーヤ");
  ScoreBtn = Button(344, 384, 83, 25, "スコア履歴");
  WEBLabel = new TLinkLabel(184, 416, 138, 12, "Stormcrest について");
  window_->end();
  // Initial states; FormCreate shows the settings over them.
  EightBit->setonly();
  FullScr->setonly();
  DiffEasy->setonly();

  StartBtn->callback(Call<&TStartForm::StartBtnClick>, this);
  CancelBtn->callback(Call<&TStartForm::CancelBtnClick>, this);
  EightBit->callback(Call<&TStartForm::EightBitClick>, this);
  HighCol->callback(Call<&TStartForm::HighColClick>, this);
  FullScr->callback(Call<&TStartForm::FullScrClick>, this);
  WinScr->callback(Call<&TStartForm::WinScrClick>, this);
  DiffEasy->callback(Call<&TStartForm::DiffEasyClick>, this);
  DiffStd->callback(Call<&TStartForm::DiffStdClick>, this);
  DiffReal->callback(Call<&TStartForm::DiffRealClick>, this);
  LoadMsrBtn->callback(Call<&TStartForm::LoadMsrBtnClick>, this);
  HelpBtn->callback(Call<&TStartForm::HelpBtnClick>, this);
  CDBtn->callback(Call<&TStartForm::CDBtnClick>, this);
  ScoreBtn->callback(Call<&TStartForm::ScoreBtnClick>, this);
  WEBLabel->callback(Call<&TStartForm::WEBLabelClick>, this);
  // Closing the launcher ends the program.
  window_->callback(Call<&TStartForm::CancelBtnClick>, this);
  // Comes last because it ends in ShowChoices, which uses the radio buttons made above.
  FormCreate();
}

TStartForm::~TStartForm() {
  Application().Guard([this] { FormDestroy(); });
}

void TStartForm::Show() {
  // Centred on the screen.
  window_->position((Fl::w() - window_->w()) / 2, (Fl::h() - window_->h()) / 2);
  window_->show();
}

void TStartForm::Hide() {
  window_->hide();
  Fl::flush();  // the loop stops serving FLTK once no window is shown
}
// An iconified FLTK window still counts as shown but not as visible, so both are asked.
bool TStartForm::Visible() const { return window_->shown() && window_->visible(); }

void TStartForm::FormCreate() {
  Application().HelpFile = DataFolder() + "help/index.html";
  TLauncherState& s = Launcher();
  s.FirstRun = IniReadBool(kSettings, "SYSTEM", "FIRST", true);
  s.UseEightBit = IniReadBool(kSettings, "SYSTEM", "EIGHTBIT", true);
  s.UseFullScreen = IniReadBool(kSettings, "SYSTEM", "FULLSCR", true);
  // Only three difficulties exist; anything else would leave the radio buttons and the game disagreeing.
  int32_t d = IniReadInteger(kSettings, "GAME", "DIFFICULTY", 0);
  // The range is checked before narrowing: 257 cast straight to a byte would pass as 1, while here
  // it becomes 0, as do -1 and 3.
  s.Difficulty = d >= 0 && d <= 2 ? static_cast<uint8_t>(d) : 0;
  ShowChoices();
}

void TStartForm::FormDestroy() {
  if (destroyed_) return;
  // Set before writing, so a failed save is neither tried nor reported a second time.
  destroyed_ = true;
  const TLauncherState& s = Launcher();
  try {
    // Stored however the launcher ends, so cancelling also uses up the first run. The FirstRun in
    // memory stays as it was read.
    IniWriteBool(kSettings, "SYSTEM", "FIRST", false);
    IniWriteBool(kSettings, "SYSTEM", "EIGHTBIT", s.UseEightBit);
    IniWriteBool(kSettings, "SYSTEM", "FULLSCR", s.UseFullScreen);
    IniWriteInteger(kSettings, "GAME", "DIFFICULTY", s.Difficulty);
  } catch (const EIniWriteError& e) {
    // The program is ending: the player hears once that the choices were not kept.
    LogError(e);
    MessageBox(std::string(e.what()) + "。設定は保存されませんでした。", Application().Title, mbOK | mbIconWarning);
  }
}

// setonly clears the other radio buttons of the same group without running their callbacks, so the
// click handlers can call this without recursion.
void TStartForm::ShowChoices() {
  const TLauncherState& s = Launcher();
  (s.UseEightBit ? EightBit : HighCol)->setonly();
  (s.UseFullScreen ? FullScr : WinScr)->setonly();
  if (s.Difficulty == 0) DiffEasy->setonly();
  if (s.Difficulty == 1) DiffStd->setonly();
  if (s.Difficulty == 2) DiffReal->setonly();
}

void TStartForm::EightBitClick() { Launcher().UseEightBit = true; ShowChoices(); }
void TStartForm::HighColClick() { Launcher().UseEightBit = false; ShowChoices(); }
void TStartForm::FullScrClick() { Launcher().UseFullScreen = true; ShowChoices(); }
void TStartForm::WinScrClick() { Launcher().UseFullScreen = false; ShowChoices(); }
void TStartForm::DiffEasyClick() { Launcher().Difficulty = 0; ShowChoices(); }
void TStartForm::DiffStdClick() { Launcher().Difficulty = 1; ShowChoices(); }
void TStartForm::DiffRealClick() { Launcher().Difficulty = 2; ShowChoices(); }

// Needs game_ to be set. Fl::wait keeps events and redrawing going while the archives are read,
// and the deactivated window keeps a second click from starting another handler during the wait.
void TStartForm::AwaitGameData() {
  if (!game_->DataRead() && window_->shown()) {
    window_->cursor(FL_CURSOR_WAIT);
    window_->deactivate();
    while (!game_->DataRead()) Fl::wait(0.01);
    window_->activate();
    window_->cursor(FL_CURSOR_DEFAULT);
  }
  // Called even when there was nothing to wait for; StartUpFault is looked at after this call.
  game_->AwaitData();
}

void TStartForm::StartBtnClick() {
  if (!game_) return;
  if (Launcher().FirstRun)
    MessageBox("ゲームの起動には時間がかかることがあります。不具合が生じた場合は設定を変更してみてください。",
               Application().Title, mbOK | mbIconInformation);
  AwaitGameData();
  // Without its pictures the game does not start; the program tells the player and ends.
  if (!game_->StartUpFault.empty() || Application().Terminated()) return;
  TDXDraw& draw = game_->DXDraw;
  // The display is taken down before its size and depth change and set up again with the new
  // values, so this order must stay.
  draw.Finalize();
  draw.DisplayWidth = 640;
  draw.DisplayHeight = 480;
  draw.DisplayBitCount = Launcher().UseEightBit ? 8 : 16;
  draw.Initialize();
  // From here on the game reads the choices it was handed.
  game_->Choices.Difficulty = Launcher().Difficulty;
  game_->Choices.UseFullScreen = Launcher().UseFullScreen;
  // The launcher goes before the game window appears. The game may have no window, and the opening
  // scene starts either way.
  Hide();
  if (game_->Window) game_->Window->Show();
  game_->SwitchScene(SceneOpening);
}

void TStartForm::CancelBtnClick() { Application().Terminate(); }

void TStartForm::LoadMsrBtnClick() {
  Fl_Native_File_Chooser chooser;
  chooser.title("ミッションスクリプトを開く");
  chooser.type(Fl_Native_File_Chooser::BROWSE_FILE);
  chooser.filter("Stormcrestミッションファイル\t*.mis\nStormcrestミッションスクリプト\t*.msr");
  // Filters count from 0, so this preselects the scripts (*.msr) rather than the finished
  // missions.
  chooser.filter_value(1);
  std::string playerFolder = PlayerFolder(TPlayerFolder::Files);
  if (!playerFolder.empty()) chooser.directory(playerFolder.c_str());
  // show() gives 0 only when a file was picked; cancelling and errors both end here without a
  // message.
  if (chooser.show() != 0 || !chooser.filename()) return;
  CompileChosenScript(chooser.filename());
}

void TStartForm::HelpBtnClick() { OpenOrSayWhere(Application().HelpFile); }

void TStartForm::CDBtnClick() {
  if (!game_) return;
  AwaitGameData();
  if (game_->DXWaveMusicList.Count() == 0) return;
  TWaveCollectionItem& music = game_->DXWaveMusicList[0];
  // The music can be played before the game has started, so the sound is set up on first use.
  if (!game_->DXSound.Initialized()) game_->DXSound.Initialize();
  if (!music.Playing()) {
    music.Looped = true;
    music.Play();
  } else {
    music.Stop();
  }
}

void TStartForm::ScoreBtnClick() {
  std::string log = PlayerFolder(TPlayerFolder::Files) + "scores.log";
  if (!FileExists(log)) {
    MessageBox("スコア履歴はまだありません。", Application().Title, mbOK | mbIconInformation);
    return;
  }
  OpenOrSayWhere(log);
}

void TStartForm::WEBLabelClick() {
  std::string address = WebAddress;
  if (address.find("://") == std::string::npos) address = DataFolder() + address;
  OpenOrSayWhere(address);
}

void TStartForm::CompileChosenScript(const std::string& script) {
  std::string out = MissionPathForScript(script);
  // Installed, the shipped scripts sit in a read-only folder: the mission goes where the single list finds it.
  std::string playerFolder = PlayerFolder(TPlayerFolder::Files);
  // Keeps only the file name: "/a/b/x.mis" becomes "x.mis" in the player's folder. Without a
  // slash, npos + 1 wraps to 0 and the whole name is kept.
  if (Installed()) out = playerFolder + out.substr(out.rfind('/') + 1);
  // Without a player's folder, out is now a bare file name, which would be written to the current
  // directory; hence the return.
  if (Installed() && playerFolder.empty()) {
    MessageBox(out + " に書き込めません（" + NoPlayerFolderReason + "）", Application().Title, mbOK | mbIconError);
    return;
  }
  // Tested after the redirection above, so the script is compared with the path really written.
  if (OutputWouldReplaceScript(script, out)) {
    MessageBox(script + " はミッションファイルです。ミッションスクリプト（.msr）を選んでください。", Application().Title,
               mbOK | mbIconWarning);
    return;
  }
  auto record = NewMissionRecord();
  // Declared outside the try block so that the error message can still show the remarks gathered
  // before the failure.
  TScriptDiagnostics diagnostics;
  try {
    // Compiled in full before the file is written: a script that throws here leaves an earlier
    // mission at that path untouched.
    CompileMissionScript(script, *record, &diagnostics);
    WriteMissionFile(*record, out);
  } catch (const std::exception& e) {
    // Nothing was written; the player hears why.
    LogError(e);
    MessageBox(e.what() + ScriptRemarks(script, diagnostics), Application().Title, mbOK | mbIconError);
    return;
  }
  // A script can compile and still have remarks, so they are appended to the success message too.
  MessageBox("オリジナルミッションを" + out + "として作成しました。\n作成したミッションファイルをプレイする場合は" +
                 playerFolder + "にいれ、シングルミッションゲームを選択して下さい。" +
                 ScriptRemarks(script, diagnostics),
             Application().Title, mbOK | mbIconInformation);
}

}  // namespace sc
