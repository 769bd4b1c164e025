#pragma once
// What each fuzz target does with one input, shared by the libFuzzer programs
// and the regression test that replays the kept inputs.
//
// A target catches only the errors the game itself reports for that kind of
// file. Anything else escapes: under libFuzzer an escaping exception is a
// crash, in the regression test it is a failure naming the input.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace sc::fuzz {

// The game misbehaved without crashing: a setting written could not be read
// back, a message meant for the player is not UTF-8.
class EFuzzFinding : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Each returns true when the game took the input (flew it, compiled it, loaded
// it) and false when it refused it with its own error.

// The bytes as a .mis file, picked from its list and flown: the mission title,
// then 300 frames of flight with the guns, rockets, bombs and map view in use.
bool FuzzMissionFile(const uint8_t* data, size_t size);
// The bytes as a mission script, compiled with its diagnostics.
bool FuzzMissionScript(const uint8_t* data, size_t size);
// Nine NUL-terminated fields (three times section, key, value) and then the
// bytes of the settings file; each triple is read, written and read back.
bool FuzzSettings(const uint8_t* data, size_t size);
// An archive is a ZIP file as it stands (starting "PK"), or else spelled out so
// that its entries can change without breaking the ZIP's checksums: the
// manifest's text, then "\n==> NAME\n" and the bytes of each further entry.
// An image archive: loaded, every picture drawn in both depths.
bool FuzzImageArchive(const uint8_t* data, size_t size);
// A sound archive: loaded, every wave decoded and played.
bool FuzzSoundArchive(const uint8_t* data, size_t size);
// The bytes as a flight recording: read; one that reads is written and read
// back the same, then played back (its first 300 frames) over example.mis.
bool FuzzRecording(const uint8_t* data, size_t size);

// libFuzzer's own mutation of the size bytes at data, into at most maxSize bytes.
using TMutate = size_t (*)(uint8_t* data, size_t size, size_t maxSize);
// Mutates a mission file along its fields: mostly one group of fields (the
// texts, the loadout and terrain, the closing flags, a part of one unit slot)
// in place, so that the file keeps its size and is read; now and then, or when
// the file is not a whole record, the bytes as they come. Returns the new size.
size_t MutateMissionFile(uint8_t* data, size_t size, size_t maxSize, unsigned seed, TMutate mutate);

struct TFuzzTarget {
  const char* Name;  // the program fuzz_<Name>, the folders corpus/<Name> and crashes/<Name>
  bool (*Run)(const uint8_t* data, size_t size);
};
inline constexpr TFuzzTarget FuzzTargets[] = {
    {"mission_file", FuzzMissionFile},   {"mission_script", FuzzMissionScript}, {"settings", FuzzSettings},
    {"image_archive", FuzzImageArchive}, {"sound_archive", FuzzSoundArchive}, {"recording", FuzzRecording},
};

// Starts the game window the mission target flies in, so that its start-up is
// not counted against the first input's time.
void StartGameWindow();

// Frees the game window, the sound device and the scratch folder the targets
// keep between inputs, and puts back what they changed.
void EndFuzzSession();

}  // namespace sc::fuzz
