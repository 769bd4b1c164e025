/*
 * Compiles a text mission script into the mission record and collects remarks on what the script
 * gets wrong. The general texts and loadout are read first, then the terrain from a map file, then
 * the UNIT sections, each into the slot of its number, and last the triggers and spawners into the
 * slots after them. Script mistakes are met with a remark and a fallback value, and compiling goes
 * on. Keys still unread at the end are reported, so a key the compiler accepts must be read even
 * where its value is not needed.
 */
#include "mission/MissionCompiler.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <type_traits>
#include <set>
#include <string_view>

#include "platform/IniUnit.h"
#include "mission/MissionFiles.h"
#include "mission/SpellingSuggestions.h"
#include "platform/GameFolders.h"
#include "platform/OS.h"
#include "platform/TextCodec.h"

namespace sc {

namespace {

// A script reads at most this many route points per unit, although a slot holds 101.
constexpr int32_t ScriptRoutePoints = 59;
// Route actions that the units act on; any other code leaves a unit where it is.
constexpr int32_t HighestRouteAction = 8;
constexpr int32_t DefaultUnitPosition = 4500;
constexpr char Crlf[] = "\r\n";
// The loadout keys of one difficulty end in the launcher's name for it:
// 簡単モード, 標準モード, 現実モード.
constexpr const char* DifficultyKeySuffix[] = {"_KANTAN", "_HYOUJUN", "_GENJITSU"};
static_assert(std::size(DifficultyKeySuffix) == std::extent_v<decltype(TMissionRecord::GunRounds)>);

// ---- the texts the compiler writes itself, in Shift-JIS ----

struct TFixedTexts {
  std::string NoName = "NO_NAME";
  std::string NoInformation = Utf8ToCp932("　情報なし");
  std::string NothingToCondition = Utf8ToCp932("　得になし");
  std::string NothingToRemark = Utf8ToCp932("　特になし");
  std::string NameLabel = Utf8ToCp932("作戦名：　");
  std::string OrderLabel = Utf8ToCp932("任務：　");
  std::string SituationLabel = Utf8ToCp932("敵情：　");
  std::string WinLabel = Utf8ToCp932("成功条件　：");
  std::string DefeatLabel = Utf8ToCp932("失敗条件　：");
  std::string RemarkLabel = Utf8ToCp932("備考　：");
};

// The texts are converted once, on the first call. They stay in Shift-JIS because the briefing
// joins them byte for byte with script text in that encoding.
const TFixedTexts& Fixed() {
  static const TFixedTexts texts;
  return texts;
}

// ---- route keys ----

// SUBGOALk, SUBGOALk_X or SUBGOALk_Y: k, or 0 for any other key.
int64_t RouteKeyNumber(const std::string& folded) {
  static const std::string prefix = "SUBGOAL";
  if (folded.compare(0, prefix.size(), prefix) != 0) return 0;
  std::string rest = folded.substr(prefix.size());
  // SUBGOAL12_Y leaves 12. A bare SUBGOAL_X keeps its _X, fails the digit test and gives 0.
  if (rest.size() > 2 && (rest.ends_with("_X") || rest.ends_with("_Y"))) rest.resize(rest.size() - 2);
  if (rest.empty() || rest.size() > 9 || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  return std::stoll(rest);
}

std::string RouteKey(int32_t k, const char* suffix = "") { return "SUBGOAL" + std::to_string(k) + suffix; }

// MAPFILE names a file of the program folder and nothing else.
bool IsBareFileName(const std::string& name) {
  if (name.find_first_of("/\\") != std::string::npos) return false;
  // C:normal1.map has no slash yet names a drive. The cast is needed because isalpha is undefined
  // for negative char values, which UTF-8 bytes can be.
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  return name != "..";
}

// The dot is part of the result. A dot before the last slash belongs to a folder, so a.b/raid
// gives an empty extension.
std::string Extension(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

void ReadTerrain(TMissionScript& script, TMissionRecord& record) {
  // Converted to UTF-8 before the check, because the second byte of a Shift-JIS character can be
  // 0x5C and would be taken for a backslash.
  std::string name = Cp932ToUtf8(script.ReadString("GENERAL", "MAPFILE", DefaultMapFile));
  if (!IsBareFileName(name)) {
    script.Report("GENERAL", "MAPFILE",
                  "「" + name + "」はプログラムフォルダのファイル名ではない（フォルダやドライブは書けません）ので、" +
                      DefaultMapFile + " を使います。");
    name = DefaultMapFile;
  } else if (!FileExists(DataFolder() + name)) {
    // If the default map itself is missing there is nothing to fall back to, so no remark is made
    // and ReadMissionFile meets the missing file.
    if (name != DefaultMapFile)
      script.Report("GENERAL", "MAPFILE",
                    "「" + name + "」がプログラムフォルダ（" + DataFolder() + "）にないので、" + DefaultMapFile +
                        " を使います。");
    name = DefaultMapFile;
  }
  // The map is read into a record of its own and only its terrain is copied, so its units and
  // texts do not overwrite the compiled ones.
  auto map = std::make_unique<TMissionRecord>();
  ReadMissionFile(*map, DataFolder() + name);
  std::memcpy(record.Terrain, map->Terrain, sizeof record.Terrain);
}

void ReportUnknownKind(TMissionScript& script, const std::string& section, const std::string& kind) {
  std::string message = QuoteScriptText(kind) + "はユニットの種類ではないので、この枠は空になります。";
  std::string nearest = NearestKindKeyword(kind);
  if (!nearest.empty()) message += "「" + nearest + "」のことですか？";
  script.Report(section, "KIND", message);
}

void ReadRoute(TMissionScript& script, const std::string& section, TUnitEntry& entry) {
  for (int32_t k = 1; k <= ScriptRoutePoints; ++k) {
    TRoutePoint& point = entry.Route[k - 1];
    int32_t value = script.ReadInteger(section, RouteKey(k), 0);
    // The record keeps one byte: 256 becomes 0 and ends the route, 257 becomes 1. Both get a
    // remark below, as value and stored byte differ.
    point.Action = static_cast<uint8_t>(value & 0xFF);
    // The coordinates are read even for the point that ends the route; otherwise its _X and _Y
    // keys would be reported as unread.
    point.Y = script.ReadInteger(section, RouteKey(k, "_Y"), DefaultUnitPosition);
    point.X = script.ReadInteger(section, RouteKey(k, "_X"), DefaultUnitPosition);
    if (value != point.Action) {
      if (point.Action == 0)
        script.Report(section, RouteKey(k),
                      "値 " + std::to_string(value) + " は下位8ビットの0として記録されるので、経路はここで終わります。");
      else
        script.Report(section, RouteKey(k),
                      "値 " + std::to_string(value) + " は下位8ビットの " + std::to_string(point.Action) +
                          " として記録されます。");
    }
    if (point.Action == 0) return;
    if (point.Action > HighestRouteAction)
      script.Report(section, RouteKey(k),
                    "動作 " + std::to_string(point.Action) +
                        " はありません（1〜8）。ユニットはこの地点で止まったままになります。");
  }
}

}  // namespace

// ---- the compiler ----

bool CompileUnitSection(TMissionScript& script, const std::string& section, TScriptKinds& kinds, TUnitEntry& entry) {
  // No KIND, or KIND=NONE, returns false with the entry untouched, which the caller of the UNIT
  // sections takes as the end of the list.
  std::string keyword = script.ReadString(section, "KIND", "NONE");
  if (keyword == "NONE") return false;

  TCompiledKind kind = kinds.Resolve(keyword);
  entry.Kind = kind.Kind;
  entry.Side = kind.Side;
  const TKindInfo* named = FindKindByKeyword(keyword);
  // An unknown keyword stores kind 0, an empty slot, but the rest is still read and true returned,
  // so the units after it are compiled.
  if (!named) {
    ReportUnknownKind(script, section, keyword);
  } else if (named->Code != kind.Kind) {
    script.Report(section, "KIND",
                  "僚機は" + std::to_string(MaxWingmen) + "機までなので、この " + keyword + " は敵の " +
                      FindKind(kind.Kind)->Keyword + " になります。");
  }

  entry.GoalWin = script.ReadBool(section, "GOAL_WIN", false) ? 1 : 0;
  if (kind.ReadsAttributeEnemy) {
    entry.Side = script.ReadBool(section, "ATTRIBUTE_ENEMY", true) ? 1 : 0;
  } else if (script.HasKey(section, "ATTRIBUTE_ENEMY")) {
    // For a kind with a fixed side the key is read only to be compared: WM_HIEN as a wingman with
    // ATTRIBUTE_ENEMY=1 gets a remark, with 0 it agrees. Kind 0 stays silent, having been reported
    // already.
    bool enemy = script.ReadBool(section, "ATTRIBUTE_ENEMY", true);
    if (kind.Kind != 0 && enemy != (entry.Side != 0))
      script.Report(section, "ATTRIBUTE_ENEMY",
                    keyword + " の陣営は決まっている（" + (entry.Side ? "敵" : "味方") +
                        "）ので、ATTRIBUTE_ENEMY は使われません。");
  }
  entry.EngagesGround = script.ReadBool(section, "ATTENTION_NOFIGHTER", true) ? 1 : 0;
  entry.EngagesFighters = script.ReadBool(section, "ATTENTION_FIGHTER", true) ? 1 : 0;
  ReadRoute(script, section, entry);
  entry.X = script.ReadInteger(section, "START_X", DefaultUnitPosition);
  entry.Y = script.ReadInteger(section, "START_Y", DefaultUnitPosition);
  entry.ExVal1 = script.ReadInteger(section, "EX_VAL1", 0);
  return true;
}

namespace {

// ---- event triggers and unit spawners, in the slots after the units ----

constexpr size_t TriggerTextBytes = sizeof(TUnitEntry::Text) - 1;  // and its NUL
constexpr int32_t DefaultSpawnLimit = 5;
constexpr int32_t SpawnGroupCount = 3;  // own fighters, enemy fighters, non-fighter units

// These are the first bytes of two-byte characters. The gap from 0xA1 to 0xDF holds half-width
// katakana of one byte each.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// At most max bytes, not ending in half a character.
std::string CutShiftJis(const std::string& text, size_t max) {
  // Steps whole characters from the start, since a second byte can look like a first one. With max
  // 5 and three two-byte characters, end goes 2, 4 and stops before 6, leaving 4 bytes.
  size_t end = 0;
  while (end < text.size()) {
    size_t next = end + (IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1);
    if (next > max) break;
    end = next;
  }
  return text.substr(0, end);
}

int32_t RequiredInteger(TMissionScript& script, const std::string& section, const std::string& key) {
  if (!script.HasKey(section, key)) script.Report(section, key, key + " がありません。");
  return script.ReadInteger(section, key, 0);
}

void ReadTrigger(TMissionScript& script, const std::string& section, TUnitEntry& entry) {
  entry.Kind = EventTriggerKind;
  entry.X = RequiredInteger(script, section, "START_X");
  entry.Y = RequiredInteger(script, section, "START_Y");
  entry.Width = RequiredInteger(script, section, "WIDTH");
  entry.Height = RequiredInteger(script, section, "HEIGHT");
  if (script.HasKey(section, "WIDTH") && script.HasKey(section, "HEIGHT") && (entry.Width <= 0 || entry.Height <= 0))
    script.Report(section, "", "幅か高さが0以下の範囲には入れないので、このトリガーは働きません。");
  std::string text = script.ReadString(section, "TEXT", "");
  if (text.empty()) script.Report(section, "TEXT", "トリガーが表示する TEXT がありません。");
  if (text.size() > TriggerTextBytes)
    script.Report(section, "TEXT",
                  "TEXT は " + std::to_string(TriggerTextBytes) + " バイトまでです（" + std::to_string(text.size()) +
                      " バイトあります）。");
  text = CutShiftJis(text, TriggerTextBytes);
  // Clearing the whole field supplies the final NUL: the text was cut to one byte less than the
  // field holds.
  std::memset(entry.Text, 0, sizeof entry.Text);
  std::memcpy(entry.Text, text.data(), text.size());
}

void ReadSpawner(TMissionScript& script, const std::string& section, TScriptKinds& kinds, TUnitEntry& entry) {
  bool headingGiven = script.HasKey(section, "EX_VAL1");
  if (!CompileUnitSection(script, section, kinds, entry)) {
    script.Report(section, "KIND", "出現させるユニットの KIND がありません。");
    return;
  }
  if (headingGiven)
    script.Report(section, "EX_VAL1", "出現するユニットは東（0度）向きで始まるので、EX_VAL1 は使われません。");
  const TKindInfo* kind = FindKind(entry.Kind);
  // The default follows the compiled unit: a wingman fighter gives 0, a P40 gives 1, an M4 or an
  // unknown kind gives 2. A wingman past the limit is a P40 by now and so gives 1.
  int32_t group = kind && kind->Class == TKindClass::Fighter ? (entry.Side == 0 ? 0 : 1) : 2;
  group = script.ReadInteger(section, "GROUP", group);
  if (group < 0 || group >= SpawnGroupCount)
    script.Report(section, "GROUP", "GROUP は 0（味方戦闘機）、1（敵戦闘機）、2（戦闘機以外）のどれかです。");
  // The unit's kind has to move to SpawnKind before Kind is overwritten. ExVal1 then drops the
  // heading read with the unit and holds the group.
  entry.SpawnKind = entry.Kind;
  entry.Kind = SpawnerKind;
  entry.ExVal1 = group;
  entry.SpawnLimit = script.ReadInteger(section, "LIMIT", DefaultSpawnLimit);
}

// The slot after the last used one.
int32_t FirstFreeSlot(const TMissionRecord& record) {
  // Searches from the top, so an empty slot between units is not reused: with slots 0, 1 and 3
  // filled the answer is 4. A filled last slot gives UnitSlotCount, which leaves no room.
  for (int32_t i = UnitSlotCount; i > 0; --i)
    if (record.Units[i - 1].Kind != 0) return i;
  return 0;
}

// TRIGGER0, TRIGGER1, ... and then SPAWNER0, SPAWNER1, ... each into the next
// free slot, while there is one.
void ReadTriggersAndSpawners(TMissionScript& script, TMissionRecord& record) {
  int32_t slot = FirstFreeSlot(record);
  auto nextSlot = [&](const std::string& section) -> TUnitEntry* {
    if (slot < UnitSlotCount) return &record.Units[slot++];
    script.Report(section, "", "ユニットの枠（" + std::to_string(UnitSlotCount) + "）が足りません。");
    script.SetIgnored(section);
    return nullptr;
  };

  int32_t triggers = 0;
  // The loop runs on after the slots are used up, so each section that found no room gets its own
  // remark.
  for (; script.HasSection("TRIGGER" + std::to_string(triggers)); ++triggers) {
    std::string section = "TRIGGER" + std::to_string(triggers);
    if (TUnitEntry* entry = nextSlot(section)) ReadTrigger(script, section, *entry);
  }
  ReportSkippedSections(script, "TRIGGER", triggers, UnitSlotCount);

  TScriptKinds spawnKinds;  // spawners count their wingmen apart from the units'
  int32_t spawners = 0;
  for (; script.HasSection("SPAWNER" + std::to_string(spawners)); ++spawners) {
    std::string section = "SPAWNER" + std::to_string(spawners);
    if (TUnitEntry* entry = nextSlot(section)) ReadSpawner(script, section, spawnKinds, *entry);
  }
  ReportSkippedSections(script, "SPAWNER", spawners, UnitSlotCount);
}

}  // namespace

void CompileMissionScript(TMissionScript& script, TMissionRecord& record) {
  const TFixedTexts& fixed = Fixed();
  ClearMission(record);
  if (!script.Found())
    script.Report("", "", "スクリプトを読みこめないので、既定値だけのミッションになります。");
  else if (!script.HasSection("GENERAL"))
    script.Report("GENERAL", "", "GENERAL セクションがないので、作戦名や弾数などは既定値になります。");

  const std::string general = "GENERAL";
  std::string name = script.ReadString(general, "MAPNAME", fixed.NoName);
  std::string desc[6];
  // The first key is DESC and the next is DESC2; there is no DESC1. All six lines go into the
  // briefing, empty ones as blank lines.
  for (int i = 0; i < 6; ++i) desc[i] = script.ReadString(general, i == 0 ? "DESC" : "DESC" + std::to_string(i + 1), "");
  std::string order = script.ReadString(general, "ORDER", fixed.NoInformation);
  std::string situation = script.ReadString(general, "SITUATION", fixed.NoInformation);
  std::string win = script.ReadString(general, "CONDITION_WIN", fixed.NothingToCondition);
  std::string defeat = script.ReadString(general, "CONDITION_DEFEAT", fixed.NothingToCondition);
  std::string remark = script.ReadString(general, "BY", fixed.NothingToRemark);

  std::string briefing = fixed.NameLabel + name + Crlf + Crlf;
  for (const std::string& line : desc) briefing += line + Crlf;
  briefing += Crlf + fixed.OrderLabel + order + Crlf + Crlf + fixed.SituationLabel + situation + Crlf + Crlf +
              fixed.WinLabel + win + Crlf + Crlf + fixed.DefeatLabel + defeat + Crlf + Crlf + fixed.RemarkLabel + remark;
  if (briefing.size() > MissionTextShifted)
    script.Report(general, "",
                  "ブリーフィングが " + std::to_string(briefing.size()) + " バイトあり、最初の " +
                      std::to_string(MissionTextShifted) + " バイトしか表示されません。");
  WriteMissionTextBytes(record.Briefing, briefing);
  WriteMissionTextBytes(record.MissionName, name);
  WriteMissionTextBytes(record.MissionMode, "SINGLEM");

  record.GoalWinDisabled = 0;
  int32_t defend = script.ReadInteger(general, "DEFEND_MODE", 0);
  record.DefendMode = static_cast<uint8_t>(defend & 0xFF);
  if (record.DefendMode > 1)
    script.Report(general, "DEFEND_MODE",
                  "値 " + std::to_string(defend) + " では防衛モードになりません（防衛モードは1です）。");

  // These serve as fallbacks: TAMA_KAZU=800 with TAMA_KAZU_GENJITSU=300 gives 800, 800 and 300
  // rounds.
  int32_t rounds = script.ReadInteger(general, "TAMA_KAZU", 1000);
  int32_t bombs = script.ReadInteger(general, "BOMB_KAZU", 10);
  int32_t rockets = script.ReadInteger(general, "ROCKET_KAZU", 10);
  // A difficulty without a key of its own takes the value of every difficulty.
  for (size_t d = 0; d < std::size(DifficultyKeySuffix); ++d) {
    record.GunRounds[d] = script.ReadInteger(general, std::string("TAMA_KAZU") + DifficultyKeySuffix[d], rounds);
    record.Bombs[d] = script.ReadInteger(general, std::string("BOMB_KAZU") + DifficultyKeySuffix[d], bombs);
    record.Rockets[d] = script.ReadInteger(general, std::string("ROCKET_KAZU") + DifficultyKeySuffix[d], rockets);
  }
  record.PlayerStartX = script.ReadInteger(general, "START_X", 0);
  record.PlayerStartY = script.ReadInteger(general, "START_Y", 8850);
  record.PlayerStartHeading = script.ReadInteger(general, "START_KAKU", 0);

  ReadTerrain(script, record);

  TScriptKinds kinds;
  int32_t count = 0;
  // The section number is the slot number. count ends as the number of the section that stopped
  // the list, or UnitSlotCount.
  while (count < UnitSlotCount && CompileUnitSection(script, "UNIT" + std::to_string(count), kinds, record.Units[count]))
    ++count;
  std::string last = "UNIT" + std::to_string(count);
  if (count < UnitSlotCount && script.HasSection(last)) {
    if (!script.HasKey(last, "KIND"))
      script.Report(last, "", "KIND がないので、ユニットの並びはここで終わります。");
    script.SetIgnored(last);
  }
  ReportSkippedSections(script, "UNIT", count, UnitSlotCount);

  int32_t enemyGoals = 0, ownGoals = 0;
  // Runs before the triggers and spawners are placed, so it counts placed units only. Empty slots
  // drop out because FindKind gives nullptr for 0.
  for (const TUnitEntry& unit : record.Units) {
    const TKindInfo* kind = FindKind(unit.Kind);
    if (!unit.GoalWin || !kind || (kind->Class != TKindClass::Fighter && kind->Class != TKindClass::NoFighter)) continue;
    ++(unit.Side != 0 ? enemyGoals : ownGoals);
  }
  if (enemyGoals == 0)
    script.Report(general, "", "GOAL_WIN=1 の敵ユニットがないので、ミッションは始まるとすぐ成功します。");
  if (record.DefendMode == 1 && ownGoals == 0)
    script.Report(general, "DEFEND_MODE",
                  "防衛モードなのに GOAL_WIN=1 の味方ユニットがないので、ミッションは始まるとすぐ失敗します。");

  ReadTriggersAndSpawners(script, record);
}

void CompileMissionScript(const std::string& scriptPath, TMissionRecord& record, TScriptDiagnostics* diagnostics) {
  TMissionScript script(scriptPath, diagnostics);
  CompileMissionScript(script, record);
  // Only after compiling is it known which keys were asked for; called earlier, this would report
  // them all.
  ReportUnreadKeys(script);
}

void ReportSkippedSections(TMissionScript& script, const std::string& prefix, int32_t count, int32_t limit) {
  std::string foldedPrefix = IniFoldName(prefix);
  for (const std::string& name : script.SectionNames()) {
    std::string folded = IniFoldName(name);
    if (folded.size() <= foldedPrefix.size() || folded.compare(0, foldedPrefix.size(), foldedPrefix) != 0) continue;
    std::string digits = folded.substr(foldedPrefix.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    if (script.WasRead(name)) continue;
    size_t first = digits.find_first_not_of('0');
    // 007 becomes 7 and 000 becomes 0. If that differs from the name's digits, the section was
    // never looked up, because the compiler asks for numbers without leading zeros.
    std::string number = first == std::string::npos ? "0" : digits.substr(first);
    if (number != digits) {
      script.Report(name, "",
                    "番号の前に0があるので、このセクションは読まれません（" + prefix + number + " と書きます）。");
      continue;
    }
    // Very long numbers would make stoll throw, so ten digits or more count as beyond any limit.
    int64_t n = number.size() > 9 ? INT64_MAX : std::stoll(number);
    // With UNIT0, UNIT1 and UNIT3 the count is 2, so UNIT3 is reported as lying behind a gap.
    if (n >= limit)
      script.Report(name, "",
                    prefix + " は " + prefix + "0 から " + prefix + std::to_string(limit - 1) +
                        " までなので、このセクションは読まれません。");
    else if (n >= count)
      script.Report(name, "",
                    "並びが " + prefix + std::to_string(count) +
                        " で途切れているので、このセクションは読まれません（番号は0から抜けなく付けます）。");
  }
}

void ReportUnreadKeys(TMissionScript& script) {
  std::set<std::pair<std::string, int>> once;  // a section's route messages are given once
  for (const TMissionScript::TUnreadKey& unread : script.UnreadKeys()) {
    // Handled first, because a duplicated section has an empty key, and front() below needs at
    // least one character.
    if (unread.Duplicate) {
      script.Report(unread.Section, unread.Key, unread.Line,
                    unread.Key.empty() ? "同じ名前のセクションが前にあるので、このセクションは読まれません。"
                                       : "同じキーが前にあるので、この行は読まれません。");
      continue;
    }
    if (unread.Key.front() == ';' || unread.Key.front() == '#') continue;  // a comment that holds '='
    int64_t routePoint = RouteKeyNumber(IniFoldName(unread.Key));
    if (routePoint > ScriptRoutePoints) {
      // The 1 here and the 2 below keep the two route messages apart, so SUBGOAL60, SUBGOAL60_X
      // and SUBGOAL61 give one message, while the section can still get the other kind.
      if (once.insert({IniFoldName(unread.Section), 1}).second)
        script.Report(unread.Section, unread.Key, unread.Line,
                      "経路は" + std::to_string(ScriptRoutePoints) + "地点までなので、これより後の地点は読まれません。");
    } else if (routePoint > 0) {
      if (once.insert({IniFoldName(unread.Section), 2}).second)
        script.Report(unread.Section, unread.Key, unread.Line,
                      "経路は動作0の地点で終わっているので、これより後の地点は読まれません。");
    } else {
      script.Report(unread.Section, unread.Key, unread.Line, "このキーは使われません。");
    }
  }
}

// raid.msr gives raid.mis; a path without an extension just gets .mis added.
std::string MissionPathForScript(const std::string& scriptPath) {
  std::string ext = Extension(scriptPath);
  return scriptPath.substr(0, scriptPath.size() - ext.size()) + ".mis";
}

bool OutputWouldReplaceScript(const std::string& scriptPath, const std::string& outputPath) {
  if (IniFoldName(Extension(scriptPath)) == ".MIS") return true;
  namespace fs = std::filesystem;
  std::error_code ec;
  // Finds the same file under two names, such as links. It needs both files to exist, and with ec
  // it reports failure instead of throwing, so the comparison of cleaned paths below covers an
  // output not yet written.
  if (fs::equivalent(scriptPath, outputPath, ec)) return true;
  fs::path a = fs::weakly_canonical(fs::absolute(scriptPath, ec), ec);
  fs::path b = fs::weakly_canonical(fs::absolute(outputPath, ec), ec);
  // An empty path means the conversion failed, and two failures must not count as a match.
  return !a.empty() && a == b;
}

}  // namespace sc
