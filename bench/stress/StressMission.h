#pragma once
// The stress mission: every unit slot used, both sides in the air and on the
// ground around the player's start, spawners keeping the field full. For the
// benchmarks, the soak run and the broad-phase comparison.
#include <memory>
#include <string>

#include "mission/MissionRecord.h"

namespace sc::stress {

// A single mission on the terrain of the given map record (allare.map).
std::unique_ptr<TMissionRecord> MakeStressMission(const TMissionRecord& map);

// The stress mission with runaway spawners: all twelve count the ground units
// but make enemy fighters, on one spot, so their limit is never reached and
// only the game's ceiling on spawned units stops them.
std::unique_ptr<TMissionRecord> MakeRunawayMission(const TMissionRecord& map);

// Reads allare.map from the game folder and writes the stress mission to path.
void WriteStressMission(const std::string& gameFolder, const std::string& path);
// The same for the runaway mission.
void WriteRunawayMission(const std::string& gameFolder, const std::string& path);

// Spawner limits: at most this many units counted in their group before spawning stops.
inline constexpr int32_t OwnFighterLimit = 45;
inline constexpr int32_t EnemyFighterLimit = 75;
inline constexpr int32_t GroundLimit = 150;

}  // namespace sc::stress
