#include "mission/MissionLoader.h"

#include <algorithm>
#include <cstring>

#include "launcher/LauncherState.h"
#include "mission/KindCatalogue.h"
#include "platform/TextCodec.h"
#include "shell/MainForm.h"
#include "world/CameraAndTerrain.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"
#include "world/Triggers.h"

namespace sc {

namespace {

std::string TrimControls(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= 32) ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32) --b;
  return s.substr(a, b - a);
}

template <class T>
void CopyRoute(T& unit, const TUnitEntry& entry) {
  std::copy(std::begin(entry.Route), std::end(entry.Route), unit.Route.begin());
}

template <class T>
void CopySides(T& unit, const TUnitEntry& entry) {
  unit.GoalWin = entry.GoalWin != 0;
  unit.Side = entry.Side;
  unit.EngagesGround = entry.EngagesGround != 0;
  unit.EngagesFighters = entry.EngagesFighters != 0;
}

}  // namespace

std::string MissionModeWord(const TMissionRecord& record) {
  std::string word = TrimControls(ReadMissionTextBytes(record.MissionMode));
  for (char& c : word)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return word;
}

void LoadMissionWorld(const TMissionRecord& record) {
  TMainForm& form = *MainForm;
  std::string mode = MissionModeWord(record);
  bool fits = mode == "INTERNAL" || (mode == "CAMPAIGN" && form.ReturnScene == SceneCampaignList) ||
              (mode == "SINGLEM" && form.ReturnScene == SceneSingleList);
  if (!fits) throw EMissionModeError("このミッションはこの一覧からは開始できません。" + Cp932ToUtf8(mode));

  form.BriefingText = ReadMissionText(record.Briefing);
  form.MissionName = TrimControls(ReadMissionText(record.MissionName));
  form.PlayerStartX = record.PlayerStartX;
  form.PlayerStartY = record.PlayerStartY;
  form.PlayerStartHeading = record.PlayerStartHeading;
  uint8_t d = std::min<uint8_t>(Launcher().Difficulty, 2);
  form.PlayerGunAmmo = record.GunRounds[d];
  form.PlayerBombs = record.Bombs[d];
  form.PlayerRockets = record.Rockets[d];
  CreateTerrain(&form.SpriteEngine, record);
  for (const TUnitEntry& entry : record.Units) CreateUnit(entry);
}

void CreateUnit(const TUnitEntry& entry) {
  const TKindInfo* kind = FindKind(entry.Kind);
  if (!kind) return;
  TSpriteEngine* world = &MainForm->SpriteEngine;
  switch (kind->Class) {
    case TKindClass::NoFighter: {
      auto* u = new TnoFighter(world);
      u->TypeCode = static_cast<uint8_t>(kind->TypeCode);
      CopyRoute(*u, entry);
      // This one kind shows its heading before its own set-up runs.
      if (entry.Kind == 41) u->AnimPos = AngleToFrame(32, entry.ExVal1);
      u->X = entry.X;
      u->Y = entry.Y;
      CopySides(*u, entry);
      u->HeadingDeg = entry.ExVal1;
      break;
    }
    case TKindClass::Fighter: {
      auto* f = new TFighter(world);
      f->TypeCode = static_cast<uint8_t>(kind->TypeCode);
      CopyRoute(*f, entry);
      f->X = entry.X;
      f->Y = entry.Y;
      CopySides(*f, entry);
      f->HeadingDeg = entry.ExVal1;
      break;
    }
    case TKindClass::EventTrigger: {
      auto* t = new TEventTrigger(world);
      t->X = entry.X;
      t->Y = entry.Y;
      t->Width = entry.Width;
      t->Height = entry.Height;
      t->Message = Cp932ToUtf8(std::string(entry.Text, strnlen(entry.Text, sizeof entry.Text)));
      break;
    }
    case TKindClass::Spawner: {
      auto* s = new TEnemyAdventer(world);
      s->SpawnKind = entry.SpawnKind;
      s->X = entry.X;
      s->Y = entry.Y;
      s->SpawnGroup = entry.ExVal1;
      s->SpawnLimit = entry.SpawnLimit;
      CopyRoute(*s, entry);
      CopySides(*s, entry);
      break;
    }
  }
}

}  // namespace sc
