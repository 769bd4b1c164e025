#pragma once
// The score history and the error log, both in the program folder.
#include <cstdint>
#include <exception>
#include <string>

namespace sc {

// Appends one line (CR LF ended) to scores.log, creating it when missing; raises on failure.
void AppendScoreLog(const std::string& line);
// The line for a won mission: stamp, the file name without folder (a-z upper-cased,
// written on one line as below), score.
std::string ScoreLogLine(const std::string& stamp, const std::string& missionFile, int32_t score);
// A name with every character that could end a line replaced by '?', so that it cannot forge log lines.
std::string OnOneLine(const std::string& name);

// Appends "message (stamp)" to ERRORS.LOG. A log that cannot be written is ignored.
void LogError(const std::exception& error);
void LogError(const std::string& message);

}  // namespace sc
