#pragma once
// An installed game in a temporary prefix (PREFIX/bin as the program folder, the built
// data in PREFIX/share/stormcrest) and a player's home beside it, the environment pointed
// there while it lives.
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/OS.h"
#include "support/TempFolder.h"

namespace sc::test {

// Sets (or, with nullopt, unsets) an environment variable until the end of the scope.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (saved_)
      ::setenv(name_, saved_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name_;
  std::optional<std::string> saved_;
};

// Every file and folder under a folder with its bytes (or what it is) and its mode.
inline std::map<std::string, std::string> TreeSnapshot(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    std::string what = e.is_directory() ? "(folder)" : e.is_regular_file() ? ReadFile(e.path().string()) : "(other)";
    entries[fs::relative(e.path(), root).string()] =
        std::to_string(static_cast<int>(e.symlink_status().permissions())) + " " + what;
  }
  return entries;
}

class InstalledLayout {
public:
  InstalledLayout() {
    namespace fs = std::filesystem;
    fs::create_directories(prefix / "bin");
    fs::create_directories(Data());
    for (const fs::directory_entry& e : fs::directory_iterator(STORMCREST_GAME_DIR)) {
      std::string name = e.path().filename().string();
      // The data the game ships; not what a run of the portable game left in the build folder.
      if (name == "Skylance.ini" || name == "scores.log" || name == "ERRORS.LOG") continue;
      if (e.is_regular_file() && (e.status().permissions() & fs::perms::owner_exec) == fs::perms::none)
        fs::copy_file(e.path(), Data() + name);
    }
    fs::create_directories(home.Path() + "config");
    fs::create_directories(home.Path() + "data");
    SetProgramFolder(prefix.Path() + "bin/");
  }
  ~InstalledLayout() { SetProgramFolder(saved_); }

  std::string Data() const { return prefix.Path() + "share/stormcrest/"; }
  std::string Settings() const { return home.Path() + "config/stormcrest/"; }
  std::string Files() const { return home.Path() + "data/stormcrest/"; }

  TempFolder prefix{"sc_prefix"};
  TempFolder home{"sc_home"};

private:
  std::string saved_ = ProgramFolder();
  ScopedEnv home_{"HOME", home.Path() + "home"};
  ScopedEnv config_{"XDG_CONFIG_HOME", home.Path() + "config"};
  ScopedEnv data_{"XDG_DATA_HOME", home.Path() + "data"};
};

}  // namespace sc::test
