#pragma once
// Game missions from their scripts: what the launcher's compiler makes of a
// script, and for campaign missions also the event triggers and unit spawners
// that no script key can set.
#include <string>

#include "mission/MissionCompiler.h"
#include "mission/MissionRecord.h"

namespace mkdata {

// Compiles the script with the game's compiler (maps come from the program
// folder). A campaign mission then gets the mode word "CAMPAIGN" and the
// sections TRIGGER0, TRIGGER1, ... and SPAWNER0, SPAWNER1, ... in the unit
// slots after its units; a single mission may not have such sections, since
// its script, shipped as a sample, must compile to the same mission in the
// launcher. Everything worth a word goes to diagnostics.
void BuildMission(const std::string& scriptPath, bool campaign, sc::TMissionRecord& record,
                  sc::TScriptDiagnostics& diagnostics);

}  // namespace mkdata
