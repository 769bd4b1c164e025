// stormcrest-msr: compiles a mission script into a mission file as the
// launcher does, and tells the author what in the script will not work as
// written.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "mission/MissionCompiler.h"
#include "mission/MissionFiles.h"
#include "mission/ScriptDiagnostics.h"
#include "platform/OS.h"
#include "platform/Version.h"

namespace {

namespace fs = std::filesystem;

// Exit codes must stay at 0 or above: ParseArguments returns -1 for "go on", and main stops on
// anything else.
constexpr int ExitWritten = 0;
constexpr int ExitNotWritten = 1;
constexpr int ExitBadArguments = 2;

constexpr char Usage[] =
    "使い方: stormcrest-msr SCRIPT [-o OUT] [--program-folder DIR] [--check] | --version\n"
    "  SCRIPT                ミッションスクリプト（.msr、Shift-JIS または UTF-8）\n"
    "  -o OUT                書き出すミッションファイル（既定: SCRIPT の拡張子を .mis にしたもの）\n"
    "  --program-folder DIR  マップファイルを探すフォルダ（既定: ゲームのデータのフォルダ）\n"
    "  --check               診断だけを表示し、何も書き出さない\n";

// An empty Output or ProgramFolder means the option was not given; ParseArguments refuses empty
// values, so the two cases cannot be confused.
struct TArguments {
  std::string Script;
  std::string Output;
  std::string ProgramFolder;
  bool Check = false;
};

int BadArguments(const std::string& message) {
  std::fprintf(stderr, "stormcrest-msr: %s\n%s", message.c_str(), Usage);
  return ExitBadArguments;
}

// Returns -1 when the arguments are good, else the exit code.
int ParseArguments(int argc, char** argv, TArguments& args) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the argument after the option and moves i past it, so the loop does not see it again.
    // It is taken even when it begins with '-': "-o --check" names an output file "--check". False
    // when nothing follows or the value is empty.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return !into.empty();
    };
    // Help and version end the parse at once: arguments after them are not looked at, and no
    // script is needed.
    if (arg == "-h" || arg == "--help") {
      std::fputs(Usage, stdout);
      return ExitWritten;
    } else if (arg == "--version") {
      std::printf("stormcrest-msr %s\n", sc::GameVersion);
      return ExitWritten;
    } else if (arg == "-o") {
      if (!value(args.Output)) return BadArguments("-o には出力ファイル名が要ります。");
    } else if (arg == "--program-folder") {
      if (!value(args.ProgramFolder)) return BadArguments("--program-folder にはフォルダ名が要ります。");
    } else if (arg == "--check") {
      args.Check = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return BadArguments("知らないオプションです: " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 1)
    return BadArguments(positional.empty() ? "スクリプトを一つ指定してください。" : "スクリプトは一つだけ指定できます。");
  args.Script = positional.front();
  return -1;
}

void PrintDiagnostic(const std::string& script, const sc::TScriptDiagnostic& d) {
  std::fprintf(stderr, "%s\n", sc::FormatScriptDiagnostic(script, d).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  TArguments args;
  if (int code = ParseArguments(argc, argv, args); code >= 0) return code;

  std::error_code ec;
  if (!args.ProgramFolder.empty()) {
    // With ec given, a path that cannot be examined yields false instead of an exception, so it is
    // reported like a missing folder.
    if (!fs::is_directory(args.ProgramFolder, ec))
      return BadArguments("プログラムフォルダがありません: " + args.ProgramFolder);
    // Has to come before the compilation, which looks for map files in this folder.
    sc::SetProgramFolder(fs::absolute(args.ProgramFolder, ec).string());
  }
  if (!fs::is_regular_file(args.Script, ec)) {
    std::fprintf(stderr, "stormcrest-msr: スクリプトがありません: %s\n", args.Script.c_str());
    return ExitNotWritten;
  }
  // A full path, so that the settings helpers do not take a bare name for a
  // file of the program folder.
  std::string script = fs::absolute(args.Script, ec).string();
  std::string output = args.Output.empty() ? sc::MissionPathForScript(script) : args.Output;
  // Checked before compiling, so a bad output path is refused before any work is done. With
  // --check nothing is written, so there is nothing to protect.
  if (!args.Check && sc::OutputWouldReplaceScript(script, output))
    return BadArguments("「" + args.Script + "」はミッションファイルか出力先そのものなので、上書きしません。" +
                        "スクリプト（.msr）と別の出力先を指定してください。");

  sc::TScriptDiagnostics diagnostics;
  auto record = std::make_unique<sc::TMissionRecord>();
  try {
    sc::CompileMissionScript(script, *record, &diagnostics);
  } catch (const std::exception& e) {
    // Diagnostics recorded before the exception are still shown, ahead of the error that stopped
    // the compilation. They carry the script's path as typed, not the full one.
    for (const sc::TScriptDiagnostic& d : diagnostics) PrintDiagnostic(args.Script, d);
    std::fprintf(stderr, "stormcrest-msr: %s\n", e.what());
    return ExitNotWritten;
  }
  for (const sc::TScriptDiagnostic& d : diagnostics) PrintDiagnostic(args.Script, d);
  // Diagnostics alone do not change the exit code: a script that compiles with some still ends
  // with 0, and only an exception gives 1.
  if (args.Check) return ExitWritten;

  // A try of its own, so that a failed write does not print the diagnostics a second time.
  try {
    sc::WriteMissionFile(*record, output);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stormcrest-msr: %s\n", e.what());
    return ExitNotWritten;
  }
  std::printf("オリジナルミッションを%sとして作成しました。\n", output.c_str());
  return ExitWritten;
}
