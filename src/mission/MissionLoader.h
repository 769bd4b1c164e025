#pragma once
// Turns a mission record into a running world: the terrain and one sprite per
// used unit slot, and the texts and start values the game shows and flies with.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "mission/MissionRecord.h"
#include "world/WorldContext.h"

namespace sc {

class TSpriteEngine;

// A mission whose mode word does not fit the list it was started from.
class EMissionModeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The list a mission was chosen from; the built-in missions fit any.
enum class TMissionList : uint8_t { Unlisted, Campaign, Single };

// What the game takes from a loaded mission.
struct TMissionStart {
  std::string BriefingText;  // UTF-8
  std::string MissionName;
  int32_t PlayerStartX = 0, PlayerStartY = 0, PlayerStartHeading = 0;
  TPlayerLoadout Loadout;  // for the difficulty asked
  bool GoalWinDisabled = false;
  uint8_t DefendMode = 0;
};

// The mode word as the loader reads it: decoded, trimmed, upper-cased.
std::string MissionModeWord(const TMissionRecord& record);

// Raises EMissionModeError, touching nothing, when the mode does not fit the list.
TMissionStart LoadMissionWorld(const TMissionRecord& record, TSpriteEngine& world, TMissionList list,
                               uint8_t difficulty);
// Adds at most one sprite to the world.
void CreateUnit(TSpriteEngine& world, const TUnitEntry& entry);

}  // namespace sc
