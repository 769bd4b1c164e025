#include "shell/Logs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/GameFolders.h"
#include "platform/OS.h"

namespace sc {

namespace {

// Appends the whole text or nothing: a write cut short (a full disk) is taken
// back, so the lines already there never gain a broken tail. Synced when asked,
// so that a disk which fills only on flushing is noticed too.
bool AppendWhole(const std::string& path, const std::string& text, bool sync) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat st {};
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  ok = ok && (!sync || !regular || ::fsync(fd) == 0);
  if (!ok && regular) (void)!::ftruncate(fd, st.st_size);
  return ::close(fd) == 0 && ok;
}

}  // namespace

void AppendScoreLog(const std::string& line) {
  std::string folder = PlayerFolder(TPlayerFolder::Files);
  std::string path = folder + "scores.log";
  if (folder.empty() || !AppendWhole(path, line + "\r\n", true)) throw std::runtime_error(path + " に書き込めません");
}

std::string ScoreLogLine(const std::string& stamp, const std::string& missionFile, int32_t score) {
  std::string name = missionFile.substr(missionFile.find_last_of('/') + 1);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return stamp + "," + name + "," + std::to_string(score);
}

void LogError(const std::string& message) {
  // Appended, not rewritten: a recurring error costs the same however long the log is.
  std::string folder = PlayerFolder(TPlayerFolder::Files);
  if (folder.empty()) return;
  std::string path = folder + "ERRORS.LOG";
  std::string text = message + " (" + LocalTimeStamp() + ")";
  std::string lines;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n')
      lines += "\r\n";
    else
      lines += c;
  }
  lines += "\r\n";
  // A log that cannot be written is given up: there is nowhere left to report it.
  AppendWhole(path, lines, false);
}

void LogError(const std::exception& error) { LogError(std::string(error.what())); }

}  // namespace sc
