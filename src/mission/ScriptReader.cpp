/*
 * Holds a script as one Shift-JIS text and answers lookups from an index built once, when the
 * object is made. The constructor reads the file, has ScriptTextOf convert it and then calls
 * Index, which records sections, keys and repeats. ReadString, ReadInteger and ReadBool go through
 * Use, which marks what was asked for, while the const queries leave no mark. UnreadKeys works
 * from those marks, so its answer is complete only after the script's values have been read.
 */
#include "mission/ScriptReader.h"

#include <algorithm>
#include <cstdint>

#include "platform/IniUnit.h"
#include "platform/OS.h"

namespace sc {

TMissionScript::TMissionScript(const std::string& path, TScriptDiagnostics* diagnostics)
    : path_(path), diagnostics_(diagnostics) {
  std::string bytes;
  found_ = ReadRegularFile(ResolveIniPath(path), bytes);
  TScriptText script = ScriptTextOf(path, bytes, diagnostics);
  utf8_ = script.Utf8;
  // The text must be in its final place before Index runs, because each key's value is a view into
  // text_. Changing text_ afterwards would leave those views dangling.
  text_ = std::move(script.Text);
  Index();
}

// One walk over the lines, by the same rules as the settings helpers' own
// search: keys belong to the first section of a name, up to the next section
// line, and the first occurrence of a key counts.
void TMissionScript::Index() {
  constexpr size_t none = SIZE_MAX;
  // Key lines before the first section or under a repeated one find no current section and are
  // passed over.
  size_t current = none;
  int32_t lineNumber = 0;
  for (size_t pos = 0; pos < text_.size();) {
    // Blank lines and lines that are neither section nor key are counted too, so the numbers match
    // what an editor shows.
    ++lineNumber;
    size_t nl = text_.find('\n', pos);
    size_t end = nl == std::string::npos ? text_.size() : nl;
    std::string_view line(text_.data() + pos, end - pos);
    pos = nl == std::string::npos ? text_.size() : nl + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string_view name, key, value;
    if (IniSectionLine(line, name)) {
      std::string folded = IniFoldName(name);
      auto found = sectionIndex_.find(folded);
      if (found != sectionIndex_.end()) {
        // The helpers only ever see the first section of a name.
        duplicates_.push_back({found->second, std::string(name), lineNumber, true});
        current = none;
        continue;
      }
      // A section is remembered by its position, not its address, because sections_ may reallocate
      // as it grows.
      current = sections_.size();
      sectionIndex_.emplace(std::move(folded), current);
      TSection section;
      section.Name = name;
      section.Line = lineNumber;
      sections_.push_back(std::move(section));
      continue;
    }
    if (current == none || !IniKeyLine(line, key, value) || key.empty()) continue;
    TSection& section = sections_[current];
    std::string folded = IniFoldName(key);
    if (section.KeyIndex.count(folded)) {
      // The repeat is noted under the section's first occurrence and its value is dropped, so the
      // earlier value stays in force.
      duplicates_.push_back({current, std::string(key), lineNumber, false});
      continue;
    }
    section.KeyIndex.emplace(std::move(folded), section.Keys.size());
    section.Keys.push_back({std::string(key), lineNumber, value});
  }
}

TMissionScript::TSection* TMissionScript::Find(const std::string& section) {
  auto found = sectionIndex_.find(IniFoldName(section));
  return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

const TMissionScript::TSection* TMissionScript::Find(const std::string& section) const {
  auto found = sectionIndex_.find(IniFoldName(section));
  return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

const TMissionScript::TKey* TMissionScript::FindKey(const std::string& section, const std::string& key) const {
  const TSection* s = Find(section);
  if (!s) return nullptr;
  auto k = s->KeyIndex.find(IniFoldName(IniTrim(key)));
  return k == s->KeyIndex.end() ? nullptr : &s->Keys[k->second];
}

// The section is marked even when the key is absent: asking for a missing key is enough to make
// UnreadKeys report the section's other keys. FindKey does the same lookup without marking
// anything.
const TMissionScript::TKey* TMissionScript::Use(const std::string& section, const std::string& key) {
  TSection* s = Find(section);
  if (!s) return nullptr;
  s->Read = true;
  auto k = s->KeyIndex.find(IniFoldName(IniTrim(key)));
  if (k == s->KeyIndex.end()) return nullptr;
  s->Keys[k->second].Read = true;
  return &s->Keys[k->second];
}

std::string TMissionScript::ReadString(const std::string& section, const std::string& key, const std::string& def) {
  const TKey* k = Use(section, key);
  return std::string(k ? IniValueText(k->Value) : std::string_view(def).substr(0, IniMaxValueBytes));
}

// An absent key gives def silently. Only a key that is present with an empty or non-integer value
// adds a diagnostic, placed on that key's line.
int32_t TMissionScript::ReadInteger(const std::string& section, const std::string& key, int32_t def) {
  const TKey* k = Use(section, key);
  if (!k) return def;
  std::string_view text = IniValueText(k->Value);
  int32_t value;
  if (IniParseInteger(text, value)) return value;
  Report(section, key,
         (text.empty() ? std::string("値がない") : QuoteScriptText(text) + "は整数ではない") + "ので、既定値 " +
             std::to_string(def) + " を使います。");
  return def;
}

// Any integer but 0 counts as true, so 2 and -1 do too. A value that is no integer gives def, and
// ReadInteger's diagnostic then shows the default as 1 or 0.
bool TMissionScript::ReadBool(const std::string& section, const std::string& key, bool def) {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TMissionScript::HasSection(const std::string& section) const { return Find(section) != nullptr; }

bool TMissionScript::HasKey(const std::string& section, const std::string& key) const {
  return FindKey(section, key) != nullptr;
}

// An empty key asks for the line of the section header itself.
int32_t TMissionScript::LineOf(const std::string& section, const std::string& key) const {
  const TSection* s = Find(section);
  if (!s) return 0;
  if (key.empty()) return s->Line;
  const TKey* k = FindKey(section, key);
  return k ? k->Line : 0;
}

bool TMissionScript::WasRead(const std::string& section) const {
  const TSection* s = Find(section);
  return s && s->Read;
}

std::vector<std::string> TMissionScript::SectionNames() const {
  std::vector<std::string> names;
  for (const TSection& s : sections_) names.push_back(s.Name);
  return names;
}

void TMissionScript::SetIgnored(const std::string& section) {
  if (TSection* s = Find(section)) s->Ignored = true;
}

std::vector<TMissionScript::TUnreadKey> TMissionScript::UnreadKeys() const {
  std::vector<TUnreadKey> unread;
  // A section nobody read is left out entirely, its repeats included; SectionNames and WasRead let
  // a caller find those.
  auto reported = [&](const TSection& s) { return s.Read && !s.Ignored; };
  for (const TSection& s : sections_) {
    if (!reported(s)) continue;
    for (const TKey& k : s.Keys)
      if (!k.Read) unread.push_back({s.Name, k.Name, k.Line, false});
  }
  // A repeated section is listed under the first occurrence's spelling with an empty key, but with
  // the line of the repeat.
  for (const TDuplicate& d : duplicates_) {
    const TSection& s = sections_[d.Section];
    if (reported(s)) unread.push_back({s.Name, d.IsSection ? std::string() : d.Name, d.Line, true});
  }
  std::stable_sort(unread.begin(), unread.end(), [](const TUnreadKey& a, const TUnreadKey& b) { return a.Line < b.Line; });
  return unread;
}

void TMissionScript::Report(const std::string& section, const std::string& key, const std::string& message) {
  Report(section, key, LineOf(section, key), message);
}

void TMissionScript::Report(const std::string& section, const std::string& key, int32_t line,
                            const std::string& message) {
  if (diagnostics_) diagnostics_->push_back({section, key, line, message});
}

}  // namespace sc
