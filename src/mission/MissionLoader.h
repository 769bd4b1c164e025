#pragma once
// Turns a mission record into a running world: texts and start values into the
// game window, the terrain, and one sprite per used unit slot.
#include <stdexcept>

#include "mission/MissionRecord.h"

namespace sc {

// A mission whose mode word does not fit the list it was started from.
class EMissionModeError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The mode word as the loader reads it: decoded, trimmed, upper-cased.
std::string MissionModeWord(const TMissionRecord& record);

// Raises EMissionModeError, touching nothing, when the mode does not fit ReturnScene.
void LoadMissionWorld(const TMissionRecord& record);
// Adds at most one sprite to the world engine.
void CreateUnit(const TUnitEntry& entry);

}  // namespace sc
