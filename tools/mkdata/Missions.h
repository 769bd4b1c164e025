#pragma once
// Game missions from their scripts: what the launcher's compiler makes of a
// script, with the mode word of a campaign mission.
#include <string>

#include "mission/MissionCompiler.h"
#include "mission/MissionRecord.h"

namespace mkdata {

// Compiles the script with the game's compiler (maps come from the program
// folder); a campaign mission then gets the mode word "CAMPAIGN". Everything
// worth a word goes to diagnostics.
void BuildMission(const std::string& scriptPath, bool campaign, sc::TMissionRecord& record,
                  sc::TScriptDiagnostics& diagnostics);

}  // namespace mkdata
