#pragma once
// The game's pictures and music, drawn and synthesised by our own code.
#include <string>
#include <vector>

#include "platform/Archive.h"

namespace mkassets {

sc::TImageArchive MakeImageArchive();        // img.dat: every picture the game asks for by name
sc::TImageArchive MakeMapImageArchive();     // mapimg.dat: the menu map collection
std::vector<sc::TSoundSamples> MakeMusic();  // DefMusic.dxw: looped music

// The desktop icon, an RGBA PNG.
void WriteIcon(const std::string& file, int size = 128);
// Every picture of the archive with its name on one PNG, for review.
void WriteContactSheet(const std::string& file, const sc::TImageArchive& archive);
// The same, each picture after the one of that name in an older archive ("old" in its label).
sc::TImageArchive BesideOlder(const sc::TImageArchive& archive, const sc::TImageArchive& older);
// A whole 30 x 30 terrain grid (column-first cell codes) drawn from the archive's "MAP"
// tiles, one picture pixel for `step` x `step` ground pixels.
void WriteMapView(const std::string& file, const sc::TImageArchive& archive, const uint8_t* terrain, int step);

}  // namespace mkassets
