// stormcrest-sim, the headless mission simulator, run as an author runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/IniUnit.h"
#include "mission/MissionFiles.h"
#include "platform/Archive.h"
#include "platform/Numbers.h"
#include "platform/TextCodec.h"
#include "shell/CampaignProgress.h"
#include "support/RunProgram.h"

using namespace sc;
namespace fs = std::filesystem;

namespace {

using test::Quoted;
using test::TRun;

// Builds small missions in memory, runs the simulator on them as a child program and reads its
// JSON back. Record makes a base mission, Unit fills a slot of it, Write saves it to the temporary
// work folder and Run starts the program with the quoted path. The program prints a one-line
// report and, with --trace, one line per frame, so frame f is at index f - 1 of what Lines
// returns. PlayerOf, IntOf and TextOf pick values out of such a line with regular expressions,
// PlayerOf filling this struct. Tests that check written logs use a second temporary folder as the
// program folder.
struct TPlayer {
  int64_t X = 0, Y = 0;
  int32_t Heading = 0;
  double Throttle = 0;
  int32_t Hp = 0, State = 0, Type = 0;
};

// The player object of a report or trace line, in the order the tool writes it.
std::optional<TPlayer> PlayerOf(const std::string& json) {
  // Compiled once, as long traces call this for line after line. The pattern spans the whole
  // object up to its closing brace, so a missing, added or reordered field gives nullopt, as does
  // "player":null once the player is lost.
  static const std::regex player(
      R"re("player":\{"x":(-?\d+),"y":(-?\d+),"heading":(-?\d+),"throttle":([0-9.e+-]+),"hp":(-?\d+),"state":(-?\d+),"type":(\d+)\})re");
  std::smatch m;
  if (!std::regex_search(json, m, player)) return std::nullopt;
  return TPlayer{std::stoll(m[1]), std::stoll(m[2]), std::stoi(m[3]), std::stod(m[4]),
                 std::stoi(m[5]),  std::stoi(m[6]),  std::stoi(m[7])};
}

// A whole-number field at the top level of a line (the player's own come first only inside "player").
int64_t IntOf(const std::string& json, const std::string& key) {
  std::smatch m;
  // The quotes belong to the pattern, so "frame" does not match "frames". The first match in the
  // line wins, and a missing field gives INT64_MIN, which no test expects as a value.
  if (!std::regex_search(json, m, std::regex("\"" + key + "\":(-?\\d+)"))) return INT64_MIN;
  return std::stoll(m[1]);
}

std::string TextOf(const std::string& json, const std::string& key) {
  std::smatch m;
  // The value comes back as raw JSON: a string keeps its quotes and escapes, so tests compare with
  // "\"running\"", while a bare word such as true has none. A missing field or a number gives "?".
  if (!std::regex_search(json, m, std::regex("\"" + key + "\":(\"(?:[^\"\\\\]|\\\\.)*\"|[a-z]+)"))) return "?";
  return m[1];
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline adds no empty entry after a final newline, so the size is the number of lines written
  // and can be compared with the frame count.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Fixture missions written with the record API, and the tool run on them
// with the built game folder as its program folder.
class SimToolTest : public ::testing::Test {
protected:
  TRun Run(const std::string& args) { return test::RunProgram(STORMCREST_SIM, args, work_); }

  // A single mission starting at (20000, 20000) toward the east, with rounds
  // for every difficulty, kept running by an enemy goal far away.
  std::unique_ptr<TMissionRecord> Record(const char* mode = "SINGLEM") {
    auto record = NewMissionRecord();
    WriteMissionTextBytes(record->MissionMode, mode);
    WriteMissionText(record->MissionName, "試験飛行");
    record->PlayerStartX = 20000;
    record->PlayerStartY = 20000;
    record->PlayerStartHeading = 0;
    for (int d = 0; d < 3; ++d) record->GunRounds[d] = 800;
    // Slot 0 holds the goal that keeps the mission open. Tests that want another aim overwrite
    // this slot or clear it.
    Unit(*record, 0, 33, 1, true, 40000, 40000);
    return record;
  }
  // Sets just these fields and leaves the others as they were. The reference points into the
  // record, so callers can go on to fill in more, such as a width or a text, while the record
  // lives.
  static TUnitEntry& Unit(TMissionRecord& r, int slot, uint8_t kind, uint8_t side, bool goal, int32_t x, int32_t y) {
    TUnitEntry& u = r.Units[slot];
    u.Kind = kind;
    u.Side = side;
    u.GoalWin = goal;
    u.X = x;
    u.Y = y;
    return u;
  }
  // A second mission under the same name replaces the first. Tests pass a name where the extension
  // or the name in the log matters.
  std::string Write(const TMissionRecord& record, const std::string& name = "test.mis") {
    std::string path = work_ / name;
    WriteMissionFile(record, path);
    return path;
  }
  std::string Text(const std::string& name, const std::string& text) {
    test::WriteFile(work_ / name, text);
    return work_ / name;
  }
  // A program folder of its own: links to the game's data files, nothing else.
  std::string ProgramFolderWithData() {
    // create_symlink throws if the link is already there, so call this once in a test.
    for (const char* f : {"img.dat", "mapimg.dat", "DefMusic.dxw"})
      fs::create_symlink(std::string(STORMCREST_GAME_DIR) + f, program_ / f);
    return program_.Path();
  }

  test::TempFolder work_{"sc-sim-work"};
  // Kept apart from the work folder, so a listing shows just the linked data and what the program
  // wrote.
  test::TempFolder program_{"sc-sim-program"};
};

// Two P-40s that are the mission's goal, patrolling close ahead of the start.
std::unique_ptr<TMissionRecord> TwoP40s(std::unique_ptr<TMissionRecord> r) {
  // The far goal from Record has to go, or shooting down both P-40s would not win the mission.
  r->Units[0] = TUnitEntry{};
  // Each aircraft flies east along its own line, then back to the other's starting height. With
  // 19400 and 20600 they stand 600 either side of the player's line at 20000, and 1500 ahead of
  // the start.
  auto patrol = [&](int slot, int32_t y, int32_t otherY) {
    TUnitEntry& u = r->Units[slot];
    u.Kind = 10;
    u.Side = 1;
    u.GoalWin = 1;
    u.EngagesFighters = 1;
    u.EngagesGround = 1;
    u.X = 21500;
    u.Y = y;
    u.ExVal1 = 180;
    u.Route[0] = TRoutePoint{1, {}, 24000, y};
    u.Route[1] = TRoutePoint{1, {}, 21500, otherY};
  };
  patrol(0, 19400, 20600);
  patrol(1, 20600, 19400);
  return r;
}

}  // namespace

TEST_F(SimToolTest, FlyingEastWithoutInputMovesTheHayabusaFivePixelsAFrame) {
  std::string trace = work_ / "trace.jsonl";
  TRun run = Run(Quoted(Write(*Record())) + " --frames 100 --trace " + Quoted(trace));
  ASSERT_EQ(run.Exit, 0) << run.Err;
  std::vector<std::string> lines = Lines(test::ReadFile(trace));
  // Fatal, because the loop below indexes 100 lines.
  ASSERT_EQ(lines.size(), 100u);
  for (int f = 1; f <= 100; ++f) {
    const std::string& line = lines[f - 1];
    ASSERT_EQ(IntOf(line, "frame"), f);
    std::optional<TPlayer> p = PlayerOf(line);
    ASSERT_TRUE(p) << line;
    // Five pixels a frame from 20000: frame 1 is at 20005 and frame 100 at 20500, which the report
    // must repeat.
    EXPECT_EQ(p->X, 20000 + 5 * f) << line;
    EXPECT_EQ(p->Y, 20000) << line;
    EXPECT_EQ(p->Heading, 0);
    EXPECT_EQ(p->Throttle, 1.0);
    EXPECT_EQ(p->Type, 15);
    EXPECT_EQ(p->Hp, 450) << "easy";
    EXPECT_EQ(TextOf(line, "success_pending"), "false");
  }
  std::vector<std::string> out = Lines(run.Out);
  ASSERT_EQ(out.size(), 1u) << run.Out;
  EXPECT_EQ(IntOf(out[0], "frames"), 100);
  EXPECT_EQ(TextOf(out[0], "outcome"), "\"running\"");
  EXPECT_EQ(PlayerOf(out[0])->X, 20500);
  // The last count is 1 while the far enemy stands; the bot test expects 0 there once both P-40s
  // are gone.
  EXPECT_NE(out[0].find("\"unit_counts\":[1,0,1]"), std::string::npos) << out[0];
}

TEST_F(SimToolTest, KeysOfTheInputFileTurnAndFireAsTheTraceShows) {
  std::string input = Text("keys.txt",
                           "# turn right for ten frames, then fire for ten\n"
                           "10 right down\n20 right up\n\n30 space down\n40 space up\n");
  std::string trace = work_ / "trace.jsonl";
  TRun run = Run(Quoted(Write(*Record())) + " --frames 80 --input " + Quoted(input) + " --trace " + Quoted(trace));
  ASSERT_EQ(run.Exit, 0) << run.Err;
  std::vector<std::string> lines = Lines(test::ReadFile(trace));
  ASSERT_EQ(lines.size(), 80u);
  auto heading = [&](int f) { return PlayerOf(lines[f - 1])->Heading; };
  auto sprites = [&](int f) { return IntOf(lines[f - 1], "sprites"); };
  EXPECT_EQ(heading(9), 0);
  // The key takes effect in the frame it is given for, so frame 10 already shows one step of turn.
  int32_t step = heading(10);
  EXPECT_GT(step, 0) << "turning from the frame the key went down";
  // Frames 10 to 19 make ten equal steps. The release at frame 20 counts in that same frame, so
  // the heading stays at that of frame 19 from then on.
  for (int f = 11; f <= 19; ++f) EXPECT_EQ(heading(f), heading(f - 1) + step) << f;
  for (int f = 20; f <= 80; ++f) EXPECT_EQ(heading(f), heading(19)) << f;
  // Indexes 20 and 21 are frames 21 and 22, after the turn is over. Y grows southward, so a
  // positive heading raises it.
  std::optional<TPlayer> before = PlayerOf(lines[20]), after = PlayerOf(lines[21]);
  EXPECT_GT(after->Y, before->Y) << "flying south of east";

  // Rounds are seen through the sprite count: unchanged up to frame 29, higher while space is held
  // from frame 30, and back to the old number by frame 80, forty frames after the release.
  EXPECT_EQ(sprites(29), sprites(9)) << "nothing fired yet";
  EXPECT_GE(sprites(39), sprites(29) + 2) << "rounds in the air";
  EXPECT_EQ(sprites(80), sprites(29)) << "the rounds have flown out";
}

TEST_F(SimToolTest, KeysGiveTheGameCommands) {
  struct Case {
    const char* keys;
    int32_t frames;
    const char* outcome;
    int64_t lastFrame;
    int64_t x;  // after the last frame still flown
    const char* message;
  };
  // At five pixels a frame, x tells how many frames were flown. Escape at 5 leaves four: 20020.
  // The pause at 5 leaves four and the five that still pass: 20045. Resuming at 20 adds frames 20
  // to 30, eleven more, for twenty in all: 20100. The frame count itself runs on to 30 during the
  // pause.
  const Case cases[] = {
      // Escape ends the flight in that frame's tick; the world is last seen the frame before.
      {"5 escape down\n", 50, "\"failure\"", 5, 20020, "\"\""},
      {"3 f down\n4 f up\n", 10, "\"running\"", 10, 20050, "\"友軍機に「ついて来い」信号を送りました。\""},
      // The pause lets five more frames pass, then the frame timer stops until P comes again.
      {"5 p down\n6 p up\n", 30, "\"running\"", 30, 20045, "\"\""},
      {"5 p down\n6 p up\n20 p down\n21 p up\n", 30, "\"running\"", 30, 20100, "\"\""},
  };
  std::string mission = Write(*Record());
  for (const Case& c : cases) {
    TRun run = Run(Quoted(mission) + " --frames " + std::to_string(c.frames) + " --input " +
                   Quoted(Text("keys.txt", c.keys)));
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(TextOf(run.Out, "outcome"), c.outcome) << c.keys;
    EXPECT_EQ(IntOf(run.Out, "frames"), c.lastFrame) << c.keys;
    ASSERT_TRUE(PlayerOf(run.Out)) << run.Out;
    EXPECT_EQ(PlayerOf(run.Out)->X, c.x) << c.keys;
    EXPECT_EQ(TextOf(run.Out, "hq_message"), c.message) << c.keys;
  }
}

TEST_F(SimToolTest, AircraftDifficultyAndListAreTheGameChoices) {
  struct Case {
    std::string args;
    int32_t type, hp, score;
  };
  // An aircraft can be given by number or by its full caption, which has spaces and so needs
  // quoting. The starting score follows the difficulty: 0, 5000 and 10000.
  const Case cases[] = {
      {"", 15, 450, 0},
      {"--aircraft 10", 10, 700, 0},
      {"--aircraft 11 --difficulty 1", 11, 300, 5000},
      {"--aircraft " + Quoted("三式戦　飛燕 Ⅰ型　丙") + " --difficulty 2", 16, 200, 10000},
      {"--aircraft 15 --difficulty 2 --list single", 15, 100, 10000},
  };
  std::string mission = Write(*Record());
  for (const Case& c : cases) {
    // One frame is enough, as the report then still shows the values the flight began with.
    TRun run = Run(Quoted(mission) + " --frames 1 " + c.args);
    ASSERT_EQ(run.Exit, 0) << c.args << "\n" << run.Err;
    std::optional<TPlayer> p = PlayerOf(run.Out);
    ASSERT_TRUE(p) << run.Out;
    EXPECT_EQ(p->Type, c.type) << c.args;
    EXPECT_EQ(p->Hp, c.hp) << c.args;
    EXPECT_EQ(IntOf(run.Out, "score"), c.score) << c.args;
  }
}

TEST_F(SimToolTest, BotWinsAgainstTwoP40sOnEasy) {
  // 20000 frames is a ceiling, reached only if the bot fails to win.
  TRun run = Run(Quoted(Write(*TwoP40s(Record()))) + " --bot --frames 20000");
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(TextOf(run.Out, "outcome"), "\"success\"") << run.Out;
  EXPECT_NE(run.Out.find("\"unit_counts\":[1,0,0]"), std::string::npos) << run.Out;
  // Easy starts with a score of 0, as the aircraft test shows, so these 720 points must come from
  // the fight.
  EXPECT_GE(IntOf(run.Out, "score"), 2 * 360) << "two P-40s shot down";
  EXPECT_EQ(TextOf(run.Out, "hq_message"), "\"司令部：任務完了。ただちに帰還せよ。\"");
}

TEST_F(SimToolTest, ASquadronLostLeavesNoPlayer) {
  // Circling alone over nine anti-aircraft guns on the real difficulty.
  auto record = Record();
  int slot = 0;
  // A grid of three by three, 300 apart and centred on the start. It begins at slot 0, so the far
  // goal from Record is overwritten too.
  for (int32_t dx : {-300, 0, 300})
    for (int32_t dy : {-300, 0, 300}) Unit(*record, slot++, 39, 1, true, 20000 + dx, 20000 + dy);
  std::string trace = work_ / "trace.jsonl";
  // The right key is never released, which keeps the aircraft circling over the guns.
  TRun run = Run(Quoted(Write(*record)) + " --difficulty 2 --frames 5000 --trace " + Quoted(trace) + " --input " +
                 Quoted(Text("circle.txt", "1 right down\n")));
  ASSERT_EQ(run.Exit, 0) << run.Err;
  EXPECT_EQ(TextOf(run.Out, "outcome"), "\"failure\"") << run.Out;
  EXPECT_NE(run.Out.find("\"player\":null"), std::string::npos) << run.Out;
  std::vector<std::string> lines = Lines(test::ReadFile(trace));
  // State -1 marks the player as shot down. PlayerOf is tested before it is read, because lines
  // without a player give nullopt.
  auto shotDown = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return PlayerOf(l) && PlayerOf(l)->State == -1;
  });
  ASSERT_NE(shotDown, lines.end());
  // Starting from the shot-down line proves the order: first hit, then gone with nobody to take
  // over. That first line without a player must already carry the pending abort and the message.
  auto lost = std::find_if(shotDown, lines.end(), [](const std::string& l) {
    return l.find("\"player\":null") != std::string::npos;
  });
  ASSERT_NE(lost, lines.end()) << "no wingman to take over";
  EXPECT_EQ(TextOf(*lost, "abort_pending"), "true");
  EXPECT_EQ(TextOf(*lost, "hq_message"), "\"司令部：飛行隊が全滅した。作戦を中止する。\"");
}

