#pragma once
// A fresh folder under the system's temporary folder, removed afterwards.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace sc::test {

class TempFolder {
public:
  explicit TempFolder(const std::string& tag = "sc") {
    // Tests may make them from several threads at once.
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            (tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with its trailing '/'.
  std::string Path() const { return path_.string() + "/"; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The data a game window reads at start and in its menus: the archives and the map files.
inline void CopyGameData(const TempFolder& to) {
  for (const char* f : {"img.dat", "mapimg.dat", "DefMusic.dxw", "normal1.map", "allare.map", "normal2.map",
                        "bigisland.map", "allyama.map"})
    std::filesystem::copy_file(std::string(STORMCREST_GAME_DIR) + f, to / f);
}

}  // namespace sc::test
