/*
 * Builds the FLTK window of the mission editor and runs its event loop. The script document is the
 * source of everything shown: an edit changes its text, then Edited compiles it into a fresh
 * record and rebuilds the panels and the map from that. Drags on the map first change the compiled
 * record, as a preview, and CommitDrag writes the result to the document on release. Slot numbers
 * and the section names behind them tie map, panels and diagnostics together. Test flights save
 * the compiled record to a temporary file and start the game or the simulator on it as child
 * processes.
 */
#include "EditorWindow.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Radio_Light_Button.H>
#include <FL/Fl_Scroll.H>
#include <FL/Fl_Tabs.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>

#include "EditorCompile.h"
#include "KeyHelp.h"
#include "MissionEdits.h"
#include "ScriptDocument.h"
#include "mission/KindCatalogue.h"
#include "mission/MissionFiles.h"
#include "platform/DXImageList.h"
#include "platform/GameFolders.h"
#include "platform/IniUnit.h"
#include "platform/OS.h"
#include "world/Fighter.h"

// POSIX leaves this declaration to the program. Spawn hands it on, so that children get the
// editor's environment.
extern char** environ;

namespace sc::edit {

// The unit stands 6000 to the right of the player's start with EX_VAL1=180, the value a rotate
// drag sets, so it faces back towards the player. Its two route points lie on the same line, at x
// 9000 and 14000.
const char NewMissionTemplate[] =
    "; 新しいミッション\n"
    "[GENERAL]\n"
    "MAPNAME=新しいミッション\n"
    "DESC=\n"
    "ORDER=敵機の撃墜\n"
    "SITUATION=敵戦闘機一機\n"
    "CONDITION_WIN=敵機を撃墜する\n"
    "CONDITION_DEFEAT=自機を失う\n"
    "BY=\n"
    "MAPFILE=allare.map\n"
    "START_X=8000\n"
    "START_Y=8000\n"
    "START_KAKU=0\n"
    "\n"
    "[UNIT0]\n"
    "KIND=P40\n"
    "GOAL_WIN=1\n"
    "START_X=14000\n"
    "START_Y=8000\n"
    "EX_VAL1=180\n"
    "SUBGOAL1=1\n"
    "SUBGOAL1_X=9000\n"
    "SUBGOAL1_Y=8000\n"
    "SUBGOAL2=1\n"
    "SUBGOAL2_X=14000\n"
    "SUBGOAL2_Y=8000\n";

namespace {

namespace fs = std::filesystem;

constexpr int ToolbarHeight = 34;
constexpr int PanelWidth = 390;
constexpr int BottomHeight = 150;
// The side of the square that FitArea shows, in world pixels.
constexpr int AreaSize = 45000;
// How many simulators RunPilot starts, with seeds counted from 1; the height of the result table
// follows from it.
constexpr int PilotSeeds = 3;
constexpr int PilotFrames = 18000;  // five minutes of game time
constexpr char Title[] = "Stormcrest ミッションエディタ";

// Decides what a left press on the map does. The middle button pans under each of them.
enum class TTool { Select, AddUnit, Route, Trigger };

// A world position as the script's integer; a record may hold any value.
int32_t WorldPixel(double v) {
  // Clamped before the cast, because converting a double outside the range of int32_t is
  // undefined. 1e12 becomes INT32_MAX, and -2.5 rounds away from zero to -3.
  return static_cast<int32_t>(std::clamp(std::round(v), double(INT32_MIN), double(INT32_MAX)));
}

class TEditor;

// Passes drawing and events on to the editor. Its two methods are defined further down, because
// TEditor is still incomplete here.
class TMapWidget : public Fl_Widget {
 public:
  TMapWidget(int x, int y, int w, int h, TEditor& editor) : Fl_Widget(x, y, w, h), editor_(editor) {}
  void draw() override;
  int handle(int event) override;

 private:
  TEditor& editor_;
};

// A child program with its standard output read through a pipe.
struct TChild {
  pid_t Pid = -1;
  // The read end of the pipe; RunPilot sets it back to -1 once the child's output has ended.
  int Out = -1;
  std::string Text;
};

// args[0] must be a path, as posix_spawn does not search PATH. The argv pointers lead into the
// strings of args, which therefore have to live through the call. Without a child the program
// keeps the editor's standard output and its pid is not handed back, so the caller can only reap
// it with a waitpid for whichever child has ended.
bool Spawn(const std::vector<std::string>& args, TChild* child) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  int pipeFds[2] = {-1, -1};
  if (child) {
    if (::pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  }
  pid_t pid;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its copy of the write end whether or not the start worked. While that copy
  // stayed open, read would never report the end of the output and RunPilot would wait forever.
  if (child) {
    ::close(pipeFds[1]);
    if (rc != 0) {
      ::close(pipeFds[0]);
      return false;
    }
    child->Pid = pid;
    child->Out = pipeFds[0];
  }
  return rc == 0;
}

// The value of "key": in the simulator's one-line JSON summary.
std::string JsonField(const std::string& json, const std::string& key) {
  // Enough for flat JSON with no space after the colon. In {"frames":120,"score":5} the key frames
  // is found at its opening quote, 6 + 3 characters are skipped for the name, two quotes and
  // colon, and the text up to the comma, 120, is returned. A quoted value runs to the next quote,
  // and a missing key gives "?".
  size_t at = json.find("\"" + key + "\":");
  if (at == std::string::npos) return "?";
  at += key.size() + 3;
  if (at < json.size() && json[at] == '"') {
    size_t end = json.find('"', at + 1);
    return json.substr(at + 1, end - at - 1);
  }
  size_t end = json.find_first_of(",}", at);
  return json.substr(at, end - at);
}

const char* OutcomeName(const std::string& outcome) {
  if (outcome == "success") return "成功";
  if (outcome == "failure") return "失敗";
  if (outcome == "running") return "飛行中のまま";
  return "？";
}

class TEditor {
 public:
  explicit TEditor(const TEditorStart& start);
  ~TEditor();

  // ---- the document ----
  void OpenFile(const std::string& path);
  void NewScript();
  bool Save();
  bool SaveAs();
  void Edited();  // after any edit of the document
  void Recompile();
  bool AskToKeepChanges();  // false: the author cancelled

  // ---- the view ----
  void FitArea();
  void ZoomAt(double factor, int px, int py);
  void CentreOn(double wx, double wy);
  void DrawMap(int x, int y, int w, int h);
  int HandleMap(int event);

  // ---- panels ----
  void RebuildPanels();
  void FillRows(Fl_Scroll* scroll, const std::string& section);
  void ShowDiagnostics();
  void DiagnosticChosen();
  void UpdateTitle();
  void SetStatus(const std::string& text);

  void TestFly();
  void RunPilot();
  bool WriteFlightMission(std::string& path);