TEST_F(SimToolTest, TheSeedFixesTheWholeFlight) {
  std::string mission = Write(*TwoP40s(Record()));
  // The file is named after the seed, so the second run with 7 overwrites the first; that one's
  // text is already in memory.
  auto trace = [&](const std::string& seed) {
    std::string path = work_ / ("trace" + seed + ".jsonl");
    TRun run = Run(Quoted(mission) + " --bot --frames 600 --seed " + seed + " --trace " + Quoted(path));
    EXPECT_EQ(run.Exit, 0) << run.Err;
    return test::ReadFile(path);
  };
  std::string first = trace("7");
  // Also rules out that the comparison below passes on two empty traces.
  EXPECT_EQ(Lines(first).size(), 600u);
  EXPECT_EQ(trace("7"), first);
  EXPECT_NE(trace("8"), first);

  SetFixedSeed(42);
  // Cleared first, so that 42 can only have come from Randomize taking the fixed seed.
  RandSeed = 0;
  Randomize();
  EXPECT_EQ(RandSeed, 42u);
  // The fixed seed is shared by the whole test process and must be lifted again. The check above
  // is not fatal, so this line is reached even when it fails.
  SetFixedSeed(std::nullopt);
}

TEST_F(SimToolTest, MessagesAreJsonStringsKeepingUtf8) {
  auto record = Record();
  // Slot 1 leaves the goal in slot 0 alone. The area is 3000 on each side and takes in the start
  // at (20000, 20000), so the message comes within the three frames flown.
  TUnitEntry& trigger = Unit(*record, 1, 48, 0, false, 19000, 19000);
  trigger.Width = 3000;
  trigger.Height = 3000;
  std::string cp932 = Utf8ToCp932("司令部：\"敵\"\\\t発見");
  // Copies the bytes alone, with no terminator and no check of the size: the text has to be
  // shorter than the field.
  std::memcpy(trigger.Text, cp932.data(), cp932.size());
  std::string trace = work_ / "trace.jsonl";
  TRun run = Run(Quoted(Write(*record)) + " --frames 3 --trace " + Quoted(trace));
  ASSERT_EQ(run.Exit, 0) << run.Err;
  // A raw string, so the backslashes are literal: the quotes come out escaped, the backslash
  // doubled and the tab as \t, while the Japanese stays as it is. TextOf does not undo escapes,
  // which makes this visible.
  const std::string expected = R"("司令部：\"敵\"\\\t発見")";
  EXPECT_EQ(TextOf(run.Out, "hq_message"), expected) << run.Out;
  EXPECT_EQ(TextOf(Lines(test::ReadFile(trace)).back(), "hq_message"), expected);
}

