#pragma once
// The built-in missions that fly in the background of the title and menu scenes.
#include <cstdint>
#include <string>

#include "mission/MissionFiles.h"
#include "mission/MissionRecord.h"

namespace sc {

// A menu map that is there but cannot be read whole: the game's own data is damaged.
class EDamagedMenuMap : public EMissionFileError {
 public:
  explicit EDamagedMenuMap(const std::string& path);
  std::string Path;
};

// Variant 1: the title background on "normal1.map" with 21 random fighters;
// variant 2: one of four maps whole. The mode word is "INTERNAL". A map file
// that cannot be read raises EMissionFileError (EDamagedMenuMap when the file
// is there) and leaves the output alone.
void BuildInternalMission(int32_t variant, TMissionRecord& output);

}  // namespace sc
