// The settings helpers: profile-file reading and writing, byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/IniUnit.h"
#include "platform/OS.h"
#include "support/FileLimits.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

// A fresh folder per test, deleted with all it holds when the object goes. Tests can reuse plain
// names such as settings.ini without meeting each other's files.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "sc-ini-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer;
    // afterwards pattern holds the real path.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    // Deleting entries needs write permission on the folder, so the owner's rights are added back
    // first. Both calls take an error_code because a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  fs::path path_;
};

// Binary mode and raw stream iterators keep CR, LF and blanks as they are. A file that can't be
// opened gives an empty string, just like an empty file.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file with exactly these bytes, adding no line break, so a case can end its
// text in the middle of a line.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The order of a directory listing is unspecified; the callers expect a single entry, so they can
// compare the vector directly.
std::vector<std::string> Entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

class ProgramFolderScope {
 public:
  // saved_ is set in the initializer list, before the body changes the folder, so the destructor
  // restores the earlier one.
  explicit ProgramFolderScope(const std::string& folder) : saved_(ProgramFolder()) { SetProgramFolder(folder); }
  ~ProgramFolderScope() { SetProgramFolder(saved_); }

 private:
  std::string saved_;
};

}  // namespace

// One table for all three readers: each case writes a file, asks for one key and compares the
// answer as text. A value that can't be read as a number gives the default, while an empty text
// value is still a value and hides the default.
TEST(IniUnit, ReadsFollowProfileFileRules) {
  // Longer than a text value may be: the reader hands back the first 1023 bytes of the 1500.
  const std::string long1500(1500, 'v');
  enum Kind { Str, Int, Bool };
  struct Case {
    const char* name;
    std::optional<std::string> file;  // nullopt: no file
    const char* section;
    const char* key;
    Kind kind;
    // Kept as text for all kinds: turned into a number by stoi for Int, and true for Bool only
    // when it is "1".
    std::string def;
    std::string want;  // integers and booleans as decimal text
  };
  // Names match without regard to case, yet the search stays in the first section of that name:
  // with [A] holding X and a later [a] holding K, asking for K gives the default. Hexadecimal
  // fills the 32 bits, so $FFFFFFFF reads as -1, while decimal must fit the signed range, so
  // 2147483648 gives the default 9.
  const Case cases[] = {
      {"missing file, integer", std::nullopt, "GAME", "DIFFICULTY", Int, "0", "0"},
      {"missing file, boolean", std::nullopt, "SYSTEM", "FULLSCR", Bool, "1", "1"},
      {"missing file, text", std::nullopt, "Campaign", "2", Str, "0", "0"},
      {"0x hexadecimal", "[GAME]\nDIFFICULTY=0x2\n", "GAME", "DIFFICULTY", Int, "0", "2"},
      {"not a number", "[GAME]\nDIFFICULTY=two\n", "GAME", "DIFFICULTY", Int, "0", "0"},
      {"blank before the digit", "[GAME]\nDIFFICULTY= 1\n", "GAME", "DIFFICULTY", Int, "0", "1"},
      {"5 counts as true", "[SYSTEM]\nFULLSCR=5\n", "SYSTEM", "FULLSCR", Bool, "0", "1"},
      {"0 is false", "[SYSTEM]\nFULLSCR=0\n", "SYSTEM", "FULLSCR", Bool, "1", "0"},
      {"lower-case key", "[SYSTEM]\neightbit=0\n", "SYSTEM", "EIGHTBIT", Bool, "1", "0"},
      {"lower-case section", "[system]\nFIRST=0\n", "SYSTEM", "FIRST", Bool, "1", "0"},
      {"1500-byte value", "[GENERAL]\nDESC=" + long1500 + "\n", "GENERAL", "DESC", Str, "", long1500.substr(0, 1023)},
      {"blanks around key and value", "[A]\n  \tKEY \t= \t some value \t\n", "A", "KEY", Str, "", "some value"},
      {"double quotes", "[A]\nK=\" quoted \"\n", "A", "K", Str, "", " quoted "},
      {"single quotes", "[A]\nK='x'\n", "A", "K", Str, "", "x"},
      {"unmatched quotes stay", "[A]\nK=\"x'\n", "A", "K", Str, "", "\"x'"},
      {"a lone quote stays", "[A]\nK=\"\n", "A", "K", Str, "", "\""},
      {"only one pair goes", "[A]\nK=\"\"x\"\"\n", "A", "K", Str, "", "\"x\""},
      {"empty value", "[A]\nK=\n", "A", "K", Str, "d", ""},
      {"empty value as integer", "[A]\nK=\n", "A", "K", Int, "7", "7"},
      {"missing key", "[A]\nK=1\n", "A", "L", Str, "d", "d"},
      {"key of another section", "[A]\nK=1\n[B]\nL=2\n", "A", "L", Str, "d", "d"},
      {"key before any section", "K=1\n[A]\n", "A", "K", Str, "d", "d"},
      {"first key counts", "[A]\nK=1\nk=2\n", "A", "K", Str, "", "1"},
      {"first section counts", "[A]\nX=0\n[a]\nK=2\n", "A", "K", Str, "d", "d"},
      {"CR LF lines", "[A]\r\nK=abc\r\n[B]\r\n", "A", "K", Str, "", "abc"},
      {"no final line break", "[A]\nK=abc", "A", "K", Str, "", "abc"},
      {"line without =", "[A]\nK\nK=2\n", "A", "K", Str, "", "2"},
      {"value holds =", "[A]\nK=a=b\n", "A", "K", Str, "", "a=b"},
      {"$ hexadecimal", "[A]\nK=$1F\n", "A", "K", Int, "0", "31"},
      {"0X hexadecimal", "[A]\nK=0X10\n", "A", "K", Int, "0", "16"},
      {"0x alone", "[A]\nK=0x\n", "A", "K", Int, "9", "9"},
      {"$ alone", "[A]\nK=$\n", "A", "K", Int, "9", "9"},
      {"hex sets all 32 bits", "[A]\nK=$FFFFFFFF\n", "A", "K", Int, "9", "-1"},
      {"hex beyond 32 bits", "[A]\nK=0x100000000\n", "A", "K", Int, "9", "9"},
      {"bad hex digit", "[A]\nK=0x1G\n", "A", "K", Int, "9", "9"},
      {"largest", "[A]\nK=2147483647\n", "A", "K", Int, "9", "2147483647"},
      {"smallest", "[A]\nK=-2147483648\n", "A", "K", Int, "9", "-2147483648"},
      {"above the range", "[A]\nK=2147483648\n", "A", "K", Int, "9", "9"},
      {"below the range", "[A]\nK=-2147483649\n", "A", "K", Int, "9", "9"},
      {"plus sign", "[A]\nK=+7\n", "A", "K", Int, "9", "7"},
      {"sign alone", "[A]\nK=-\n", "A", "K", Int, "9", "9"},
      {"inner blank", "[A]\nK=1 2\n", "A", "K", Int, "9", "9"},
      {"quoted number", "[A]\nK=\"12\"\n", "A", "K", Int, "9", "12"},
      // The trail byte 0x61 looks like 'a': folding it would wrongly match 0x83 0x41.
      {"Shift-JIS names match byte for byte", "[\x82\x60]\nK=1\n", "\x82\x60", "K", Str, "d", "1"},
      {"Shift-JIS trail bytes are not folded", "[\x83\x61]\nK=1\n", "\x83\x41", "K", Str, "d", "d"},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    std::string path = dir / "settings.ini";
    // Every case uses the same path, so the file of the one before must go, or the "missing file"
    // cases would find it.
    fs::remove(path);
    if (c.file) WriteBytes(path, *c.file);
    std::string got;
    switch (c.kind) {
      case Str: got = IniReadString(path, c.section, c.key, c.def); break;
      case Int: got = std::to_string(IniReadInteger(path, c.section, c.key, std::stoi(c.def))); break;
      case Bool: got = std::to_string(IniReadBool(path, c.section, c.key, c.def == "1") ? 1 : 0); break;
    }
    EXPECT_EQ(got, c.want) << c.name;
    if (c.file) {
      // Checked after each read, since a reader that tidied up quotes, blanks or line breaks would
      // damage files the player edits by hand.
      EXPECT_EQ(ReadBytes(path), *c.file) << c.name << ": reading leaves the file alone";
    }
  }
}

