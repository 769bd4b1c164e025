#include "ProgramFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "platform/IniUnit.h"

namespace sc::sim {

namespace fs = std::filesystem;

namespace {

// What the game writes into its program folder.
bool GameWrites(const std::string& name) {
  return name == SettingsFileName || name == "scores.log" || name == "ERRORS.LOG";
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace

TProgramFolder::TProgramFolder(const std::string& real, bool writeToReal) : real_(WithSlash(real)) {
  if (writeToReal) {
    path_ = real_;
    return;
  }
  // mkdtemp fills in the six trailing Xs and makes the folder for the owner alone.
  std::string pattern = (fs::temp_directory_path() / "stormcrest-sim-").string() + std::string(6, 'X');
  if (!mkdtemp(pattern.data())) throw std::runtime_error("一時フォルダを作れません: " + pattern);
  path_ = WithSlash(pattern);
  standIn_ = true;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(real, ec)) {
    std::string name = entry.path().filename().string();
    if (GameWrites(name)) continue;
    fs::create_symlink(fs::absolute(entry.path()), path_ + name, ec);
    if (ec) break;
  }
  if (ec) {
    std::string why = ec.message();
    fs::remove_all(path_, ec);
    throw std::runtime_error("プログラムフォルダ " + real + " を一時フォルダに映せません: " + why);
  }
}

TProgramFolder::~TProgramFolder() {
  // Removes the links, never what they point to.
  std::error_code ec;
  if (standIn_) fs::remove_all(path_, ec);
}

std::string TProgramFolder::InRealTerms(std::string text) const {
  if (!standIn_) return text;
  for (size_t at = text.find(path_); at != std::string::npos; at = text.find(path_, at + real_.size()))
    text.replace(at, path_.size(), real_);
  return text;
}

// A folder of "" (an installed game without a player's folder) has no log to watch.
TErrorLogWatch::TErrorLogWatch(const std::string& programFolder)
    : path_(programFolder.empty() ? std::string() : programFolder + "ERRORS.LOG") {
  std::error_code ec;
  auto size = fs::file_size(path_, ec);
  seen_ = ec ? 0 : static_cast<size_t>(size);
}

std::string TErrorLogWatch::NewLines() {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return "";
  in.seekg(static_cast<std::streamoff>(seen_));
  std::string added((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  seen_ += added.size();
  std::string lines;
  for (char c : added)
    if (c != '\r') lines += c;
  return lines;
}

}  // namespace sc::sim