  // The text being edited. The compiled record and the panels are derived from it.
  TScriptDocument Doc;
  std::string Path;  // empty for a new script
  // Replaced as a whole by Recompile, so references into its record or its diagnostics do not
  // outlive a call of Recompile or Edited.
  TCompiledMission Compiled;
  TDXImageList Images;
  // Declared before Renderer, which is constructed from it.
  TMapPictures Pictures;
  TMapRenderer Renderer{Pictures};
  TViewport View;
  TSelection Selection;
  TTool Tool = TTool::Select;
  // Empty when the picture archive was read; otherwise the message shown in the status line and
  // again once the window is up.
  std::string PictureFault;

  Fl_Double_Window* Window = nullptr;
  TMapWidget* Map = nullptr;
  Fl_Tabs* Tabs = nullptr;
  Fl_Scroll* UnitPanel = nullptr;
  Fl_Scroll* GeneralPanel = nullptr;
  Fl_Hold_Browser* Diagnostics = nullptr;
  Fl_Box* StatusLine = nullptr;
  Fl_Choice* KindPalette = nullptr;
  Fl_Choice* Aircraft = nullptr;
  Fl_Choice* Difficulty = nullptr;
  // Runs parallel to the entries of KindPalette: the index chosen there finds the script's keyword
  // here.
  std::vector<std::string> PaletteKeywords;

 private:
  // A drag in progress on the map.
  enum class TDrag { Idle, Pan, Unit, Player, RoutePoint, Rotate, Trigger } drag_ = TDrag::Idle;
  int dragX_ = 0, dragY_ = 0;        // where the drag began
  double viewLeft_ = 0, viewTop_ = 0;  // the view then
  int32_t startX_ = 0, startY_ = 0;  // the thing's position then
  int triggerX_ = 0, triggerY_ = 0;   // the rectangle's other corner, picture pixels
  TRgbImage frame_;
  std::vector<TLabel> labels_;
  // The temporary mission of the latest flight, deleted when the next one is written or when the
  // editor goes.
  std::string flightMission_;
  // The diagnostic behind each line of the panel, -1 for the compile's failure.
  std::vector<int> diagnosticEntries_;

