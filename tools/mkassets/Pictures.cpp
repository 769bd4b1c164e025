/*
 * Runs the queued drawing jobs and gathers their pictures under the shared palette, or packs the
 * small terrain tiles alone.
 */
#include "Pictures.h"

#include "Assets.h"
#include "Draw.h"
#include "Palette.h"

namespace mkassets {

sc::TImageArchive TArchiveBuilder::Build() {
  // Sized before any job starts, so each job writes only its own element and needs no lock.
  std::vector<std::vector<sc::TArchiveImage>> made(slots_.size());
  std::vector<std::function<void()>> jobs;
  // Terrain tiles and bombers take longest; they were added first, so they start first.
  for (size_t i = 0; i < slots_.size(); ++i)
    if (!slots_[i].Final) jobs.push_back([&, i] { made[i] = slots_[i].Job(); });
  RunParallel(jobs);
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].Final) made[i] = slots_[i].Job();
  sc::TImageArchive archive;
  archive.Palette = ArchivePalette();
  // Goes by slot, not by finishing time: a final job added second of three runs last, yet its
  // pictures come second.
  for (auto& images : made)
    for (auto& img : images) archive.Images.push_back(std::move(img));
  return archive;
}

sc::TImageArchive MakeImageArchive() {
  TArchiveBuilder builder;
  // Swapping these calls also reorders the pictures in the archive.
  AddTerrainPictures(builder);
  AddAircraftPictures(builder);
  AddUnitPictures(builder);
  AddEffectPictures(builder);
  AddInterfacePictures(builder);
  return builder.Build();
}

sc::TImageArchive MakeMapImageArchive() {
  sc::TImageArchive archive;
  archive.Palette = ArchivePalette();
  archive.Images.push_back(SmallTerrainTiles());
  return archive;
}

}  // namespace mkassets
