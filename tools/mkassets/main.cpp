// mkassets OUTPUT_FOLDER: writes img.dat, mapimg.dat, DefMusic.dxw and the icon stormcrest.png.
// mkassets --sheet FILE: draws every picture onto one labelled PNG for review.
// mkassets --icon SIZE FILE: the desktop icon at SIZE x SIZE pixels.
#include <exception>
#include <iostream>
#include <string>

#include "Assets.h"

int main(int argc, char** argv) {
  bool sheet = argc == 3 && std::string(argv[1]) == "--sheet";
  bool icon = argc == 4 && std::string(argv[1]) == "--icon";
  if (argc != 2 && !sheet && !icon) {
    std::cerr << "usage: mkassets OUTPUT_FOLDER\n       mkassets --sheet FILE\n       mkassets --icon SIZE FILE\n";
    return 2;
  }
  try {
    if (icon) {
      mkassets::WriteIcon(argv[3], std::stoi(argv[2]));
      return 0;
    }
    if (sheet) {
      mkassets::WriteContactSheet(argv[2], mkassets::MakeImageArchive());
      return 0;
    }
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
