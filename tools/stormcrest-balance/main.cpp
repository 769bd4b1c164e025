// stormcrest-balance: flies missions x difficulties x aircraft x seeds with
// the simulator's pilot, and each once more with an idle player (circling,
// never firing), one process a flight on every core, and prints one table
// row for each mission, difficulty and aircraft. The game's state is global
// to a process, so every flight gets a process of its own, forked from a
// game started with its seed (Batch.h).
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Batch.h"
#include "Bot.h"
#include "Options.h"
#include "ProgramFolder.h"
#include "Report.h"
#include "Tally.h"
#include "mission/MissionFiles.h"
#include "mission/MissionLoader.h"
#include "platform/GameFolders.h"
#include "platform/Application.h"
#include "platform/Keys.h"
#include "platform/Numbers.h"
#include "platform/OS.h"
#include "shell/HeadlessGame.h"
#include "world/Fighter.h"

namespace {

namespace fs = std::filesystem;
using namespace sc;
using sim::ParseNumber;

// Returned for a bad option or value, for a folder or mission file that is not there, and for a
// file that cannot be read as a mission or has another mode word.
constexpr int ExitBadArguments = 2;
// Whole-number division: at the 16 ms a frame that Usage gives, 60000 / 16 = 3750, and the 15
// minutes of IdleFrames come to the 56250 frames that Usage states.
constexpr int32_t FramesPerMinute = 60000 / HeadlessFrameMs;

// Goes to standard output for --help and to standard error after a bad argument. The defaults are
// written out by hand, so a change in TOptions has to be repeated here.
const char Usage[] =
    "使い方: stormcrest-balance [MISSION ...] [--difficulties 0,1,2] [--aircraft 15,11,16,10]\n"
    "                          [--seeds N | --seeds A-B] [--frames N] [--idle-frames N]\n"
    "                          [--idle-seeds K] [--jobs J] [--tsv] [--count-frames] [--program-folder DIR]\n"
    "  MISSION               飛ぶミッションファイル（既定: ゲームのデータのフォルダの 1.cap〜7.cap とすべての .mis）\n"
    "  --difficulties L      0 簡単、1 標準、2 リアル をカンマで（既定: 0,1,2）\n"
    "  --aircraft L          機種番号 15 隼、11 鍾馗、16 飛燕、10 疾風 をカンマで（既定: 15）\n"
    "  --seeds S             乱数の種。N なら 1〜N、A-B ならその範囲（既定: 5）\n"
    "  --frames N            操縦者の飛行の上限フレーム、1 フレーム 16 ms（既定: 60000）\n"
    "  --idle-frames N       待機する操縦者（旋回するだけで撃たない）の上限フレーム（既定: 56250 = 15 分、0 で飛ばない）\n"
    "  --idle-seeds K        待機する操縦者が飛ぶのは最初の K 個の種だけ（既定: すべて）\n"
    "  --jobs J              同時に飛ぶ数（既定: CPU の数）\n"
    "  --tsv                 表の代わりにタブ区切りの行を書く\n"
    "  --count-frames        最後に飛行の数と、飛んだフレームの合計を書く\n"
    "  --program-folder DIR  img.dat などを読むフォルダ（既定: ゲームのデータのフォルダ）\n"
    "決着までのフレームは、勝ち負けが司令部から告げられたフレーム（幕が変わる 6 秒前）です。\n";

struct TAircraft {
  uint8_t Type;
  const char* Short;
};
// Only for the table and the closing totals. Which aircraft may be flown is decided by
// SelectableAircraft, through CaptionOf.
constexpr TAircraft ShortNames[] = {{15, "隼"}, {11, "鍾馗"}, {16, "飛燕"}, {10, "疾風"}};
// Indexed by the difficulty itself, which ParseOptions keeps within 0 to 2.
const char* DifficultyNames[] = {"簡単", "標準", "リアル"};

struct TOptions {
  std::vector<std::string> Missions;
  std::vector<uint8_t> Difficulties{0, 1, 2};
  std::vector<uint8_t> Aircraft{15};
  uint32_t FirstSeed = 1, LastSeed = 5;
  int32_t Frames = 60000;
  int32_t IdleFrames = 15 * FramesPerMinute;
  // Compared with a seed's distance from FirstSeed, so the largest value lets the idle player fly
  // every seed.
  uint32_t IdleSeeds = std::numeric_limits<uint32_t>::max();
  // 0 means not given, and main then puts in the number of cores; --jobs itself takes nothing
  // below 1.
  int32_t Jobs = 0;
  bool Tsv = false;
  bool CountFrames = false;
  std::string ProgramFolder;
};

// One flight to be flown. Mission is an index into both TOptions::Missions and main's lists. The
// flight's own place in main's vector is also its place in the batch and in the results, so that
// vector must not be reordered once the batch is built.
struct TSortie {
  size_t Mission = 0;
  uint8_t Difficulty = 0;
  uint8_t Aircraft = 15;
  uint32_t Seed = 1;
  bool Idle = false;
};

// The numbers matter: they cross from the flight's process in the result line, and Summarise uses
// them as indexes into arrays of four. Another outcome needs larger arrays there and a wider check
// in ReadResultLine.
enum TOutcome : int32_t { Won = 0, Lost = 1, Running = 2, Broken = 3 };

// A fresh result stands for a flight that failed: Broken, with everything else 0. Fly returns it
// when the flight cannot begin, and ReadResultLine when a line cannot be read.
struct TResult {
  int32_t Outcome = Broken;
  int32_t DecidedAt = 0;  // frame the outcome was announced; 0 while running
  int32_t HitPoints = 0;  // the player's aircraft's at the end; 0 once the squadron is lost
  balance::TKills Kills;
  int32_t Frames = 0;     // flown in the flight
};

// Splits at the commas and checks each item against low and high: "0,2" gives 0 and 2. After a
// false return, out holds the items read before the bad one, so the caller must not use it.
template <class T>
bool ParseList(const std::string& text, T low, T high, std::vector<T>& out) {
  out.clear();
  size_t start = 0;
  // The test is <= so that an empty text, or the nothing after a final comma, is still handed to
  // ParseNumber as an empty item and not passed over; substr accepts a start equal to the size.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    T v{};
    if (!ParseNumber<T>(item, low, high, v)) return false;
    out.push_back(v);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return !out.empty();
}

// Returns the exit code so that a caller can report and leave in one statement.
int BadArguments(const std::string& message) {
  std::fprintf(stderr, "stormcrest-balance: %s\n%s", message.c_str(), Usage);
  return ExitBadArguments;
}

// Also the test of whether an aircraft can be chosen: ParseOptions refuses a type that gives null
// here, so Fly has a caption to assign.
const char* CaptionOf(uint8_t type) {
  for (const auto& a : SelectableAircraft)
    if (a.TypeCode == type) return a.Caption;
  return nullptr;
}

const char* ShortNameOf(uint8_t type) {
  for (const auto& a : ShortNames)
    if (a.Type == type) return a.Short;
  return "?";
}

// The campaign in its order, then the single missions by name.
std::vector<std::string> ShippedMissions(const std::string& folder) {
  // Kept apart so that each can be sorted by itself; a directory is listed in no particular order.
  // Sorting compares the paths as text, which puts 1.cap to 7.cap in sequence.
  std::vector<std::string> campaign, singles;
  std::error_code ec;
  // With the error code given, a folder that cannot be opened yields no entries instead of an
  // exception, and main then reports that there is nothing to fly.
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    std::string ext = e.path().extension().string();
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold in a non-ASCII name.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == ".cap")
      campaign.push_back(e.path().string());
    else if (ext == ".mis")
      singles.push_back(e.path().string());
  }
  std::sort(campaign.begin(), campaign.end());
  std::sort(singles.begin(), singles.end());
  campaign.insert(campaign.end(), singles.begin(), singles.end());
  return campaign;
}

