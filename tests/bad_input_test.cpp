// Bad files a player can hand the game: mission files, mission scripts, the
// settings file, the picture and music archives and the logs. Each case checks
// what the player is told (or the fallback) and that nothing already there is lost.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <zip.h>

#include "platform/IniUnit.h"
#include "launcher/LauncherState.h"
#include "launcher/StartForm.h"
#include "mission/KindCatalogue.h"
#include "mission/MissionCompiler.h"
#include "mission/MissionFiles.h"
#include "mission/MissionLoader.h"
#include "platform/Archive.h"
#include "platform/OS.h"
#include "shell/Logs.h"
#include "shell/MainForm.h"
#include "support/FileLimits.h"
#include "support/InstalledLayout.h"
#include "support/RunProgram.h"
#include "support/TempFolder.h"
#include "support/World.h"
#include "world/TextSprites.h"

using namespace sc;
using sc::test::Quoted;
using sc::test::ReadFile;
using sc::test::TempFolder;
using sc::test::TRun;
using sc::test::WithFileSizeLimit;
using sc::test::WriteFile;
namespace fs = std::filesystem;

namespace {

// File names are appended without a separator, so this path has to end in a slash.
const std::string kGame = STORMCREST_GAME_DIR;
// Follows the file's path directly in the message, which is why the cases below append it to a
// path.
const std::string kWrongFormat = "のファイル形式が違います。このファイルは本バージョンでは読みこめません。";
// Names no path. It is expected for a file that is large enough for a record but whose mode word
// fits neither kind of mission.
const std::string kNotAMission =
    "このミッションはこの一覧からは開始できません。ミッションの種類が CAMPAIGN でも SINGLEM でもないので、"
    "壊れたファイルかミッションでないファイルです。";

// The C++ standard fixes the output of mt19937 for a given seed, so each case gets the same noise
// on every run and machine. Using a different seed per case keeps their contents apart.
std::string RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Every entry of a folder with its bytes (a folder or a device as a mark):
// "nothing lost" is checked against this.
std::map<std::string, std::string> Snapshot(const std::string& folder, const std::set<std::string>& skip = {}) {
  std::map<std::string, std::string> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    std::string name = e.path().filename().string();
    // Callers skip ERRORS.LOG where the game may add lines to it while the rest must stay the
    // same.
    if (skip.count(name)) continue;
    // Links are tested first because is_regular_file() follows them: a link to /dev/full would
    // otherwise read as "(other)", and its replacement by some other device would pass unnoticed.
    if (fs::is_symlink(e.symlink_status()))
      entries[name] = "link to " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      entries[name] = ReadFile(e.path().string());
    else
      entries[name] = e.is_directory() ? "(folder)" : "(other)";
  }
  return entries;
}

// A line counts once however often it holds the text: "a a\nb\na" gives 2 for "a".
int32_t CountLines(const std::string& text, const std::string& containing) {
  int32_t n = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a newline still counts. The position then becomes size + 1, which ends
    // the loop.
    if (end == std::string::npos) end = text.size();
    n += text.substr(pos, end - pos).find(containing) != std::string::npos;
    pos = end + 1;
  }
  return n;
}

// A ZIP holding the given entries.
void WriteZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  ASSERT_NE(z, nullptr);
  // The sources point into the caller's strings without copying them, and libzip reads them in
  // zip_close. That works because the entries outlive this call; a by-value loop variable would be
  // gone too early.
  for (const auto& [name, data] : entries) {
    zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
    ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(z), 0);
}

// Catches message boxes instead of showing them.
struct MessageCatcher {
  std::vector<std::string> messages;
  MessageCatcher() {
    // The hook holds this object's address, so a catcher must stay where it was built. Every box
    // is answered with OK at once, and only its text is kept.
    SetMessageBoxHook([this](const std::string& text, const std::string&, int32_t) {
      messages.push_back(text);
      return idOK;
    });
  }
  // Clears the hook instead of putting an earlier one back: with two catchers alive at once, the
  // end of one would leave the other catching nothing.
  ~MessageCatcher() { SetMessageBoxHook(nullptr); }
};

// ---- mission files ------------------------------------------------------------

// A headless game window on a program folder with the game's data and example.mis.
class BadMissionTest : public sc::test::WorldFixture {
protected:
  BadMissionTest() {
    fs::copy_file(kGame + "example.mis", folder / "example.mis");
    form->MouseX = 320;
    form->MouseY = 300;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) form->DXTimerTimer(16);
  }
  // Clicks the middle of a listed item as it was last drawn.
  void Click(const std::string& caption) {
    // Finds the item by its exact caption and presses at its middle: an item at X 100 with a text
    // width of 60 is hit at 130.
    for (int32_t i = 0; i < form->SpriteEngine_fixed.Count(); ++i) {
      auto* item = dynamic_cast<TMojiIconSprite*>(form->SpriteEngine_fixed[i]);
      if (!item || item->Caption != caption) continue;
      // The text size is known only once the item has been drawn, so a frame has to run between
      // entering the list and clicking.
      ASSERT_GT(item->TextWidth, 0) << caption << " has not been drawn";
      form->DXDrawMouseDown(TMouseButton::Left, 0, static_cast<int32_t>(item->X) + item->TextWidth / 2,
                            static_cast<int32_t>(item->Y) + item->TextHeight / 2);
      return;
    }
    FAIL() << caption << " is not listed";
  }
  std::string Example() { return ReadFile(folder / "example.mis"); }

  // Built after the fixture's base class and destroyed before it, so boxes are caught during the
  // test body and not during the base's own set-up.
  MessageCatcher boxes;
};