TEST_F(SimToolTest, PicturesOfEveryKthFrame) {
  // The folder is not made here; the program has to create it.
  std::string pictures = work_ / "png";
  TRun run = Run(Quoted(Write(*Record())) + " --frames 7 --png " + Quoted(pictures) + " --png-every 3");
  ASSERT_EQ(run.Exit, 0) << run.Err;
  // A set, since a directory is listed in no fixed order. Of seven frames, 3 and 6 are multiples
  // of three, and the last frame gets no picture of its own.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(pictures)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"frame_000003.png", "frame_000006.png"}));
  std::string bytes = test::ReadFile(pictures + "/frame_000006.png");
  TIndexedPicture picture = DecodeIndexedPng(std::vector<uint8_t>(bytes.begin(), bytes.end()), "frame_000006.png");
  EXPECT_EQ(picture.Width, 640);
  EXPECT_EQ(picture.Height, 480);
  // Counts distinct palette indexes, which a blank picture would fail.
  std::set<uint8_t> colours(picture.Pixels.begin(), picture.Pixels.end());
  EXPECT_GT(colours.size(), 10u) << "terrain, aircraft and instruments";
}

TEST_F(SimToolTest, AWonMissionWritesLogsOnlyWhenAsked) {
  struct Case {
    const char* file;
    const char* mode;
    bool writeLogs;
  };
  // The campaign with logs must stay last: each round first removes the logs, and the listing at
  // the end expects both scores.log and Skylance.ini from it.
  const Case cases[] = {
      {"win.mis", "SINGLEM", false},
      {"1.cap", "CAMPAIGN", false},
      {"win.mis", "SINGLEM", true},
      {"1.cap", "CAMPAIGN", true},
  };
  std::string folder = ProgramFolderWithData();
  for (const Case& c : cases) {
    // remove returns false for a file that does not exist, so the first round needs no special
    // case.
    for (const char* f : {"scores.log", "Skylance.ini", "ERRORS.LOG"}) fs::remove(program_ / f);
    auto record = Record(c.mode);
    record->Units[0] = TUnitEntry{};  // no enemy goal: won at once
    std::string args = Quoted(Write(*record, c.file)) + " --program-folder " + Quoted(folder);
    TRun run = Run(args + (c.writeLogs ? " --write-logs" : ""));
    ASSERT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(TextOf(run.Out, "outcome"), "\"success\"") << c.file;
    EXPECT_EQ(IntOf(run.Out, "frames"), 378) << "six seconds after the first frame";
    // The log holds the mission's file name in capitals.
    std::string upper = c.file[0] == '1' ? "1.CAP" : "WIN.MIS";
    if (c.writeLogs) {
      EXPECT_NE(test::ReadFile(program_ / "scores.log").find("," + upper + ",0\r\n"), std::string::npos) << c.file;
    } else {
      EXPECT_FALSE(fs::exists(program_ / "scores.log")) << c.file;
    }
    bool campaign = c.writeLogs && std::strcmp(c.mode, "CAMPAIGN") == 0;
    // Winning 1.cap sets the marker under key 2, the next mission. In the other three cases the
    // key is absent and the empty default comes back.
    EXPECT_EQ(IniReadString(program_ / "Skylance.ini", "Campaign", "2", ""), campaign ? CampaignMarker(2) : "")
        << c.file;
    EXPECT_FALSE(fs::exists(program_ / "ERRORS.LOG")) << test::ReadFile(program_ / "ERRORS.LOG");
  }
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(program_.Path())) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"img.dat", "mapimg.dat", "DefMusic.dxw", "scores.log", "Skylance.ini"}));
}

