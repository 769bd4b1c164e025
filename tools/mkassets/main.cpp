// mkassets OUTPUT_FOLDER: writes img.dat, mapimg.dat, DefMusic.dxw and the icon stormcrest.png.
// mkassets --sheet FILE [--against OLD_IMG_DAT]: draws every picture onto one labelled PNG
//   for review; with an older img.dat, each picture beside its older self.
// mkassets --map MAP_FILE FILE [STEP]: draws a terrain map (a .map or mission file) from
//   today's tiles, one pixel for STEP x STEP ground pixels (default 10).
// mkassets --icon SIZE FILE: the desktop icon at SIZE x SIZE pixels.
#include <exception>
#include <iostream>
#include <string>

#include "Assets.h"
#include "mission/MissionFiles.h"
#include "mission/MissionRecord.h"

namespace {

int Usage() {
  std::cerr << "usage: mkassets OUTPUT_FOLDER\n"
               "       mkassets --sheet FILE [--against OLD_IMG_DAT]\n"
               "       mkassets --map MAP_FILE FILE [STEP]\n"
               "       mkassets --icon SIZE FILE\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "--icon") {
      if (argc != 4) return Usage();
      mkassets::WriteIcon(argv[3], std::stoi(argv[2]));
      return 0;
    }
    if (mode == "--sheet") {
      if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--against")) return Usage();
      sc::TImageArchive archive = mkassets::MakeImageArchive();
      if (argc == 5) archive = mkassets::BesideOlder(archive, sc::ReadImageArchive(argv[4]));
      mkassets::WriteContactSheet(argv[2], archive);
      return 0;
    }
    if (mode == "--map") {
      if (argc != 4 && argc != 5) return Usage();
      std::string stepText = argc == 5 ? argv[4] : "10";
      int step = stepText.find_first_not_of("0123456789") == std::string::npos && stepText.size() <= 4
                     ? std::stoi(stepText)
                     : 0;
      if (step < 1 || step > 1500 || 1500 % step != 0) {
        std::cerr << "mkassets: STEP must divide 1500\n";
        return 2;
      }
      auto record = sc::NewMissionRecord();
      sc::ReadMissionFile(*record, argv[2]);
      mkassets::WriteMapView(argv[3], mkassets::MakeImageArchive(), record->Terrain, step);
      return 0;
    }
    if (argc != 2 || mode.empty() || mode[0] == '-') return Usage();
    std::string out = argv[1];
    if (out.back() != '/') out += '/';
    sc::WriteImageArchive(out + "img.dat", mkassets::MakeImageArchive());
    sc::WriteImageArchive(out + "mapimg.dat", mkassets::MakeMapImageArchive());
    sc::WriteSoundArchive(out + "DefMusic.dxw", mkassets::MakeMusic());
    mkassets::WriteIcon(out + "stormcrest.png");
  } catch (const std::exception& e) {
    std::cerr << "mkassets: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