TEST_F(BadMissionTest, ChosenFromItsListABadFileIsNamedAndKept) {
  const std::string example = Example();
  const std::string campaign = ReadFile(kGame + "1.cap");
  struct Case {
    const char* name;
    uint8_t list;
    const char* file;
    std::optional<std::string> bytes;  // none: the file is not there
    bool removedAfterListing;
    std::string message;  // the start of the one message shown; empty: the briefing follows
  };
  // Noise of exactly a record's size passes the size test and fails at the mode word, hence the
  // other message; 5000 bytes fail at the size. Bytes after a complete record are ignored, so
  // those files lead to the briefing.
  const Case cases[] = {
      {"deleted between list and click", SceneSingleList, "gone.mis", example, true, folder / "gone.mis" + kWrongFormat},
      {"short by one byte", SceneSingleList, "short.mis", example.substr(0, example.size() - 1), false,
       folder / "short.mis" + kWrongFormat},
      {"empty", SceneSingleList, "empty.mis", "", false, folder / "empty.mis" + kWrongFormat},
      {"random bytes", SceneSingleList, "noise.mis", RandomBytes(5000, 1), false, folder / "noise.mis" + kWrongFormat},
      {"random bytes of a record's size", SceneSingleList, "noise2.mis", RandomBytes(sizeof(TMissionRecord), 2), false,
       kNotAMission},
      {"record and trailing bytes", SceneSingleList, "long.mis", example + RandomBytes(70000, 3), false, ""},
      {"campaign file missing", SceneCampaignList, "1.cap", std::nullopt, false, folder / "1.cap" + kWrongFormat},
      {"campaign file truncated", SceneCampaignList, "1.cap", campaign.substr(0, 12000), false,
       folder / "1.cap" + kWrongFormat},
      {"campaign file of random bytes", SceneCampaignList, "1.cap", RandomBytes(sizeof(TMissionRecord), 4), false,
       kNotAMission},
      {"campaign file with trailing bytes", SceneCampaignList, "1.cap", campaign + "trailing", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = folder / c.file;
    // The file has to exist before the scene is entered, since entering it makes the list that is
    // clicked below.
    if (c.bytes) WriteFile(path, *c.bytes);
    boxes.messages.clear();
    form->SwitchScene(c.list);
    Frames(1);
    // Taken after the list has been drawn, so that it covers just what the click and the frames
    // after it do.
    auto before = Snapshot(folder.Path(), {"ERRORS.LOG"});
    // The item stays on the screen while its file goes. The snapshot drops the file too, as its
    // absence is the test's own doing.
    if (c.removedAfterListing) {
      fs::remove(path);
      before.erase(c.file);
    }
    // The campaign list shows the missions inside 1.cap, not the file's name, so its first mission
    // is clicked instead.
    Click(c.list == SceneCampaignList ? "１、訓練(1.msr)" : c.file);
    Frames(2);
    if (c.message.empty()) {
      // The streamed front() is evaluated only when the expectation fails, that is, when there is
      // a message to show.
      EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front();
      EXPECT_EQ(form->Scene, SceneBriefing);
      EXPECT_FALSE(form->BriefingText.empty());
    } else {
      ASSERT_EQ(boxes.messages.size(), 1u);
      // rfind with position 0 looks at the start alone, so a result of 0 means "begins with". The
      // same idiom is used throughout these tests.
      EXPECT_EQ(boxes.messages[0].rfind(c.message, 0), 0u) << boxes.messages[0];
      EXPECT_EQ(form->Scene, c.list) << "back in the list it came from";
    }
    EXPECT_FALSE(Application().Terminated());
    EXPECT_EQ(Snapshot(folder.Path(), {"ERRORS.LOG"}), before) << "no file changed, none removed, none added";
    // The campaign cases share one file name, so each has to leave the folder without it. Removing
    // a file that is already gone is no error.
    fs::remove(path);
  }
}

// A file of the right size with a fitting mode word and nonsense everywhere
// else: the briefing shows it and the flight flies it, without harm.
TEST_F(BadMissionTest, RandomRecordWithAFittingModeWordIsBriefedAndFlown) {
  for (uint32_t seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    std::string bytes = RandomBytes(sizeof(TMissionRecord), seed);
    // All bytes of the record are random at first; then the mode word alone is overwritten, so the
    // file passes the check that stops pure noise and every other field reaches the briefing and
    // the flight.
    auto record = NewMissionRecord();
    std::memcpy(record.get(), bytes.data(), sizeof *record);
    WriteMissionTextBytes(record->MissionMode, "SINGLEM");
    std::string path = folder / "random.mis";
    WriteMissionFile(*record, path);
    const std::string written = ReadFile(path);

    // Sets by hand what is needed to enter the briefing without going through a list.
    form->ReturnScene = SceneSingleList;
    form->MissionFile = path;
    form->AircraftName = "一式戦　隼Ⅰ型";
    form->SwitchScene(SceneBriefing);
    Frames(120);
    EXPECT_EQ(form->Scene, SceneBriefing);
    form->SwitchScene(SceneFlight);
    // Must stop here if the flight was refused, as the frames below would then test another scene.
    ASSERT_EQ(form->Scene, SceneFlight);
    Frames(150);
    // A random mission may be won or lost within the 150 frames, so all three scenes are a proper
    // outcome. What counts is that no box appears and the file keeps its bytes.
    std::set<uint8_t> ends = {SceneFlight, SceneSuccess, SceneFailure};
    EXPECT_TRUE(ends.count(form->Scene)) << int(form->Scene);
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_EQ(ReadFile(path), written);
    // Leaves the flight or its result scene, so that the next seed starts from a list.
    form->SwitchScene(SceneSingleList);
  }
}

// stormcrest-sim refuses what the game cannot fly, naming the file, and flies
// a file with trailing bytes as the game does.
TEST(BadMissionForTheSimulator, RefusesWithTheReasonAndFliesALongFile) {
  TempFolder work{"sc_bad_sim"};
  const std::string example = ReadFile(kGame + "example.mis");
  struct Case {
    const char* name;
    std::optional<std::string> bytes;
    int exit;
    std::string complaint;  // in standard error; empty: a JSON result on standard output
  };
  // Exit code 2 stands for a refused mission file. The cut and the short noise fail by size, the
  // noise of a record's size by its mode word, and the long file flies as usual.
  const Case cases[] = {
      {"missing", std::nullopt, 2, kWrongFormat},
      {"short", example.substr(0, 399795), 2, kWrongFormat},
      {"random bytes", RandomBytes(3000, 5), 2, kWrongFormat},
      {"random bytes of a record's size", RandomBytes(sizeof(TMissionRecord), 6), 2, kNotAMission},
      {"record and trailing bytes", example + RandomBytes(5000, 7), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = work / "m.mis";
    // All cases use one name, so the file of the case before must go, or "missing" would find it.
    fs::remove(path);
    if (c.bytes) WriteFile(path, *c.bytes);
    TRun run = test::RunProgram(STORMCREST_SIM, Quoted(path) + " --frames 20 --program-folder " + Quoted(kGame), work);
    EXPECT_EQ(run.Exit, c.exit) << run.Err;
    if (c.complaint.empty()) {
      // A result begins with the opening brace of its JSON object. On a refusal standard output
      // must stay empty, so that a program reading it never gets half a result.
      EXPECT_EQ(run.Out.rfind("{", 0), 0u) << run.Out;
    } else {
      EXPECT_NE(run.Err.find(c.complaint), std::string::npos) << run.Err;
      EXPECT_TRUE(run.Out.empty()) << run.Out;
    }
    if (c.bytes) {
      EXPECT_EQ(ReadFile(path), *c.bytes) << "the file is only read";
    }
  }
}

// ---- mission scripts ------------------------------------------------------------

std::string ToUtf16(const std::string& ascii, bool bigEndian = false) {
  std::string out;
  // Puts a zero byte beside each ASCII character: 'A' becomes 41 00, or 00 41 in big-endian order.
  // The braces build a string from the listed bytes; parentheses would be read as a count and a
  // character.
  for (char c : ascii) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return out;
}

std::string ToUtf32(const std::string& ascii, bool bigEndian = false) {
  std::string out;
  // The same with three zero bytes: 'A' becomes 41 00 00 00, or 00 00 00 41 in big-endian order.
  for (char c : ascii) out += bigEndian ? std::string{'\0', '\0', '\0', c} : std::string{c, '\0', '\0', '\0'};
  return out;
}

// Each section is a valid unit with a winning goal, so the script is unusual only in its length.
std::string ManySections(int32_t count) {
  std::string s = "[GENERAL]\nMAPNAME=Many\n";
  for (int32_t i = 0; i < count; ++i) s += "[UNIT" + std::to_string(i) + "]\nKIND=P40\nGOAL_WIN=1\n";
  return s;
}

// A program folder with its default map, and a folder of scripts elsewhere.
class BadScriptTest : public ::testing::Test {
protected:
  // The program folder and the launcher's choices are global, so they are set afresh for each
  // test.
  BadScriptTest() {
    fs::copy_file(kGame + "allare.map", program / "allare.map");
    SetProgramFolder(program.Path());
    Launcher() = TLauncherState{};
  }
  // Runs before the temporary folders are removed, so the global path does not outlive the folder
  // it names.
  ~BadScriptTest() override { SetProgramFolder(saved); }

  struct Case {
    const char* name;
    std::string bytes;
    std::string refusal;                            // in the message; empty: compiled
    std::function<void(const TMissionRecord&)> check;  // of the compiled mission
  };
  static std::vector<Case> Cases() {
    // A unit with a winning goal, enough for a script to compile. It starts with a newline to end
    // the value or line put before it.
    const std::string tail = "\n[UNIT0]\nKIND=P40\nGOAL_WIN=1\n";
    const std::string resave = "UTF-8 か Shift-JIS のテキストとして保存し直してください。";
    std::string kanji;
    // The character takes three bytes in UTF-8, so 349525 of them make 1048575 bytes, one short of
    // a megabyte.
    for (int i = 0; i < (1 << 20) / 3; ++i) kanji += "零";
    return {
        {"UTF-16 with byte-order mark", "\xFF\xFE" + ToUtf16("[GENERAL]\r\nMAPNAME=Wide\r\n"),
         " は UTF-16 で保存されているので読みこめません。" + resave, nullptr},
        {"UTF-16 big-endian with byte-order mark", "\xFE\xFF" + ToUtf16("[GENERAL]\r\nMAPNAME=Wide\r\n", true),
         " は UTF-16 で保存されているので読みこめません。" + resave, nullptr},
        {"UTF-16 without byte-order mark", ToUtf16("[GENERAL]\r\nMAPNAME=Wide\r\n"),
         " の 1 行目に文字でないバイト（0）があります。", nullptr},
        {"UTF-32 with byte-order mark", std::string("\xFF\xFE\0\0", 4) + ToUtf32("[GENERAL]\r\nMAPNAME=Wide\r\n"),
         " は UTF-32 で保存されているので読みこめません。" + resave, nullptr},
        {"UTF-32 big-endian with byte-order mark",
         std::string("\0\0\xFE\xFF", 4) + ToUtf32("[GENERAL]\r\nMAPNAME=Wide\r\n", true),
         " は UTF-32 で保存されているので読みこめません。" + resave, nullptr},
        {"ASCII with a NUL byte", "[GENERAL]\nMAPNAME=Cut" + std::string(1, '\0') + "here\n" + tail,
         " の 2 行目に文字でないバイト（0）があります。", nullptr},
        {"UTF-8 with a NUL byte", "[GENERAL]\nMAPNAME=零" + std::string(1, '\0') + "here\n" + tail,
         " の 2 行目に文字でないバイト（0）があります。", nullptr},
        {"UTF-8 with its byte-order mark and a NUL byte",
         "\xEF\xBB\xBF[GENERAL]\nDESC=戦闘\nMAPNAME=A" + std::string(1, '\0') + "B\n" + tail,
         " の 3 行目に文字でないバイト（0）があります。", nullptr},
        {"Latin-1 bytes", "[GENERAL]\nMAPNAME=Caf\xE9\nDESC=ok" + tail,
         " の 2 行目は UTF-8 でも Shift-JIS でもないので読みこめません。" + resave, nullptr},
        {"a picture", ReadFile(kGame + "stormcrest.png"), " の 3 行目に文字でないバイト（0）があります。", nullptr},
        {"10000 sections", ManySections(10000), "",
         [](const TMissionRecord& r) {
           // Ten thousand units are offered, and each slot of the record must hold one. ASSERT
           // ends the check at the first slot that does not, instead of reporting them all.
           for (const TUnitEntry& u : r.Units) ASSERT_EQ(u.Kind, FindKindByKeyword("P40")->Code);
         }},
        {"a value of a megabyte", "[GENERAL]\nMAPNAME=" + std::string(1 << 20, 'A') + tail, "",
         [](const TMissionRecord& r) { EXPECT_EQ(ReadMissionTextBytes(r.MissionName), std::string(1023, 'A')); }},
        {"a Japanese value of a megabyte", "[GENERAL]\nMAPNAME=" + kanji + tail, "",
         [](const TMissionRecord& r) { EXPECT_EQ(ReadMissionText(r.MissionName).rfind("零零零", 0), 0u); }},
        {"a line of a megabyte", "[GENERAL]\nMAPNAME=Big\n" + std::string(1 << 20, 'x') + tail, "",
         [](const TMissionRecord& r) {
           EXPECT_EQ(ReadMissionTextBytes(r.MissionName), "Big");
           EXPECT_EQ(r.Units[0].Kind, FindKindByKeyword("P40")->Code);
         }},
    };
  }
  // The mission file beside the script, there before the compile: kept when it is refused.
  std::string Stale() { return "stale mission file"; }

  // Script and program lie in different folders, so the compiler must find the map in the program
  // folder and put the mission beside the script. The third folder is handed to the program runs.
  TempFolder program{"sc_bad_msr_program"};
  TempFolder scripts{"sc_bad_msr_scripts"};
  TempFolder work{"sc_bad_msr_work"};
  // Member initialisers run before the constructor's body, so this holds the folder that was set
  // before the test changed it.
  std::string saved = ProgramFolder();
};

TEST_F(BadScriptTest, LauncherLoadRefusesNonTextAndCompilesHugeScripts) {
  MessageCatcher boxes;
  // One launcher serves all the cases, so a refused script must not spoil the compile that follows
  // it.
  TStartForm launcher;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::string script = scripts / "s.msr", mis = scripts / "s.mis";
    WriteFile(script, c.bytes);
    // An older result lies in the way each time: a refusal has to leave it, a success has to
    // replace it.
    WriteFile(mis, Stale());
    boxes.messages.clear();
    launcher.CompileChosenScript(script);
    ASSERT_EQ(boxes.messages.size(), 1u);
    const std::string& shown = boxes.messages[0];
    if (!c.refusal.empty()) {
      // The message begins with the script's path and goes on with the refusal, so the player
      // learns which file is meant.
      EXPECT_EQ(shown.rfind(script, 0), 0u) << shown;
      EXPECT_NE(shown.find(c.refusal), std::string::npos) << shown;
      EXPECT_EQ(ReadFile(mis), Stale()) << "nothing written";
    } else {
      EXPECT_EQ(shown.rfind("オリジナルミッションを" + mis + "として作成しました。", 0), 0u) << shown;
      auto record = NewMissionRecord();
      // Reading the result back shows that a complete mission was written. The check is set for
      // each compiled case and null for each refused one.
      ReadMissionFile(*record, mis);
      c.check(*record);
    }
    EXPECT_EQ(ReadFile(script), c.bytes) << "the script is only read";
  }
}

TEST_F(BadScriptTest, CommandLineCompilerRefusesNonTextAndCompilesHugeScripts) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::string script = scripts / "s.msr", mis = scripts / "s.mis";
    WriteFile(script, c.bytes);
    WriteFile(mis, Stale());
    TRun run =
        test::RunProgram(STORMCREST_MSR, Quoted(script) + " --program-folder " + Quoted(program.Path()), work);
    if (!c.refusal.empty()) {
      EXPECT_EQ(run.Exit, 1);
      // The refusal follows the path with nothing between, after the program's own name, in the
      // same words the launcher uses.
      EXPECT_NE(run.Err.find("stormcrest-msr: " + script + c.refusal), std::string::npos) << run.Err;
      EXPECT_EQ(ReadFile(mis), Stale()) << "nothing written";
    } else {
      EXPECT_EQ(run.Exit, 0) << run.Err;
      auto record = NewMissionRecord();
      ReadMissionFile(*record, mis);
      c.check(*record);
    }
    EXPECT_EQ(ReadFile(script), c.bytes);
  }
}

