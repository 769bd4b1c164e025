#pragma once
// The picture families of img.dat. Each family adds drawing jobs to one builder; the jobs
// run on all cores and their pictures enter the archive in the order the jobs were added.
#include <functional>
#include <string>
#include <vector>

#include "platform/Archive.h"

namespace mkassets {

// Every turning picture (aircraft, vehicles, guns, turrets) has this many frames, 5 degrees
// apart: the game picks a frame from the pattern count, and the player turns 1 to 4 degrees
// a frame, so finer steps would not show.
inline constexpr int kTurnFrames = 72;
inline constexpr int kTurnFramesPerRow = 12;

class TArchiveBuilder {
public:
  using TJob = std::function<std::vector<sc::TArchiveImage>()>;
  // A job drawn in parallel with the others.
  void Add(TJob job) { slots_.push_back({std::move(job), false}); }
  // A job run after all parallel jobs, e.g. to put together what several of them drew.
  void AddFinal(TJob job) { slots_.push_back({std::move(job), true}); }
  sc::TImageArchive Build();

private:
  struct TSlot {
    TJob Job;
    bool Final;
  };
  std::vector<TSlot> slots_;
};

void AddAircraftPictures(TArchiveBuilder& builder);
void AddUnitPictures(TArchiveBuilder& builder);
void AddEffectPictures(TArchiveBuilder& builder);
void AddTerrainPictures(TArchiveBuilder& builder);
void AddInterfacePictures(TArchiveBuilder& builder);
// Paints the named aircraft's model facing east, its origin at the turning centre.
class TPainter;
void PaintAircraft(TPainter& pt, const std::string& name);
// The small terrain tiles alone, for the menu map collection.
sc::TArchiveImage SmallTerrainTiles();

}  // namespace mkassets
