// The mission record's byte image, its text fields, and mission files on disk.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "mission/MissionFiles.h"
#include "mission/MissionRecord.h"
#include "platform/OS.h"
#include "platform/TextCodec.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

// Pins down the mission record as bytes, as text and as a file. The first tests compare the
// cleared record with an image built from fixed offsets, so a change in the struct's layout shows
// up. The text tests follow a string through encoding, storage and reading, including what happens
// at byte 1024 and at the end of the field. The file tests write and read records in a temporary
// folder and check that failures carry the path and leave existing entries in place. Folder
// listing comes last.
constexpr size_t RecordSize = 399796;

// The expected message is this text directly after the path, with no separator, so the tests
// compare against path + WrongFormat.
const std::string WrongFormat =
    "のファイル形式が違います。このファイルは本バージョンでは読みこめません。"
    "msrファイルがある場合はmisファイルを再構築してください。詳しくはヘルプをどうぞ。";

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp replaces the six X characters in this buffer with a unique suffix, so the string
    // holds the real folder name only after the call succeeds.
    std::string pattern = (fs::temp_directory_path() / "sc-mission-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which matters in a
    // destructor that may run while a test is already unwinding.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Copies the struct's memory as it stands, encoded texts and unused bytes included. Comparing two
// images therefore covers fields that no test names.
std::string Image(const TMissionRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

void PutInt32(std::string& image, size_t at, int32_t v) {
  // Writes the lowest byte first whatever the host's byte order: 8850 is 0x2292 and becomes 92 22
  // 00 00.
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// A record whose every field holds something other than its default.
std::unique_ptr<TMissionRecord> BusyRecord() {
  auto r = NewMissionRecord();
  WriteMissionText(r->MissionName, "テスト作戦");
  WriteMissionText(r->Briefing, "作戦名：　テスト\r\n任務：　敵機撃墜");
  WriteMissionText(r->MissionMode, "SINGLEM");
  for (int d = 0; d < 3; ++d) {
    r->GunRounds[d] = 1000 - 250 * d;
    r->Bombs[d] = 3 - d;
    r->Rockets[d] = -d;
  }
  // The product is cut to one byte, so the values wrap after 255 and neighbouring cells always
  // differ, which exposes shifted or swapped terrain.
  for (int i = 0; i < TerrainSize * TerrainSize; ++i) r->Terrain[i] = static_cast<uint8_t>(i * 7);
  r->PlayerStartX = -123456;
  r->PlayerStartHeading = 270;
  for (int i = 0; i < UnitSlotCount; ++i) {
    TUnitEntry& u = r->Units[i];
    u.Kind = static_cast<uint8_t>(i);
    u.ExVal1 = i * 3;
    u.X = i * 100;
    u.Y = -i;
    // The route point used moves with the slot number, so over the 256 slots each position in the
    // route array gets filled somewhere.
    u.Route[i % RoutePointCount] = {static_cast<uint8_t>(i % 9), {}, i, i + 1};
    u.Side = static_cast<uint8_t>(i & 1);
  }
  r->DefendMode = 1;
  r->ReservedC[31] = 0xFF;
  return r;
}

}  // namespace

TEST(MissionRecord, ClearedRecordHasTheDefaultImage) {
  // The expected image, built from raw offsets alone.
  std::string expected(RecordSize, '\0');
  // Copies 15 characters without a terminator; the zero fill supplies the bytes up to the first
  // text field at 18.
  std::memcpy(expected.data(), "forSKYLANCEV1.0", 15);
  for (size_t field : {18u, 3018u, 6018u}) {
    // A blank text field is 3000 bytes in two parts: 1024 spaces stored with the shift added, then
    // 1976 plain spaces.
    std::fill_n(expected.begin() + field, 1024, static_cast<char>(0x20 + TextShift));
    std::fill_n(expected.begin() + field + 1024, 3000 - 1024, ' ');
  }
  // Notes start at 9020 and lie 264 bytes apart, the last at 11396. The zero fill ends each NIL.
  for (size_t note = 0; note < 10; ++note) std::memcpy(expected.data() + 9020 + 264 * note, "NIL", 3);
  PutInt32(expected, 12600, 8850);
  // Unit entries start at 12604 and take 1512 bytes each; the three bytes set to 1 are the flags
  // that default to on. The 256 entries end at 399676, and the remaining 120 bytes of the record
  // stay zero.
  for (size_t slot = 0; slot < 256; ++slot) std::fill_n(expected.begin() + 12604 + 1512 * slot + 1501, 3, '\x01');

  auto fresh = NewMissionRecord();
  EXPECT_TRUE(Image(*fresh) == expected);

  // Clearing a used record leaves nothing of its former contents.
  auto used = std::make_unique<TMissionRecord>();
  // Filling with 0xAB first means that a byte ClearMission failed to set would differ from the
  // expected image.
  std::memset(used.get(), 0xAB, sizeof *used);
  ClearMission(*used);
  EXPECT_TRUE(Image(*used) == expected);
}

TEST(MissionRecord, ClearedRecordReadsBackItsDefaults) {
  auto r = NewMissionRecord();
  EXPECT_EQ(r->PlayerStartX, 0);
  EXPECT_EQ(r->PlayerStartY, 8850);
  for (const TUnitEntry& u : r->Units) {
    ASSERT_EQ(u.Kind, 0);
    ASSERT_EQ(u.Side, 1);
    ASSERT_EQ(u.EngagesFighters, 1);
    ASSERT_EQ(u.EngagesGround, 1);
    ASSERT_EQ(u.GoalWin, 0);
  }
  for (const TReservedNote& n : r->ReservedNotes) EXPECT_STREQ(n.Text, "NIL");
  for (const TMissionText* field : {&r->MissionName, &r->Briefing, &r->MissionMode}) {
    // A cleared field decodes to spaces with no NUL among them, so the reader returns all 1024 and
    // does not trim. Callers that want an empty name must trim it themselves.
    EXPECT_EQ(ReadMissionTextBytes(*field), std::string(1024, ' '));
    EXPECT_EQ(ReadMissionText(*field), std::string(1024, ' '));
  }
}

TEST(MissionRecord, TerrainIsStoredColumnByColumn) {
  auto r = NewMissionRecord();
  struct Cell { int x, y; size_t byte; };
  // The byte offset is x * 30 + y, so (1, 0) is byte 30 and (0, 1) is byte 1. These two cells
  // would trade places if rows and columns were swapped.
  for (Cell c : {Cell{1, 1, 31}, {1, 0, 30}, {0, 1, 1}, {29, 29, 899}}) {
    r->Terrain[c.x * TerrainSize + c.y] = 0x5A;
    EXPECT_EQ(static_cast<uint8_t>(Image(*r)[11696 + c.byte]), 0x5A) << c.x << "," << c.y;
    r->Terrain[c.x * TerrainSize + c.y] = 0;
  }
}

TEST(MissionText, EncodeShiftsOnlyTheFirst1024BytesAndDecodeUndoesIt) {
  // With a shift of zero, encoded and plain bytes would be equal and the checks below could not
  // tell them apart.
  static_assert(TextShift != 0);
  TMissionText field;
  // The index cut to one byte runs through all 256 values inside the shifted part, so sums that
  // wrap past 255 are covered too.
  for (size_t i = 0; i < MissionTextSize; ++i) field[i] = static_cast<char>(i);
  EncodeMissionText(field);
  for (size_t i = 0; i < MissionTextSize; ++i) {
    uint8_t want = i < 1024 ? static_cast<uint8_t>(i + TextShift) : static_cast<uint8_t>(i);
    ASSERT_EQ(static_cast<uint8_t>(field[i]), want) << i;
  }
  DecodeMissionText(field);
  for (size_t i = 0; i < MissionTextSize; ++i) ASSERT_EQ(static_cast<uint8_t>(field[i]), static_cast<uint8_t>(i)) << i;
}

TEST(MissionText, AbcRoundTripOverAClearedField) {
  auto r = NewMissionRecord();
  WriteMissionTextBytes(r->MissionName, "ABC");
  const auto* stored = reinterpret_cast<const uint8_t*>(r->MissionName);
  EXPECT_EQ(stored[0], static_cast<uint8_t>('A' + TextShift));
  EXPECT_EQ(stored[1], static_cast<uint8_t>('B' + TextShift));
  EXPECT_EQ(stored[2], static_cast<uint8_t>('C' + TextShift));
  EXPECT_EQ(stored[3], TextShift) << "the encoded NUL";
  // Writing puts ABC and a NUL over the field, then shifts the first 1024 bytes as a whole. The
  // spaces behind the text were already shifted by the clearing, so they carry the shift twice.
  // Reading stops at the NUL and does not reach them.
  for (size_t i = 4; i < 1024; ++i) ASSERT_EQ(stored[i], static_cast<uint8_t>(' ' + 2 * TextShift)) << i;
  for (size_t i = 1024; i < 3000; ++i) ASSERT_EQ(stored[i], ' ') << i;

  std::string before = Image(*r);
  EXPECT_EQ(ReadMissionTextBytes(r->MissionName), "ABC");
  EXPECT_EQ(ReadMissionText(r->MissionName), "ABC");
  EXPECT_TRUE(Image(*r) == before) << "reading leaves the record encoded";
}

TEST(MissionText, LongTextsAreCutAt1024Bytes) {
  // Storing and reading have different limits. A text of 1500 bytes is stored whole but read back
  // as 1024, and one of 1023 bytes comes back complete because its NUL still falls inside the part
  // that is read.
  struct Case { std::string text; size_t readBack; };
  std::string pattern;
  for (int i = 0; i < 3500; ++i) pattern += static_cast<char>('A' + i % 26);
  for (const Case& c : {Case{pattern.substr(0, 1500), 1024}, Case{pattern.substr(0, 1024), 1024},
                        Case{pattern.substr(0, 1023), 1023}, Case{pattern, 1024}}) {
    auto r = NewMissionRecord();
    WriteMissionTextBytes(r->Briefing, c.text);
    EXPECT_EQ(ReadMissionTextBytes(r->Briefing), c.text.substr(0, c.readBack)) << c.text.size();
    // Stored bytes: shifted below 1024, plain above; the text is capped at 2999 bytes.
    auto plain = [&](size_t i) {
      uint8_t b = static_cast<uint8_t>(r->Briefing[i]);
      return static_cast<char>(i < 1024 ? static_cast<uint8_t>(b - TextShift) : b);
    };
    // The NUL follows the text, or takes the field's last byte when the text is too long: 3500
    // characters are cut to 2999 and the NUL goes to index 2999.
    size_t nul = std::min<size_t>(c.text.size(), 2999);
    EXPECT_EQ(plain(nul), '\0') << c.text.size();
    EXPECT_EQ(plain(nul - 1), c.text[nul - 1]) << c.text.size();
  }
}

TEST(MissionText, FieldWithoutNulReadsAll1024Bytes) {
  TMissionText field;
  std::memset(field, 'x', sizeof field);  // no NUL anywhere
  EncodeMissionText(field);
  // The reader must stop by count when it meets no NUL, even though the field goes on with more x
  // characters past byte 1024.
  EXPECT_EQ(ReadMissionTextBytes(field), std::string(1024, 'x'));
}

TEST(MissionText, Utf8IsConvertedToShiftJisAndBack) {
  auto r = NewMissionRecord();
  const std::string name = "作戦名：　隼の初陣";
  WriteMissionText(r->MissionName, name);
  EXPECT_EQ(ReadMissionTextBytes(r->MissionName), Utf8ToCp932(name));
  EXPECT_EQ(ReadMissionText(r->MissionName), name);

  // A two-byte character across byte 1024: the reader drops its first half.
  std::string cut = std::string(1023, 'a') + Utf8ToCp932("隼") + "b";
  WriteMissionTextBytes(r->Briefing, cut);
  EXPECT_EQ(ReadMissionTextBytes(r->Briefing).size(), 1024u);
  EXPECT_EQ(ReadMissionText(r->Briefing), std::string(1023, 'a'));
}

TEST(MissionFile, WriteThenReadIsByteForByteIdentical) {
  TempFolder dir;
  auto r = BusyRecord();
  std::string path = dir / "busy.mis";
  WriteMissionFile(*r, path);
  EXPECT_EQ(fs::file_size(path), RecordSize);
  EXPECT_TRUE(ReadBytes(path) == Image(*r));

  auto back = std::make_unique<TMissionRecord>();
  // Fills the target with another pattern, so any byte the read did not supply would show up in
  // the comparison.
  std::memset(back.get(), 0xCD, sizeof *back);
  ReadMissionFile(*back, path);
  EXPECT_TRUE(Image(*back) == Image(*r));
  EXPECT_EQ(ReadMissionText(back->MissionName), "テスト作戦");
}

TEST(MissionFile, WriteReplacesALongerFile) {
  TempFolder dir;
  std::string path = dir / "old.mis";
  // The old file is longer than the record's 399796 bytes; if it were overwritten without being
  // shortened, a tail of z characters would remain.
  WriteBytes(path, std::string(500000, 'z'));
  auto r = NewMissionRecord();
  WriteMissionFile(*r, path);
  EXPECT_TRUE(ReadBytes(path) == Image(*r));
}

TEST(MissionFile, ReadsFilesOfTheRightSizeOrLonger) {
  TempFolder dir;
  std::string image = Image(*BusyRecord());
  struct Case { size_t size; bool reads; };
  // One byte short is refused, while 400000 bytes are accepted and the 204 extra ones ignored.
  for (Case c : {Case{RecordSize, true}, {RecordSize - 1, false}, {400000, true}, {0, false}}) {
    // Builds each size from the same image: cut short when too small, padded with 0xEE when too
    // large.
    std::string bytes = image.substr(0, std::min(c.size, RecordSize)) + std::string(c.size > RecordSize ? c.size - RecordSize : 0, '\xEE');
    std::string path = dir / ("size" + std::to_string(c.size) + ".mis");
    WriteBytes(path, bytes);
    auto r = std::make_unique<TMissionRecord>();
    if (c.reads) {
      ReadMissionFile(*r, path);
      EXPECT_TRUE(Image(*r) == image) << c.size;
    } else {
      try {
        ReadMissionFile(*r, path);
        ADD_FAILURE() << c.size << " bytes should not read";
      } catch (const EMissionFileError& e) {
        EXPECT_EQ(e.what(), path + WrongFormat);
      }
    }
  }
}

TEST(MissionFile, MissingFileAndFolderGiveTheWrongFormatMessageWithThePathAsGiven) {
  TempFolder dir;
  fs::create_directory(dir.path() / "folder.mis");
  auto r = NewMissionRecord();
  // A missing file, a folder in the file's place and a relative path all give the same message.
  // The relative path must appear as it was passed, not made absolute.
  for (std::string path : {dir / "missing.mis", dir / "folder.mis", std::string("relative/none.mis")}) {
    try {
      ReadMissionFile(*r, path);
      ADD_FAILURE() << path << " should not read";
    } catch (const EMissionFileError& e) {
      EXPECT_EQ(e.what(), path + WrongFormat);
    }
  }
}

TEST(MissionFile, ReadOnlyFileReadsAndStaysUnchanged) {
  TempFolder dir;
  std::string path = dir / "locked.mis";
  auto r = BusyRecord();
  WriteMissionFile(*r, path);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);

  auto back = std::make_unique<TMissionRecord>();
  ReadMissionFile(*back, path);
  EXPECT_TRUE(Image(*back) == Image(*r));

  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0444u);
  // Permission bits, modification time down to the nanosecond, and contents are all compared, so a
  // read that rewrote the file with the same bytes would still be noticed.
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_TRUE(ReadBytes(path) == Image(*r));
}

