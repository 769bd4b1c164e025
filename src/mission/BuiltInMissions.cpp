/*
 * Builds a background mission from one of the game's own maps and a fixed loadout. All work is
 * done in a separate record that is copied to the output at the end, so a map that cannot be read
 * leaves the caller's record as it was.
 */
#include "mission/BuiltInMissions.h"

#include "mission/MissionFiles.h"
#include "platform/Graphics.h"
#include "platform/Numbers.h"
#include "platform/GameFolders.h"
#include "platform/OS.h"

namespace sc {

namespace {

void StandardLoadout(TMissionRecord& r) {
  // One entry per difficulty, from the easiest, which gets the most.
  const int32_t guns[3] = {1000, 750, 500}, bombs[3] = {3, 2, 1}, rockets[3] = {5, 3, 1};
  for (int d = 0; d < 3; ++d) {
    r.GunRounds[d] = guns[d];
    r.Bombs[d] = bombs[d];
    r.Rockets[d] = rockets[d];
  }
}

// A missing map stays the plain error it was; one that is there but short says the data is damaged.
void ReadMenuMap(TMissionRecord& work, const std::string& name) {
  std::string path = DataFolder() + name;
  try {
    ReadMissionFile(work, path);
  } catch (const EMissionFileError&) {
    if (FileExists(path)) throw EDamagedMenuMap(path);
    throw;
  }
}

}  // namespace

EDamagedMenuMap::EDamagedMenuMap(const std::string& path)
    : EMissionFileError(path + " が壊れています。ゲームのデータが傷んでいるので、ゲームを入れ直してください。"), Path(path) {}

void BuildInternalMission(int32_t variant, TMissionRecord& output) {
  auto work = NewMissionRecord();
  ClearMission(*work);
  // Any variant other than 1 takes the second branch.
  if (variant == 1) {
    ReadMenuMap(*work, "normal1.map");
    StandardLoadout(*work);
    static const TPoint kLoop[5] = {{3150, 2662}, {4650, 3038}, {5662, 5231}, {3731, 5231}, {2719, 3056}};
    for (int32_t slot = 0; slot <= 20; ++slot) {
      TUnitEntry& u = work->Units[slot];
      if (Random(100) < 70) {
        u.Kind = 10;  // P40, enemy
        u.GoalWin = 0;
        u.Side = 1;
      } else {
        u.Kind = 23;  // a hayabusa wingman
        u.GoalWin = 0;
        u.Side = 0;
      }
      // All 21 units get the same five-point loop; later route points keep what they held after
      // the map was read.
      for (int32_t p = 0; p < 5; ++p) {
        u.Route[p].Action = 1;
        u.Route[p].X = kLoop[p].x;
        u.Route[p].Y = kLoop[p].y;
      }
      u.X = Random(3000) + 1875;
      u.Y = Random(3000) + 2000;
    }
  } else {
    static const char* const kMaps[4] = {"allare.map", "normal2.map", "bigisland.map", "allyama.map"};
    ReadMenuMap(*work, kMaps[Random(4)]);
    StandardLoadout(*work);
  }
  WriteMissionTextBytes(work->MissionMode, "INTERNAL");
  output = *work;
}

}  // namespace sc
