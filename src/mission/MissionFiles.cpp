#include "mission/MissionFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "platform/GameFolders.h"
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
  // The file is replaced by a rename, which its mode does not stop: a file the
  // player made read-only stays as it is, also for root, as the settings file does.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
      ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0))
    throw EMissionFileError(path + " は書き込み禁止になっているので、上書きしません。");
  // Replaced whole, so a failed write never leaves a broken mission file behind.
  if (!ReplaceFileContents(path, &record, sizeof record)) throw EMissionFileError(path + " に書き込めません");
}

std::vector<std::string> ListMissionFiles(const std::string& folder) {
  if (folder.empty()) return {};
  return ListFiles(folder, "*.mis");
}

std::vector<std::string> ListMissionFiles(std::initializer_list<std::string> folders) {
  std::vector<std::string> listed;
  for (const std::string& folder : folders)
    for (const std::string& path : ListMissionFiles(folder)) {
      std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
      auto same = std::find_if(listed.begin(), listed.end(), [&](const std::string& earlier) {
        return std::string_view(earlier).substr(earlier.rfind('/') + 1) == name;
      });
      if (same != listed.end())
        *same = path;
      else
        listed.push_back(path);
    }
  return listed;
}

std::vector<std::string> ListSingleMissions(const std::string& shippedFolder) {
  // Portable, the player's missions are those of the program folder itself.
  return ListMissionFiles({shippedFolder, Installed() ? PlayerFolder(TPlayerFolder::Files) : std::string()});
}

std::vector<std::string> ListMissionFiles() { return ListSingleMissions(DataFolder()); }

}  // namespace sc
