#pragma once
// Campaign progress: the marker that unlocks each campaign mission, kept in
// section "Campaign" of the settings file under the mission's number.
namespace sc {

// Missions in the campaign, 1.cap to 7.cap.
inline constexpr int CampaignLength = 7;

// The marker text of missions 1..CampaignLength ("0" for mission 1, the value of a missing
// key); nullptr for any other number.
const char* CampaignMarker(int mission);
// Mission n is open when key n holds exactly its marker.
bool CampaignMissionUnlocked(int mission);

}  // namespace sc
