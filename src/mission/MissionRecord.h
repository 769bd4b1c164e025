#pragma once
// The mission record: one fixed byte image, the same in memory and in .mis,
// .cap and .map files. Every field sits at its natural alignment, so the
// explicit padding fields alone give the exact file layout.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "world/CameraAndTerrain.h"
#include "world/UnitSlot.h"

namespace sc {

static_assert(std::endian::native == std::endian::little, "mission files are the little-endian memory image of the record");

inline constexpr size_t MissionTextSize = 3000;
// Only this many leading bytes of a text field are shifted and read back.
inline constexpr size_t MissionTextShifted = 1024;
// Added (mod 256) to each of the shifted bytes when stored.
inline constexpr uint8_t TextShift = 0x3C;

inline constexpr int32_t TerrainSize = TerrainGridSize;  // columns and rows of the terrain grid
inline constexpr int32_t UnitSlotCount = 256;

using TMissionText = char[MissionTextSize];

struct TReservedNote {
  char Text[256];
  int32_t Values[2];
};

struct TMissionRecord {
  char Signature[18];
  TMissionText MissionName;
  TMissionText Briefing;
  TMissionText MissionMode;
  uint8_t Pad0[2];
  TReservedNote ReservedNotes[10];
  int32_t GunRounds[3];  // by difficulty: 0 easy, 1 standard, 2 real
  int32_t Bombs[3];
  int32_t Rockets[3];
  uint8_t Terrain[TerrainSize * TerrainSize];  // cell (x, y) at x * 30 + y
  int32_t PlayerStartX;
  int32_t PlayerStartY;
  TUnitEntry Units[UnitSlotCount];
  uint8_t GoalWinDisabled;
  uint8_t Pad1[3];
  int32_t PlayerStartHeading;
  int32_t ReservedA[9];
  uint8_t DefendMode;
  uint8_t Pad2[3];
  int32_t ReservedB[10];
  uint8_t ReservedC[32];
};

static_assert(std::is_standard_layout_v<TMissionRecord> && std::is_trivially_copyable_v<TMissionRecord>);

static_assert(sizeof(TReservedNote) == 264);
static_assert(offsetof(TReservedNote, Values) == 256);

static_assert(sizeof(TMissionRecord) == 399796);
static_assert(offsetof(TMissionRecord, Signature) == 0);
static_assert(offsetof(TMissionRecord, MissionName) == 18);
static_assert(offsetof(TMissionRecord, Briefing) == 3018);
static_assert(offsetof(TMissionRecord, MissionMode) == 6018);
static_assert(offsetof(TMissionRecord, Pad0) == 9018);
static_assert(offsetof(TMissionRecord, ReservedNotes) == 9020);
static_assert(sizeof(TMissionRecord::ReservedNotes) == 2640);
static_assert(offsetof(TMissionRecord, GunRounds) == 11660);
static_assert(offsetof(TMissionRecord, Bombs) == 11672);
static_assert(offsetof(TMissionRecord, Rockets) == 11684);
static_assert(offsetof(TMissionRecord, Terrain) == 11696);
static_assert(offsetof(TMissionRecord, PlayerStartX) == 12596);
static_assert(offsetof(TMissionRecord, PlayerStartY) == 12600);
static_assert(offsetof(TMissionRecord, Units) == 12604);
static_assert(sizeof(TMissionRecord::Units) == 387072);
static_assert(offsetof(TMissionRecord, GoalWinDisabled) == 399676);
static_assert(offsetof(TMissionRecord, Pad1) == 399677);
static_assert(offsetof(TMissionRecord, PlayerStartHeading) == 399680);
static_assert(offsetof(TMissionRecord, ReservedA) == 399684);
static_assert(offsetof(TMissionRecord, DefendMode) == 399720);
static_assert(offsetof(TMissionRecord, Pad2) == 399721);
static_assert(offsetof(TMissionRecord, ReservedB) == 399724);
static_assert(offsetof(TMissionRecord, ReservedC) == 399764);

// A zeroed record on the heap, already cleared: records are too large for the stack.
std::unique_ptr<TMissionRecord> NewMissionRecord();

// Zeroes the whole record, then sets the defaults (signature, blank texts,
// "NIL" notes, start Y 8850, every slot on the enemy side and engaging).
void ClearMission(TMissionRecord& record);

// Shift the first 1024 bytes of a text field into, or out of, stored form.
void EncodeMissionText(TMissionText& field);
void DecodeMissionText(TMissionText& field);

// The CP932 bytes a reader sees: decoded, up to the first NUL within the
// first 1024 bytes (all 1024 when there is none). The field stays encoded.
std::string ReadMissionTextBytes(const TMissionText& field);
// The same text as UTF-8; a character cut at byte 1024 is dropped.
std::string ReadMissionText(const TMissionText& field);

// Stores CP932 bytes (at most 2999, then a NUL) and encodes the first 1024
// bytes; bytes after the NUL keep what they held.
void WriteMissionTextBytes(TMissionText& field, std::string_view cp932);
// The same from UTF-8, converted to CP932 first.
void WriteMissionText(TMissionText& field, std::string_view utf8);

}  // namespace sc
