/*
 * Stores finished flights as files and keeps their number bounded. KeepFlightRecording catches and
 * logs failures around KeepRecording, which builds a name, writes the same text twice through
 * WriteWhole and then trims old files. The folder itself is the only account of what is kept, so
 * each call lists it afresh.
 */
#include "shell/RecordingFolder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/GameFolders.h"
#include "platform/OS.h"
#include "shell/Logs.h"

namespace sc {

namespace fs = std::filesystem;

namespace {

// Long mission names are cut so the whole name stays well inside any file system's limit.
constexpr size_t kMissionPartMax = 48;

// Written beside, then renamed over: a reader never sees half a file.
void WriteWhole(const fs::path& path, const std::string& text) {
  fs::path part = path;
  part += ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Flushed before the check, so that a write error such as a full disk shows here and is not
    // lost in the destructor.
    out.flush();
    if (!out) {
      std::error_code ec;
      fs::remove(part, ec);
      throw std::runtime_error(path.string() + " に書けません");
    }
  }
  std::error_code ec;
  fs::rename(part, path, ec);
  if (ec) {
    fs::remove(part, ec);
    throw std::runtime_error(path.string() + " に書けません: " + ec.message());
  }
}

// Leaves out last.screp and leftover .part files, so they neither count towards the limit nor get
// trimmed.
bool IsKeptRecording(const fs::directory_entry& entry) {
  std::string name = entry.path().filename().string();
  return entry.is_regular_file() && name != LastRecordingName && entry.path().extension() == RecordingExtension;
}

}  // namespace

std::string RecordingFileName(std::time_t when, const std::string& mission) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // Without a dot the whole name stays; ".abc" gives an empty stem, so the full name is taken and
  // becomes "_abc".
  std::string stem = mission.substr(0, mission.find_last_of('.'));
  if (stem.empty()) stem = mission;
  std::string safe;
  for (char c : stem.substr(0, kMissionPartMax)) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    safe += plain ? c : '_';
  }
  if (safe.empty()) safe = "mission";
  return std::string(stamp) + "-" + safe + RecordingExtension;
}

std::string KeepRecording(const TRecording& recording, const std::string& folder, std::time_t when) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!fs::is_directory(folder, ec)) throw std::runtime_error(folder + " を作れません");
  std::string text = WriteRecording(recording);

  // Two flights ended in the same second keep both.
  std::string name = RecordingFileName(when, recording.Mission);
  fs::path path = fs::path(folder) / name;
  // A second flight in the same second ends in "-2.screp"; the 6 is the length of ".screp" and
  // must change with the extension.
  for (int n = 2; fs::exists(path, ec); ++n)
    path = fs::path(folder) / (name.substr(0, name.size() - 6) + "-" + std::to_string(n) + RecordingExtension);
  WriteWhole(path, text);
  // Written second: if this fails, the flight's own file is already in place, but the trimming is
  // skipped.
  WriteWhole(fs::path(folder) / LastRecordingName, text);

  // Oldest first: by the time written, then by the name, which begins with the time.
  std::vector<std::pair<fs::file_time_type, fs::path>> kept;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    if (IsKeptRecording(entry)) kept.emplace_back(entry.last_write_time(ec), entry.path());
  std::sort(kept.begin(), kept.end());
  // With 103 files i takes 0, 1 and 2, leaving the newest 100; a file that can't be removed is
  // passed over.
  for (size_t i = 0; i + RecordingsKept < kept.size(); ++i) fs::remove(kept[i].second, ec);
  return path.string();
}

void KeepFlightRecording(const TRecording& recording) {
  static bool failureLogged = false;
  try {
    KeepRecording(recording, PlayerFolder(TPlayerFolder::Files) + RecordingFolderName, std::time(nullptr));
  } catch (const std::exception& e) {
    if (!failureLogged) LogError(std::string("飛行の記録を保存できません: ") + e.what());
    failureLogged = true;
  }
}

}  // namespace sc
