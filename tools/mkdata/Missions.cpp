#include "Missions.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "mission/KindCatalogue.h"

namespace mkdata {

namespace {

using sc::TMissionScript;
using sc::TUnitEntry;

constexpr size_t TriggerTextBytes = sizeof(TUnitEntry::Text) - 1;  // and its NUL
constexpr int32_t DefaultSpawnLimit = 5;
constexpr int32_t SpawnGroupCount = 3;  // own fighters, enemy fighters, non-fighter units

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// At most max bytes, not ending in half a character.
std::string CutShiftJis(const std::string& text, size_t max) {
  size_t end = 0;
  while (end < text.size()) {
    size_t next = end + (IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1);
    if (next > max) break;
    end = next;
  }
  return text.substr(0, end);
}

bool StartsWithFolded(const std::string& name, const std::string& prefix) {
  if (name.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
  return true;
}

int32_t RequiredInteger(TMissionScript& script, const std::string& section, const std::string& key) {
  if (!script.HasKey(section, key)) script.Report(section, key, key + " がありません。");
  return script.ReadInteger(section, key, 0);
}

void ReadTrigger(TMissionScript& script, const std::string& section, TUnitEntry& entry) {
  entry.Kind = sc::EventTriggerKind;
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
  std::memset(entry.Text, 0, sizeof entry.Text);
  std::memcpy(entry.Text, text.data(), text.size());
}

void ReadSpawner(TMissionScript& script, const std::string& section, sc::TScriptKinds& kinds, TUnitEntry& entry) {
  bool headingGiven = script.HasKey(section, "EX_VAL1");
  if (!sc::CompileUnitSection(script, section, kinds, entry)) {
    script.Report(section, "KIND", "出現させるユニットの KIND がありません。");
    return;
  }
  if (headingGiven)
    script.Report(section, "EX_VAL1", "出現するユニットは東（0度）向きで始まるので、EX_VAL1 は使われません。");
  const sc::TKindInfo* kind = sc::FindKind(entry.Kind);
  int32_t group = kind && kind->Class == sc::TKindClass::Fighter ? (entry.Side == 0 ? 0 : 1) : 2;
  group = script.ReadInteger(section, "GROUP", group);
  if (group < 0 || group >= SpawnGroupCount)
    script.Report(section, "GROUP",
                  "GROUP は 0（味方戦闘機）、1（敵戦闘機）、2（戦闘機以外）のどれかです。");
  entry.SpawnKind = entry.Kind;
  entry.Kind = sc::SpawnerKind;
  entry.ExVal1 = group;
  entry.SpawnLimit = script.ReadInteger(section, "LIMIT", DefaultSpawnLimit);
}

// The slot after the last used one.
int32_t FirstFreeSlot(const sc::TMissionRecord& record) {
  for (int32_t i = sc::UnitSlotCount; i > 0; --i)
    if (record.Units[i - 1].Kind != 0) return i;
  return 0;
}

}  // namespace

void BuildMission(const std::string& scriptPath, bool campaign, sc::TMissionRecord& record,
                  sc::TScriptDiagnostics& diagnostics) {
  TMissionScript script(scriptPath, &diagnostics);
  sc::CompileMissionScript(script, record);

  if (!campaign) {
    for (const std::string& name : script.SectionNames())
      if (StartsWithFolded(name, "TRIGGER") || StartsWithFolded(name, "SPAWNER"))
        script.Report(name, "",
                      "トリガーと出現地点はキャンペーン（1.msr〜7.msr）だけのものです。"
                      "見本として配るスクリプトはランチャーでも同じミッションにならなければなりません。");
    sc::ReportUnreadKeys(script);
    return;
  }

  sc::WriteMissionTextBytes(record.MissionMode, "CAMPAIGN");
  int32_t slot = FirstFreeSlot(record);
  auto nextSlot = [&](const std::string& section) -> TUnitEntry* {
    if (slot < sc::UnitSlotCount) return &record.Units[slot++];
    script.Report(section, "", "ユニットの枠（256）が足りません。");
    script.SetIgnored(section);
    return nullptr;
  };

  int32_t triggers = 0;
  for (; script.HasSection("TRIGGER" + std::to_string(triggers)); ++triggers) {
    std::string section = "TRIGGER" + std::to_string(triggers);
    if (TUnitEntry* entry = nextSlot(section)) ReadTrigger(script, section, *entry);
  }
  sc::ReportSkippedSections(script, "TRIGGER", triggers, sc::UnitSlotCount);

  sc::TScriptKinds spawnKinds;
  int32_t spawners = 0;
  for (; script.HasSection("SPAWNER" + std::to_string(spawners)); ++spawners) {
    std::string section = "SPAWNER" + std::to_string(spawners);
    if (TUnitEntry* entry = nextSlot(section)) ReadSpawner(script, section, spawnKinds, *entry);
  }
  sc::ReportSkippedSections(script, "SPAWNER", spawners, sc::UnitSlotCount);

  sc::ReportUnreadKeys(script);
}

}  // namespace mkdata
