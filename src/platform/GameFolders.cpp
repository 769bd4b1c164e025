/*
 * Decides between a portable and an installed layout by looking for one data file, and derives the
 * data and player folders from that. The test is repeated on each call, and nothing is cached.
 * Only the installed layout consults the environment and creates folders.
 */
#include "platform/GameFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "platform/OS.h"

namespace sc {

const char NoPlayerFolderReason[] = "HOME が設定されていないので、保存するフォルダがありません";

namespace {

// PREFIX/share/stormcrest/ for a program in PREFIX/bin/.
std::string InstalledDataFolder() {
  std::string bin = ProgramFolder();
  if (!bin.empty() && bin.back() == '/') bin.pop_back();
  // Cuts the last folder name: "/usr/bin" keeps "/usr/" and gives "/usr/share/stormcrest/".
  return bin.substr(0, bin.rfind('/') + 1) + "share/stormcrest/";
}

// An XDG variable counts only when it holds an absolute path. With its trailing '/'.
std::string XdgHome(const char* variable, const char* underHome) {
  auto folder = [](std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path == "/" ? path : path + "/";
  };
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return folder(value);
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return folder(home) + underHome + "/";
  return {};
}

// Like mkdir -p, each new folder for the owner alone.
void MakeFolders(const std::string& path) {
  // The search starts at 1 to skip the root's slash, and a folder is made only at a slash after
  // it, so path must end in '/'. EEXIST is accepted because another process may create the folder
  // between the two calls.
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1)) {
    std::string part = path.substr(0, at);
    struct stat st {};
    if (::stat(part.c_str(), &st) == 0) continue;
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
  }
}

}  // namespace

bool Installed() { return FileExists(InstalledDataFolder() + "img.dat"); }

std::string DataFolder() { return Installed() ? InstalledDataFolder() : ProgramFolder(); }

std::string PlayerFolder(TPlayerFolder which) {
  if (!Installed()) return ProgramFolder();
  std::string base = which == TPlayerFolder::Settings ? XdgHome("XDG_CONFIG_HOME", ".config")
                                                      : XdgHome("XDG_DATA_HOME", ".local/share");
  if (base.empty()) return {};
  std::string folder = base + "stormcrest/";
  MakeFolders(folder);
  return folder;
}

}  // namespace sc