// The whole file is compared, not just the new value, so comments, blank lines, odd lines and the
// spelling of names must come through unchanged.
TEST(IniUnit, WritesChangeOnlyTheLineConcerned) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file
    const char* section;
    const char* key;
    const char* value;
    std::string after;
  };
  // A new line takes the line break the file already uses: "[GAME]\r\nA=1" first gets its missing
  // CR LF and then B=2 with another, while a new file uses LF. A new key goes after the section's
  // last line that isn't blank, so FULLSCR=1 lands right below FIRST=0 and the empty line still
  // parts it from [GAME].
  const Case cases[] = {
      {"creates the file", std::nullopt, "GAME", "DIFFICULTY", "2", "[GAME]\nDIFFICULTY=2\n"},
      {"replaces a value", "[SYSTEM]\r\nFIRST=1\r\nEIGHTBIT=1\r\n", "SYSTEM", "FIRST", "0",
       "[SYSTEM]\r\nFIRST=0\r\nEIGHTBIT=1\r\n"},
      {"keeps the key's spelling and indent", "[system]\n  eightbit = 1 \n", "SYSTEM", "EIGHTBIT", "0",
       "[system]\n  eightbit=0\n"},
      {"replaces only the first key", "[A]\nK=1\nK=2\n", "A", "k", "3", "[A]\nK=3\nK=2\n"},
      {"adds a key after the section's last line", "; settings\n[SYSTEM]\nFIRST=0\n\n[GAME]\nDIFFICULTY=1\n", "SYSTEM",
       "FULLSCR", "1", "; settings\n[SYSTEM]\nFIRST=0\nFULLSCR=1\n\n[GAME]\nDIFFICULTY=1\n"},
      {"adds a key to an empty section", "[A]\n[B]\n", "A", "K", "v", "[A]\nK=v\n[B]\n"},
      {"adds a key where the file ends without a line break", "[GAME]\r\nA=1", "GAME", "B", "2",
       "[GAME]\r\nA=1\r\nB=2\r\n"},
      {"adds a section at the end", "[SYSTEM]\nFIRST=0\n", "GAME", "DIFFICULTY", "0",
       "[SYSTEM]\nFIRST=0\n[GAME]\nDIFFICULTY=0\n"},
      {"adds a section after a last line without break", "[SYSTEM]\r\nFIRST=0", "GAME", "DIFFICULTY", "0",
       "[SYSTEM]\r\nFIRST=0\r\n[GAME]\r\nDIFFICULTY=0\r\n"},
      {"keeps odd lines byte for byte", "junk\n[A]\n  odd line \t\nK=1\n\x82\xA0=\x82\xA2\n", "A", "K", "22",
       "junk\n[A]\n  odd line \t\nK=22\n\x82\xA0=\x82\xA2\n"},
      {"writes into the first section of a name", "[A]\nX=1\n[a]\nK=1\n", "A", "K", "2", "[A]\nX=1\nK=2\n[a]\nK=1\n"},
      {"empty file", "", "A", "K", "v", "[A]\nK=v\n"},
      {"finds the key without its blanks", "[A]\nK=1\n", "A", " K\t", "2", "[A]\nK=2\n"},
  };
  TempFolder dir;
  for (const Case& c : cases) {
    std::string path = dir / "settings.ini";
    fs::remove(path);
    if (c.before) WriteBytes(path, *c.before);
    IniWriteString(path, c.section, c.key, c.value);
    EXPECT_EQ(ReadBytes(path), c.after) << c.name;
    // Reads back with the very names given to the writer, so " K\t" must lead both of them to the
    // same key.
    EXPECT_EQ(IniReadString(path, c.section, c.key, "missing"), c.value) << c.name;
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"settings.ini"}) << c.name << ": no temporary file left";
  }
}

