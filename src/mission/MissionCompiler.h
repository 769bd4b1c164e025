#pragma once
// The mission script compiler: a settings-format script (.msr) into a mission
// record. The script is read by TMissionScript (ScriptReader.h), whose texts
// are Shift-JIS whatever the script's encoding.
#include <cstdint>
#include <string>

#include "mission/KindCatalogue.h"
#include "mission/MissionRecord.h"
#include "mission/ScriptDiagnostics.h"
#include "mission/ScriptReader.h"

namespace sc {

// The map every script falls back to, in the program folder.
inline constexpr char DefaultMapFile[] = "allare.map";

// Compiles a script into the record: cleared first, texts, loadout and start
// from GENERAL, terrain from the map file named by MAPFILE in the program
// folder, units from UNIT0, UNIT1, ..., then event triggers from TRIGGER0,
// TRIGGER1, ... and unit spawners from SPAWNER0, SPAWNER1, ... in the slots
// after the last unit. A map file that cannot be read raises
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