TEST_F(BadScriptTest, AReadOnlyMissionFileIsLeftAndSaidToBeWriteProtected) {
  std::string script = scripts / "s.msr", mis = scripts / "s.mis";
  WriteFile(script, "[GENERAL]\nMAPNAME=New\n[UNIT0]\nKIND=P40\nGOAL_WIN=1\n");
  WriteFile(mis, Stale());
  ::chmod(mis.c_str(), 0444);  // no write bit, which root too is held to
  // Names the mission file, not the script, since that is the file that cannot be written.
  // Launcher and command line must both say it.
  const std::string said = mis + " は書き込み禁止になっているので、上書きしません。";

  MessageCatcher boxes;
  TStartForm launcher;
  launcher.CompileChosenScript(script);
  ASSERT_EQ(boxes.messages.size(), 1u);
  EXPECT_NE(boxes.messages[0].find(said), std::string::npos) << boxes.messages[0];

  TRun run = test::RunProgram(STORMCREST_MSR, Quoted(script) + " --program-folder " + Quoted(program.Path()), work);
  EXPECT_EQ(run.Exit, 1);
  EXPECT_NE(run.Err.find("stormcrest-msr: " + said), std::string::npos) << run.Err;

  EXPECT_EQ(ReadFile(mis), Stale());
  // Exactly 0444 must remain: the compiler may neither add a write bit nor put a new file with
  // other permissions in its place.
  EXPECT_EQ(fs::status(mis).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  // Writable again, it is written as before.
  ::chmod(mis.c_str(), 0644);
  // The same command succeeds once the write bit is back, so the refusal came from the permission
  // and not from the script.
  run = test::RunProgram(STORMCREST_MSR, Quoted(script) + " --program-folder " + Quoted(program.Path()), work);
  EXPECT_EQ(run.Exit, 0) << run.Err;
  auto record = NewMissionRecord();
  ReadMissionFile(*record, mis);
  EXPECT_EQ(ReadMissionTextBytes(record->MissionName), "New");
}

// ---- settings file ------------------------------------------------------------

// The launcher reads Skylance.ini as it is created and writes it as it is destroyed.
class BadSettingsTest : public ::testing::Test {
protected:
  BadSettingsTest() { Launcher() = TLauncherState{}; }
  ~BadSettingsTest() override { SetProgramFolder(saved); }

  TempFolder folder{"sc_bad_ini"};
  // Initialised before the constructor's body; the tests change the global folder, and the
  // destructor puts this one back.
  std::string saved = ProgramFolder();
};

TEST_F(BadSettingsTest, UnreadableOrUnwritableSettingsGiveDefaultsOrAMessageAndStayAsTheyWere) {
  const std::string binary = "\x89PNG\r\n\x1A\n" + RandomBytes(4096, 8);
  // Each value differs from the default, so finding them in the launcher proves that the file was
  // read although it cannot be written.
  const std::string locked = "[SYSTEM]\nFIRST=0\nEIGHTBIT=0\nFULLSCR=0\n[GAME]\nDIFFICULTY=2\n";
  // A plain file used as a folder below: no path under it can be opened or created.
  WriteFile(folder / "plain", "a file, not a folder");
  struct Case {
    const char* name;
    std::string programFolder;
    std::function<void(const std::string& ini)> make;
    TLauncherState read;     // the choices the launcher shows
    bool refused;            // the settings cannot be written back
  };
  const TLauncherState defaults{};
  const TLauncherState fromLocked{false, 2, false, false};
  // Noted before any case runs, because a save that goes through the link could change the device
  // itself.
  const fs::perms device = fs::status("/dev/full").permissions();
  // Two things are tested apart: what the launcher shows after reading, and whether it can save.
  // The binary file holds no usable setting but can be written; the read-only file is the reverse.
  const Case cases[] = {
      {"binary content", folder.Path(), [&](const std::string& ini) { WriteFile(ini, binary); }, defaults, false},
      {"read-only file", folder.Path(),
       [&](const std::string& ini) {
         WriteFile(ini, locked);
         ::chmod(ini.c_str(), 0444);
       },
       fromLocked, true},
      {"a folder in its place", folder.Path(), [](const std::string& ini) { fs::create_directory(ini); }, defaults,
       true},
      {"a link to a full device", folder.Path(), [](const std::string& ini) { fs::create_symlink("/dev/full", ini); },
       defaults, true},
      {"a program folder under a file", folder / "plain/", [](const std::string&) {}, defaults, true},
      {"a program folder in /proc", "/proc/self/", [](const std::string&) {}, defaults, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string ini = c.programFolder + "Skylance.ini";
    // Clears whatever the case before left: a file, a folder or a link. For a link, only the link
    // goes and its target stays.
    fs::remove_all(folder / "Skylance.ini");
    c.make(ini);
    SetProgramFolder(c.programFolder);
    auto before = Snapshot(folder.Path(), {"ERRORS.LOG"});
    // Has to outlive the launcher in the block below, since the settings are saved, and the box
    // shown, as that launcher is destroyed.
    MessageCatcher boxes;
    {
      TStartForm launcher;
      const TLauncherState& s = Launcher();
      EXPECT_EQ(s.FirstRun, c.read.FirstRun);
      EXPECT_EQ(s.UseEightBit, c.read.UseEightBit);
      EXPECT_EQ(s.UseFullScreen, c.read.UseFullScreen);
      EXPECT_EQ(s.Difficulty, c.read.Difficulty);
      EXPECT_TRUE(boxes.messages.empty()) << "reading never complains";
    }
    if (c.refused) {
      ASSERT_EQ(boxes.messages.size(), 1u);
      // Exactly one box, with the full path. It is compared whole, so any additional text would
      // fail too.
      EXPECT_EQ(boxes.messages[0], ini + " に書き込めません。設定は保存されませんでした。");
      EXPECT_EQ(Snapshot(folder.Path(), {"ERRORS.LOG"}), before) << "nothing changed";
    } else {
      EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front();
      std::string after = ReadFile(ini);
      // Content that makes no sense as settings is kept in front, and the new settings come after
      // it.
      EXPECT_EQ(after.rfind(binary, 0), 0u) << "every old byte kept";
      // The fallbacks given here, true and -1, differ from the values expected, so a setting that
      // was not written cannot pass for one that was.
      EXPECT_FALSE(IniReadBool(ini, "SYSTEM", "FIRST", true)) << "the choices added after them";
      EXPECT_EQ(IniReadInteger(ini, "GAME", "DIFFICULTY", -1), 0);
    }
    EXPECT_EQ(fs::status("/dev/full").type(), fs::file_type::character) << "the device is left alone";
    EXPECT_EQ(fs::status("/dev/full").permissions(), device);
  }
}

// ---- the player's folders -------------------------------------------------------

// Installed, with no usable folder of the player's: the game plays with the default
// choices, says once that it cannot save, and writes nowhere else.
TEST(BadPlayerFolderTest, NoUsableFolderGivesTheDefaultsOneMessageAndTouchesNothingElse) {
  sc::test::InstalledLayout installed;
  TempFolder cwd("sc_bad_player_cwd");
  const std::string config = installed.home.Path() + "config", data = installed.home.Path() + "data";
  const std::string noFolder = "Skylance.ini に書き込めません（HOME が設定されていないので、保存するフォルダがありません）";
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string message;  // before "。設定は保存されませんでした。"
    rlim_t fileLimit = RLIM_INFINITY;
  };
  // The message gives the full path when there is a folder to name, and the reason instead when no
  // variable leads to one. The last case leaves the folders usable but lets no file grow past 0
  // bytes.
  const Case cases[] = {
      {"HOME and the XDG variables unset",
       [] {
         ::unsetenv("HOME");
         ::unsetenv("XDG_CONFIG_HOME");
         ::unsetenv("XDG_DATA_HOME");
       },
       noFolder},
      {"a file where the player's folders should be",
       [&] {
         WriteFile(config + "/stormcrest", "a file");
         WriteFile(data + "/stormcrest", "a file");
       },
       config + "/stormcrest/Skylance.ini に書き込めません"},
      {"a file where the XDG folders should be",
       [&] {
         fs::remove_all(config);
         fs::remove_all(data);
         WriteFile(config, "a file");
         WriteFile(data, "a file");
       },
       config + "/stormcrest/Skylance.ini に書き込めません"},
      {"no space", [] {}, config + "/stormcrest/Skylance.ini に書き込めません", 0},
  };
  const std::string home = std::getenv("HOME");
  const std::string saved = fs::current_path().string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case unsets these variables. Setting them anew in every round, before make() runs,
    // gives each case the same start, and they are put back when the round ends.
    sc::test::ScopedEnv h("HOME", home), cfg("XDG_CONFIG_HOME", config), dat("XDG_DATA_HOME", data);
    for (const std::string& f : {config, data}) {
      // An earlier case may have left a plain file here; remove_all takes that as well as a
      // folder.
      fs::remove_all(f);
      fs::create_directories(f);
    }
    c.make();
    // Taken after make(), so that only what the game does can make a difference.
    const auto tree = sc::test::TreeSnapshot(installed.prefix.Path());
    // The game is started from an empty folder, so a file written to a relative path would show up
    // there.
    fs::current_path(cwd.Path());
    Launcher() = TLauncherState{};
    MessageCatcher boxes;
    // The launcher must be destroyed inside the limit, because it saves at that point. No box has
    // appeared by the end of the body, and the single one comes as its objects go.
    WithFileSizeLimit(c.fileLimit, [&] {
      TStartForm launcher;
      TMainForm game(false);
      launcher.SetGame(&game);
      game.FormCreate();
      EXPECT_EQ(game.StartUpFault, "");
      const TLauncherState& s = Launcher();
      EXPECT_TRUE(s.FirstRun && s.UseEightBit && s.UseFullScreen && s.Difficulty == 0) << "the default choices";
      // Restarting the display and changing the scene must not bring up a message of its own.
      game.DXDraw.Finalize();
      game.DXDraw.Initialize();
      game.SwitchScene(SceneSingleList);
      // A score or setting that cannot be written is reported to the caller by an exception, while
      // LogError, which has nowhere left to report to, must return quietly.
      EXPECT_THROW(AppendScoreLog("2026/12/18,EXAMPLE.MIS,10"), std::runtime_error);
      LogError("a fault with nowhere to go");
      EXPECT_THROW(IniWriteString("Skylance.ini", "Campaign", "2", "27183"), EIniWriteError);
      EXPECT_TRUE(boxes.messages.empty());
    });
    // Goes back before the ASSERT below, which may leave the test while the temporary folder is
    // still the current one.
    fs::current_path(saved);
    ASSERT_EQ(boxes.messages.size(), 1u) << "said once";
    EXPECT_EQ(boxes.messages[0], c.message + "。設定は保存されませんでした。");
    EXPECT_EQ(sc::test::TreeSnapshot(installed.prefix.Path()), tree) << "the installed tree untouched";
    EXPECT_TRUE(fs::is_empty(cwd.Path())) << "nothing written where the game was started";
  }
}

