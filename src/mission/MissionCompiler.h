#pragma once
// The mission script compiler: a settings-format script (.msr) into a mission
// record. Scripts are Shift-JIS, or UTF-8 (recognised by a byte-order mark,
// or by being valid UTF-8 with non-ASCII bytes), whose texts are turned into
// Shift-JIS as they are read.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "mission/KindCatalogue.h"
#include "mission/MissionRecord.h"

namespace sc {

// A script that is not text in either of its encodings (UTF-16, binary
// bytes, bytes that are neither UTF-8 nor Shift-JIS). what() names the file
// and the line and says what to do (UTF-8). Nothing is compiled from it.
class EMissionScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Something in a script that the author should know about: a section and key
// (either may be empty), the line they are on (0 when none) and the message
// (UTF-8). Nothing here stops a mission from being compiled.
struct TScriptDiagnostic {
  std::string Section;
  std::string Key;
  int32_t Line = 0;
  std::string Message;
};
using TScriptDiagnostics = std::vector<TScriptDiagnostic>;

// A script opened for reading. Every value is read with the settings helpers;
// the object remembers which keys were asked for, so that keys which nothing
// reads can be reported.
class TMissionScript {
 public:
  // A bare file name means a file in the program folder, as for every
  // settings file. Diagnostics go to the sink when there is one. Raises
  // EMissionScriptError for a file that is not a script's text.
  TMissionScript(const std::string& path, TScriptDiagnostics* diagnostics);
  ~TMissionScript();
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

  void Index(const std::string& text);
  TSection* Find(const std::string& section);
  const TSection* Find(const std::string& section) const;
  void MarkRead(const std::string& section, const std::string& key);
  void ConvertFromUtf8(const std::string& text);

  std::string path_;
  std::string readPath_;  // the script itself, or its Shift-JIS copy
  std::string tempPath_;  // the copy, removed with the object
  bool found_ = false;
  bool utf8_ = false;
  TScriptDiagnostics* diagnostics_;
  std::vector<TSection> sections_;
  std::map<std::string, size_t> sectionIndex_;  // folded name -> sections_
  std::vector<TDuplicate> duplicates_;
};

// The map every script falls back to, in the program folder.
inline constexpr char DefaultMapFile[] = "allare.map";

// Compiles a script into the record: cleared first, texts, loadout and start
// from GENERAL, terrain from the map file named by MAPFILE in the program
// folder, units from UNIT0, UNIT1, ... A map file that cannot be read raises
// EMissionFileError (MissionFiles.h) naming its path.
void CompileMissionScript(const std::string& scriptPath, TMissionRecord& record,
                          TScriptDiagnostics* diagnostics = nullptr);

// The same on a script already open. Keys left unread are not reported, so
// that a caller may read sections of its own first and then report them with
// ReportUnreadKeys.
void CompileMissionScript(TMissionScript& script, TMissionRecord& record);

// One unit section into an entry, exactly as the compiler reads UNITn: kind and
// side (the side rules applied through kinds), goal flag, engage flags, route,
// start and heading. False, with the entry untouched, when KIND is "NONE" or
// missing, which ends a list of units.
bool CompileUnitSection(TMissionScript& script, const std::string& section, TScriptKinds& kinds, TUnitEntry& entry);

// Reports the sections PREFIX + n that will not be read when the sections
// PREFIX0 .. PREFIX(count - 1) are: later numbers, numbers written with leading
// zeros, and numbers from limit on.
void ReportSkippedSections(TMissionScript& script, const std::string& prefix, int32_t count, int32_t limit);

// Reports every key of a read section that nothing asked for.
void ReportUnreadKeys(TMissionScript& script);

// The mission file written for a script: its extension replaced by ".mis",
// or ".mis" appended when it has none.
std::string MissionPathForScript(const std::string& scriptPath);

// True when writing the output would destroy the chosen file: it is itself a
// mission file (".mis" in any case), or the output names the same file.
bool OutputWouldReplaceScript(const std::string& scriptPath, const std::string& outputPath);

}  // namespace sc
