#include "shell/CampaignProgress.h"

#include <string>

#include "platform/IniUnit.h"

namespace sc {

namespace {
// Mission 1 opens with a missing key; the others with five digits of their own,
// one table for writing and checking.
const char* const kMarkers[CampaignLength] = {"0", "27183", "31416", "14142", "17320", "22360", "16180"};
}  // namespace

const char* CampaignMarker(int mission) { return mission >= 1 && mission <= CampaignLength ? kMarkers[mission - 1] : nullptr; }

bool CampaignMissionUnlocked(int mission) {
  const char* marker = CampaignMarker(mission);
  return marker && IniReadString(SettingsFileName, "Campaign", std::to_string(mission), "0") == marker;
}

}  // namespace sc