// ---- archives ------------------------------------------------------------

struct Defect {
  const char* name;
  // Gets the path of an intact copy and damages or replaces it, so the caller must restore the
  // file before the next defect.
  std::function<void(const std::string& path)> make;
  bool readsAsEmpty = false;  // a well-formed archive holding nothing
};

// The makers capture nothing and work on the path they are given, so the same list serves the
// picture archives and the music archive.
std::vector<Defect> ArchiveDefects() {
  return {
      {"missing", [](const std::string& p) { fs::remove(p); }},
      {"empty", [](const std::string& p) { WriteFile(p, ""); }},
      {"truncated", [](const std::string& p) {
         // The bytes are read before the file is written over. Half a ZIP has lost its directory,
         // which stands at the end of the file.
         std::string bytes = ReadFile(p);
         WriteFile(p, bytes.substr(0, bytes.size() / 2));
       }},
      {"random bytes", [](const std::string& p) { WriteFile(p, RandomBytes(20000, 9)); }},
      {"a PNG picture", [](const std::string& p) { fs::copy_file(kGame + "stormcrest.png", p, fs::copy_options::overwrite_existing); }},
      {"a zip of other things", [](const std::string& p) { WriteZip(p, {{"readme.txt", "hello"}, {"a/b.bin", RandomBytes(100, 10)}}); }},
      {"a zip whose manifest lists nothing", [](const std::string& p) { WriteZip(p, {{"manifest.txt", "# nothing\n"}}); },
       true},
  };
}

