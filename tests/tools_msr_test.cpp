// stormcrest-msr, the command-line mission compiler, run as an author runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "mission/MissionCompiler.h"
#include "mission/MissionFiles.h"
#include "mission/MissionLoader.h"
#include "platform/OS.h"
#include "support/RunProgram.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

using test::Quoted;
using test::TRun;

// A program folder with its default map, and a script in another folder.
class MsrToolTest : public ::testing::Test {
 protected:
  MsrToolTest() {
    auto map = NewMissionRecord();
    // The codes run 0 to 6 and start again, so terrain taken from this map can be told from a
    // uniform one.
    for (size_t i = 0; i < sizeof map->Terrain; ++i) map->Terrain[i] = static_cast<uint8_t>(i % 7);
    WriteMissionFile(*map, program_ / "allare.map");
  }

  // The arguments go to the shell as they are, so callers quote each path themselves. Output is
  // caught in work_, and the next run replaces it.
  TRun Run(const std::string& args) { return test::RunProgram(STORMCREST_MSR, args, work_); }
  // Points the tool at the test's own maps; without the option it looks beside its own program
  // file.
  std::string WithProgram(const std::string& args) { return "--program-folder " + Quoted(program_.Path()) + " " + args; }

  // Writes the script and returns its full path. A second call with the same name replaces the
  // first script.
  std::string Script(const std::string& text, const std::string& name = "s.msr") {
    test::WriteFile(scripts_ / name, text);
    return scripts_ / name;
  }

  test::TempFolder program_{"sc-msr-program"};
  test::TempFolder scripts_{"sc-msr-scripts"};
  test::TempFolder work_{"sc-msr-work"};
};

const std::string Typo = "[GENERAL]\nMAPNAME=Typo\n[UNIT0]\nKIND=B17\nGOAL_WIN=1\n[UNIT1]\nKIND=p40\n";

}  // namespace

TEST_F(MsrToolTest, CheckReportsATypoWithItsSectionAndWritesNothing) {
  std::string script = Script(Typo);
  TRun run = Run(WithProgram("--check " + Quoted(script)));
  // A remark is no failure: --check still exits with 0. The remarks go to the error output and
  // standard output stays empty.
  EXPECT_EQ(run.Exit, 0) << run.Err;
  EXPECT_NE(run.Err.find(script + ":7: [UNIT1] KIND: 「p40」はユニットの種類ではない"), std::string::npos) << run.Err;
  EXPECT_NE(run.Err.find("「P40」のことですか"), std::string::npos) << run.Err;
  EXPECT_FALSE(fs::exists(scripts_ / "s.mis"));
  EXPECT_TRUE(run.Out.empty()) << run.Out;
}

TEST_F(MsrToolTest, WritesBesideTheScriptWhatTheLauncherWould) {
  std::string script = Script(Typo);
  TRun run = Run(WithProgram(Quoted(script)));
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_NE(run.Err.find("[UNIT1] KIND"), std::string::npos) << run.Err;  // warnings do not stop it
  EXPECT_NE(run.Out.find(scripts_ / "s.mis"), std::string::npos) << run.Out;

  std::string saved = ProgramFolder();
  // The tool ran as its own process, so this process needs the same program folder set before it
  // compiles the script for comparison. Both then use the same allare.map.
  SetProgramFolder(program_.Path());
  auto expected = std::make_unique<TMissionRecord>();
  CompileMissionScript(script, *expected);
  SetProgramFolder(saved);
  // The file must be the record's bytes and nothing more, since its length is compared as well.
  EXPECT_EQ(test::ReadFile(scripts_ / "s.mis"), std::string(reinterpret_cast<const char*>(expected.get()), sizeof *expected));
}

TEST_F(MsrToolTest, OutputGoesWhereTheOptionSays) {
  // The script has no ending, so the default output would be plain.mis beside it; that file must
  // not appear when -o is given.
  std::string script = Script("[GENERAL]\nMAPNAME=Elsewhere\n", "plain");
  TRun run = Run(WithProgram(Quoted(script) + " -o " + Quoted(work_ / "out.mis")));
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_FALSE(fs::exists(scripts_ / "plain.mis"));
  auto record = std::make_unique<TMissionRecord>();
  ReadMissionFile(*record, work_ / "out.mis");
  EXPECT_EQ(ReadMissionTextBytes(record->MissionName), "Elsewhere");
}

TEST_F(MsrToolTest, ARelativeScriptIsFoundFromTheWorkingFolder) {
  Script("[GENERAL]\nMAPNAME=Here\n", "here.msr");
  // The cd happens in the shell that std::system starts, so the test's own working folder stays as
  // it was. The tool's path has to be absolute to be found after it.
  std::string command = "cd " + Quoted(scripts_.Path()) + " && " + Quoted(STORMCREST_MSR) + " --program-folder " +
                        Quoted(program_.Path()) + " here.msr >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  auto record = std::make_unique<TMissionRecord>();
  ReadMissionFile(*record, scripts_ / "here.mis");
  EXPECT_EQ(ReadMissionTextBytes(record->MissionName), "Here");
}