// Returns -1 when the flights should go ahead, otherwise the exit code to leave with: 0 after
// --help, ExitBadArguments after a mistake. Arguments are handled from left to right, so a
// repeated option replaces its earlier value.
int ParseOptions(int argc, char** argv, TOptions& o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], value;
    // Moves i on to the value, so the loop does not meet it again as an argument. The value is
    // taken whatever it looks like: in "--program-folder --tsv" the folder is "--tsv". An empty
    // value counts as missing.
    auto take = [&] {
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return !value.empty();
    };
    auto missing = [&] { return BadArguments(arg + " には値が要ります。"); };
    if (arg == "-h" || arg == "--help") {
      std::fputs(Usage, stdout);
      return 0;
    } else if (arg == "--difficulties") {
      if (!take()) return missing();
      if (!ParseList<uint8_t>(value, 0, 2, o.Difficulties))
        return BadArguments("--difficulties は 0、1、2 をカンマで並べたものです: " + value);
    } else if (arg == "--aircraft") {
      if (!take()) return missing();
      if (!ParseList<uint8_t>(value, 0, 255, o.Aircraft) ||
          std::any_of(o.Aircraft.begin(), o.Aircraft.end(), [](uint8_t t) { return !CaptionOf(t); }))
        return BadArguments("--aircraft は 15、11、16、10 をカンマで並べたものです: " + value);
    } else if (arg == "--seeds") {
      if (!take()) return missing();
      size_t dash = value.find('-');
      // "10" means seeds 1 to 10 and "3-7" means 3 to 7. The single = is meant: it puts FirstSeed
      // back to 1 after an earlier A-B, and its value of 1 counts as true. First <= last is tested
      // before the subtraction because the unsigned difference would wrap otherwise; a range holds
      // at most 1000000 seeds.
      bool good = dash == std::string::npos
                      ? ParseNumber<uint32_t>(value, 1, 1000000, o.LastSeed) && (o.FirstSeed = 1)
                      : ParseNumber<uint32_t>(value.substr(0, dash), 0, std::numeric_limits<uint32_t>::max(),
                                              o.FirstSeed) &&
                            ParseNumber<uint32_t>(value.substr(dash + 1), 0, std::numeric_limits<uint32_t>::max(),
                                                  o.LastSeed) &&
                            o.FirstSeed <= o.LastSeed && o.LastSeed - o.FirstSeed < 1000000;
      if (!good) return BadArguments("--seeds は N（1〜N）か A-B です: " + value);
    } else if (arg == "--frames") {
      if (!take()) return missing();
      if (!ParseNumber<int32_t>(value, 1, std::numeric_limits<int32_t>::max(), o.Frames))
        return BadArguments("--frames は 1 以上の整数です: " + value);
    } else if (arg == "--idle-frames") {
      if (!take()) return missing();
      if (!ParseNumber<int32_t>(value, 0, std::numeric_limits<int32_t>::max(), o.IdleFrames))
        return BadArguments("--idle-frames は 0 以上の整数です: " + value);
    } else if (arg == "--idle-seeds") {
      if (!take()) return missing();
      if (!ParseNumber<uint32_t>(value, 0, std::numeric_limits<uint32_t>::max(), o.IdleSeeds))
        return BadArguments("--idle-seeds は 0 以上の整数です: " + value);
    } else if (arg == "--jobs") {
      if (!take()) return missing();
      if (!ParseNumber<int32_t>(value, 1, 1024, o.Jobs)) return BadArguments("--jobs は 1 以上の整数です: " + value);
    } else if (arg == "--tsv") {
      o.Tsv = true;
    } else if (arg == "--count-frames") {
      o.CountFrames = true;
    } else if (arg == "--program-folder") {
      if (!take()) return missing();
      o.ProgramFolder = value;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return BadArguments("知らないオプションです: " + arg);
    } else {
      // A lone "-" also ends up here, as a mission name.
      o.Missions.push_back(arg);
    }
  }
  return -1;
}