class BadArchiveTest : public sc::test::GameFolderFixture {
protected:
  BadArchiveTest() : GameFolderFixture("sc_bad_archive") {}
};

// Without its pictures the game cannot run: the start-up fault names the file
// and says what is wrong, the log says why, and nothing else is loaded; read
// at once or while the launcher is shown, the same. A missing archive is
// known before the launcher would be shown.
TEST_F(BadArchiveTest, BrokenPictureArchiveStopsTheStartWithAFaultNamingIt) {
  MessageCatcher boxes;
  for (TDataReading reading : {TDataReading::AtOnce, TDataReading::InBackground}) {
    for (const char* archive : {"img.dat", "mapimg.dat"}) {
      for (const Defect& d : ArchiveDefects()) {
        SCOPED_TRACE(std::string(archive) + ", " + d.name + (reading == TDataReading::AtOnce ? "" : ", in the background"));
        std::string path = folder / archive;
        d.make(path);
        // Taken with the damage done and no log yet, so afterwards the log is removed and the rest
        // must be the same.
        auto before = Snapshot(folder.Path());
        bool missing = std::string(d.name) == "missing";
        std::string fault = missing ? " がありません。" : " が壊れているか、このゲームの画像ファイルではありません。";
        {
          TMainForm form(false);
          form.FormCreate(reading);
          if (missing) {
            EXPECT_NE(form.StartUpFault, "") << "known when the start-up returns";
          }
          // When the archives are read in the background, the form may return from its creation
          // before a broken one is noticed, so the fault is checked only after this wait.
          form.AwaitData();
          // The expected text ends with the opening bracket, behind which the technical reason
          // stands; that reason differs from defect to defect.
          EXPECT_EQ(form.StartUpFault.rfind(path + fault + "ゲームを始められません。ゲームを入れ直してください。\n（", 0), 0u)
              << form.StartUpFault;
          EXPECT_EQ(form.DXWaveList.Count(), 0) << "the rest of the start-up is skipped";
        }
        EXPECT_TRUE(boxes.messages.empty()) << "shown by the program's start, not here";
        EXPECT_EQ(CountLines(ReadFile(folder / "ERRORS.LOG"), archive), 1);
        // Removed for two reasons: the snapshot was made without it, and the next case counts its
        // lines from zero.
        fs::remove(folder / "ERRORS.LOG");
        EXPECT_EQ(Snapshot(folder.Path()), before) << "the archive is only read";
        // copy_file refuses to replace an existing file unless told to, so the damaged archive
        // goes first. For the "missing" case there is nothing to remove, which is no error.
        fs::remove(path);
        fs::copy_file(kGame + archive, path);
      }
    }
  }
  // The cross-check after all the repairs: the same folder starts without a fault, so the faults
  // above came from the defects.
  TMainForm form(false);
  form.FormCreate();
  EXPECT_EQ(form.StartUpFault, "") << "the game's own archives start";
}

