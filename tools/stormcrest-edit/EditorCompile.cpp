/*
 * Compiles an open script by way of a temporary file, since the compiler takes a path, and works
 * out which section each unit slot came from. If the first attempt throws, it compiles once more
 * with the program folder pointed at a temporary one that holds a blank map, so the editor still
 * has a record to draw. The two lookups at the end lead from a diagnostic to its section and from
 * a section to its slot, using the names CompileDocument filled in.
 */
#include "EditorCompile.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "MissionEdits.h"
#include "mission/MissionCompiler.h"
#include "mission/MissionFiles.h"
#include "platform/IniUnit.h"
#include "platform/OS.h"

namespace sc::edit {

namespace {

namespace fs = std::filesystem;

// A file of the system's temporary folder, removed with the object.
class TTempFile {
 public:
  TTempFile(const std::string& suffix, const std::string& contents) {
    std::string pattern = (fs::temp_directory_path() / "stormcrest-edit-XXXXXX").string() + suffix;
    // mkstemps rewrites the XXXXXX in place, so pattern holds the real name afterwards; the length
    // tells it how much of the end to leave alone.
    int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0) throw std::runtime_error("一時ファイルを作れません: " + pattern);
    ::close(fd);
    path_ = pattern;
    if (!ReplaceFileContents(path_, contents.data(), contents.size()))
      throw std::runtime_error("一時ファイルに書き込めません: " + path_);
  }
  ~TTempFile() { ::unlink(path_.c_str()); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A program folder of its own holding only a blank default map, for drawing a
// script whose map cannot be read.
class TBlankMapFolder {
 public:
  TBlankMapFolder() : old_(ProgramFolder()) {
    char pattern[] = "/tmp/stormcrest-edit-map-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("一時フォルダを作れません");
    // The trailing slash is needed because file names are appended to the folder by plain
    // concatenation.
    folder_ = std::string(pattern) + "/";
    auto blank = NewMissionRecord();
    WriteMissionFile(*blank, folder_ + DefaultMapFile);
    SetProgramFolder(folder_);
  }
  ~TBlankMapFolder() {
    // The old folder is put back before the temporary one is deleted, so the program folder does
    // not name a missing directory.
    SetProgramFolder(old_);
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

 private:
  std::string old_, folder_;
};

bool HasCampaignSections(const TScriptDocument& doc) {
  return doc.HasSection(std::string(TriggerPrefix) + "0") || doc.HasSection(std::string(SpawnerPrefix) + "0");
}

// The game's one compiler, as stormcrest-msr runs it: triggers and spawners included.
void Compile(const std::string& script, TCompiledMission& out) {
  CompileMissionScript(script, *out.Record, &out.Diagnostics);
}

}  // namespace

TCompiledMission CompileDocument(const TScriptDocument& doc) {
  TCompiledMission out;
  out.Record = NewMissionRecord();
  TTempFile script(".msr", doc.Text());
  bool campaign = HasCampaignSections(doc);
  try {
    Compile(script.Path(), out);
  } catch (const std::exception& e) {
    out.Failure = e.what();
    // Set aside because the second run fills the same list; the author should see what was said
    // with the script's own map.
    TScriptDiagnostics firstTry = std::move(out.Diagnostics);
    try {
      TBlankMapFolder blank;
      out.Diagnostics.clear();
      Compile(script.Path(), out);
    } catch (const std::exception& again) {
      out.Failure += std::string("\n") + again.what();
    }
    out.Diagnostics = std::move(firstTry);
  }

  // Units fill the slots from 0; triggers, then spawners, follow the last used slot.
  int32_t units = NumberedCount(doc, UnitPrefix);
  // One past the last named unit slot. With UNIT0 and UNIT2 compiled and UNIT1 of an unknown kind,
  // slots 0 and 2 are named, next becomes 3, and TRIGGER0 gets slot 3.
  int32_t next = 0;
  for (int32_t i = 0; i < UnitSlotCount && i < units; ++i) {
    if (out.Record->Units[i].Kind != 0 && out.Record->Units[i].Kind != EventTriggerKind &&
        out.Record->Units[i].Kind != SpawnerKind)
      out.SlotSections[i] = std::string(UnitPrefix) + std::to_string(i);
  }
  for (int32_t i = UnitSlotCount; i > 0; --i)
    if (!out.SlotSections[i - 1].empty()) {
      next = i;
      break;
    }
  if (campaign) {
    for (const char* prefix : {TriggerPrefix, SpawnerPrefix})
      for (int32_t k = 0, n = NumberedCount(doc, prefix); k < n && next < UnitSlotCount; ++k)
        out.SlotSections[next++] = std::string(prefix) + std::to_string(k);
  }
  return out;
}

std::string DiagnosticSection(const TScriptDocument& doc, const TScriptDiagnostic& diagnostic) {
  if (!diagnostic.Section.empty()) return diagnostic.Section;
  if (diagnostic.Line > 0 && static_cast<size_t>(diagnostic.Line) <= doc.LineCount())
    return doc.SectionAt(static_cast<size_t>(diagnostic.Line) - 1);
  return {};
}

int32_t SlotOfSection(const TCompiledMission& compiled, const std::string& section) {
  // Both sides are folded, so the spelling of the section in the script does not matter.
  std::string folded = IniFoldName(section);
  for (int32_t i = 0; i < UnitSlotCount; ++i)
    if (!compiled.SlotSections[i].empty() && IniFoldName(compiled.SlotSections[i]) == folded) return i;
  return -1;
}

}  // namespace sc::edit
