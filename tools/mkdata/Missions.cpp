/*
 * Compiles a script into the caller's record, then overwrites the mode word if the mission is
 * campaign.
 */
#include "Missions.h"

namespace mkdata {

void BuildMission(const std::string& scriptPath, bool campaign, sc::TMissionRecord& record,
                  sc::TScriptDiagnostics& diagnostics) {
  sc::CompileMissionScript(scriptPath, record, &diagnostics);
  if (campaign) sc::WriteMissionTextBytes(record.MissionMode, "CAMPAIGN");
}

}  // namespace mkdata
