/*
 * Builds the playable world from a finished record. The mode word is checked first, so a refused
 * mission throws before the engine has received anything. Texts, start values and loadout then go
 * into the returned struct, while terrain and units go straight into the engine, units in slot
 * order. Numbers from the file pass through small clamping helpers on the way, since a record may
 * hold any bytes.
 */
#include "mission/MissionLoader.h"

#include <algorithm>
#include <cstring>

#include "mission/KindCatalogue.h"
#include "platform/TextCodec.h"
#include "world/CameraAndTerrain.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"
#include "world/Triggers.h"

namespace sc {

namespace {

std::string TrimControls(const std::string& s) {
  // The cast matters where char is signed: bytes from 128 up, as in Japanese text, would otherwise
  // compare as negative and be trimmed away. An all-blank string ends with a equal to b and gives
  // an empty result.
  size_t a = 0, b = s.size();
  while (a < b && static_cast<unsigned char>(s[a]) <= 32) ++a;
  while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32) --b;
  return s.substr(a, b - a);
}

// Far beyond the operation area a place means nothing more, yet places plus
// sizes must stay within 32 bits: whatever a file says is kept within 2^30.
int32_t Within(int32_t v) { return std::clamp(v, -(1 << 30), 1 << 30); }

// Headings enter the world as whole degrees 0..359, whatever turn a file gives.
int32_t WholeTurn(int32_t degrees) {
  // The remainder keeps the sign of the dividend, so -90 stays -90 and becomes 270 below, while
  // 725 gives 5 directly.
  int32_t d = degrees % 360;
  return d < 0 ? d + 360 : d;
}

template <class T>
void CopyRoute(T& unit, const TUnitEntry& entry) {
  std::copy(std::begin(entry.Route), std::end(entry.Route), unit.Route.begin());
  for (TRoutePoint& p : unit.Route) {
    p.X = Within(p.X);
    p.Y = Within(p.Y);
  }
}

template <class T>
void CopySides(T& unit, const TUnitEntry& entry) {
  // Any non-zero value counts as set; Side is passed on unchanged.
  unit.GoalWin = entry.GoalWin != 0;
  unit.Side = entry.Side;
  unit.EngagesGround = entry.EngagesGround != 0;
  unit.EngagesFighters = entry.EngagesFighters != 0;
}

}  // namespace

std::string MissionModeWord(const TMissionRecord& record) {
  // Trimming and upper-casing let " campaign " match, because LoadMissionWorld compares the word
  // exactly.
  std::string word = TrimControls(ReadMissionTextBytes(record.MissionMode));
  for (char& c : word)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return word;
}

TMissionStart LoadMissionWorld(const TMissionRecord& record, TSpriteEngine& world, TMissionList list,
                               uint8_t difficulty) {
  std::string mode = MissionModeWord(record);
  // Unlisted accepts INTERNAL alone, as the other two words each need their own list.
  bool fits = mode == "INTERNAL" || (mode == "CAMPAIGN" && list == TMissionList::Campaign) ||
              (mode == "SINGLEM" && list == TMissionList::Single);
  const std::string refused = "このミッションはこの一覧からは開始できません。";
  if (!fits && mode != "CAMPAIGN" && mode != "SINGLEM")
    // No mode word at all: a file of the right size holding something else, whose bytes say nothing to the player.
    throw EMissionModeError(refused +
                            "ミッションの種類が CAMPAIGN でも SINGLEM でもないので、壊れたファイルかミッションでないファイルです。"
                            "msrファイルがある場合はmisファイルを再構築してください。");
  // Only CAMPAIGN or SINGLEM can get here, so the word is readable enough to show, for instance
  // SINGLEM started from the campaign list.
  if (!fits) throw EMissionModeError(refused + Cp932ToUtf8(mode));

  TMissionStart start;
  start.BriefingText = ReadMissionText(record.Briefing);
  start.MissionName = TrimControls(ReadMissionText(record.MissionName));
  start.PlayerStartX = Within(record.PlayerStartX);
  start.PlayerStartY = Within(record.PlayerStartY);
  start.PlayerStartHeading = WholeTurn(record.PlayerStartHeading);
  // A difficulty above 2 uses the last loadout, so 7 reads index 2.
  uint8_t d = std::min<uint8_t>(difficulty, 2);
  start.Loadout = {record.GunRounds[d], record.Bombs[d], record.Rockets[d]};
  start.GoalWinDisabled = record.GoalWinDisabled != 0;
  start.DefendMode = record.DefendMode;
  CreateTerrain(&world, record.Terrain);
  // Each slot is offered, used or not; CreateUnit passes over those without a known kind.
  for (const TUnitEntry& entry : record.Units) CreateUnit(world, entry);
  return start;
}

void CreateUnit(TSpriteEngine& engine, const TUnitEntry& entry) {
  const TKindInfo* kind = FindKind(entry.Kind);
  // An unknown kind adds no sprite and raises no error, so the rest of the mission still loads.
  if (!kind) return;
  TSpriteEngine* world = &engine;
  switch (kind->Class) {
    case TKindClass::NoFighter: {
      auto* u = new TnoFighter(world);
      u->TypeCode = static_cast<uint8_t>(kind->TypeCode);
      CopyRoute(*u, entry);
      // With zero frames AnimPos stays as constructed; otherwise it is taken from the same wrapped
      // angle as HeadingDeg.
      if (int32_t frames = UnitTypeTable()[static_cast<size_t>(kind->TypeCode)].EarlyHeadingFrames)
        u->AnimPos = AngleToFrame(frames, WholeTurn(entry.ExVal1));
      u->X = Within(entry.X);
      u->Y = Within(entry.Y);
      CopySides(*u, entry);
      u->HeadingDeg = WholeTurn(entry.ExVal1);
      break;
    }
    case TKindClass::Fighter: {
      auto* f = new TFighter(world);
      f->TypeCode = static_cast<uint8_t>(kind->TypeCode);
      CopyRoute(*f, entry);
      f->X = Within(entry.X);
      f->Y = Within(entry.Y);
      CopySides(*f, entry);
      f->HeadingDeg = WholeTurn(entry.ExVal1);
      break;
    }
    case TKindClass::EventTrigger: {
      auto* t = new TEventTrigger(world);
      t->X = Within(entry.X);
      t->Y = Within(entry.Y);
      t->Width = Within(entry.Width);
      t->Height = Within(entry.Height);
      // strnlen stops at the end of the array, as a full Text has no terminator. Unlike the
      // mission texts, it is read without decoding.
      t->Message = Cp932ToUtf8(std::string(entry.Text, strnlen(entry.Text, sizeof entry.Text)));
      break;
    }
    case TKindClass::Spawner: {
      auto* s = new TEnemyAdventer(world);
      s->SpawnKind = entry.SpawnKind;
      s->X = Within(entry.X);
      s->Y = Within(entry.Y);
      // ExVal1 is a group here, not a heading, so it is not wrapped: 400 stays 400, where a
      // fighter would get 40.
      s->SpawnGroup = entry.ExVal1;
      s->SpawnLimit = entry.SpawnLimit;
      CopyRoute(*s, entry);
      CopySides(*s, entry);
      break;
    }
  }
}

}  // namespace sc