// One flight, in a process forked from the game started with its seed. Whatever the game logs goes to standard error.
TResult Fly(const TOptions& o, TMainForm& form, const std::string& mission, uint8_t list, const TSortie& f) {
  // Stays Broken until the loop is over, so each early return below reports a broken flight.
  TResult result;
  std::unique_ptr<sim::TProgramFolder> folder;
  try {
    // The flight gets a folder of its own, apart from the one StartGame made for the whole seed,
    // and the error log is watched in this one.
    folder = std::make_unique<sim::TProgramFolder>(o.ProgramFolder, false);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stormcrest-balance: %s\n", e.what());
    return result;
  }
  SetProgramFolder(folder->Path());
  sim::TErrorLogWatch errors(folder->Path());
  // The game was started with the flight's seed; its difficulty is first read at the take-off.
  form.Choices.Difficulty = f.Difficulty;
  form.AircraftName = CaptionOf(f.Aircraft);
  if (!HeadlessTakeOff(form, mission, list)) {
    std::fprintf(stderr, "stormcrest-balance: ミッションを開始できません: %s\n%s", mission.c_str(),
                 folder->InRealTerms(errors.NewLines()).c_str());
    return result;
  }

  sim::TBot bot;
  balance::TKillTally tally;
  // The idle player holds the left turn from the start and never lets go.
  if (f.Idle) Application().Guard([&] { form.PressKey(vk::Left); });
  int32_t frames = f.Idle ? o.IdleFrames : o.Frames;
  // Viewed once before the loop so that there is a world to read even if the first frame leaves
  // the flight.
  sim::TWorldView world = sim::ViewWorld(form);
  for (int32_t frame = 1; frame <= frames; ++frame) {
    if (!f.Idle) bot.Fly(form);
    // Before and After must enclose exactly one tick: After takes a shot that Before saw and that
    // is no longer visible as having hit or burst in this frame.
    tally.Before(form);
    HeadlessTick(form);
    result.Frames = frame;
    // Leaves before the view and the tally are renewed, so both stay as the last frame inside the
    // flight scene left them. The frame that changes the scene is counted in Frames but credits no
    // kills.
    if (form.Scene != SceneFlight) break;
    world = sim::ViewWorld(form);
    tally.After(form);
    // The test for 0 keeps the first frame on which either flag is up, as a flag may stay up for
    // many frames. Whether it was a win or a loss is read from the scene after the loop.
    if (result.DecidedAt == 0 && (form.Flight.SuccessPending || form.Flight.AbortPending)) result.DecidedAt = frame;
  }
  // Still being in the flight scene means the frame limit ran out. A scene that is none of these
  // three counts as broken.
  result.Outcome = form.Scene == SceneSuccess   ? Won
                   : form.Scene == SceneFailure ? Lost
                   : form.Scene == SceneFlight  ? Running
                                                : Broken;
  // A countdown that had not run out by the last frame is still no outcome.
  if (result.Outcome == Running) result.DecidedAt = 0;
  result.HitPoints = world.Player ? std::max(0, world.Player->HitPoints) : 0;
  result.Kills = tally.Kills();
  // Errors go to standard error, since the flight's result has to remain a single line.
  if (std::string lines = errors.NewLines(); !lines.empty())
    std::fprintf(stderr, "stormcrest-balance: ゲームのエラー (%s):\n%s", mission.c_str(),
                 folder->InRealTerms(lines).c_str());
  return result;
}

