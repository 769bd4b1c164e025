/*
 * Turns the command line into a TSimOptions, or into an exit code when the run should go no
 * further. Arguments are read from left to right, each value checked as it is met, and the first
 * bad one ends the parse with a message and the usage text. Rules that involve several options
 * wait until the loop is over, so the order in which options are given does not matter to them. A
 * recording and a mission file are two separate ways to run, and each has its own set of rules at
 * the end.
 */
#include "Options.h"

#include <charconv>
#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "platform/Version.h"
#include "shell/MainForm.h"
#include "shell/MenuScenes.h"
#include "world/Fighter.h"

namespace sc::sim {

// The key names here repeat the KeyNames table of InputScript.cpp, and the defaults repeat the
// initial values in TSimOptions. Nothing ties them together, so a change in one place has to be
// made in the other by hand.
const char Usage[] =
    "使い方: stormcrest-sim MISSION [--frames N] [--seed S] [--difficulty 0|1|2] [--aircraft CAPTION|TYPECODE]\n"
    "                      [--list campaign|single] [--input FILE] [--bot] [--trace FILE]\n"
    "                      [--png DIR --png-every K] [--write-logs] [--program-folder DIR]\n"
    "                      [--record FILE] [--frame-ms MS,MS,...]\n"
    "       stormcrest-sim --replay FILE [--verify] [--trace FILE] [--png DIR] [--program-folder DIR]\n"
    "       stormcrest-sim --version\n"
    "  MISSION               飛ぶミッションファイル（.mis / .cap）\n"
    "  --frames N            飛行するフレーム数、1 フレーム 16 ms（既定: 36000）\n"
    "  --seed S              乱数の種。起動時と出撃時の両方に使う（既定: 1）\n"
    "  --difficulty D        0 簡単、1 標準、2 リアル（既定: 0）\n"
    "  --aircraft A          機体の名前、または機種番号 10 / 11 / 15 / 16（既定: 一式戦　隼Ⅰ型）\n"
    "  --list L              campaign または single。ミッションを選んだ一覧（既定: モード語が CAMPAIGN なら campaign）\n"
    "  --input FILE          キー操作。1 行に「フレーム キー down|up」。フレームは 1 から数え、そのフレームの前に届く\n"
    "                        キー: space left right up down z x h j k l enter b v c f m p escape f1\n"
    "  --bot                 組み込みの操縦者がキーを押して飛ぶ（--input とは併用できない）\n"
    "  --trace FILE          フレームごとの状態を 1 行 1 つの JSON で書く\n"
    "  --png DIR             描かれた画面を PNG で DIR に書く（--png-every K フレームごと、既定 1）\n"
    "  --write-logs          勝ったミッションの scores.log とキャンペーンの記録をプレイヤーのフォルダに書く\n"
    "  --program-folder DIR  img.dat などを読むフォルダ。記録もここに書く（既定: ゲームのデータのフォルダ）\n"
    "  --record FILE         飛行をレコーディング（.screp）として FILE に書く\n"
    "  --frame-ms LIST       実時間モードで、フレームの長さ（ms）をこの順に繰り返す（既定: 固定 16 ms）\n"
    "  --replay FILE         レコーディングを飛ぶ。ミッションと選択はレコーディングから\n"
    "  --verify              再生の結果が記録と違えば、最初に違ったところを書いて終了コード 1\n"
    "終了すると結果を 1 つの JSON で標準出力に書く。\n";

// Handing back the exit code lets a caller complain and leave in a single return statement.
int BadArguments(const std::string& message) {
  std::fprintf(stderr, "stormcrest-sim: %s\n%s", message.c_str(), Usage);
  return ExitBadArguments;
}

namespace {

// A caption of the aircraft selection as given, or the caption of a type code.
bool ResolveAircraft(const std::string& text, std::string& caption) {
  // Captions are tried before type codes, and only an exact match counts.
  for (const auto& [c, type] : SelectableAircraft)
    if (text == c) {
      caption = c;
      return true;
    }
  int32_t code = 0;
  if (!ParseNumber<int32_t>(text, 0, 255, code)) return false;
  // If several aircraft share a type code, the first in the table is taken. When nothing matches,
  // the caption keeps the value it had.
  for (const auto& [c, type] : SelectableAircraft)
    if (type == code) {
      caption = c;
      return true;
    }
  return false;
}

std::string AircraftChoices() {
  std::string choices;
  for (const auto& [c, type] : SelectableAircraft)
    choices += std::string("「") + c + "」(" + std::to_string(type) + ") ";
  return choices;
}

}  // namespace

int ParseOptions(int argc, char** argv, TSimOptions& options) {
  // The first selectable aircraft is the default. It is set before the loop so that --aircraft can
  // replace it.
  options.AircraftName = SelectableAircraft[0].Caption;
  std::vector<std::string> positional;
  // PngEvery starts at 1, so its value cannot tell whether the option was given; the check at the
  // end needs this flag.
  bool pngEveryGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string value;
    // Moves i onto the value, so the loop does not read it again as an argument. The next argument
    // is taken even if it starts with a dash: "--seed -1" gets as far as the range check and is
    // refused there. An empty value counts as missing, because an empty string in the options
    // means "not given".
    auto take = [&] {
      if (i + 1 >= argc) return false;
      value = argv[++i];
      return !value.empty();
    };
    auto missing = [&] { return BadArguments(arg + " には値が要ります。"); };
    if (arg == "-h" || arg == "--help") {
      // Help that was asked for goes to standard output and counts as success, while the same text
      // after a complaint goes to standard error. Arguments after this one are not looked at.
      std::fputs(Usage, stdout);
      return ExitFinished;
    } else if (arg == "--version") {
      std::printf("stormcrest-sim %s\n", GameVersion);
      return ExitFinished;
    } else if (arg == "--frames") {
      if (!take()) return missing();
      if (!ParseNumber<int32_t>(value, 0, std::numeric_limits<int32_t>::max(), options.Frames))
        return BadArguments("--frames は 0 以上の整数です: " + value);
    } else if (arg == "--seed") {
      if (!take()) return missing();
      // ParseNumber works in long long, so 4294967295 fits and a negative number is refused
      // instead of wrapping round.
      if (!ParseNumber<uint32_t>(value, 0, std::numeric_limits<uint32_t>::max(), options.Seed))
        return BadArguments("--seed は 0 から 4294967295 までの整数です: " + value);
    } else if (arg == "--difficulty") {
      if (!take()) return missing();
      if (!ParseNumber<uint8_t>(value, 0, 2, options.Difficulty))
        return BadArguments("--difficulty は 0、1、2 のいずれかです: " + value);
    } else if (arg == "--aircraft") {
      if (!take()) return missing();
      if (!ResolveAircraft(value, options.AircraftName))
        return BadArguments("知らない機体です: " + value + "\n選べる機体: " + AircraftChoices());
    } else if (arg == "--list") {
      if (!take()) return missing();
      if (value == "campaign")
        options.List = SceneCampaignList;
      else if (value == "single")
        options.List = SceneSingleList;
      else
        return BadArguments("--list は campaign か single です: " + value);
    } else if (arg == "--input") {
      if (!take()) return missing();
      options.InputFile = value;
    } else if (arg == "--bot") {
      options.Bot = true;
    } else if (arg == "--trace") {
      if (!take()) return missing();
      options.TraceFile = value;
    } else if (arg == "--png") {
      if (!take()) return missing();
      options.PngFolder = value;
    } else if (arg == "--png-every") {
      if (!take()) return missing();
      if (!ParseNumber<int32_t>(value, 1, std::numeric_limits<int32_t>::max(), options.PngEvery))
        return BadArguments("--png-every は 1 以上の整数です: " + value);
      pngEveryGiven = true;
    } else if (arg == "--write-logs") {
      options.WriteLogs = true;
    } else if (arg == "--record") {
      if (!take()) return missing();
      options.RecordFile = value;
    } else if (arg == "--replay") {
      if (!take()) return missing();
      options.ReplayFile = value;
    } else if (arg == "--verify") {
      options.Verify = true;
    } else if (arg == "--frame-ms") {
      if (!take()) return missing();
      // A second --frame-ms replaces the first list instead of adding to it.
      options.FrameTimes.clear();
      // With "16,33" the first comma is at 2, giving 16; the next search finds none and stops at
      // the size, 5, giving 33; then at becomes 6 and the loop ends. The "<=" matters for "16,":
      // at equals the size, 3, and the empty last piece is refused instead of being passed over.
      for (size_t at = 0; at <= value.size();) {
        size_t comma = std::min(value.find(',', at), value.size());
        int32_t ms = 0;
        if (!ParseNumber<int32_t>(value.substr(at, comma - at), 1, 60000, ms))
          return BadArguments("--frame-ms は 1 から 60000 までの整数をコンマで区切ったものです: " + value);
        options.FrameTimes.push_back(ms);
        at = comma + 1;
      }
    } else if (arg == "--program-folder") {
      if (!take()) return missing();
      options.ProgramFolder = value;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return BadArguments("知らないオプションです: " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  // A recording brings its own mission and controls, so options that would supply or record others
  // are refused.
  if (!options.ReplayFile.empty()) {
    if (!positional.empty()) return BadArguments("--replay にはミッションファイルを指定しません（レコーディングに書いてあります）。");
    if (options.Bot || !options.InputFile.empty() || !options.RecordFile.empty() || !options.FrameTimes.empty())
      return BadArguments("--replay は --bot、--input、--record、--frame-ms と同時に指定できません。");
    // Leaves before the rules for a mission flight, the first of which would refuse --verify.
    return -1;
  }
  if (options.Verify) return BadArguments("--verify は --replay と一緒に使います。");
  // None and several are both errors, each with its own message.
  if (positional.size() != 1)
    return BadArguments(positional.empty() ? "ミッションファイルを一つ指定してください。"
                                           : "ミッションファイルは一つだけ指定できます。");
  options.Mission = positional.front();
  if (options.Bot && !options.InputFile.empty()) return BadArguments("--input と --bot は同時に指定できません。");
  if (pngEveryGiven && options.PngFolder.empty()) return BadArguments("--png-every には --png DIR が要ります。");
  return -1;
}

}  // namespace sc::sim
