// mkdata DATA_FOLDER GAME_FOLDER: builds the game's maps and missions from
// their sources in data/ (see data/README.md) into the game folder, and copies
// the help pages into its help/ folder.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MapGrid.h"
#include "Missions.h"
#include "mission/MissionFiles.h"
#include "mission/ScriptDiagnostics.h"
#include "platform/OS.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> FilesWithExtension(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.is_regular_file() && e.path().extension() == extension) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// 1.msr to 7.msr are the campaign.
bool IsCampaignScript(const fs::path& script) {
  std::string stem = script.stem().string();
  return stem.size() == 1 && stem[0] >= '1' && stem[0] <= '7';
}

// Prints what the compiler remarked on a shipped script; true when there was nothing.
bool Clean(const fs::path& script, const sc::TScriptDiagnostics& diagnostics) {
  // The shipped data is held to having nothing to remark on.
  for (const sc::TScriptDiagnostic& d : diagnostics) std::cerr << sc::FormatScriptDiagnostic(script.string(), d) << "\n";
  return diagnostics.empty();
}

// A map is its grid; a script of the same name beside it adds the units that
// fly and drive in the menus' background. The scripts are compiled once every
// grid is written, since they name the maps they lie on.
bool BuildMaps(const fs::path& data, const fs::path& game, int& written) {
  bool ok = true;
  std::vector<std::pair<fs::path, std::unique_ptr<sc::TMissionRecord>>> grids;
  for (const fs::path& source : FilesWithExtension(data / "maps", ".txt")) {
    auto record = sc::NewMissionRecord();
    std::vector<mkdata::TGridError> errors = mkdata::ReadMapGrid(ReadText(source), record->Terrain);
    for (const mkdata::TGridError& e : errors) {
      std::cerr << source.string();
      if (e.Line > 0) std::cerr << ":" << e.Line;
      if (e.Column > 0) std::cerr << ":" << e.Column;
      std::cerr << ": " << e.Message << "\n";
    }
    if (!errors.empty()) {
      ok = false;
      continue;
    }
    mkdata::PickEdgePieces(record->Terrain);
    sc::WriteMissionFile(*record, (game / source.stem()).string() + ".map");
    ++written;
    grids.emplace_back(source, std::move(record));
  }
  for (auto& [source, grid] : grids) {
    fs::path units = fs::path(source).replace_extension(".msr");
    if (!fs::exists(units)) continue;
    auto record = sc::NewMissionRecord();
    sc::TScriptDiagnostics diagnostics;
    mkdata::BuildMission(fs::absolute(units).string(), false, *record, diagnostics);
    if (!Clean(units, diagnostics)) {
      ok = false;
      continue;
    }
    std::copy(std::begin(grid->Terrain), std::end(grid->Terrain), record->Terrain);
    sc::WriteMissionFile(*record, (game / source.stem()).string() + ".map");
  }
  return ok;
}

bool BuildMissions(const fs::path& data, const fs::path& game, int& written) {
  bool ok = true;
  for (const fs::path& script : FilesWithExtension(data / "missions", ".msr")) {
    bool campaign = IsCampaignScript(script);
    auto record = std::make_unique<sc::TMissionRecord>();
    sc::TScriptDiagnostics diagnostics;
    mkdata::BuildMission(fs::absolute(script).string(), campaign, *record, diagnostics);
    if (!Clean(script, diagnostics)) {
      ok = false;
      continue;
    }
    sc::WriteMissionFile(*record, (game / script.stem()).string() + (campaign ? ".cap" : ".mis"));
    // The script goes beside its mission as a sample for authors.
    fs::copy_file(script, game / script.filename(), fs::copy_options::overwrite_existing);
    ++written;
  }
  return ok;
}

// The help pages are read as they stand, so they are copied file by file.
int CopyHelp(const fs::path& data, const fs::path& game) {
  std::error_code ec;
  if (!fs::is_directory(data / "help", ec)) return 0;
  fs::create_directories(game / "help");
  int copied = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(data / "help")) {
    if (!e.is_regular_file()) continue;
    fs::copy_file(e.path(), game / "help" / e.path().filename(), fs::copy_options::overwrite_existing);
    ++copied;
  }
  return copied;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: mkdata DATA_FOLDER GAME_FOLDER\n";
    return 2;
  }
  fs::path data = argv[1], game = argv[2];
  try {
    fs::create_directories(game);
    // The compiler finds the maps in the program folder: the game folder.
    sc::SetProgramFolder(fs::absolute(game).string());
    int maps = 0, missions = 0;
    bool ok = BuildMaps(data, game, maps);
    ok = BuildMissions(data, game, missions) && ok;
    if (!ok) return 1;
    int help = CopyHelp(data, game);
    std::cout << "mkdata: " << maps << " maps, " << missions << " missions, " << help << " help files\n";
  } catch (const std::exception& e) {
    std::cerr << "mkdata: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