// A flight's result as one line of numbers, and back.
std::string ResultLine(const TResult& r) {
  // Room enough: seven numbers of at most 11 characters, six spaces and the end make 84. "0 14000
  // 35 4 6 2 14375" is a win announced at frame 14000 with 35 hit points left, 4, 6 and 2 kills,
  // and the scene changing 375 frames (6 seconds) later.
  char line[160];
  std::snprintf(line, sizeof line, "%d %d %d %d %d %d %d", r.Outcome, r.DecidedAt, r.HitPoints, r.Kills.Player,
                r.Kills.Wingmen, r.Kills.Other, r.Frames);
  return line;
}

// The fields must be read in the order ResultLine writes them. An empty line, from a flight that
// did not come back, fails the count of 7 and gives a broken result. The outcome is checked
// because Summarise uses it as an index, and a new TResult is returned because r may be half
// filled.
TResult ReadResultLine(const std::string& line) {
  TResult r;
  if (std::sscanf(line.c_str(), "%d %d %d %d %d %d %d", &r.Outcome, &r.DecidedAt, &r.HitPoints, &r.Kills.Player,
                  &r.Kills.Wingmen, &r.Kills.Other, &r.Frames) != 7 ||
      r.Outcome < Won || r.Outcome > Broken)
    return TResult{};
  return r;
}

