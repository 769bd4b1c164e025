/*
 * Prepares blank records and converts their text fields between plain bytes and the shifted form
 * kept in the record. Reading decodes a copy, so the record itself stays encoded; writing encodes
 * in place as its last step.
 */
#include "mission/MissionRecord.h"

#include <algorithm>
#include <cstring>

#include "platform/TextCodec.h"

namespace sc {

namespace {

constexpr char MissionSignature[] = "forSKYLANCEV1.0";
// The size includes the terminator: 15 characters need 16 bytes.
static_assert(sizeof(MissionSignature) <= sizeof(TMissionRecord::Signature));

void ClearText(TMissionText& field) {
  std::memset(field, ' ', MissionTextSize);
  EncodeMissionText(field);
}

// Addition wraps modulo 256, which makes decoding an addition too: a shift of 3 turns 254 into 1,
// and adding 253 turns it back.
void Shift(TMissionText& field, uint8_t by) {
  for (size_t i = 0; i < MissionTextShifted; ++i)
    field[i] = static_cast<char>(static_cast<uint8_t>(static_cast<uint8_t>(field[i]) + by));
}

}  // namespace

std::unique_ptr<TMissionRecord> NewMissionRecord() {
  auto record = std::make_unique<TMissionRecord>();
  ClearMission(*record);
  return record;
}

void ClearMission(TMissionRecord& record) {
  // Starting from zero keeps padding and unmentioned bytes zero even when a
  // record is reused.
  std::memset(&record, 0, sizeof record);
  std::memcpy(record.Signature, MissionSignature, sizeof MissionSignature);
  ClearText(record.MissionName);
  ClearText(record.Briefing);
  ClearText(record.MissionMode);
  // Copies no terminator; the bytes after it are still zero from the memset.
  for (TReservedNote& note : record.ReservedNotes) std::memcpy(note.Text, "NIL", 3);
  record.PlayerStartY = 8850;
  for (TUnitEntry& unit : record.Units) {
    unit.Side = 1;
    unit.EngagesFighters = 1;
    unit.EngagesGround = 1;
  }
}

void EncodeMissionText(TMissionText& field) { Shift(field, TextShift); }

void DecodeMissionText(TMissionText& field) { Shift(field, static_cast<uint8_t>(256 - TextShift)); }

std::string ReadMissionTextBytes(const TMissionText& field) {
  TMissionText copy;
  std::memcpy(copy, field, MissionTextShifted);
  DecodeMissionText(copy);
  // Without a zero byte, the whole shifted part is returned.
  char* end = std::find(copy, copy + MissionTextShifted, '\0');
  return std::string(copy, end);
}

std::string ReadMissionText(const TMissionText& field) { return Cp932ToUtf8(ReadMissionTextBytes(field)); }

void WriteMissionTextBytes(TMissionText& field, std::string_view cp932) {
  // Longer text is cut to leave room for the terminator.
  size_t n = std::min(cp932.size(), MissionTextSize - 1);
  std::memcpy(field, cp932.data(), n);
  field[n] = '\0';
  EncodeMissionText(field);
}

void WriteMissionText(TMissionText& field, std::string_view utf8) { WriteMissionTextBytes(field, Utf8ToCp932(utf8)); }

}  // namespace sc