// The program itself, in a folder whose img.dat is gone or broken: the message, then the end.
TEST_F(BadArchiveTest, ProgramWithoutItsPicturesSaysSoAndEnds) {
  // The program is run from the test's folder, so that it finds the damaged archive there and not
  // the game's own.
  fs::copy_file(kGame + "stormcrest", folder / "stormcrest");
  std::string path = folder / "img.dat";
  const struct {
    const char* name;
    std::function<void()> make;
    std::string fault;
  } cases[] = {
      {"missing", [&] { fs::remove(path); }, " がありません。"},
      {"truncated", [&] { WriteFile(path, ReadFile(kGame + "img.dat").substr(0, 100000)); },
       " が壊れているか、このゲームの画像ファイルではありません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    TempFolder scratch{"sc_bad_archive_run"};
    // No desktop: the message box's text goes to standard error.
    TRun run = test::RunProgram("env", "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                                           Quoted(folder / "stormcrest"),
                                scratch);
    // A start without pictures ends with exit code 1 and the same fault text, after the program's
    // name, that the form reports.
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err.rfind("Stormcrest: " + path + c.fault + "ゲームを始められません。", 0), 0u) << run.Err;
    EXPECT_NE(ReadFile(folder / "ERRORS.LOG").find("img.dat"), std::string::npos);
    fs::remove(folder / "ERRORS.LOG");
  }
}

