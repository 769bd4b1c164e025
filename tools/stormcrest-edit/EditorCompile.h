#pragma once
// The script as the game compiles it: the record the map is drawn from and
// the test flight flies, and the diagnostics stormcrest-msr --check gives.
#include <array>
#include <memory>
#include <string>

#include "ScriptDocument.h"
#include "mission/MissionCompiler.h"
#include "mission/MissionRecord.h"

namespace sc::edit {

struct TCompiledMission {
  std::unique_ptr<TMissionRecord> Record;
  // The compiler's own, as stormcrest-msr --check prints them, then what the
  // campaign's reader says about the TRIGGERn and SPAWNERn sections.
  TScriptDiagnostics Diagnostics;
  // Why the script could not be compiled as it stands (a map that cannot be
  // read); the record then holds the script's units over empty terrain.
  std::string Failure;
  // The section each unit slot came from ("" for an empty slot).
  std::array<std::string, UnitSlotCount> SlotSections;
};

// Compiles the document's text with the game's compiler; triggers and
// spawners are read as the campaign missions are, and the mission stays a
// single mission (mode word "SINGLEM"). Maps come from the program folder.
TCompiledMission CompileDocument(const TScriptDocument& doc);

// The section a diagnostic is about: its own, or the one its line lies in.
std::string DiagnosticSection(const TScriptDocument& doc, const TScriptDiagnostic& diagnostic);

// The slot a section was compiled into, -1 when none.
int32_t SlotOfSection(const TCompiledMission& compiled, const std::string& section);

}  // namespace sc::edit
