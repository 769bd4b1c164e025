#pragma once
// The built-in missions that fly in the background of the title and menu scenes.
#include <cstdint>

#include "mission/MissionRecord.h"

namespace sc {

// Variant 1: the title background on "normal1.map" with 21 random fighters;
// variant 2: one of four maps whole. The mode word is "INTERNAL". A map file
// that cannot be read raises EMissionFileError and leaves the output alone.
void BuildInternalMission(int32_t variant, TMissionRecord& output);

}  // namespace sc