TEST_F(SimToolTest, BadArgumentsAndUnfitMissionsExitWithTwo) {
  std::string single = Write(*Record());
  auto shortFile = Text("short.mis", std::string(1000, 'x'));
  struct Case {
    std::string args;
    std::string complaint;
  };
  const Case cases[] = {
      {"", "ミッションファイルを一つ"},
      {Quoted(single) + " " + Quoted(single), "一つだけ"},
      {Quoted(single) + " --speed 3", "--speed"},
      {Quoted(single) + " --frames", "--frames には値が要ります"},
      {Quoted(single) + " --frames -1", "--frames"},
      {Quoted(single) + " --frames 10x", "--frames"},
      {Quoted(single) + " --seed 4294967296", "--seed"},
      {Quoted(single) + " --difficulty 3", "--difficulty"},
      {Quoted(single) + " --aircraft 12", "知らない機体"},
      {Quoted(single) + " --aircraft 隼", "知らない機体"},
      {Quoted(single) + " --list both", "--list"},
      {Quoted(single) + " --png-every 0 --png " + Quoted(work_ / "png"), "--png-every"},
      {Quoted(single) + " --png-every 2", "--png DIR"},
      {Quoted(single) + " --bot --input " + Quoted(Text("k1.txt", "1 z down\n")), "同時に"},
      {Quoted(single) + " --input " + Quoted(Text("k2.txt", "1 z down\n2 q down\n")), "k2.txt:2: 知らないキー「q」"},
      {Quoted(single) + " --input " + Quoted(Text("k3.txt", "0 z down\n")), "k3.txt:1: フレームは"},
      {Quoted(single) + " --input " + Quoted(Text("k4.txt", "1 z sideways\n")), "k4.txt:1: down か up"},
      {Quoted(single) + " --input " + Quoted(Text("k5.txt", "\n1 z down now\n")), "k5.txt:2:"},
      {Quoted(single) + " --input " + Quoted(work_ / "none.txt"), "none.txt"},
      {Quoted(single) + " --program-folder " + Quoted(work_ / "nowhere"), "nowhere"},
      {Quoted(single) + " --program-folder " + Quoted(work_.Path()), "img.dat"},
      {Quoted(work_ / "missing.mis"), "missing.mis"},
      {Quoted(shortFile), "short.mis"},
      {Quoted(single) + " --list campaign", "この一覧からは開始できません"},
      {Quoted(Write(*Record("CAMPAIGN"), "c.cap")) + " --list single", "この一覧からは開始できません"},
  };
  for (const Case& c : cases) {
    TRun run = Run(c.args);
    EXPECT_EQ(run.Exit, 2) << c.args;
    EXPECT_NE(run.Err.find(c.complaint), std::string::npos) << c.args << "\n" << run.Err;
    // A refusal goes to the error stream alone, so a script reading the report never gets half of
    // one.
    EXPECT_TRUE(run.Out.empty()) << c.args << "\n" << run.Out;
  }
}