// Without its music the game runs silent: nothing is shown, the log says why,
// and everything else is loaded and plays.
TEST_F(BadArchiveTest, BrokenMusicArchiveLeavesTheGameSilentButRunning) {
  MessageCatcher boxes;
  std::string path = folder / "DefMusic.dxw";
  for (const Defect& d : ArchiveDefects()) {
    SCOPED_TRACE(d.name);
    d.make(path);
    auto before = Snapshot(folder.Path());
    {
      TMainForm form(false);
      form.FormCreate();
      EXPECT_TRUE(boxes.messages.empty()) << boxes.messages.front();
      EXPECT_FALSE(Application().Terminated());
      EXPECT_EQ(form.DXWaveMusicList.Count(), 0);
      EXPECT_GT(form.DXWaveList.Count(), 0) << "the sound effects are there";
      EXPECT_GT(form.ImageList.Items.Count(), 0);
      std::string log = ReadFile(folder / "ERRORS.LOG");
      // An archive that is well formed but lists nothing is no error and leaves no log line; every
      // other defect leaves exactly one.
      EXPECT_EQ(CountLines(log, "DefMusic.dxw"), d.readsAsEmpty ? 0 : 1) << log;
      {
        // The launcher gets its own block inside the form's, so it is gone before the form it
        // points to.
        TStartForm launcher;
        launcher.SetGame(&form);
        launcher.CDBtnClick();  // no music to play: nothing happens
        launcher.StartBtnClick();
        EXPECT_EQ(form.Scene, SceneOpening);
        for (int i = 0; i < 90; ++i) form.DXTimerTimer(16);
        EXPECT_EQ(form.Scene, SceneTitle) << "the game goes on";
      }
      // Counts the log's lines by the bracket in them. The one from loading is allowed; a second
      // would mean that playing without music logs errors.
      EXPECT_EQ(CountLines(ReadFile(folder / "ERRORS.LOG"), "("), d.readsAsEmpty ? 0 : 1) << "no error while playing";
      boxes.messages.clear();  // the launcher's first-start hint
    }
    fs::remove(folder / "ERRORS.LOG");
    // The launcher saved its settings here as it was destroyed. The snapshot is older than that
    // file.
    fs::remove(folder / "Skylance.ini");
    EXPECT_EQ(Snapshot(folder.Path()), before) << "the archive is only read";
    fs::remove(path);
    fs::copy_file(kGame + "DefMusic.dxw", path);
  }
}

// Archives that unpack far beyond anything the game ships: many manifest rows
// naming one big picture or sound, or a terrain picture cut into 1 x 1
// patterns. Pictures: refused as a broken archive; music: the game runs silent.
namespace {
std::string BlankPng(int32_t w, int32_t h) {
  TIndexedPicture pic;
  pic.Width = w;
  pic.Height = h;
  // One byte per pixel, all zero, which packs to almost nothing. The size is widened before
  // multiplying: 8192 x 8192 gives 67108864 bytes.
  pic.Pixels.assign(static_cast<size_t>(w) * h, 0);
  std::vector<uint8_t> png = EncodeIndexedPng(pic);
  return {png.begin(), png.end()};
}

std::string SilentWav(int32_t seconds) {
  TSoundSamples s;
  s.Rate = 44100;
  s.Channels = 2;
  // Two channels of 16-bit samples: 380 seconds make 44100 * 2 * 380 = 33516000 samples, or about
  // 67 MB for each manifest row that names them.
  s.Samples.assign(static_cast<size_t>(s.Rate) * 2 * seconds, 0);
  std::vector<uint8_t> wav = EncodeWav(s);
  return {wav.begin(), wav.end()};
}

// A manifest naming one entry in `rows` rows.
std::string Manifest(int32_t rows, const std::string& row) {
  std::string m;
  // Each row gets a name of its own in front, so the rows differ while all of them unpack the same
  // entry: n0, n1 and so on.
  for (int32_t i = 0; i < rows; ++i) m += "n" + std::to_string(i) + "\t" + row + "\n";
  return m;
}
}  // namespace

TEST_F(BadArchiveTest, PictureArchivesUnpackingBeyondTheirBudgetAreRefusedAsBroken) {
  MessageCatcher boxes;
  std::string path = folder / "img.dat";
  const std::vector<std::pair<const char*, std::function<void()>>> archives = {
      // 20 rows of a 64-MB picture: 1.3 GB of pixels from a small file.
      {"one picture named by many rows",
       [&] { WriteZip(path, {{"manifest.txt", Manifest(20, "big.png\t0\t0\t-1")}, {"big.png", BlankPng(8192, 8192)}}); }},
      // 2.25 million patterns.
      {"a terrain picture cut into 1 x 1 patterns",
       [&] { WriteZip(path, {{"manifest.txt", Manifest(1, "MAP.png\t1\t1\t-1")}, {"MAP.png", BlankPng(1500, 1500)}}); }},
  };
  for (const auto& [name, make] : archives) {
    SCOPED_TRACE(name);
    make();
    auto before = Snapshot(folder.Path());
    {
      TMainForm form(false);
      form.FormCreate();
      EXPECT_EQ(form.StartUpFault.rfind(path + " が壊れているか、このゲームの画像ファイルではありません。ゲームを始められません。", 0), 0u)
          << form.StartUpFault;
      // The reason must be the budget. A fault for some other damage would have the same opening
      // words.
      EXPECT_NE(form.StartUpFault.find("more than the game allows"), std::string::npos) << form.StartUpFault;
      // No picture may stay in the list, not even those that fitted before the budget ran out.
      EXPECT_EQ(form.ImageList.Items.Count(), 0);
    }
    EXPECT_EQ(CountLines(ReadFile(folder / "ERRORS.LOG"), "img.dat"), 1);
    fs::remove(folder / "ERRORS.LOG");
    EXPECT_EQ(Snapshot(folder.Path()), before) << "the archive is only read";
  }
  EXPECT_TRUE(boxes.messages.empty());
}

