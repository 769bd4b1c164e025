/*
 * Carries out the editor's changes on the mission script by setting, renaming and removing its
 * keys and sections. Two numberings have to stay unbroken: UNITn, TRIGGERn and SPAWNERn sections
 * count from 0, while a route's SUBGOALk keys count from 1 and callers pass a zero-based index.
 * Inserting or removing therefore shifts the later numbers too. Edits made of several document
 * calls are held in a TGroup, so that they undo together.
 */
#include "MissionEdits.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/IniUnit.h"

namespace sc::edit {

namespace {

// k of SUBGOALk, SUBGOALk_X or SUBGOALk_Y, and the suffix; 0 for other keys.
int32_t RouteNumber(const std::string& key, std::string& suffix) {
  // "SUBGOAL12_X" gives 12 with the suffix "_X". Numbers with a leading zero are refused, which
  // leaves 0 free to mean no route key, and the limit of four digits keeps stoi within range.
  std::string folded = IniFoldName(key);
  const std::string prefix = "SUBGOAL";
  if (!folded.starts_with(prefix)) return 0;
  std::string rest = folded.substr(prefix.size());
  suffix.clear();
  if (rest.ends_with("_X") || rest.ends_with("_Y")) {
    suffix = rest.substr(rest.size() - 2);
    rest.resize(rest.size() - 2);
  }
  if (rest.empty() || rest.size() > 4 || rest[0] == '0' ||
      !std::all_of(rest.begin(), rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return 0;
  return std::stoi(rest);
}

struct TRouteKeyName {
  std::string Key, Suffix;
  int32_t Number;
};

std::vector<TRouteKeyName> RouteKeys(const TScriptDocument& doc, const std::string& section) {
  std::vector<TRouteKeyName> keys;
  for (const std::string& key : doc.Keys(section)) {
    std::string suffix;
    if (int32_t k = RouteNumber(key, suffix)) keys.push_back({key, suffix, k});
  }
  return keys;
}

// Renumbers the route keys numbered from `from` on by delta, in an order
// that never gives two keys the same name.
void Renumber(TScriptDocument& doc, const std::string& section, int32_t from, int32_t delta) {
  // The list is a copy taken before any renaming, so the loop does not walk keys that change under
  // it. Moving 2 and 3 up renames 3 to 4 first, then 2 to 3; moving down starts with the lowest,
  // whose target number must already be free.
  std::vector<TRouteKeyName> keys = RouteKeys(doc, section);
  std::stable_sort(keys.begin(), keys.end(), [&](const TRouteKeyName& a, const TRouteKeyName& b) {
    return delta > 0 ? a.Number > b.Number : a.Number < b.Number;
  });
  for (const TRouteKeyName& k : keys)
    if (k.Number >= from) doc.RenameKey(section, k.Key, RouteKey(k.Number + delta, k.Suffix.c_str()));
}

// RAII group: one undo step.
struct TGroup {
  explicit TGroup(TScriptDocument& d) : doc(d) { doc.BeginGroup(); }
  // Closes the group on each way out of the scope, early returns and exceptions included.
  ~TGroup() { doc.EndGroup(); }
  TScriptDocument& doc;
};

std::string Numbered(const std::string& prefix, int32_t n) { return prefix + std::to_string(n); }

// The section a new numbered one goes after: the last of its kind, else the
// last of the kinds before it.
std::string PlaceAfter(const TScriptDocument& doc, const std::vector<const char*>& prefixes) {
  // Prefixes are tried in the order given. With units 0 to 3 and no trigger, a new trigger goes
  // after UNIT3.
  for (const char* prefix : prefixes)
    if (int32_t n = NumberedCount(doc, prefix)) return Numbered(prefix, n - 1);
  return doc.HasSection(GeneralSection) ? GeneralSection : "";
}

}  // namespace

std::string RouteKey(int32_t k, const char* suffix) { return "SUBGOAL" + std::to_string(k) + suffix; }

// Counting stops at the first gap: sections 0, 1 and 3 give 2, so the next section added takes the
// free number 2.
int32_t NumberedCount(const TScriptDocument& doc, const std::string& prefix) {
  int32_t n = 0;
  while (doc.HasSection(Numbered(prefix, n))) ++n;
  return n;
}

// Returns an empty string for GENERAL and other names that are not a known prefix with one to four
// digits. The number is written just on success, and may be left out by passing nullptr.
std::string SectionPrefix(const std::string& section, int32_t* number) {
  std::string folded = IniFoldName(section);
  for (const char* prefix : {UnitPrefix, TriggerPrefix, SpawnerPrefix}) {
    std::string p = prefix;
    if (!folded.starts_with(p) || folded.size() == p.size()) continue;
    std::string digits = folded.substr(p.size());
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
        digits.size() > 4)
      continue;
    if (number) *number = std::stoi(digits);
    return p;
  }
  return {};
}

void MoveThing(TScriptDocument& doc, const std::string& section, int32_t x, int32_t y) {
  TGroup group(doc);
  doc.SetValue(section, "START_X", std::to_string(x));
  doc.SetValue(section, "START_Y", std::to_string(y), "START_X");
}

void SetHeading(TScriptDocument& doc, const std::string& section, int32_t degrees) {
  bool general = IniFoldName(section) == GeneralSection;
  // The player's start and the numbered sections keep their heading under different keys. The
  // degrees are stored as given, without bringing them into one turn.
  doc.SetValue(section, general ? "START_KAKU" : "EX_VAL1", std::to_string(degrees), "START_Y");
}

void MoveRoutePoint(TScriptDocument& doc, const std::string& section, int32_t index, int32_t x, int32_t y) {
  TGroup group(doc);
  int32_t k = index + 1;
  doc.SetValue(section, RouteKey(k, "_X"), std::to_string(x), RouteKey(k));
  doc.SetValue(section, RouteKey(k, "_Y"), std::to_string(y), RouteKey(k, "_X"));
}

void InsertRoutePoint(TScriptDocument& doc, const std::string& section, int32_t index, int32_t action, int32_t x,
                      int32_t y) {
  TGroup group(doc);
  int32_t k = index + 1;
  // Must come before the new keys are written, or they would overwrite the point now holding
  // number k. Inserting at index 1 of three points turns 2 and 3 into 3 and 4, then writes
  // SUBGOAL2.
  Renumber(doc, section, k, +1);
  // After the point before it, or before the first point, or at the section's end.
  std::string after;
  std::vector<TRouteKeyName> keys = RouteKeys(doc, section);
  // The last match in document order wins, so the new point follows the whole of the previous one,
  // coordinates included.
  for (const TRouteKeyName& key : keys)
    if (key.Number == k - 1) after = key.Key;
  if (after.empty() && !keys.empty()) {
    std::vector<std::string> all = doc.Keys(section);
    auto first = std::find(all.begin(), all.end(), keys.front().Key);
    if (first != all.begin()) after = *(first - 1);
  }
  doc.SetValue(section, RouteKey(k), std::to_string(action), after);
  doc.SetValue(section, RouteKey(k, "_X"), std::to_string(x), RouteKey(k));
  doc.SetValue(section, RouteKey(k, "_Y"), std::to_string(y), RouteKey(k, "_X"));
}

void RemoveRoutePoint(TScriptDocument& doc, const std::string& section, int32_t index) {
  TGroup group(doc);
  int32_t k = index + 1;
  // Removal comes first to free number k for the next point. Taking out index 1 of three leaves 1
  // and 3, and 3 then becomes 2.
  for (const char* suffix : {"", "_X", "_Y"}) doc.RemoveKey(section, RouteKey(k, suffix));
  Renumber(doc, section, k + 1, -1);
}

std::string AddUnit(TScriptDocument& doc, const std::string& keyword, int32_t x, int32_t y, int32_t heading) {
  std::string section = Numbered(UnitPrefix, NumberedCount(doc, UnitPrefix));
  std::vector<std::pair<std::string, std::string>> keys = {
      {"KIND", keyword}, {"START_X", std::to_string(x)}, {"START_Y", std::to_string(y)}};
  // A heading of 0 is left out, so the new section has no EX_VAL1 key.
  if (heading != 0) keys.emplace_back("EX_VAL1", std::to_string(heading));
  doc.InsertSection(section, keys, PlaceAfter(doc, {UnitPrefix}));
  return section;
}

std::string AddTrigger(TScriptDocument& doc, int32_t x, int32_t y, int32_t width, int32_t height,
                       const std::string& text) {
  std::string section = Numbered(TriggerPrefix, NumberedCount(doc, TriggerPrefix));
  doc.InsertSection(section,
                    {{"START_X", std::to_string(x)},
                     {"START_Y", std::to_string(y)},
                     {"WIDTH", std::to_string(width)},
                     {"HEIGHT", std::to_string(height)},
                     {"TEXT", text}},
                    PlaceAfter(doc, {TriggerPrefix, UnitPrefix}));
  return section;
}

void RemoveNumbered(TScriptDocument& doc, const std::string& section) {
  int32_t n = 0;
  std::string prefix = SectionPrefix(section, &n);
  if (prefix.empty()) return;
  TGroup group(doc);
  // Counted before the removal, since afterwards the count would stop at the gap. Removing UNIT1
  // of four sections renames UNIT2 to UNIT1, then UNIT3 to UNIT2; going upwards, each target name
  // has just been freed.
  int32_t count = NumberedCount(doc, prefix);
  doc.RemoveSection(section);
  for (int32_t j = n + 1; j < count; ++j) doc.RenameSection(Numbered(prefix, j), Numbered(prefix, j - 1));
}

}  // namespace sc::edit