// The game as each flight of a seed starts it, in a stand-in program folder
// of its own; then a flyer for that seed's flights.
balance::TFlyer StartGame(const TOptions& o, const std::vector<uint8_t>& lists, const std::vector<TSortie>& flights,
                          uint32_t seed) {
  std::shared_ptr<sim::TProgramFolder> folder;
  try {
    folder = std::make_shared<sim::TProgramFolder>(o.ProgramFolder, false);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stormcrest-balance: %s\n", e.what());
    return {};
  }
  SetProgramFolder(folder->Path());
  sim::TErrorLogWatch errors(folder->Path());
  // Nobody is there to press a button, so each message is written to standard error and answered
  // with OK. Set before start-up so that its messages are caught as well.
  SetMessageBoxHook([](const std::string& text, const std::string&, int32_t) {
    std::fprintf(stderr, "stormcrest-balance: %s\n", text.c_str());
    return idOK;
  });
  // Both seeding points, start-up and take-off, draw the flight's seed.
  SetFixedSeed(seed);
  // Comes after the folder, the message hook and the seed are set, because start-up already
  // depends on them.
  std::shared_ptr<TMainForm> form = StartHeadlessGame({8, 0, TLargePictures::Whole});
  // What start-up could not load, said once for all the seed's flights.
  if (std::string lines = errors.NewLines(); !lines.empty())
    std::fprintf(stderr, "stormcrest-balance: ゲームのエラー（起動、種 %u）:\n%s", seed,
                 folder->InRealTerms(lines).c_str());
  // Options, lists and flights are held by reference and must outlive the flyer; they are main's
  // and stay put until FlyBatch returns. The folder and the form are shared pointers held by
  // value, so they last as long as the flyer or a copy of it. The folder is not used in the body,
  // only kept alive.
  return [&o, &lists, &flights, folder, form](size_t i) {
    const TSortie& f = flights[i];
    return ResultLine(Fly(o, *form, o.Missions[f.Mission], lists[f.Mission], f));
  };
}

// Columns are filled by display width: the Japanese characters take two.
size_t DisplayWidth(const std::string& s) {
  // Reads the length of each UTF-8 character from its first byte and counts those of three or four
  // bytes as two columns. "残りHP" is 8 bytes but 2 + 2 + 1 + 1 = 6 columns.
  size_t w = 0;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    w += len >= 3 ? 2 : 1;
    i += len;
  }
  return w;
}

// Text wider than the column is returned whole, never cut. In a column 4 wide, "隼" takes 2 and
// gets two spaces.
std::string Padded(const std::string& s, size_t width, bool right) {
  size_t w = DisplayWidth(s);
  std::string pad(width > w ? width - w : 0, ' ');
  return right ? pad + s : s + pad;
}