TEST(MissionFile, WriteFailureNamesTheFileAndLeavesWhatIsThere) {
  TempFolder dir;
  // Opening a pipe for writing normally waits for a reader, and none exists here, so a plain open
  // would hang the test where an error is expected.
  ASSERT_EQ(::mkfifo((dir / "pipe.mis").c_str(), 0644), 0);
  fs::create_symlink("/dev/null", dir.path() / "device.mis");
  // A missing folder; a pipe in the file's place; a link to a device.
  for (std::string name : {"no-such-folder/out.mis", "pipe.mis", "device.mis"}) {
    std::string path = dir / name;
    try {
      WriteMissionFile(*NewMissionRecord(), path);
      ADD_FAILURE() << "writing " << name << " should fail";
    } catch (const EMissionFileError& e) {
      EXPECT_EQ(e.what(), path + " に書き込めません");
    }
  }
  EXPECT_TRUE(fs::is_fifo(dir.path() / "pipe.mis"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // The two entries are the pipe and the link, so this also shows that the missing folder was not
  // created on the way.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2) << "no temporary file left";
}

TEST(MissionFileList, ListsMisFilesOfAnyCaseDirectlyInTheFolder) {
  TempFolder dir;
  WriteBytes(dir / "a.mis", "x");
  WriteBytes(dir / "C.MIS", "x");
  WriteBytes(dir / "d.msr", "x");
  // A folder whose name ends in .mis must be left out, and so must the file inside it, since the
  // listing does not descend.
  fs::create_directory(dir.path() / "b.mis");
  WriteBytes(dir / "b.mis/inner.mis", "x");

  std::vector<std::string> want = {dir.path().string() + "/C.MIS", dir.path().string() + "/a.mis"};
  // With or without a trailing slash, the folder must give the same paths, with a single slash
  // before the file name.
  for (std::string folder : {dir.path().string(), dir.path().string() + "/"}) {
    std::vector<std::string> got = ListMissionFiles(folder);
    // The order of the listing is not part of the check. Sorting goes by byte value, so the
    // capital C comes before the small a, as in want.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << folder;
  }

  // The program folder is shared by the whole process, so it is put back right after the call and
  // before the result is checked.
  std::string saved = ProgramFolder();
  SetProgramFolder(dir.path().string());
  std::vector<std::string> got = ListMissionFiles();
  SetProgramFolder(saved);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want) << "the program folder";

  EXPECT_TRUE(ListMissionFiles("").empty());
  // A folder that does not exist gives an empty list, not an exception.
  EXPECT_TRUE(ListMissionFiles(dir / "missing").empty());
}