// The stored 5 reads as true and is written back as 1: a boolean keeps its meaning, not its
// number. FIRST joins the section that is there, and GAME is added at the end.
TEST(IniUnit, IntegersAndBooleansAreWrittenInDecimal) {
  TempFolder dir;
  std::string path = dir / "Skylance.ini";
  WriteBytes(path, "[SYSTEM]\nFULLSCR=5\n");
  bool full = IniReadBool(path, "SYSTEM", "FULLSCR", false);
  EXPECT_TRUE(full);
  IniWriteBool(path, "SYSTEM", "FULLSCR", full);
  IniWriteBool(path, "SYSTEM", "FIRST", false);
  IniWriteInteger(path, "GAME", "DIFFICULTY", -5);
  EXPECT_EQ(ReadBytes(path), "[SYSTEM]\nFULLSCR=1\nFIRST=0\n[GAME]\nDIFFICULTY=-5\n");
  EXPECT_EQ(IniReadInteger(path, "GAME", "DIFFICULTY", 0), -5);
}

// Only a name without any slash is looked up in the program folder. "sub/a.msr" is relative too
// but has a folder part, so it stays as given.
TEST(IniUnit, BareNamesMeanTheProgramFolder) {
  TempFolder dir;
  ProgramFolderScope scope(dir.path().string());
  EXPECT_EQ(ResolveIniPath("Skylance.ini"), dir / "Skylance.ini");
  EXPECT_EQ(ResolveIniPath("/abs/a.msr"), "/abs/a.msr");
  EXPECT_EQ(ResolveIniPath("sub/a.msr"), "sub/a.msr");

  IniWriteString("Skylance.ini", "Campaign", "2", "marker");
  EXPECT_EQ(ReadBytes(dir / "Skylance.ini"), "[Campaign]\n2=marker\n");
  EXPECT_EQ(IniReadString("Skylance.ini", "Campaign", "2", "0"), "marker");
}

