#pragma once
// A flight recording (.screp): everything a flight drew from outside the
// world — the mission, the choices, the seed, each frame's time and every
// input in the order it came — and how it ended, so that a playback can fly
// it again and prove it came out the same. A small text file:
//
//   STORMCREST-RECORDING 1            format version
//   game 1.1
//   mission 1.cap                     the mission's file name, and the SHA-256
//   mission-sha256 <64 hex digits>    of its record
//   list campaign|single
//   difficulty 0|1|2
//   aircraft <caption>
//   seed <n>                          what the flight's start drew the generator to
//   start-seed <n>                    and the program's start (the debris cut of its pictures)
//   desktop <w> <h>                   the desktop's size (falling debris leaves below it)
//   time fixed|real                   the time mode at take-off
//   paused <0|1> <pause frames>       the pause carried in from the menus
//   states <hex>                      the input states held at take-off
//   <frame> <item> <item> ...         one line a frame on which something came
//                                     in, the items in arrival order:
//     k<key>[+<shift>]                a key pressed before that frame
//     u<key>[+<shift>]                a key released before that frame
//     s<hex>                          the input states read in that frame (keyboard
//                                     and joystick merged), when they changed
//     c<hex>                          the world's hash after that frame
//   <frame> t<digits>                 the times of up to 64 frames from that one on,
//                                     a character each (below); frames no line
//                                     covers took 16 ms
//   <frame> b<digits>                 the same for frames of 16 and 17 ms only, five
//                                     a character: bit k (base 32) is frame k+1's 17 ms
//   end <outcome> <frame> <score> <hash> <player>
//
// A frame time character is the milliseconds beyond 16 in base 36 ('0' = 16,
// 'z' = 51); any other time is written "(ms)". Frames count from 1, the
// first tick of the flight. The player is "x y heading throttle hp state
// type", or "none" when the squadron is lost.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Version.h"
#include "platform/DXInput.h"

namespace sc {

inline constexpr int32_t RecordingFormat = 1;
// The game version a recording names (the release the flight was flown in).
inline constexpr const char* RecordedGameVersion = GameVersion;
inline constexpr const char* RecordingExtension = ".screp";
// The world's hash is written every this many frames: about two seconds of play.
inline constexpr int32_t RecordingChecksumEvery = 120;

// A recording that cannot be used; what() names the file and the reason.
class ERecordingError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A key event or a change of the input states, in arrival order.
struct TRecordedInput {
  enum TKind : uint8_t { KeyDown, KeyUp, States };
  int32_t Frame = 0;
  TKind Kind = KeyDown;
  int32_t Key = 0;
  uint32_t Shift = 0;
  uint64_t StateBits = 0;  // TDXInputStates as bits
};

struct TRecordedPlayer {
  int64_t X = 0, Y = 0;
  int32_t Heading = 0;
  float Throttle = 0;
  int32_t HitPoints = 0;
  int32_t State = 0;
  int32_t Type = 0;
  bool operator==(const TRecordedPlayer&) const = default;
};

// How the flight ended: "success", "failure", "closed" (the window closed in
// flight) or "running" (a simulation that stopped before the end).
struct TRecordingEnd {
  std::string Outcome;
  int32_t Frame = 0;
  int32_t Score = 0;
  uint64_t Hash = 0;
  std::optional<TRecordedPlayer> Player;
};

struct TRecording {
  int32_t Format = RecordingFormat;
  std::string Game = RecordedGameVersion;
  std::string Mission;        // file name, no folder
  std::string MissionSha256;  // lower-case hex
  uint8_t List = 0;           // SceneCampaignList or SceneSingleList
  uint8_t Difficulty = 0;
  std::string AircraftName;
  uint32_t Seed = 0;
  uint32_t StartSeed = 0;
  int32_t DesktopWidth = 640, DesktopHeight = 480;
  bool FixedStep = false;
  bool Paused = false;
  int32_t PauseFrames = 0;
  uint64_t StartStates = 0;
  std::vector<int32_t> MoveCounts;  // per frame, from frame 1
  std::vector<TRecordedInput> Inputs;
  std::vector<std::pair<int32_t, uint64_t>> Checksums;
  TRecordingEnd End;

  int32_t MoveCountOf(int32_t frame) const;
};

uint64_t StateBits(const TDXInputStates& states);
TDXInputStates StatesOfBits(uint64_t bits);

std::string WriteRecording(const TRecording& recording);
// Reads what WriteRecording wrote; name is the file the text came from, for the messages.
TRecording ParseRecording(const std::string& text, const std::string& name);
// Reads a file; throws ERecordingError when it cannot be read or used.
TRecording ReadRecordingFile(const std::string& path);

// The SHA-256 of some bytes, lower-case hex; of a file, empty when it cannot be read.
std::string Sha256Hex(const std::string& bytes);
std::string FileSha256(const std::string& path);

// One line of what differs between a recording's end and a playback's.
std::string DescribeEndDifference(const TRecordingEnd& recorded, const TRecordingEnd& played);

}  // namespace sc
