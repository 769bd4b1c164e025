#include "mission/MissionFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/OS.h"

namespace sc {

namespace {

std::string WrongFormatMessage(const std::string& path) {
  return path +
         "のファイル形式が違います。このファイルは本バージョンでは読みこめません。"
         "msrファイルがある場合はmisファイルを再構築してください。詳しくはヘルプをどうぞ。";
}

// Reads until the buffer is full, the file ends or an error occurs.
size_t ReadFully(int fd, char* buf, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, buf + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

}  // namespace

void ReadMissionFile(TMissionRecord& record, const std::string& path) {
  // A pipe or a device in a mission's place is refused rather than waited on.
  int fd = OpenRegularFile(path, O_RDONLY);
  if (fd < 0) throw EMissionFileError(WrongFormatMessage(path));
  size_t got = ReadFully(fd, reinterpret_cast<char*>(&record), sizeof record);
  ::close(fd);
  if (got != sizeof record) throw EMissionFileError(WrongFormatMessage(path));
}

void WriteMissionFile(const TMissionRecord& record, const std::string& path) {
  // Replaced whole, so a failed write never leaves a broken mission file behind.
  if (!ReplaceFileContents(path, &record, sizeof record)) throw EMissionFileError(path + " に書き込めません");
}

std::vector<std::string> ListMissionFiles(const std::string& folder) {
  if (folder.empty()) return {};
  return ListFiles(folder, "*.mis");
}

std::vector<std::string> ListMissionFiles() { return ListMissionFiles(ProgramFolder()); }

}  // namespace sc