std::string Fixed(double v, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

struct TRow {
  // In the order of Headings and no more of them than there are headings: PrintTable uses a cell's
  // position to index the column widths.
  std::vector<std::string> Cells;
  double MeanFramesToWin = 0;  // 0 when never won
  uint8_t Difficulty = 0;
  uint8_t Aircraft = 0;
};

// The summary of one mission, difficulty and aircraft over its seeds.
TRow Summarise(const std::string& mission, uint8_t difficulty, uint8_t aircraft, const std::vector<TResult>& flown,
               const std::vector<TResult>& idle) {
  // Counts by TOutcome, for the pilot and for the idle player. Wins at 12000 and 14000, a loss at
  // 9000, one flight still running and one broken give "2/1/1 不良1", a mean decision of 35000 / 3 =
  // 11667, a mean win of 13000 and a first decision at 9000.
  int32_t n[4] = {}, in[4] = {};
  double decided = 0, won = 0, hp = 0, kp = 0, kw = 0, ko = 0, ikw = 0, iko = 0;
  int32_t firstIdle = 0, first = 0;
  for (const TResult& r : flown) {
    ++n[r.Outcome];
    // 0 means that no decided flight has been seen yet, so the first one is taken whatever its
    // frame.
    if ((r.Outcome == Won || r.Outcome == Lost) && (first == 0 || r.DecidedAt < first)) first = r.DecidedAt;
    if (r.Outcome == Won || r.Outcome == Lost) decided += r.DecidedAt;
    if (r.Outcome == Won) won += r.DecidedAt;
    // Hit points and kills are summed over all flights, so lost and broken ones pull the means
    // down; the frame sums take decided flights only.
    hp += r.HitPoints;
    kp += r.Kills.Player;
    kw += r.Kills.Wingmen;
    ko += r.Kills.Other;
  }
  for (const TResult& r : idle) {
    ++in[r.Outcome];
    if ((r.Outcome == Won || r.Outcome == Lost) && (firstIdle == 0 || r.DecidedAt < firstIdle)) firstIdle = r.DecidedAt;
    ikw += r.Kills.Wingmen;
    iko += r.Kills.Other;
  }
  // At least 1, so that a row without flights divides 0 by 1 and not by 0.
  double count = std::max<size_t>(flown.size(), 1), icount = std::max<size_t>(idle.size(), 1);
  TRow row;
  row.Difficulty = difficulty;
  row.Aircraft = aircraft;
  row.MeanFramesToWin = n[Won] ? won / n[Won] : 0;
  // Rounds to the nearest whole frame, and gives "-" when there is nothing to average.
  auto mean = [](double sum, int32_t k) { return k ? std::to_string(static_cast<int64_t>(sum / k + 0.5)) : "-"; };
  // A row has no idle flights with --idle-frames 0 or --idle-seeds 0; "-" keeps that apart from
  // "0/0/0".
  std::string idleCells = idle.empty() ? "-" : std::to_string(in[Won]) + "/" + std::to_string(in[Lost]) + "/" +
                                                   std::to_string(in[Running]);
  row.Cells = {fs::path(mission).filename().string(),
               DifficultyNames[difficulty],
               ShortNameOf(aircraft),
               std::to_string(n[Won]) + "/" + std::to_string(n[Lost]) + "/" + std::to_string(n[Running]) +
                   (n[Broken] ? " 不良" + std::to_string(n[Broken]) : ""),
               mean(decided, n[Won] + n[Lost]),
               mean(won, n[Won]),
               first == 0 ? "-" : std::to_string(first),
               Fixed(hp / count, 1),
               Fixed(kp / count, 1) + "/" + Fixed(kw / count, 1) + "/" + Fixed(ko / count, 1),
               idleCells + (in[Broken] ? " 不良" + std::to_string(in[Broken]) : ""),
               idle.empty() || firstIdle == 0 ? "-" : std::to_string(firstIdle),
               idle.empty() ? "-" : Fixed(ikw / icount, 1) + "/" + Fixed(iko / icount, 1)};
  return row;
}

// Shared by the table and the tab-separated output. The first three are text; PrintTable aligns
// the columns from index 3 on to the right, so inserting a column among the first ones means
// changing that 3 too.
const std::vector<std::string> Headings = {"ミッション",  "難易度",        "機体",
                                           "勝/負/続",    "決着まで",      "勝ちまで",
                                           "最初の決着",    "残りHP",      "撃破 自機/僚機/他", "待機 勝/負/続",
                                           "待機 最初の決着", "待機 撃破 僚機/他"};

// Goes through the rows twice: first for the widest cell of each column, headings included, then
// to print.
void PrintTable(const std::vector<TRow>& rows) {
  std::vector<size_t> widths;
  for (const std::string& h : Headings) widths.push_back(DisplayWidth(h));
  for (const TRow& r : rows)
    for (size_t i = 0; i < r.Cells.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(r.Cells[i]));
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text = "|";
    for (size_t i = 0; i < cells.size(); ++i) text += " " + Padded(cells[i], widths[i], i >= 3) + " |";
    std::printf("%s\n", text.c_str());
  };
  line(Headings);
  std::string rule = "|";
  // The rule spans the cell and the space on either side of it: a text column 6 wide gets 8
  // dashes, a number column 7 dashes and the colon that marks right alignment in Markdown.
  for (size_t i = 0; i < widths.size(); ++i) rule += (i >= 3 ? std::string(widths[i] + 1, '-') + ":" : std::string(widths[i] + 2, '-')) + "|";
  std::printf("%s\n", rule.c_str());
  for (const TRow& r : rows) line(r.Cells);
}

}  // namespace

