#include "shell/Logs.h"

#include <cstdio>
#include <stdexcept>

#include "platform/OS.h"

namespace sc {

void AppendScoreLog(const std::string& line) {
  std::string path = ProgramFolder() + "scores.log";
  std::FILE* f = std::fopen(path.c_str(), "ab");
  if (!f) throw std::runtime_error(path + " に書き込めません");
  std::string text = line + "\r\n";
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw std::runtime_error(path + " に書き込めません");
}

std::string ScoreLogLine(const std::string& stamp, const std::string& missionFile, int32_t score) {
  std::string name = missionFile.substr(missionFile.find_last_of('/') + 1);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return stamp + "," + name + "," + std::to_string(score);
}

void LogError(const std::string& message) {
  // Appended, not rewritten: a recurring error costs the same however long the log is.
  std::string path = ProgramFolder() + "ERRORS.LOG";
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
  if (std::FILE* f = std::fopen(path.c_str(), "ab")) {
    std::fwrite(lines.data(), 1, lines.size(), f);
    std::fclose(f);
  }
}

void LogError(const std::exception& error) { LogError(std::string(error.what())); }

}  // namespace sc
