// Settings files as other editors leave them (a byte-order mark, lines ended by
// CR alone) and the difficulty read as the number it is.
#include <FL/Fl_Round_Button.H>
#include <gtest/gtest.h>

#include <string>

#include "launcher/LauncherState.h"
#include "launcher/StartForm.h"
#include "platform/IniUnit.h"
#include "platform/OS.h"
#include "support/TempFolder.h"

using namespace sc;
using sc::test::ReadFile;
using sc::test::TempFolder;
using sc::test::WriteFile;

namespace {

// Feeds settings files with unusual bytes to the INI functions and then to the launcher's start
// form. Each test writes Skylance.ini whole into a temporary folder, lets the code read or rewrite
// it, and compares the launcher state or the exact bytes left behind. The program folder, the
// launcher state and the message box hook are global, so the constructor sets all three before a
// test, and the destructor removes the hook and puts the old folder back.
class SettingsMendTest : public ::testing::Test {
protected:
  TempFolder folder{"sc_settings_mends"};
  // Initialised before the constructor body runs, so it still holds the folder that was set before
  // the test.
  std::string saved = ProgramFolder();
  SettingsMendTest() {
    SetProgramFolder(folder.Path());
    Launcher() = TLauncherState{};
    SetMessageBoxHook([](const std::string&, const std::string&, int32_t) { return idOK; });
  }
  ~SettingsMendTest() override {
    SetMessageBoxHook(nullptr);
    SetProgramFolder(saved);
  }
  std::string Ini() { return ReadFile(folder / "Skylance.ini"); }
  static int32_t Count(const std::string& text, const std::string& part) {
    int32_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

const std::string Bom = "\xEF\xBB\xBF";

}  // namespace

TEST_F(SettingsMendTest, ByteOrderMarkAndLoneCarriageReturnsAreReadAndWrittenInPlace) {
  struct Case {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    // Empty where the key or its section is absent, because the read below passes an empty
    // default.
    const char* value;   // read
    const char* write;   // written in its place
    std::string after;   // the whole file then
  };
  const Case cases[] = {
      {"mark, first section", Bom + "[GAME]\nDIFFICULTY=2\n", "GAME", "DIFFICULTY", "2", "1", Bom + "[GAME]\nDIFFICULTY=1\n"},
      {"mark, CR LF", Bom + "[SYSTEM]\r\nFIRST=0\r\n", "SYSTEM", "FIRST", "0", "1", Bom + "[SYSTEM]\r\nFIRST=1\r\n"},
      {"CR alone, key replaced", "[SYSTEM]\rFIRST=0\rEIGHTBIT=0\r", "SYSTEM", "EIGHTBIT", "0", "1",
       "[SYSTEM]\rFIRST=0\rEIGHTBIT=1\r"},
      {"CR alone, key added to its section", "[SYSTEM]\rFIRST=0\r[GAME]\rDIFFICULTY=2\r", "SYSTEM", "FULLSCR", "",
       "0", "[SYSTEM]\rFIRST=0\rFULLSCR=0\r[GAME]\rDIFFICULTY=2\r"},
      {"CR alone, section added with CR", "[SYSTEM]\rFIRST=0\r", "GAME", "DIFFICULTY", "", "2",
       "[SYSTEM]\rFIRST=0\r[GAME]\rDIFFICULTY=2\r"},
      {"CR alone, last line unended", "[GAME]\rDIFFICULTY=2", "GAME", "DIFFICULTY", "2", "0", "[GAME]\rDIFFICULTY=0"},
      {"mark only", Bom, "GAME", "DIFFICULTY", "", "2", Bom + "[GAME]\nDIFFICULTY=2\n"},
  };
  for (const Case& c : cases) {
    WriteFile(folder / "Skylance.ini", c.file);
    // The read has to come before the write, which changes the same key.
    EXPECT_EQ(IniReadString("Skylance.ini", c.section, c.key, ""), c.value) << c.name;
    IniWriteString("Skylance.ini", c.section, c.key, c.write);
    // Comparing the whole file also proves that the mark, the style of line ends and the
    // neighbouring keys are kept.
    EXPECT_EQ(Ini(), c.after) << c.name;
  }
}

TEST_F(SettingsMendTest, LauncherReadsSuchAFileAndAddsNoSectionAgain) {
  for (const std::string& file : {Bom + "[SYSTEM]\r\nFIRST=0\r\nEIGHTBIT=0\r\nFULLSCR=0\r\n[GAME]\r\nDIFFICULTY=2\r\n",
                                  std::string("[SYSTEM]\rFIRST=0\rEIGHTBIT=0\rFULLSCR=0\r[GAME]\rDIFFICULTY=2\r")}) {
    WriteFile(folder / "Skylance.ini", file);
    {
      // The form lives just inside this block, so the file is read back after the form is gone.
      TStartForm form;
      EXPECT_FALSE(Launcher().FirstRun);
      EXPECT_FALSE(Launcher().UseEightBit);
      EXPECT_FALSE(Launcher().UseFullScreen);
      EXPECT_EQ(Launcher().Difficulty, 2);
      EXPECT_TRUE(form.DiffReal->value());
    }
    std::string after = Ini();
    EXPECT_EQ(after, file) << "the same choices written back in place";
    EXPECT_EQ(Count(after, "[SYSTEM]"), 1);
    EXPECT_EQ(Count(after, "[GAME]"), 1);
  }
}

TEST_F(SettingsMendTest, DifficultyIsTheNumberWrittenAndOnlyZeroToTwoAreKept) {
  struct Case { const char* text; uint8_t difficulty; };
  // Several rows would look valid if cut to one byte: 0x102 is 258, whose low byte is 2, and
  // $FFFFFF01 ends in 1. They must give 0, so the range is judged on the full number.
  for (Case c : {Case{"0x102", 0}, {"258", 0}, {"3", 0}, {"-1", 0}, {"$FFFFFF01", 0}, {"256", 0}, {"0x2", 2},
                 {"1", 1}, {"2", 2}}) {
    WriteFile(folder / "Skylance.ini", std::string("[GAME]\nDIFFICULTY=") + c.text + "\n");
    // A fresh state keeps the difficulty of the previous row from passing as this row's result.
    Launcher() = TLauncherState{};
    TStartForm form;
    EXPECT_EQ(Launcher().Difficulty, c.difficulty) << c.text;
  }
}
