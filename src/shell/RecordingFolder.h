#pragma once
// Where the game window keeps its flights: replays/ in the program folder,
// one file a flight named by its time and mission, last.screp always the
// latest, the oldest beyond a hundred removed.
#include <ctime>
#include <string>

#include "shell/Recording.h"

namespace sc {

inline constexpr const char* RecordingFolderName = "replays";
inline constexpr const char* LastRecordingName = "last.screp";
inline constexpr int RecordingsKept = 100;

// "YYYYMMDD-HHMMSS-<mission>.screp": the mission's name without its extension,
// every character but letters, digits, '-' and '_' made '_', so that no name
// reaches outside the folder or hides from a listing.
std::string RecordingFileName(std::time_t when, const std::string& mission);

// Writes the recording into folder (made when missing) under its own name and
// as last.screp, then removes the oldest beyond RecordingsKept. Returns the
// path written; throws std::runtime_error naming what failed.
std::string KeepRecording(const TRecording& recording, const std::string& folder, std::time_t when);

// The game window's way: into the program folder's replays/ now; a failure
// goes to the error log once a run and the game goes on.
void KeepFlightRecording(const TRecording& recording);

}  // namespace sc
