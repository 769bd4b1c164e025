#include "ProgramFolder.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/OS.h"

#include "platform/IniUnit.h"

namespace sc::sim {

namespace fs = std::filesystem;

namespace {

// What the game writes into its program folder.
bool GameWrites(const std::string& name) {
  return name == SettingsFileName || name == "scores.log" || name == "ERRORS.LOG" || name == "replays";
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The stand-in's entries and the folder itself, for a run ended by a signal:
// laid out before the handlers are set, so the handler only reads them and
// calls unlink and rmdir, which a signal handler may.
std::vector<std::string> standInEntries;
std::string standInFolder;
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RemoveStandInAndDie(int signal) {
  for (const std::string& entry : standInEntries) ::unlink(entry.c_str());
  ::rmdir(standInFolder.c_str());
  // Ended as the signal would have ended it.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void RemoveOnSignal(const std::string& folder, const std::vector<std::string>& names) {
  standInFolder = folder;
  standInEntries.clear();
  for (const std::string& name : names) standInEntries.push_back(folder + name);
  // A signal the run was started ignoring (nohup, a background job) stays ignored.
  for (int s : EndingSignals)
    if (::signal(s, RemoveStandInAndDie) == SIG_IGN) ::signal(s, SIG_IGN);
}

void StopRemovingOnSignal() {
  for (int s : EndingSignals)
    if (::signal(s, SIG_DFL) == SIG_IGN) ::signal(s, SIG_IGN);
}

// The system's folder for temporary files: TMPDIR when set, else /tmp. A
// TMPDIR that names no folder is said plainly, not in the library's words.
fs::path TemporaryFolder() {
  std::error_code ec;
  fs::path folder = fs::temp_directory_path(ec);
  if (!ec) return folder;
  const char* named = ::getenv("TMPDIR");
  throw std::runtime_error("一時ファイルを置くフォルダ " + std::string(named ? named : "/tmp") +
                           " がありません。環境変数 TMPDIR にあるフォルダを指定するか、TMPDIR を消してください。");
}

}  // namespace

TProgramFolder::TProgramFolder(const std::string& real, bool writeToReal) : real_(WithSlash(real)) {
  if (writeToReal) {
    path_ = real_;
    return;
  }
  // mkdtemp fills in the six trailing Xs and makes the folder for the owner alone.
  std::string pattern = (TemporaryFolder() / "stormcrest-sim-").string() + std::string(6, 'X');
  if (!mkdtemp(pattern.data())) throw std::runtime_error("一時フォルダを作れません: " + pattern);
  path_ = WithSlash(pattern);
  standIn_ = true;
  std::error_code ec;
  std::vector<std::string> names = {"Skylance.ini", "scores.log", "ERRORS.LOG"};
  for (const fs::directory_entry& entry : fs::directory_iterator(real, ec)) {
    std::string name = entry.path().filename().string();
    if (GameWrites(name)) continue;
    names.push_back(name);
  }
  // Killed while it flies, the run still leaves no folder behind.
  if (!ec) RemoveOnSignal(path_, names);
  for (size_t i = 3; !ec && i < names.size(); ++i) fs::create_symlink(fs::absolute(real_ + names[i]), path_ + names[i], ec);
  if (ec) {
    std::string why = ec.message();
    StopRemovingOnSignal();
    fs::remove_all(path_, ec);
    throw std::runtime_error("プログラムフォルダ " + real + " を一時フォルダに映せません: " + why);
  }
}

TProgramFolder::~TProgramFolder() {
  // Removes the links, never what they point to.
  std::error_code ec;
  if (!standIn_) return;
  StopRemovingOnSignal();
  fs::remove_all(path_, ec);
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
  // A pipe in the log's place is not waited on.
  std::string text;
  if (!ReadRegularFile(path_, text) || text.size() <= seen_) return "";
  std::string added = text.substr(seen_);
  seen_ += added.size();
  std::string lines;
  for (char c : added)
    if (c != '\r') lines += c;
  return lines;
}

}  // namespace sc::sim
