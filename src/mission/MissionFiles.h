#pragma once
// Mission files (.mis, .cap, .map) on disk: the record image in one block.
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "mission/MissionRecord.h"

namespace sc {

// A mission file that cannot be read in full, or written. what() is the
// message to show the player (UTF-8).
class EMissionFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the first 399796 bytes of the file into the record; longer files
// are accepted. The file is opened for reading only, so a read-only file
// reads. Throws EMissionFileError (the wrong-format message, naming the path
// as given) when the file cannot be opened or is short; the record's
// contents must not be used then.
void ReadMissionFile(TMissionRecord& record, const std::string& path);

// Creates or replaces the file with the record image. Throws
// EMissionFileError naming the path when the file cannot be written, or is
// write-protected (no write bit, or not writable for this user).
void WriteMissionFile(const TMissionRecord& record, const std::string& path);

// The files matching "*.mis" (without regard to case) directly in a folder,
// as full paths, in the order the file system gives them. An empty folder
// name lists nothing.
std::vector<std::string> ListMissionFiles(const std::string& folder);
// The same for several folders as one list: each folder's files in turn, and
// where a later folder has a file of an earlier one's name, its file takes
// that place.
std::vector<std::string> ListMissionFiles(std::initializer_list<std::string> folders);
// The single-mission list: the missions of the shipped folder and, installed,
// the player's own from the player's folder, which win on equal names.
std::vector<std::string> ListSingleMissions(const std::string& shippedFolder);
// The same for the game's data folder.
std::vector<std::string> ListMissionFiles();

}  // namespace sc