// 40 rows of a 6-minute silence: 2.5 GB of sound from a small file, read under
// a memory limit well below that. The game starts, silent, and goes on, whether
// the archive's budget stops the reading or the memory runs out first.
TEST_F(BadArchiveTest, MusicArchiveUnpackingBeyondItsBudgetLeavesTheGameSilentUnderAMemoryLimit) {
  // In this style the child process runs the test again from its beginning up to the EXPECT_EXIT,
  // instead of forking in the middle, which is unreliable once threads exist. The archive is
  // therefore written and read anew in each child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string path = folder / "DefMusic.dxw";
  WriteZip(path, {{"manifest.txt", Manifest(40, "quiet.wav\t1")}, {"quiet.wav", SilentWav(380)}});
  // Read directly and without a memory limit first, to show that the budget alone stops the
  // archive.
  try {
    ReadSoundArchive(path);
    ADD_FAILURE() << "read whole";
  } catch (const EArchiveError& e) {
    EXPECT_NE(std::string(e.what()).find("more than the game allows"), std::string::npos) << e.what();
  }
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit under an address-space limit";
#endif
  // Runs in the child process only, so the limit set here never binds the test program itself.
  auto startUnder = [&](rlim_t headroom) {
    MessageCatcher boxes;
    // The address space in use now, and the headroom.
    long pages = 0;
    // The first number in statm is the whole address space in pages. The limit counts what is
    // already in use, so it has to be added: 50000 pages of 4096 bytes and 300 MB of headroom give
    // a limit of roughly 500 MB.
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(pages) * ::sysconf(_SC_PAGESIZE) + headroom;
    ::setrlimit(RLIMIT_AS, &limit);
    bool ok;
    {
      TMainForm form(false);
      form.FormCreate();
      // The result is gathered in a flag because the child can report only through its exit code
      // and its standard error.
      ok = form.StartUpFault.empty() && form.DXWaveMusicList.Count() == 0 && form.DXWaveList.Count() > 0 &&
           form.ImageList.Items.Count() > 0;
      TStartForm launcher;
      launcher.SetGame(&form);
      launcher.CDBtnClick();  // no music: nothing happens
      launcher.StartBtnClick();
      for (int i = 0; i < 90; ++i) form.DXTimerTimer(16);
      ok = ok && form.Scene == SceneTitle;
    }
    std::string log = ReadFile(folder / "ERRORS.LOG");
    // EXPECT_EXIT matches its pattern against the child's standard error, so the log is copied
    // there.
    std::fprintf(stderr, "%s", log.c_str());
    std::exit(ok && CountLines(log, "DefMusic.dxw") == 1 ? 0 : 1);
  };
  // With 1500 MB to spare the archive's budget stops the reading; with 300 MB, in the next check,
  // the memory runs out before that. The logged reason tells the two apart.
  EXPECT_EXIT(startUnder(1500u << 20), ::testing::ExitedWithCode(0), "DefMusic.dxw.*more than the game allows");
  EXPECT_EXIT(startUnder(300u << 20), ::testing::ExitedWithCode(0), "DefMusic.dxw.*not enough memory");
}

// ---- score log and error log ------------------------------------------------------------

// A won mission's end with the logs in trouble: the mission still ends.
class BadLogTest : public sc::test::WorldFixture {
protected:
  BadLogTest() { fs::copy_file(kGame + "example.mis", folder / "example.mis"); }
  // Flies example.mis, wins it at once and runs the frame that ends it.
  void WinAndEnd() {
    form->ReturnScene = SceneSingleList;
    form->MissionFile = folder / "example.mis";
    form->AircraftName = "一式戦　隼Ⅰ型";
    form->SwitchScene(SceneFlight);
    ASSERT_EQ(form->Scene, SceneFlight);
    // Marks the mission as won and its waiting time as over, so that the single timer call below
    // ends the flight and writes the score.
    form->Flight.SuccessPending = true;
    form->Flight.SuccessTimer = 6001;
    form->DXTimerTimer(16);
  }
  MessageCatcher boxes;
};

TEST_F(BadLogTest, FullOrUnwritableLogsNeitherStopTheMissionNorLoseLines) {
  std::string old;
  // Forty complete lines with DOS line ends, each with a different score, so a lost or damaged one
  // shows in the comparison.
  for (int i = 0; i < 40; ++i) old += "2001/06/19 22:05:09,EXAMPLE.MIS," + std::to_string(1000 + i) + "\r\n";
  std::string scores = folder / "scores.log", errors = folder / "ERRORS.LOG";
  struct Case {
    const char* name;
    std::function<void()> make;
    bool sizeLimit;         // writes stop one byte past the score log's old end
    int32_t loggedFailures;  // lines of ERRORS.LOG naming scores.log
    bool scoreWritten;
  };
  // A failed score line leaves one entry in the error log. With both logs on a full device there
  // is nowhere to put it, so none is expected, and a broken error log must not keep the score from
  // being written.
  const Case cases[] = {
      {"score log on a full device", [&] { fs::create_symlink("/dev/full", scores); }, false, 1, false},
      {"score log cut short by a full disk", [&] { WriteFile(scores, old); }, true, 1, false},
      {"score log is a folder", [&] { fs::create_directory(scores); }, false, 1, false},
      {"both logs on a full device",
       [&] {
         fs::create_symlink("/dev/full", scores);
         fs::create_symlink("/dev/full", errors);
       },
       false, 0, false},
      {"error log is a folder, score log fine",
       [&] {
         WriteFile(scores, old);
         fs::create_directory(errors);
       },
       false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Works for a file, a folder and a link alike; a link goes without touching the device behind
    // it.
    fs::remove_all(scores);
    fs::remove_all(errors);
    c.make();
    // Asked before the mission ends, and false for a folder or a link to the device, where there
    // are no old lines to compare.
    bool oldLines = fs::is_regular_file(scores);
    // One byte of room beyond the old lines lets the new line begin and then fail. That is the
    // case that could leave a broken tail, so the score log must come back to its old length.
    if (c.sizeLimit)
      WithFileSizeLimit(old.size() + 1, [&] { WinAndEnd(); });
    else
      WinAndEnd();
    EXPECT_EQ(form->Scene, SceneSuccess) << "the mission ends all the same";
    for (int i = 0; i < 5; ++i) form->DXTimerTimer(16);
    EXPECT_TRUE(boxes.messages.empty());
    // ERRORS.LOG may be a folder or a link to the device here, neither of which can be read for
    // lines; such cases must expect no entry.
    if (fs::is_regular_file(errors))
      EXPECT_EQ(CountLines(ReadFile(errors), "scores.log に書き込めません"), c.loggedFailures) << ReadFile(errors);
    else
      EXPECT_EQ(c.loggedFailures, 0);
    if (oldLines) {
      std::string now = ReadFile(scores);
      EXPECT_EQ(now.rfind(old, 0), 0u) << "the old lines are all there";
      // The log may have grown only in the case where the score could be written, and the old
      // lines must stand in front of the new one.
      EXPECT_EQ(now.size() > old.size(), c.scoreWritten) << now.substr(old.size());
      if (!c.scoreWritten) {
        EXPECT_EQ(now, old) << "no broken tail";
      }
    }
    EXPECT_EQ(fs::status("/dev/full").type(), fs::file_type::character);
    // Leaves the success scene, so that the next case flies the mission from the same start.
    form->SwitchScene(SceneSingleList);
  }
}

}  // namespace
