#pragma once
// A mission script read once into memory: its sections and keys found by the
// settings-file rules (IniUnit.h), so that every value reads as the settings
// helpers would read it from the file.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "mission/ScriptDiagnostics.h"
#include "mission/ScriptText.h"

namespace sc {

// A script opened for reading. The object remembers which keys were asked
// for, so that keys which nothing reads can be reported.
class TMissionScript {
 public:
  // A bare file name means a file in the program folder, as for every
  // settings file. Diagnostics go to the sink when there is one. Raises
  // EMissionScriptError for a file that is not a script's text.
  TMissionScript(const std::string& path, TScriptDiagnostics* diagnostics);
  TMissionScript(const TMissionScript&) = delete;
  TMissionScript& operator=(const TMissionScript&) = delete;

  const std::string& Path() const { return path_; }
  bool Found() const { return found_; }  // the file could be read
  bool IsUtf8() const { return utf8_; }

  // Texts come back as Shift-JIS bytes whatever the script's encoding.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def);
  // A value that is no integer gives def, and a diagnostic.
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def);
  bool ReadBool(const std::string& section, const std::string& key, bool def);

  // What the file holds, found the way the settings helpers find it (names
  // without regard to case, the first occurrence counts).
  bool HasSection(const std::string& section) const;
  bool HasKey(const std::string& section, const std::string& key) const;
  int32_t LineOf(const std::string& section, const std::string& key) const;  // 0 when absent
  // Names of the sections as written, first occurrences, in file order.
  std::vector<std::string> SectionNames() const;
  // Some key of the section has been asked for.
  bool WasRead(const std::string& section) const;

  // A section whose keys are not to be reported as unread.
  void SetIgnored(const std::string& section);

  struct TUnreadKey {
    std::string Section, Key;  // as written in the file; Key is empty for a section header
    int32_t Line;
    bool Duplicate;  // a later occurrence of a key or section, which the helpers never see
  };
  // In the sections that were read: the keys that nothing asked for, and the
  // repeated keys and sections, in file order.
  std::vector<TUnreadKey> UnreadKeys() const;

  void Report(const std::string& section, const std::string& key, const std::string& message);
  void Report(const std::string& section, const std::string& key, int32_t line, const std::string& message);

 private:
  struct TKey {
    std::string Name;
    int32_t Line;
    std::string_view Value;  // trimmed, within text_
    bool Read = false;
  };
  struct TSection {
    std::string Name;
    int32_t Line;
    bool Read = false;
    bool Ignored = false;
    std::vector<TKey> Keys;
    std::map<std::string, size_t> KeyIndex;  // folded name -> Keys
  };
  struct TDuplicate {
    size_t Section;  // the first occurrence, in sections_
    std::string Name;
    int32_t Line;
    bool IsSection;
  };

  void Index();
  TSection* Find(const std::string& section);
  const TSection* Find(const std::string& section) const;
  const TKey* FindKey(const std::string& section, const std::string& key) const;
  // The key, marked as read with its section; null when absent.
  const TKey* Use(const std::string& section, const std::string& key);

  std::string path_;
  bool found_ = false;
  bool utf8_ = false;
  TScriptDiagnostics* diagnostics_;
  std::string text_;  // Shift-JIS; the keys' values point into it
  std::vector<TSection> sections_;
  std::map<std::string, size_t> sectionIndex_;  // folded name -> sections_
  std::vector<TDuplicate> duplicates_;
};

}  // namespace sc
