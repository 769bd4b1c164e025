#pragma once
// The command line of stormcrest-sim.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sc::sim {

// The whole text as a decimal number within [low, high].
template <class T>
bool ParseNumber(const std::string& text, T low, T high, T& out) {
  long long v = 0;
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, v);
  if (text.empty() || ec != std::errc() || p != end || v < static_cast<long long>(low) ||
      v > static_cast<long long>(high))
    return false;
  out = static_cast<T>(v);
  return true;
}

inline constexpr int ExitFinished = 0;
inline constexpr int ExitDiffers = 1;
inline constexpr int ExitBadArguments = 2;

extern const char Usage[];

struct TSimOptions {
  std::string Mission;
  int32_t Frames = 36000;
  uint32_t Seed = 1;
  uint8_t Difficulty = 0;
  std::string AircraftName;         // one of the selection's captions
  std::optional<uint8_t> List;      // SceneCampaignList or SceneSingleList; else from the mode word
  std::string InputFile;
  bool Bot = false;
  std::string TraceFile;
  std::string PngFolder;
  int32_t PngEvery = 1;
  bool WriteLogs = false;
  std::string ProgramFolder;        // empty: the game's data folder, and the player's folders for writing
  std::string RecordFile;           // the flight written as a recording
  std::string ReplayFile;           // a recording flown instead of a mission
  bool Verify = false;              // the replay must come out as recorded
  std::vector<int32_t> FrameTimes;  // real-time frames of these lengths, in turn; empty: fixed 16 ms
};

// Prints the message and the usage to standard error; returns ExitBadArguments.
int BadArguments(const std::string& message);

// Returns -1 when the options are good, else the exit code (after printing
// the usage or the complaint).
int ParseOptions(int argc, char** argv, TSimOptions& options);

}  // namespace sc::sim
