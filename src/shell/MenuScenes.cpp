// The menu scenes: title, mission lists, briefing, aircraft selection, mission title.
#include "shell/MenuScenes.h"

#include <exception>
#include <set>
#include <string>

#include "mission/BuiltInMissions.h"
#include "mission/MissionFiles.h"
#include "mission/MissionLoader.h"
#include "platform/Canvas.h"
#include "platform/Numbers.h"
#include "platform/GameFolders.h"
#include "platform/OS.h"
#include "shell/CampaignProgress.h"
#include "shell/Logs.h"
#include "shell/MainForm.h"
#include "shell/TimedList.h"
#include "world/CameraAndTerrain.h"
#include "world/Fighter.h"
#include "world/TextSprites.h"

namespace sc {

namespace {

const TRGB kYellow{255, 255, 0};

const char* const kCampaignCaptions[CampaignLength] = {
    "１、訓練(1.msr)",
    "２、マレー航空戦(2.msr)",
    "３、補給基地防空(3.msr)",
    "４、マレー敵飛行場強襲(4.msr)",
    "５、シンガポール航空戦(5.msr)",
    "６、油田地帯攻撃(6.msr)",
    "７、シンガポール追撃戦(7.msr)",
};

void AddMenuItem(double x, double y, const std::string& caption, const std::string& command, int32_t kind) {
  auto* item = new TMojiIconSprite(&MainForm->SpriteEngine_fixed);
  item->X = x;
  item->Y = y;
  item->Caption = caption;
  item->Command = command;
  item->ItemKind = kind;
}

void AddTitleItem() { AddMenuItem(550, 440, "タイトルへ", "TITLE", ikCommand); }

uint8_t CommandScene(const std::string& word) {
  if (word == "CAMPAIGN") return SceneCampaignList;
  if (word == "SINGLE") return SceneSingleList;
  if (word == "TITLE") return SceneTitle;
  if (word == "FIGHTERSELECT") return SceneAircraftSelect;
  return 0;
}

// Reads and loads the chosen mission. A file that cannot be read or does not
// fit its list is shown to the player, who goes back to that list; nothing of
// the mission stays in the world. False then.
bool LoadChosenMission(TMainForm& form) {
  auto record = NewMissionRecord();
  try {
    ReadMissionFile(*record, form.MissionFile);
    form.TakeMissionStart(
        LoadMissionWorld(*record, form.SpriteEngine, TMainForm::ListOf(form.ReturnScene), form.Choices.Difficulty));
    return true;
  } catch (const std::exception& e) {
    MessageBox(e.what(), Application().Title, mbOK | mbIconError);
    // Leaving this scene frees whatever the load had made.
    bool fromList = form.ReturnScene == SceneCampaignList || form.ReturnScene == SceneSingleList;
    form.RequestScene(fromList ? form.ReturnScene : static_cast<uint8_t>(SceneTitle));
    return false;
  }
}

}  // namespace

void ClickMenuItem(TMojiIconSprite& item, int32_t x, int32_t y) {
  int32_t left = static_cast<int32_t>(Round(item.X)), top = static_cast<int32_t>(Round(item.Y));
  if (!TRect{left, top, left + item.TextWidth, top + item.TextHeight}.Contains(x, y)) return;
  TMainForm& form = *MainForm;
  switch (item.ItemKind) {
    case ikMission:
      form.MissionFile = item.Command;
      form.RequestScene(SceneBriefing);
      return;
    case ikAircraft:
      form.AircraftName = item.Caption;
      form.RequestScene(SceneMissionTitle);
      return;
    case ikCommand:
      if (item.Command == "EXIT") {
        // Closing the launcher ends the program; its settings are written as it goes.
        Application().Terminate();
        return;
      }
      if (uint8_t scene = CommandScene(item.Command)) {
        form.RequestScene(scene);
      } else {
        // An unknown word asks for nothing, but fades all the same.
        form.FadeOut(colours::Black, 1000);
        form.Wait(200);
      }
      return;
    default: return;
  }
}

void CreateMenuBackground(int32_t variant) {
  TMainForm& form = *MainForm;
  auto record = NewMissionRecord();
  bool built = true;
  try {
    BuildInternalMission(variant, *record);
  } catch (const EDamagedMenuMap& e) {
    // Said once for each file, then the menus go on over black as for a missing map.
    static std::set<std::string> told;
    LogError(e);
    if (told.insert(e.Path).second) MessageBox(e.what(), Application().Title, mbOK | mbIconError);
    built = false;
  } catch (const EMissionFileError& e) {
    // The menus still work without their background.
    LogError(e);
    built = false;
  }
  if (built) {
    form.TakeMissionStart(LoadMissionWorld(*record, form.SpriteEngine, TMissionList::Unlisted, form.Choices.Difficulty));
    auto* demo = new TFighter(&form.SpriteEngine);
    demo->TypeCode = 15;
    demo->Side = PlayerSide;
    demo->X = 2000;
    demo->Y = 2000;
    demo->Route[0] = TRoutePoint{raMove, {}, 3000, 3000};
    demo->Route[1] = TRoutePoint{raMove, {}, 5000, 5000};
    demo->PlayerHeading = 0;
    demo->Throttle = 1.0f;
    form.Flight.CameraTarget = demo;
    form.Flight.Camera = new TCameraPos(&form.SpriteEngine);
  } else {
    form.Flight.CameraTarget = nullptr;
    form.Flight.Camera = nullptr;
    form.Flight.ScrollBackground = nullptr;
  }
  form.Flight.InFlight = false;
  form.Flight.DemoMode = true;
}

void TMainForm::EnterTitleMenu() {
  CommonEnter(seqNone);
  Flight.WingmenFollow = false;
  AddMenuItem(50, 440, "キャンペーンゲーム(サンプル)", "CAMPAIGN", ikCommand);
  AddMenuItem(400, 440, "シングルミッション", "SINGLE", ikCommand);
  AddMenuItem(600, 440, "終了", "EXIT", ikCommand);
  CreateMenuBackground(1);
}

void TMainForm::EnterCampaignList() {
  CommonEnter(seqNone);
  Flight.WingmenFollow = false;
  for (int32_t n = 1; n <= CampaignLength; ++n)
    AddMenuItem(100, 1 + 20 * (n - 1), kCampaignCaptions[n - 1], DataFolder() + std::to_string(n) + ".cap",
                CampaignMissionUnlocked(n) ? ikMission : ikLocked);
  AddTitleItem();
  CreateMenuBackground(2);
}

void TMainForm::EnterSingleList() {
  CommonEnter(seqNone);
  Flight.WingmenFollow = false;
  // The first column holds 23 items, every further one 22.
  int32_t x = 1, y = 1, i = 0;
  for (const std::string& path : ListSingleMissions(FindFileDirectory)) {
    AddMenuItem(x, y, path.substr(path.find_last_of('/') + 1), path, ikMission);
    y += 20;
    if (i > 0 && i % 22 == 0) {
      x += 160;
      y = 1;
    }
    ++i;
  }
  AddTitleItem();
  CreateMenuBackground(2);
}

void TMainForm::EnterBriefing() {
  ResetViews();
  if (!LoadChosenMission(*this)) return;
  // The mission was loaded for its texts and start values; its world is not shown here.
  SpriteEngine.Clear();
  StartSequence(seqBriefing);
  Flight.WingmenFollow = false;
  AddMenuItem(550, 440, "出撃準備へ", "FIGHTERSELECT", ikCommand);
  CreateMenuBackground(2);
}

void TMainForm::EnterAircraftSelect() {
  CommonEnter(seqNone);
  Flight.WingmenFollow = false;
  for (int32_t i = 0; i < 4; ++i) AddMenuItem(1, 1 + 20 * i, SelectableAircraft[i].Caption, "", ikAircraft);
  CreateMenuBackground(2);
}

void TMainForm::EnterMissionTitle() {
  ResetViews();
  // Loaded once more for the name and start values; the world stays unseen until the leave frees it.
  if (!LoadChosenMission(*this)) {
    // The aircraft page's frames must not count here: the flight would follow and fail again.
    SceneFrames = 0;
    return;
  }
  StartSequence(seqMissionName);
}

void TMainForm::DrawMenuTexts() {
  const char* prompt = nullptr;
  switch (Scene) {
    case SceneTitle: prompt = "プレイするミッションを選択してクリックして下さい。"; break;
    case SceneCampaignList: prompt = "開始したいキャンペーンミッションを選択してクリックして下さい。"; break;
    case SceneSingleList: prompt = "開始したいシングルミッションを選択してクリックして下さい。"; break;
    case SceneBriefing: prompt = "司令を了解したら「出撃準備へ」をクリックして下さい。"; break;
    case SceneAircraftSelect: prompt = "搭乗する機体を選択してクリックして下さい。"; break;
    default: return;
  }
  TCanvas& canvas = DXDraw.Canvas();
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Font.Name.clear();
  canvas.Font.Size = 12;
  canvas.Font.Bold = false;
  canvas.Font.Color = kYellow;
  if (Scene == SceneTitle) canvas.TextOut(560, 395, "Light");
  canvas.TextOut(320 - canvas.TextWidth(prompt) / 2, 460, prompt);
}

void TMainForm::DXDrawMouseDown(TMouseButton, TShiftState, int32_t x, int32_t y) {
  if (Scene != SceneTitle && Scene != SceneCampaignList && Scene != SceneSingleList && Scene != SceneAircraftSelect &&
      Scene != SceneBriefing)
    return;
  // Every item under the point reacts, in engine order; the last request stands.
  for (int32_t i = 0; i < SpriteEngine_fixed.Count(); ++i)
    if (auto* item = dynamic_cast<TMojiIconSprite*>(SpriteEngine_fixed[i])) ClickMenuItem(*item, x, y);
}

}  // namespace sc