  std::string SelectedSection() const;
  int32_t HitUnit(int px, int py) const;
  int32_t HitRoutePoint(int px, int py) const;
  int32_t HitRouteSegment(int px, int py) const;
  void Select(int32_t slot, bool player = false);
  void CommitDrag(int px, int py);
};

void Callback(Fl_Widget*, void* fn) { (*static_cast<std::function<void()>*>(fn))(); }

// Callbacks as closures, kept alive with the window.
std::vector<std::unique_ptr<std::function<void()>>> Handlers;
// Each closure has its own heap allocation, so the address given to FLTK stays valid when the
// vector grows and moves its elements.
void On(Fl_Widget* w, std::function<void()> fn) {
  Handlers.push_back(std::make_unique<std::function<void()>>(std::move(fn)));
  w->callback(Callback, Handlers.back().get());
}

// Advances x past the button and a gap of 4, so the order of the calls is the layout of the
// toolbar: a first button at 4 with width 50 puts the next one at 58.
Fl_Button* Button(int& x, int w, const char* label, const char* tip) {
  auto* b = new Fl_Button(x, 4, w, ToolbarHeight - 8, label);
  b->tooltip(tip);
  x += w + 4;
  return b;
}

TEditor::TEditor(const TEditorStart& start) {
  // The first character of an FLTK font name is its style: a space for plain, B for bold.
  Fl::set_font(FL_HELVETICA, " IPAPGothic");
  Fl::set_font(FL_HELVETICA_BOLD, "BIPAPGothic");
  Fl_Tooltip::font(FL_HELVETICA);
  std::string archive = DataFolder() + "img.dat";
  try {
    // A missing or unreadable archive does not stop the editor; the reason is kept and the window
    // works without the pictures.
    Images.LoadFromFile(archive);
  } catch (const std::exception& e) {
    PictureFault = archive + (FileExists(archive) ? " を読めないので" : " がないので") +
                   "、地形とユニットの絵なしで表示します。（" + e.what() + "）";
  }
  Pictures.Load(Images.Items);

  int W = 1240, H = 860;
  // Creating a window makes it the current group, so the widgets made from here on become its
  // children until end() is called.
  Window = new Fl_Double_Window(0, 0, W, H, Title);
  Window->xclass("stormcrest-edit");
  int x = 4;
  On(Button(x, 50, "新規", "テンプレートから新しいスクリプトを始める"), [this] {
    if (AskToKeepChanges()) NewScript();
  });
  On(Button(x, 50, "開く", "ミッションスクリプト（.msr）を開く"), [this] {
    if (!AskToKeepChanges()) return;
    Fl_Native_File_Chooser chooser;
    chooser.title("ミッションスクリプトを開く");
    chooser.filter("ミッションスクリプト\t*.msr");
    if (chooser.show() == 0 && chooser.filename()) OpenFile(chooser.filename());
  });
  On(Button(x, 50, "保存", "UTF-8 で保存する（Ctrl+S）"), [this] { Save(); });
  On(Button(x, 90, "別名で保存", "名前を付けて保存する"), [this] { SaveAs(); });
  On(Button(x, 70, "元に戻す", "最後の編集を取り消す（Ctrl+Z）"), [this] {
    if (Doc.Undo()) Edited();
  });
  On(Button(x, 70, "やり直す", "取り消した編集をやり直す（Ctrl+Y）"), [this] {
    if (Doc.Redo()) Edited();
  });
  x += 8;
  // Radio buttons of one parent switch each other off, so these must stay direct children of the
  // window. The button is only the display; the map reads Tool.
  auto tool = [&](int w, const char* label, const char* tip, TTool t) {
    auto* b = new Fl_Radio_Light_Button(x, 4, w, ToolbarHeight - 8, label);
    b->tooltip(tip);
    if (t == TTool::Select) b->setonly();
    On(b, [this, t] { Tool = t; });
    x += w + 4;
  };
  tool(60, "選択", "ユニットを選んでドラッグで動かす。右ドラッグで向きを変える。空いた所のドラッグで地図を動かす",
       TTool::Select);
  tool(60, "配置", "地図をクリックすると、右の種類のユニットを置く", TTool::AddUnit);
  KindPalette = new Fl_Choice(x, 4, 190, ToolbarHeight - 8);
  KindPalette->tooltip("置くユニットの種類");
  for (const TKindInfo& k : KindCatalogue()) {
    // Kinds without a keyword cannot be written in a script. They are skipped before both the
    // label and the keyword are added, which keeps the two lists in step.
    if (!k.Keyword) continue;
    PaletteKeywords.push_back(k.Keyword);
    std::string item = KindName(k.Keyword) + "（" + k.Keyword + "）";
    // '/' and '&' mean something in a menu item's text.
    std::string escaped;
    for (char c : item) {
      // Unescaped, a label such as A/B would become a submenu A with an item B. Going through
      // single bytes is fine for Japanese text, because the bytes of a multi-byte UTF-8 character
      // are 0x80 or above and match none of these.
      if (c == '/' || c == '&' || c == '\\' || c == '_') escaped += '\\';
      escaped += c;
    }
    KindPalette->add(escaped.c_str());
  }
  KindPalette->value(0);
  x += 194;
  tool(60, "経路", "選んだユニットの進路：クリックで地点を足す、Shift+クリックで線の途中に入れる、地点はドラッグで動かす",
       TTool::Route);
  tool(70, "トリガー", "ドラッグで描いた四角をトリガーにする", TTool::Trigger);
  x += 8;
  On(Button(x, 70, "試験飛行", "一時ファイルにしてゲームでそのまま飛ぶ"), [this] { TestFly(); });
  Aircraft = new Fl_Choice(x, 4, 130, ToolbarHeight - 8);
  Aircraft->tooltip("試験飛行の機体");
  // Added in table order, so the chosen index is also the index into SelectableAircraft when a
  // flight starts.
  for (const TSelectableAircraft& a : SelectableAircraft) Aircraft->add(a.Caption);
  Aircraft->value(0);
  x += 134;
  Difficulty = new Fl_Choice(x, 4, 60, ToolbarHeight - 8);
  Difficulty->tooltip("難易度");
  // FLTK splits this at the bars into three entries; the index, 0 to 2, is passed on as the
  // --difficulty argument.
  Difficulty->add("簡単|標準|現実");
  Difficulty->value(0);
  x += 64;
  On(Button(x, 70, "自動操縦", "シミュレータの操縦者で三回飛ばして結果を表にする"), [this] { RunPilot(); });

  // With the window at 1240 by 860 the map gets 850 by 676. It is also the window's resizable, so
  // it takes up the change when the window is resized while the panels keep their width.
  Map = new TMapWidget(0, ToolbarHeight, W - PanelWidth, H - ToolbarHeight - BottomHeight, *this);
  Tabs = new Fl_Tabs(W - PanelWidth, ToolbarHeight, PanelWidth, H - ToolbarHeight - BottomHeight);
  UnitPanel = new Fl_Scroll(W - PanelWidth, ToolbarHeight + 24, PanelWidth, H - ToolbarHeight - BottomHeight - 24,
                            "選んだもの");
  UnitPanel->type(Fl_Scroll::VERTICAL);
  // Closes the group that the constructor opened; without it the next panel would be created
  // inside this one.
  UnitPanel->end();
  GeneralPanel = new Fl_Scroll(W - PanelWidth, ToolbarHeight + 24, PanelWidth, H - ToolbarHeight - BottomHeight - 24,
                               "全般 [GENERAL]");
  GeneralPanel->type(Fl_Scroll::VERTICAL);
  GeneralPanel->end();
  Tabs->end();
  Diagnostics = new Fl_Hold_Browser(0, H - BottomHeight, W, BottomHeight - 22);
  Diagnostics->tooltip("コンパイラの診断（stormcrest-msr --check と同じ）。選ぶとそのユニットか行を選ぶ");
  On(Diagnostics, [this] { DiagnosticChosen(); });
  StatusLine = new Fl_Box(0, H - 22, W, 22);
  StatusLine->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  Window->resizable(Map);
  Window->end();
  Window->callback(
      [](Fl_Widget*, void* self) {
        auto* editor = static_cast<TEditor*>(self);
        // Escape closes FLTK windows by default; only the close button does here.
        if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
        if (!editor->AskToKeepChanges()) return;
        // The pilot's tables go with it, so that the program ends.
        while (Fl_Window* w = Fl::first_window()) w->hide();
      },
      this);

  if (start.Script.empty())
    NewScript();
  else
    OpenFile(start.Script);
  // Has to follow the loading above, since both NewScript and OpenFile fit the view to the whole
  // area. The status line below is set late for the same reason: OpenFile may write to it.
  if (start.ViewGiven) View = start.View;
  if (!PictureFault.empty()) SetStatus(PictureFault);
}

TEditor::~TEditor() {
  if (!flightMission_.empty()) ::unlink(flightMission_.c_str());
}

// ---- the document ----

void TEditor::OpenFile(const std::string& path) {
  try {
    // Doc is assigned only when Open succeeds, so a file that cannot be read leaves the current
    // document and its path as they were.
    Doc = TScriptDocument::Open(path);
  } catch (const EScriptOpenError& e) {
    MessageBox(e.what(), Title, mbOK | mbIconError);
    SetStatus(e.what());
    // When the very first file fails there is nothing loaded yet, and Compiled.Record is still
    // null although drawing the map dereferences it. The template fills that gap.
    if (Path.empty() && Doc.LineCount() == 0) NewScript();
    return;
  }
  Path = path;
  // Slot numbers belong to the script they were compiled from. The panels are rebuilt after the
  // compile because they look up the section of a slot in its result.
  Selection = {};
  Recompile();
  FitArea();
  RebuildPanels();
  UpdateTitle();
  if (Doc.WasShiftJis()) SetStatus("Shift-JIS のスクリプトです。保存すると UTF-8 になります。");
}

void TEditor::NewScript() {
  Doc = TScriptDocument::FromText(NewMissionTemplate);
  // With no path, the next Save asks for a name.
  Path.clear();
  Selection = {};
  Recompile();
  FitArea();
  RebuildPanels();
  UpdateTitle();
}

// False means that the text is not on disk, whether writing failed or the author left the name
// dialog. AskToKeepChanges passes this on, so the window stays open and the changes stay in
// memory.
bool TEditor::Save() {
  if (Path.empty()) return SaveAs();
  try {
    Doc.Save(Path);
  } catch (const EScriptOpenError& e) {
    MessageBox(e.what(), Title, mbOK | mbIconError);
    return false;
  }
  SetStatus(Path + " を保存しました。");
  UpdateTitle();
  return true;
}

bool TEditor::SaveAs() {
  Fl_Native_File_Chooser chooser;
  chooser.title("名前を付けて保存");
  chooser.type(Fl_Native_File_Chooser::BROWSE_SAVE_FILE);
  chooser.filter("ミッションスクリプト\t*.msr");
  chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM);
  if (chooser.show() != 0 || !chooser.filename()) return false;
  std::string path = chooser.filename();
  // Comes before the check below, so a name typed without an ending is judged as a .msr file.
  if (fs::path(path).extension().empty()) path += ".msr";
  if (OutputWouldReplaceScript(path, path) && fs::path(path).extension() != ".msr") {
    MessageBox("ミッションファイル（.mis）には保存できません。", Title, mbOK | mbIconWarning);
    return false;
  }
  Path = path;
  return Save();
}

bool TEditor::AskToKeepChanges() {
  if (!Doc.Modified()) return true;
  // fl_choice numbers the buttons from 0 in the order given, and Escape also returns 0, which here
  // means cancel.
  int answer = fl_choice("変更が保存されていません。保存しますか？", "キャンセル", "保存する", "保存しない");
  if (answer == 0) return false;
  if (answer == 1) return Save();
  return true;
}

// Call this after the document has changed. The record is replaced, so a caller that wants to keep
// a slot or route point copies the numbers first and sets the selection again afterwards.
void TEditor::Edited() {
  Recompile();
  // The selected thing may have gone, or moved to another number.
  if (Selection.Slot >= UnitSlotCount || (Selection.Slot >= 0 && Compiled.SlotSections[Selection.Slot].empty()))
    Selection = {};
  RebuildPanels();
  UpdateTitle();
  Map->redraw();
}

void TEditor::Recompile() {
  Compiled = CompileDocument(Doc);
  Renderer.ShowTerrain(Compiled.Failure.empty());
  ShowDiagnostics();
}

void TEditor::UpdateTitle() {
  std::string name = Path.empty() ? "（新しいスクリプト）" : fs::path(Path).filename().string();
  std::string title = std::string(Doc.Modified() ? "*" : "") + name + " — " + Title;
  // copy_label, because title is a local string and label would keep only the pointer.
  Window->copy_label(title.c_str());
}

void TEditor::SetStatus(const std::string& text) { StatusLine->copy_label(text.c_str()); }

// ---- diagnostics ----

void TEditor::ShowDiagnostics() {
  // The browser and diagnosticEntries_ are cleared and filled together: line n of the browser,
  // counted from 1, belongs to entry n - 1.
  Diagnostics->clear();
  diagnosticEntries_.clear();
  std::string name = Path.empty() ? "新しいスクリプト" : fs::path(Path).filename().string();
  if (!Compiled.Failure.empty()) {
    std::string text = "@C1" + Compiled.Failure;
    // A browser entry is one line, but Failure can hold the messages of both compile attempts
    // joined by a newline.
    for (char& c : text)
      if (c == '\n') c = ' ';
    Diagnostics->add(text.c_str());
    diagnosticEntries_.push_back(-1);
  }
  for (size_t n = 0; n < Compiled.Diagnostics.size(); ++n) {
    const TScriptDiagnostic& d = Compiled.Diagnostics[n];
    // As stormcrest-msr prints them.
    std::string place = name;
    if (d.Line > 0) place += ":" + std::to_string(d.Line);
    place += ":";
    if (!d.Section.empty()) place += " [" + d.Section + "]";
    if (!d.Key.empty()) place += " " + d.Key;
    if (!d.Section.empty() || !d.Key.empty()) place += ":";
    // "@." ends FLTK's formatting codes, so an @ in the message is shown as it is. A finished line
    // reads like a.msr:12: [UNIT3] KIND: message.
    std::string text = "@." + place + " " + d.Message;
    Diagnostics->add(text.c_str());
    diagnosticEntries_.push_back(static_cast<int>(n));
  }
  // This line gets no entry in diagnosticEntries_, so choosing it fails the range check in
  // DiagnosticChosen and does nothing.
  if (Compiled.Diagnostics.empty() && Compiled.Failure.empty()) Diagnostics->add("@.診断はありません。");
}

void TEditor::DiagnosticChosen() {
  // The browser counts from 1 and gives 0 for no choice, which becomes -1 here and is turned away
  // below.
  int i = Diagnostics->value() - 1;
  if (i < 0 || i >= static_cast<int>(diagnosticEntries_.size()) || diagnosticEntries_[i] < 0) return;
  const TScriptDiagnostic& d = Compiled.Diagnostics[diagnosticEntries_[i]];
  std::string section = DiagnosticSection(Doc, d);
  int32_t slot = SlotOfSection(Compiled, section);
  if (slot >= 0) {
    Select(slot);
    int32_t w, h;
    const TUnitEntry& u = Compiled.Record->Units[slot];
    Pictures.PictureSize(u.Kind, w, h);
    // A unit's X and Y are the corner of its picture, so half the size is added to bring its
    // middle to the centre.
    CentreOn(u.X + w / 2.0, u.Y + h / 2.0);
  } else if (!section.empty() && IniFoldName(section) == GeneralSection) {
    Tabs->value(GeneralPanel);
  } else if (!section.empty() && Doc.HasSection(section)) {
    // Not on the map (an unknown KIND leaves its slot empty): its keys all the same.
    Selection = {};
    FillRows(UnitPanel, section);
    Tabs->value(UnitPanel);
    Map->redraw();
  }
  // d is still valid here, because Select rebuilds the panels without compiling again.
  if (d.Line > 0 && static_cast<size_t>(d.Line) <= Doc.LineCount())
    SetStatus(std::to_string(d.Line) + " 行目: " + Doc.Line(static_cast<size_t>(d.Line) - 1));
}

// ---- panels ----

std::string TEditor::SelectedSection() const {
  if (Selection.PlayerStart) return GeneralSection;
  if (Selection.Slot < 0) return {};
  return Compiled.SlotSections[Selection.Slot];
}

void TEditor::RebuildPanels() {
  // The player's start has its keys in [GENERAL], which the other panel shows, so the unit panel
  // gets the hint instead.
  FillRows(UnitPanel, Selection.PlayerStart ? std::string() : SelectedSection());
  FillRows(GeneralPanel, GeneralSection);
  Window->redraw();
}

void TEditor::FillRows(Fl_Scroll* scroll, const std::string& section) {
  // The rows are made anew; the old ones go once their callbacks are done.
  while (scroll->children() > 2) {
    // An Fl_Scroll counts its two scrollbars among its children, so two remaining children mean
    // that no row is left. If the first child is a scrollbar the last one is tried, and if that is
    // one too the loop stops.
    Fl_Widget* w = scroll->child(0);
    if (w == &scroll->scrollbar || w == &scroll->hscrollbar) {
      w = scroll->child(scroll->children() - 1);
      if (w == &scroll->scrollbar || w == &scroll->hscrollbar) break;
    }
    scroll->remove(w);
    Fl::delete_widget(w);
  }
  // The 168 pixels on the left are room for the key names, which FLTK draws outside the field. A
  // panel 390 wide leaves 204 for the field and 18 on the right for the scrollbar.
  int x = scroll->x() + 168, y = scroll->y() + 6, w = scroll->w() - 186;
  // Widgets created from here on become children of the panel until end(), which is why the early
  // return below calls end() as well.
  scroll->begin();
  if (section.empty()) {
    auto* hint = new Fl_Box(scroll->x() + 6, y, scroll->w() - 20, 60,
                            "地図のユニット、トリガー、出現地点、自機を選ぶと、ここにキーが出ます。");
    hint->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
    scroll->end();
    scroll->redraw();
    return;
  }
  std::string prefix = SectionPrefix(section);
  auto* head = new Fl_Box(scroll->x() + 6, y, scroll->w() - 20, 20);
  head->copy_label(("[" + section + "]").c_str());
  head->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  head->labelfont(FL_HELVETICA_BOLD);
  y += 24;
  std::vector<std::string> keys;
  // Keys with a help text come first whether or not the section has them, so a missing one appears
  // as an empty field to fill in.
  for (const TKeyHelp& k : KeysOf(prefix)) keys.push_back(k.Key);
  // Then every other key the section has, route keys and unknown ones alike, in file order.
  for (const std::string& k : Doc.Keys(section))
    if (std::none_of(keys.begin(), keys.end(), [&](const std::string& known) { return IniFoldName(known) == IniFoldName(k); }))
      keys.push_back(k);
  for (const std::string& key : keys) {
    std::optional<std::string> written = Doc.Value(section, key);
    // A route action written as one of the codes is chosen by its name.
    std::string folded = IniFoldName(key);
    int action = -1;
    // SUBGOAL2=1 becomes a menu; SUBGOAL2_X=9000 and SUBGOAL2=12 stay text fields, so a value that
    // is not a single digit from 0 to 8 is shown as written.
    if (folded.starts_with("SUBGOAL") && !folded.ends_with("_X") && !folded.ends_with("_Y") && written &&
        written->size() == 1 && (*written)[0] >= '0' && (*written)[0] <= '8')
      action = (*written)[0] - '0';
    if (action >= 0) {
      auto* choice = new Fl_Choice(x, y, w, 22);
      choice->copy_label(key.c_str());
      choice->align(FL_ALIGN_LEFT);
      choice->labelsize(11);
      if (const char* help = HelpOf(prefix, key)) choice->copy_tooltip(help);
      // Added in the order of the codes, so the menu index can be set from the code and written
      // back as it is.
      for (uint8_t a = 0; a <= 8; ++a) choice->add((std::to_string(a) + " " + RouteActionName(a)).c_str());
      choice->value(action);
      On(choice, [this, choice, section, key] {
        Doc.SetValue(section, key, std::to_string(choice->value()));
        Fl::add_timeout(0, [](void* self) { static_cast<TEditor*>(self)->Edited(); }, this);
      });
      y += 26;
      continue;
    }
    auto* input = new Fl_Input(x, y, w, 22);
    input->copy_label(key.c_str());
    input->align(FL_ALIGN_LEFT);
    input->labelsize(11);
    if (const char* help = HelpOf(prefix, key)) input->copy_tooltip(help);
    input->value(written ? written->c_str() : "");
    // The callback runs on Enter or when the field loses the focus, not at each keystroke, so
    // half-typed values are not compiled.
    input->when(FL_WHEN_ENTER_KEY | FL_WHEN_RELEASE);
    On(input, [this, input, section, key] {
      std::optional<std::string> old = Doc.Value(section, key);
      std::string now = input->value();
      // Leaving a field untouched is no edit and adds nothing to undo. A missing key with an empty
      // field counts as unchanged, while clearing a key that had the value 5 writes it with an
      // empty value.
      if (old ? *old == now : now.empty()) return;
      Doc.SetValue(section, key, now);
      // Rebuilt after this callback returns: the input is one of the rows.
      Fl::add_timeout(0, [](void* self) { static_cast<TEditor*>(self)->Edited(); }, this);
    });
    y += 26;
  }
  if (prefix == UnitPrefix || prefix == TriggerPrefix || prefix == SpawnerPrefix) {
    auto* remove = new Fl_Button(x, y + 6, 120, 24, "この区画を削除");
    remove->tooltip("区画を消し、後ろの番号を一つずつ詰める（Delete キーと同じ）");
    On(remove, [this, section] {
      RemoveNumbered(Doc, section);
      // The sections behind the removed one get new numbers, so the old slot could now stand for
      // something else.
      Selection = {};
      Fl::add_timeout(0, [](void* self) { static_cast<TEditor*>(self)->Edited(); }, this);
    });
  }
  scroll->end();
  scroll->redraw();
}

// ---- the view ----

void TEditor::FitArea() {
  // At least 1, as a size of zero would make the scale zero and the divisions below meaningless.
  int w = std::max(1, Map->w()), h = std::max(1, Map->h());
  // The extra 2000 leaves a margin of 1000 on two sides. For a map of 850 by 676 the scale is 676
  // / 47000, about 0.0144, and Top becomes 22500 - 23500 = -1000.
  View.Scale = std::min(w, h) / double(AreaSize + 2000);
  View.Left = AreaSize / 2.0 - w / 2.0 / View.Scale;
  View.Top = AreaSize / 2.0 - h / 2.0 / View.Scale;
}

void TEditor::ZoomAt(double factor, int px, int py) {
  // Taken before the scale changes, so that the world point under the pointer stays there. With
  // Left 0, scale 0.5 and px 100 the point is 200; a factor of 1.25 gives 0.625, and Left becomes
  // 200 - 160 = 40. The scale stays between half the fitting one and one screen pixel per world
  // pixel.
  double wx = View.WorldX(px), wy = View.WorldY(py);
  double fit = std::min(Map->w(), Map->h()) / double(AreaSize + 2000);
  View.Scale = std::clamp(View.Scale * factor, fit / 2, 1.0);
  View.Left = wx - px / View.Scale;
  View.Top = wy - py / View.Scale;
}

void TEditor::CentreOn(double wx, double wy) {
  View.Left = wx - Map->w() / 2.0 / View.Scale;
  View.Top = wy - Map->h() / 2.0 / View.Scale;
  Map->redraw();
}

void TEditor::DrawMap(int x, int y, int w, int h) {
  if (frame_.Width != w || frame_.Height != h) frame_.Resize(w, h);
  // Render fills both the picture and the list of labels; the labels are drawn below as FLTK text
  // on top of the finished picture.
  Renderer.Render(*Compiled.Record, Selection, View, frame_, labels_);
  if (drag_ == TDrag::Trigger) {
    // The rectangle being drawn, in the picture before it is shown.
    int l = std::min(dragX_, triggerX_), t = std::min(dragY_, triggerY_);
    int r = std::max(dragX_, triggerX_), b = std::max(dragY_, triggerY_);
    // The loops are cut to the picture because a drag can leave the widget, and a pixel outside
    // would be written beyond the buffer. r and b are exclusive, so the far edges lie at r - 1 and
    // b - 1.
    for (int px = std::max(l, 0); px < std::min(r, w); ++px)
      for (int py : {t, b - 1})
        if (py >= 0 && py < h) std::fill_n(&frame_.Rgb[(size_t(py) * w + px) * 3], 3, 0xFF);
    for (int py = std::max(t, 0); py < std::min(b, h); ++py)
      for (int px : {l, r - 1})
        if (px >= 0 && px < w) std::fill_n(&frame_.Rgb[(size_t(py) * w + px) * 3], 3, 0xFF);
  }
  fl_draw_image(frame_.Rgb.data(), x, y, w, h, 3);
  fl_push_clip(x, y, w, h);
  fl_font(FL_HELVETICA, 12);
  for (const TLabel& l : labels_) {
    // A black copy one pixel down and to the right keeps the text readable over bright terrain.
    fl_color(FL_BLACK);
    fl_draw(l.Text.c_str(), x + l.X + 1, y + l.Y + 1);
    fl_color(fl_rgb_color(uint8_t(l.Colour >> 16), uint8_t(l.Colour >> 8), uint8_t(l.Colour)));
    fl_draw(l.Text.c_str(), x + l.X, y + l.Y);
  }
  // The scale, for the author and for tests.
  char scale[64];
  std::snprintf(scale, sizeof scale, "縮尺 %.4f（1:%.0f）", View.Scale, 1 / View.Scale);
  fl_color(FL_WHITE);
  fl_draw(scale, x + 8, y + h - 8);
  fl_pop_clip();
}

int32_t TEditor::HitUnit(int px, int py) const {
  // Aircraft lie over the ground units, so they are found first.
  for (int pass = 0; pass < 3; ++pass)
    for (int32_t i = UnitSlotCount - 1; i >= 0; --i) {
      // Pass 0 looks at layer 1, pass 1 at layer 0 and pass 2 at triggers. Slots run downwards, so
      // the higher of two overlapping slots in a layer wins.
      const TUnitEntry& u = Compiled.Record->Units[i];
      const TKindInfo* kind = FindKind(u.Kind);
      if (!kind || Compiled.SlotSections[i].empty()) continue;
      // A spawner is sorted by the kind it brings forth, not by its own.
      int32_t layer = TMapRenderer::Layer(kind->Class == TKindClass::Spawner ? u.SpawnKind : u.Kind);
      if (kind->Class == TKindClass::EventTrigger) {
        // By its edge or its text only: a wide trigger must not stop the map from being dragged.
        double l = View.ToX(u.X), t = View.ToY(u.Y), r = View.ToX(double(u.X) + u.Width), b = View.ToY(double(u.Y) + u.Height);
        bool inside = px >= l - 4 && px < r + 4 && py >= t - 4 && py < b + 4;
        // The edge is a band from 4 pixels outside to 6 pixels inside; the text counts as a strip
        // of 200 by 18 pixels at the top left corner. A click elsewhere inside falls through to
        // the map.
        bool edge = px < l + 6 || px >= r - 6 || py < t + 6 || py >= b - 6;
        bool label = py >= t && py < t + 18 && px >= l && px < l + 200;
        if (pass == 2 && inside && (edge || label)) return i;
        continue;
      }
      if (pass < 2 && layer == 1 - pass && Renderer.UnitBox(u, View).Contains(px, py)) return i;
    }
  return -1;
}

int32_t TEditor::HitRoutePoint(int px, int py) const {
  if (Selection.Slot < 0) return -1;
  auto places = Renderer.RoutePlaces(Compiled.Record->Units[Selection.Slot], View);
  // Counting down lets the later of two overlapping points win. The result is used directly as an
  // index into the unit's Route.
  for (size_t k = places.size(); k-- > 0;)
    if (std::abs(places[k].X - px) <= 7 && std::abs(places[k].Y - py) <= 7) return static_cast<int32_t>(k);
  return -1;
}

// The route point a click on the line before it would insert in front of.
int32_t TEditor::HitRouteSegment(int px, int py) const {
  if (Selection.Slot < 0) return -1;
  const TUnitEntry& u = Compiled.Record->Units[Selection.Slot];
  auto places = Renderer.RoutePlaces(u, View);
  auto box = Renderer.UnitBox(u, View);
  // The first leg starts at the middle of the unit's picture.
  double x = (box.Left + box.Right) / 2, y = (box.Top + box.Bottom) / 2;
  for (size_t k = 0; k < places.size(); ++k) {
    // Points with another action are passed over, so a leg runs from the last point with action 1
    // to the next one.
    if (places[k].Action != 1) continue;
    double dx = places[k].X - x, dy = places[k].Y - y, len2 = dx * dx + dy * dy;
    // t is the place on the leg nearest to the click, held between its ends; a leg of no length
    // uses its start. For a leg from (0,0) to (100,0) and a click at (40,5), t is 0.4 and the
    // squared distance 25, within the limit of 6 pixels squared.
    double t = len2 > 0 ? std::clamp(((px - x) * dx + (py - y) * dy) / len2, 0.0, 1.0) : 0;
    double ex = x + t * dx - px, ey = y + t * dy - py;
    if (ex * ex + ey * ey <= 36) return static_cast<int32_t>(k);
    x = places[k].X, y = places[k].Y;
  }
  return -1;
}

void TEditor::Select(int32_t slot, bool player) {
  // Also drops a chosen route point, which belonged to the earlier unit. A slot of -1 without the
  // player selects nothing.
  Selection = {};
  Selection.Slot = slot;
  Selection.PlayerStart = player;
  RebuildPanels();
  Tabs->value(player ? GeneralPanel : UnitPanel);
  Map->redraw();
}

int TEditor::HandleMap(int event) {
  // FLTK gives positions relative to the window; the view and the hit tests count from the map's
  // own corner.
  int px = Fl::event_x() - Map->x(), py = Fl::event_y() - Map->y();
  // Refers into the compiled record, so it must not be used after a call of Edited, which replaces
  // that record.
  TMissionRecord& record = *Compiled.Record;
  switch (event) {
    // FL_FOCUS has to be accepted, or the map would not receive the Delete key handled below.
    case FL_ENTER:
    case FL_FOCUS:
    case FL_UNFOCUS: return 1;
    case FL_MOUSEWHEEL:
      ZoomAt(Fl::event_dy() < 0 ? 1.25 : 1 / 1.25, px, py);
      Map->redraw();
      return 1;
    case FL_PUSH: {
      // Gives the map the keyboard. What follows is tried in a fixed order: panning, the trigger
      // and unit tools, route points, the route tool, then units and the player's start. A press
      // that hits none of them clears the selection and drags the map.
      Map->take_focus();
      dragX_ = px, dragY_ = py;
      viewLeft_ = View.Left, viewTop_ = View.Top;
      if (Fl::event_button() == FL_MIDDLE_MOUSE) {
        drag_ = TDrag::Pan;
        return 1;
      }
      int32_t wx = WorldPixel(View.WorldX(px));
      int32_t wy = WorldPixel(View.WorldY(py));
      if (Tool == TTool::Trigger && Fl::event_button() == FL_LEFT_MOUSE) {
        drag_ = TDrag::Trigger;
        triggerX_ = px, triggerY_ = py;
        return 1;
      }
      if (Tool == TTool::AddUnit && Fl::event_button() == FL_LEFT_MOUSE) {
        const std::string& keyword = PaletteKeywords[std::max(0, KindPalette->value())];
        const TKindInfo* kind = FindKindByKeyword(keyword);
        int32_t w, h;
        Pictures.PictureSize(kind ? kind->Code : 0, w, h);
        // The click is where the picture's middle goes; the script holds its corner.
        std::string section = AddUnit(Doc, keyword, wx - w / 2, wy - h / 2, 0);
        Edited();
        Select(SlotOfSection(Compiled, section));
        return 1;
      }
      if (Selection.Slot >= 0 && Fl::event_button() == FL_LEFT_MOUSE) {
        // Route points come before units, so a point lying over a unit can still be taken hold of.
        int32_t point = HitRoutePoint(px, py);
        if (point >= 0) {
          Selection.RoutePoint = point;
          const TRoutePoint& p = record.Units[Selection.Slot].Route[point];
          // Only a point with action 1 has a position to drag; the others are just selected.
          if (p.Action == 1) {
            drag_ = TDrag::RoutePoint;
            startX_ = p.X, startY_ = p.Y;
          }
          Map->redraw();
          return 1;
        }
        if (Tool == TTool::Route) {
          std::string section = SelectedSection();
          // Ends up as the number of points before the first one with action 0, which is where a
          // new point is appended.
          int32_t count = 0;
          while (count < RoutePointCount && record.Units[Selection.Slot].Route[count].Action != 0) ++count;
          int32_t at = Fl::event_shift() ? HitRouteSegment(px, py) : -1;
          InsertRoutePoint(Doc, section, at >= 0 ? at : count, 1, wx, wy);
          int32_t slot = Selection.Slot;
          Edited();
          Selection.Slot = slot;
          Selection.RoutePoint = at >= 0 ? at : count;
          Map->redraw();
          return 1;
        }
      }
      int32_t slot = HitUnit(px, py);
      bool player = slot < 0 && Renderer.PlayerBox(record, View).Contains(px, py);
      if (slot >= 0 || player) {
        // Pressing on what is already selected leaves the panels and a chosen route point alone.
        if (slot != Selection.Slot || player != Selection.PlayerStart) Select(slot, player);
        if (Fl::event_button() == FL_RIGHT_MOUSE) {
          // Triggers have no heading, and spawned units always start facing east.
          uint8_t kind = player ? 0 : record.Units[slot].Kind;
          drag_ = kind == EventTriggerKind || kind == SpawnerKind ? TDrag::Idle : TDrag::Rotate;
        } else {
          drag_ = player ? TDrag::Player : TDrag::Unit;
        }
        // The drag adds the pointer's way to this position, so the thing does not jump to the
        // pointer when it is gripped off its corner.
        startX_ = player ? record.PlayerStartX : record.Units[slot].X;
        startY_ = player ? record.PlayerStartY : record.Units[slot].Y;
        return 1;
      }
      if (Selection.Slot >= 0 || Selection.PlayerStart) Select(-1);
      drag_ = TDrag::Pan;
      return 1;
    }
    case FL_DRAG: {
      // Measured from where the drag began, not from the last event, so rounding does not build
      // up. At a scale of 0.05, 10 screen pixels are 200 world pixels.
      double dx = (px - dragX_) / View.Scale, dy = (py - dragY_) / View.Scale;
      int32_t nx = WorldPixel(startX_ + dx), ny = WorldPixel(startY_ + dy);
      switch (drag_) {
        case TDrag::Pan:
          View.Left = viewLeft_ - (px - dragX_) / View.Scale;
          View.Top = viewTop_ - (py - dragY_) / View.Scale;
          break;
        // This and the cases below change only the compiled record, as a preview; the script's
        // text follows on release.
        case TDrag::Unit: record.Units[Selection.Slot].X = nx, record.Units[Selection.Slot].Y = ny; break;
        case TDrag::Player: record.PlayerStartX = nx, record.PlayerStartY = ny; break;
        case TDrag::RoutePoint:
          record.Units[Selection.Slot].Route[Selection.RoutePoint].X = nx;
          record.Units[Selection.Slot].Route[Selection.RoutePoint].Y = ny;
          break;
        case TDrag::Rotate: {
          auto box = Selection.PlayerStart ? Renderer.PlayerBox(record, View)
                                           : Renderer.UnitBox(record.Units[Selection.Slot], View);
          double angle = std::atan2(py - (box.Top + box.Bottom) / 2, px - (box.Left + box.Right) / 2) * 180 / M_PI;
          // Screen y grows downwards, so 0 is right and 90 is down. With the pointer straight
          // above the middle atan2 gives -90, and (-90 + 360) % 360 is 270.
          int32_t deg = (static_cast<int32_t>(std::lround(angle)) + 360) % 360;
          if (Selection.PlayerStart)
            record.PlayerStartHeading = deg;
          else
            record.Units[Selection.Slot].ExVal1 = deg;
          break;
        }
        case TDrag::Trigger: triggerX_ = px, triggerY_ = py; break;
        case TDrag::Idle: return 1;
      }
      Map->redraw();
      return 1;
    }
    case FL_RELEASE:
      CommitDrag(px, py);
      return 1;
    case FL_KEYBOARD:
      if (Fl::event_key() == FL_Delete || Fl::event_key() == FL_BackSpace) {
        std::string section = SelectedSection();
        // With a route point chosen, only that point goes; otherwise the whole section is removed.
        if (Selection.Slot >= 0 && Selection.RoutePoint >= 0) {
          RemoveRoutePoint(Doc, section, Selection.RoutePoint);
          int32_t slot = Selection.Slot;
          Edited();
          Selection.Slot = slot;
        } else if (!SectionPrefix(section).empty()) {
          RemoveNumbered(Doc, section);
          Selection = {};
          Edited();
        }
        Map->redraw();
        return 1;
      }
      // A key refused here is offered again by FLTK as a shortcut, which is how Ctrl+S reaches
      // HandleShortcut while the map has the focus.
      return 0;
    default: return 0;
  }
}

void TEditor::CommitDrag(int px, int py) {
  // Cleared before anything else, so that later redraws no longer see a drag in progress.
  TDrag drag = drag_;
  drag_ = TDrag::Idle;
  TMissionRecord& record = *Compiled.Record;
  std::string section = SelectedSection();
  // A click that moved nothing is no edit: nothing to compile again.
  if (px == dragX_ && py == dragY_) {
    Map->redraw();
    return;
  }
  switch (drag) {
    // The position comes from the record, where the last drag event left it, and is written to the
    // script once for the whole drag.
    case TDrag::Unit: MoveThing(Doc, section, record.Units[Selection.Slot].X, record.Units[Selection.Slot].Y); break;
    case TDrag::Player: MoveThing(Doc, GeneralSection, record.PlayerStartX, record.PlayerStartY); break;
    case TDrag::RoutePoint: {
      const TRoutePoint& p = record.Units[Selection.Slot].Route[Selection.RoutePoint];
      MoveRoutePoint(Doc, section, Selection.RoutePoint, p.X, p.Y);
      break;
    }
    case TDrag::Rotate:
      SetHeading(Doc, section, Selection.PlayerStart ? record.PlayerStartHeading : record.Units[Selection.Slot].ExVal1);
      break;
    case TDrag::Trigger: {
      double l = View.WorldX(std::min(dragX_, px)), t = View.WorldY(std::min(dragY_, py));
      double r = View.WorldX(std::max(dragX_, px)), b = View.WorldY(std::max(dragY_, py));
      // A rectangle less than one world pixel wide or high makes no trigger.
      if (r - l < 1 || b - t < 1) break;
      std::string added =
          AddTrigger(Doc, WorldPixel(l), WorldPixel(t), WorldPixel(r - l), WorldPixel(b - t), "ここに文を書く");
      Edited();
      Select(SlotOfSection(Compiled, added));
      return;
    }
    default: break;
  }
  // None of these changed the script; a trigger drag gets here only when its rectangle was too
  // small.
  if (drag == TDrag::Idle || drag == TDrag::Pan || drag == TDrag::Trigger) {
    Map->redraw();
    return;
  }
  // Put back whole, route point included, even if Edited dropped it.
  TSelection kept = Selection;
  Edited();
  Selection = kept;
  Map->redraw();
}

void TMapWidget::draw() { editor_.DrawMap(x(), y(), w(), h()); }
int TMapWidget::handle(int event) { return editor_.HandleMap(event); }

// ---- test flights ----

bool TEditor::WriteFlightMission(std::string& path) {
  // Compiled afresh so that the flight uses the script's text, and so that a map put into the
  // program folder since the last edit is found.
  Recompile();
  if (!Compiled.Failure.empty()) {
    MessageBox("このスクリプトはまだ飛べません:\n" + Compiled.Failure, Title, mbOK | mbIconWarning);
    return false;
  }
  if (!flightMission_.empty()) ::unlink(flightMission_.c_str());
  std::string pattern = (fs::temp_directory_path() / "stormcrest-fly-XXXXXX.mis").string();
  // The 4 is the length of ".mis", the part after the XXXXXX that mkstemps must keep.
  int fd = ::mkstemps(pattern.data(), 4);
  if (fd < 0) {
    MessageBox("一時ファイルを作れません。", Title, mbOK | mbIconError);
    return false;
  }
  ::close(fd);
  // Noted before writing, so the file is cleaned up later even if the write fails.
  flightMission_ = pattern;
  try {
    WriteMissionFile(*Compiled.Record, pattern);
  } catch (const std::exception& e) {
    MessageBox(e.what(), Title, mbOK | mbIconError);
    return false;
  }
  path = pattern;
  return true;
}

void TEditor::TestFly() {
  std::string mission;
  if (!WriteFlightMission(mission)) return;
  // Test flights that have ended are done with.
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  std::string game = ProgramFolder() + "stormcrest";
  // Fl_Choice gives -1 when nothing is chosen; the first aircraft is taken then.
  int type = SelectableAircraft[std::max(0, Aircraft->value())].TypeCode;
  // Started without a TChild, so the editor does not wait: the game runs beside it and is reaped
  // at a later test flight.
  if (!Spawn({game, "--fly", mission, "--aircraft", std::to_string(type), "--difficulty",
              std::to_string(std::max(0, Difficulty->value()))},
             nullptr))
    MessageBox(game + " を起動できません。", Title, mbOK | mbIconError);
  else
    SetStatus("試験飛行を始めました: " + mission);
}

void TEditor::RunPilot() {
  std::string mission;
  if (!WriteFlightMission(mission)) return;
  std::string sim = ProgramFolder() + "stormcrest-sim";
  int type = SelectableAircraft[std::max(0, Aircraft->value())].TypeCode;
  std::vector<TChild> children(PilotSeeds);
  // The runs go side by side and differ only in their seed, 1 to 3.
  for (int s = 0; s < PilotSeeds; ++s)
    if (!Spawn({sim, mission, "--bot", "--seed", std::to_string(s + 1), "--frames", std::to_string(PilotFrames),
                "--aircraft", std::to_string(type), "--difficulty", std::to_string(std::max(0, Difficulty->value()))},
               &children[s])) {
      MessageBox(sim + " を起動できません。", Title, mbOK | mbIconError);
      return;
    }
  SetStatus("自動操縦で飛ばしています…");
  Window->cursor(FL_CURSOR_WAIT);
  // A blocking read on one simulator would hold up the others and freeze the window.
  for (TChild& c : children) ::fcntl(c.Out, F_SETFL, O_NONBLOCK);
  for (size_t open = children.size(); open > 0;) {
    // Handles window events for up to 0.05 seconds, which keeps the editor drawn while the
    // simulators run and keeps this loop from spinning.
    Fl::wait(0.05);
    open = 0;
    for (TChild& c : children) {
      if (c.Out < 0) continue;
      char buffer[4096];
      ssize_t n;
      while ((n = ::read(c.Out, buffer, sizeof buffer)) > 0) c.Text.append(buffer, size_t(n));
      // 0 is the end of the output, so the child is finished and can be reaped. -1 usually means
      // that nothing has arrived yet, and the child is counted as open for another round.
      if (n == 0) {
        ::close(c.Out);
        c.Out = -1;
        ::waitpid(c.Pid, nullptr, 0);
      } else {
        ++open;
      }
    }
  }
  Window->cursor(FL_CURSOR_DEFAULT);
  auto* table = new Fl_Double_Window(420, 60 + 22 * PilotSeeds, "自動操縦の結果");
  auto* browser = new Fl_Browser(5, 5, 410, 50 + 22 * PilotSeeds);
  // Static because the browser keeps the pointer, and ended by 0 as FLTK expects.
  static int widths[] = {60, 110, 90, 90, 0};
  browser->column_widths(widths);
  browser->column_char('\t');
  browser->add("@b種\t@b結果\t@bフレーム\t@b得点");
  for (int s = 0; s < PilotSeeds; ++s) {
    const std::string& json = children[s].Text;
    // A simulator that printed nothing is shown as unable to fly, and its frames and score come
    // out as "?".
    std::string row = std::to_string(s + 1) + "\t" +
                      (json.empty() ? std::string("飛べません") : OutcomeName(JsonField(json, "outcome"))) + "\t" +
                      JsonField(json, "frames") + "\t" + JsonField(json, "score");
    browser->add(row.c_str());
  }
  table->end();
  // Keeps the table above the editor without blocking it.
  table->set_non_modal();
  table->show();
  SetStatus("自動操縦の結果を表にしました。");
}

// FLTK's handlers are plain functions with no user data, so the editor is reached through this
// pointer. It is set only while the event loop runs.
TEditor* ShortcutEditor = nullptr;

int HandleShortcut(int event) {
  // FLTK calls this for events that no widget took; 0 passes them on. Ctrl+Z and Ctrl+Y count as
  // handled even when there is nothing to undo or redo.
  if (event != FL_SHORTCUT || !(Fl::event_state() & FL_CTRL) || !ShortcutEditor) return 0;
  TEditor& e = *ShortcutEditor;
  switch (Fl::event_key()) {
    case 's': e.Save(); return 1;
    case 'z':
      if (e.Doc.Undo()) e.Edited();
      return 1;
    case 'y':
      if (e.Doc.Redo()) e.Edited();
      return 1;
    default: return 0;
  }
}

}  // namespace

int RunEditorWindow(const TEditorStart& start) {
  // The closures on the widgets hold a pointer to this object, so it has to live until the event
  // loop has ended.
  TEditor editor(start);
  editor.Window->show();
  // Said over the window, which shows what it can without the pictures.
  if (!editor.PictureFault.empty()) {
    Fl::flush();
    MessageBox(editor.PictureFault, Title, mbOK | mbIconWarning);
  }
  // Ctrl+S, Ctrl+Z and Ctrl+Y anywhere in the window.
  ShortcutEditor = &editor;
  Fl::add_handler(HandleShortcut);
  // Returns when no window is shown any more, which is why the close button also hides the pilot's
  // tables. The handler is then removed before the editor is destroyed.
  int code = Fl::run();
  Fl::remove_handler(HandleShortcut);
  ShortcutEditor = nullptr;
  return code;
}

}  // namespace sc::edit