// A writer that puts a new file in the old one's place would turn the link into a plain file or
// lose the mode; both must survive while the text behind the link changes.
TEST(IniUnit, WriteKeepsPermissionsAndFollowsLinks) {
  TempFolder dir;
  std::string real = dir / "real.ini";
  WriteBytes(real, "[A]\nK=1\n");
  // Set with chmod after creation, so the umask has no say in the mode the test starts from.
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  fs::create_symlink(real, dir.path() / "link.ini");

  IniWriteString(dir / "link.ini", "A", "K", "2");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.ini"));
  EXPECT_EQ(ReadBytes(real), "[A]\nK=2\n");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // The mask 07777 takes in the set-id and sticky bits as well, so none of those may appear
  // either.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Two cases fail at the file system; the others have names or values that would not read back as
// the same key in the same section. All of them must raise the same error and leave the files as
// they were.
TEST(IniUnit, RefusedWritesRaiseTheErrorAndChangeNothing) {
  TempFolder dir;
  std::string plain = dir / "plain";
  WriteBytes(plain, "not a folder");
  fs::create_directory(dir.path() / "folder.ini");
  std::string good = dir / "good.ini";
  const std::string goodBefore = "[A]\nK=1\n";
  WriteBytes(good, goodBefore);

  struct Case { const char* name; std::string path; const char* section; const char* key; const char* value; };
  // Written as they stand, such texts would change the file's structure: the value "2\n[B]" would
  // open a new section, and the key " [B" with the value "]" would make the line " [B=]", which
  // looks like a section heading.
  const Case cases[] = {
      {"parent is a regular file", plain + "/Skylance.ini", "A", "K", "2"},
      {"target is a folder", dir / "folder.ini", "A", "K", "2"},
      {"line break in value", good, "A", "K", "2\n[B]"},
      {"line break in key", good, "A", "K\r", "2"},
      {"= in key", good, "A", "K=", "2"},
      {"key like a section", good, "A", "[B]", "2"},
      {"key like a section after blanks", good, "A", " [B", "]"},
      {"key of blanks", good, "A", " \t", "2"},
      {"] in section", good, "A]", "K", "2"},
      {"empty key", good, "A", "", "2"},
      {"empty section", good, "", "K", "2"},
  };
  for (const Case& c : cases) {
    try {
      IniWriteString(c.path, c.section, c.key, c.value);
      // Reached only when nothing was thrown. It records a failure without leaving the test, so
      // the remaining cases still run.
      ADD_FAILURE() << c.name << ": the write should be refused";
    } catch (const EIniWriteError& e) {
      // The message names the path the caller passed, whatever the cause of the refusal.
      EXPECT_EQ(e.what(), c.path + " に書き込めません") << c.name;
    }
  }
  // Looked at after all cases, so one refused write that got through would show here, even if it
  // also raised the error.
  EXPECT_EQ(ReadBytes(plain), "not a folder");
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder.ini"));
  EXPECT_EQ(ReadBytes(good), goodBefore);
}

// The old text is 37 bytes, so files may grow to 18 here. The new text is just as long, with only
// one digit changed, and writing it over the old file would leave a torn one; the old file has to
// stay until the new text is complete.
TEST(IniUnit, AWriteCutShortKeepsTheOldFileWhole) {
  TempFolder dir;
  std::string path = dir / "Skylance.ini";
  const std::string old = "[SYSTEM]\nFIRST=1\n[GAME]\nDIFFICULTY=2\n";
  WriteBytes(path, old);
  // The new text no longer fits: the disk is full half-way through it.
  sc::test::WithFileSizeLimit(old.size() / 2, [&] {
    try {
      IniWriteBool(path, "SYSTEM", "FIRST", false);
      ADD_FAILURE() << "the write should be refused";
    } catch (const EIniWriteError& e) {
      EXPECT_EQ(e.what(), path + " に書き込めません");
    }
  });
  // Read outside the limited call, after the error has been caught, so this is the state a player
  // would find on the next start.
  EXPECT_EQ(ReadBytes(path), old);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"Skylance.ini"}) << "no temporary file left";
}