TEST_F(MsrToolTest, NeverOverwritesTheChosenFile) {
  auto mission = NewMissionRecord();
  WriteMissionTextBytes(mission->MissionName, "Keep me");
  WriteMissionFile(*mission, scripts_ / "keep.mis");
  std::string before = test::ReadFile(scripts_ / "keep.mis");
  // A finished mission given in place of a script is refused with 2, and its bytes must be
  // unchanged.
  TRun run = Run(WithProgram(Quoted(scripts_ / "keep.mis")));
  EXPECT_EQ(run.Exit, 2);
  EXPECT_NE(run.Err.find("上書きしません"), std::string::npos) << run.Err;
  EXPECT_EQ(test::ReadFile(scripts_ / "keep.mis"), before);

  std::string script = Script(Typo);
  // The same holds when -o names the script itself, which would otherwise be lost under its own
  // output.
  run = Run(WithProgram(Quoted(script) + " -o " + Quoted(script)));
  EXPECT_EQ(run.Exit, 2);
  EXPECT_EQ(test::ReadFile(script), Typo);
}

TEST_F(MsrToolTest, BadArgumentsExitWithTwo) {
  std::string script = Script(Typo);
  // In order: no script, an unknown option, -o without a value, two scripts, a program folder that
  // does not exist, and --program-folder without a value. Each exits with 2 and prints the usage;
  // a script that is missing or a map that cannot be read gives 1 instead.
  const std::string cases[] = {
      "",
      "--bogus " + Quoted(script),
      Quoted(script) + " -o",
      Quoted(script) + " " + Quoted(script),
      "--program-folder " + Quoted(work_ / "absent") + " " + Quoted(script),
      "--program-folder",
  };
  for (const std::string& args : cases) {
    TRun run = Run(args);
    EXPECT_EQ(run.Exit, 2) << args;
    EXPECT_NE(run.Err.find("使い方"), std::string::npos) << args << "\n" << run.Err;
  }
  EXPECT_FALSE(fs::exists(scripts_ / "s.mis"));
}

TEST_F(MsrToolTest, AnUnreadableMapStopsWithTheErrorAndNoOutput) {
  // The mission name alone takes 1024 bytes, so 1000 bytes are too few for a record.
  test::WriteFile(program_ / "allare.map", std::string(1000, '\0'));
  // The MAPFILE value is remarked on and the default allare.map is read instead, so both messages
  // are expected. The second one stops the run.
  std::string script = Script("[GENERAL]\nMAPFILE=../elsewhere.map\n");
  TRun run = Run(WithProgram(Quoted(script)));
  EXPECT_EQ(run.Exit, 1);
  EXPECT_NE(run.Err.find("MAPFILE: 「../elsewhere.map」"), std::string::npos) << run.Err;
  // The / binds before the + and gives a std::string, so the message is added to the finished
  // path.
  EXPECT_NE(run.Err.find(program_ / "allare.map" + "のファイル形式が違います"), std::string::npos) << run.Err;
  EXPECT_FALSE(fs::exists(scripts_ / "s.mis"));
}

TEST_F(MsrToolTest, AMissingScriptWritesNothing) {
  TRun run = Run(WithProgram(Quoted(scripts_ / "absent.msr")));
  EXPECT_EQ(run.Exit, 1);
  EXPECT_NE(run.Err.find("スクリプトがありません"), std::string::npos) << run.Err;
  EXPECT_FALSE(fs::exists(scripts_ / "absent.mis"));
}

TEST_F(MsrToolTest, MapsAreLookedUpBesideTheToolByDefault) {
  std::string script = Script("[GENERAL]\nMAPFILE=normal2.map\n[UNIT0]\nKIND=B17\nGOAL_WIN=1\n");
  // Without --program-folder, normal2.map has to be found in the tool's own folder. The terrain
  // comparison at the end shows that this map was used.
  TRun run = Run(Quoted(script));
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_TRUE(run.Err.empty()) << run.Err;
  auto compiled = std::make_unique<TMissionRecord>();
  auto map = std::make_unique<TMissionRecord>();
  ReadMissionFile(*compiled, scripts_ / "s.mis");
  ReadMissionFile(*map, fs::path(STORMCREST_MSR).parent_path() / "normal2.map");
  EXPECT_EQ(std::memcmp(compiled->Terrain, map->Terrain, sizeof map->Terrain), 0);
}

TEST_F(MsrToolTest, CampaignScriptsCompileToTheirMissionsTriggersAndSpawnersIncluded) {
  const std::string game = fs::path(STORMCREST_MSR).parent_path().string() + "/";
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    // Each round writes to the same output file. The ASSERT on the exit code ends the test on a
    // failure, so a file left by the previous round is not compared.
    std::string script = game + std::to_string(n) + ".msr", out = work_ / "campaign.mis";
    TRun run = Run(Quoted(script) + " -o " + Quoted(out));
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_TRUE(run.Err.empty()) << run.Err;
    auto compiled = NewMissionRecord();
    auto shipped = NewMissionRecord();
    ReadMissionFile(*compiled, out);
    ReadMissionFile(*shipped, game + std::to_string(n) + ".cap");
    int triggersAndSpawners = 0;
    // Each comparison adds 0 or 1. A total above 0 makes sure that the byte comparison below
    // really covers triggers or spawners.
    for (const TUnitEntry& u : shipped->Units) triggersAndSpawners += u.Kind == EventTriggerKind || u.Kind == SpawnerKind;
    EXPECT_GT(triggersAndSpawners, 0);
    // The same record but for the mode word, which makes a campaign mission of it.
    EXPECT_EQ(MissionModeWord(*compiled), "SINGLEM");
    // The tool writes SINGLEM even for a campaign script, so the shipped mode word is copied in;
    // after that every byte must agree.
    std::memcpy(compiled->MissionMode, shipped->MissionMode, sizeof shipped->MissionMode);
    EXPECT_EQ(std::memcmp(compiled.get(), shipped.get(), sizeof(TMissionRecord)), 0);
  }
}