int main(int argc, char** argv) {
  // Set before anything can start SDL, and overriding what the user has set, so that no flight
  // opens a window or a sound device.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TOptions o;
  if (int code = ParseOptions(argc, argv, o); code >= 0) return code;
  std::error_code ec;
  if (o.ProgramFolder.empty()) o.ProgramFolder = DataFolder();
  if (!fs::is_directory(o.ProgramFolder, ec)) return BadArguments("プログラムフォルダがありません: " + o.ProgramFolder);
  // Made absolute, like the mission paths below, so that it does not depend on the working
  // directory.
  o.ProgramFolder = fs::absolute(o.ProgramFolder, ec).string();
  if (o.Missions.empty()) o.Missions = ShippedMissions(o.ProgramFolder);
  if (o.Missions.empty()) return BadArguments("飛ぶミッションがありません: " + o.ProgramFolder);
  // A file that is no mission is refused before anything flies, as the simulator refuses it.
  std::vector<uint8_t> lists;  // each mission chosen from the list of its mode word
  // Paths are replaced in place and each accepted mission adds one entry to lists, so one index
  // serves both.
  for (std::string& m : o.Missions) {
    if (!fs::is_regular_file(m, ec)) return BadArguments("ミッションファイルがありません: " + m);
    m = fs::absolute(m, ec).string();
    auto record = NewMissionRecord();
    try {
      // Read only to find out whether it can be; the record gives the mode word and is then
      // dropped, and the flights are handed the path.
      ReadMissionFile(*record, m);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "stormcrest-balance: %s\n", e.what());
      return ExitBadArguments;
    }
    if (std::string mode = MissionModeWord(*record); mode != "CAMPAIGN" && mode != "SINGLEM") {
      std::fprintf(stderr, "stormcrest-balance: ミッションの種類が CAMPAIGN でも SINGLEM でもありません: %s\n", m.c_str());
      return ExitBadArguments;
    }
    lists.push_back(MissionModeWord(*record) == "CAMPAIGN" ? SceneCampaignList : SceneSingleList);
  }
  if (o.Jobs == 0) o.Jobs = balance::CoresToRunOn();

  // Queued by mission, difficulty, aircraft and seed, the pilot's flight before the idle player's.
  // The loop that builds the rows counts on this order.
  std::vector<TSortie> flights;
  for (size_t m = 0; m < o.Missions.size(); ++m)
    for (uint8_t d : o.Difficulties)
      for (uint8_t a : o.Aircraft)
        for (uint32_t s = o.FirstSeed;; ++s) {
          flights.push_back(TSortie{m, d, a, s, false});
          // With --seeds 3-7 --idle-seeds 2 the idle player flies seeds 3 and 4, at distances 0
          // and 1, so the row has 7 flights.
          if (o.IdleFrames > 0 && s - o.FirstSeed < o.IdleSeeds) flights.push_back(TSortie{m, d, a, s, true});
          // Leaves after the last seed instead of testing s <= LastSeed in the loop: with the
          // largest 32-bit seed as the last, that test would hold for ever as s wraps to 0.
          if (s == o.LastSeed) break;
        }
  // The idle player mostly flies to the limit; the pilot mostly decides the
  // flight in about a quarter of it (the shipped missions: 14000 frames of 60000).
  std::vector<balance::TBatchFlight> batch;
  // By default an idle flight is put at 56250 frames and a pilot's at 60000 / 4 = 15000, so the
  // idle ones start first and the short ones fill in at the end.
  for (const TSortie& f : flights) batch.push_back({f.Seed, f.Idle ? o.IdleFrames : o.Frames / 4});
  std::vector<std::string> lines = balance::FlyBatch(
      batch, o.Jobs, [&](uint32_t seed) { return StartGame(o, lists, flights, seed); });
  std::vector<TResult> results;
  for (const std::string& line : lines) results.push_back(ReadResultLine(line));

  // Flights were queued per row, the pilot's and the idle player's interleaved.
  std::vector<TRow> rows;
  std::map<uint8_t, double> standardFrames;  // by aircraft
  size_t k = 0;
  for (size_t m = 0; m < o.Missions.size(); ++m)
    for (uint8_t d : o.Difficulties)
      for (uint8_t a : o.Aircraft) {
        std::vector<TResult> flown, idle;
        // k is never set back: each row takes up where the one before stopped and collects the run
        // of flights that match it. By default that is 10 flights, five seeds with two players
        // each.
        for (; k < flights.size() && flights[k].Mission == m && flights[k].Difficulty == d && flights[k].Aircraft == a;
             ++k)
          (flights[k].Idle ? idle : flown).push_back(results[k]);
        rows.push_back(Summarise(o.Missions[m], d, a, flown, idle));
        // Adds up the mean winning times over the missions at standard difficulty. A mission never
        // won adds 0, and the aircraft still gets its closing line.
        if (d == 1) standardFrames[a] += rows.back().MeanFramesToWin;
      }

  if (o.Tsv) {
    std::string head;
    for (size_t i = 0; i < Headings.size(); ++i) head += (i ? "\t" : "") + Headings[i];
    std::printf("%s\n", head.c_str());
    for (const TRow& r : rows) {
      std::string text;
      for (size_t i = 0; i < r.Cells.size(); ++i) text += (i ? "\t" : "") + r.Cells[i];
      std::printf("%s\n", text.c_str());
    }
  } else {
    std::printf("種 %u〜%u、上限 %d フレーム（待機 %d）。勝/負/続は飛行の数、フレームと残りHPと撃破は種の平均。\n\n",
                o.FirstSeed, o.LastSeed, o.Frames, o.IdleFrames);
    PrintTable(rows);
  }
  // 14000 frames at 16 ms are 224000 ms, printed as 3.7 minutes. The map lists the aircraft by
  // type number, not in the order they were asked for. In the tab-separated output "# " sets these
  // lines apart from the rows.
  for (const auto& [a, frames] : standardFrames)
    std::printf("%s標準で勝つまでの飛行の合計（%s）: %.1f 分\n", o.Tsv ? "# " : "\n", ShortNameOf(a),
                frames * HeadlessFrameMs / 60000.0);
  if (o.CountFrames) {
    // 64 bits, because some 35800 flights of 60000 frames would already overflow 32. A flight that
    // did not come back is counted as a flight but adds no frames.
    int64_t frames = 0;
    for (const TResult& r : results) frames += r.Frames;
    std::printf("%s飛行 %zu 回、飛んだフレームの合計: %lld\n", o.Tsv ? "# " : "", flights.size(),
                static_cast<long long>(frames));
  }
  // Broken flights do not change the exit code; they show as 不良 in their row.
  return 0;
}
