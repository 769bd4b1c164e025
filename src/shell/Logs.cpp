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
  // A pipe or a device in the log's place is refused: it could block the game or never take the line.
  int fd = OpenRegularFile(path, O_WRONLY | O_APPEND | O_CREAT, 0666);
  if (fd < 0) return false;
  struct stat st {};
  ::fstat(fd, &st);
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  ok = ok && (!sync || ::fsync(fd) == 0);
  if (!ok) (void)!::ftruncate(fd, st.st_size);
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
  return stamp + "," + OnOneLine(name) + "," + std::to_string(score);
}

std::string OnOneLine(const std::string& name) {
  // Control characters (CR, LF, VT, FF, the separators 1C-1E) and the UTF-8 line
  // ends NEL, LS and PS: anything a reader might take for the end of a line.
  static const std::string lineEnds[] = {"\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"};
  std::string out;
  for (size_t i = 0; i < name.size();) {
    auto c = static_cast<unsigned char>(name[i]);
    size_t width = c < 0x20 || c == 0x7F ? 1 : 0;
    for (const std::string& end : lineEnds)
      if (name.compare(i, end.size(), end) == 0) width = end.size();
    if (width > 0) {
      out += '?';
      i += width;
    } else {
      out += name[i++];
    }
  }
  return out;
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
