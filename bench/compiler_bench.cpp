// The mission script compiler on the largest scripts an author can write:
// every unit slot with its longest route, a huge comment, and a script full
// of characters Shift-JIS lacks. The launcher waits for each of them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "mission/MissionCompiler.h"
#include "mission/MissionFiles.h"
#include "platform/OS.h"

using namespace sc;

namespace {

namespace fs = std::filesystem;

// A program folder with the default map, for the length of the program.
const std::string& Folder() {
  static const std::string folder = [] {
    fs::path path = fs::temp_directory_path() / ("sc_compiler_bench_" + std::to_string(::getpid()));
    fs::create_directories(path);
    WriteMissionFile(*NewMissionRecord(), (path / DefaultMapFile).string());
    SetProgramFolder(path.string() + "/");
    std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("sc_compiler_bench_" + std::to_string(::getpid()))); });
    return path.string() + "/";
  }();
  return folder;
}

std::string WriteScript(const std::string& name, const std::string& text) {
  std::string path = Folder() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// 256 units with 59 route points each: about 700 KB.
std::string FullScript() {
  std::string text = "[GENERAL]\nMAPNAME=全機出撃\nDESC=最大のスクリプト\n";
  for (int u = 0; u < UnitSlotCount; ++u) {
    text += "[UNIT" + std::to_string(u) + "]\nKIND=B17\nGOAL_WIN=1\nSTART_X=" + std::to_string(1000 + u * 100) +
            "\nSTART_Y=20000\nEX_VAL1=90\n";
    for (int k = 1; k <= 59; ++k) {
      std::string n = std::to_string(k);
      text += "SUBGOAL" + n + "=1\nSUBGOAL" + n + "_X=" + std::to_string(1000 + k * 500) + "\nSUBGOAL" + n +
              "_Y=" + std::to_string(20000 + (k % 7) * 300) + "\n";
    }
  }
  return text;
}

void Compile(benchmark::State& state, const std::string& script) {
  auto record = NewMissionRecord();
  TScriptDiagnostics diagnostics;
  for (auto _ : state) {
    diagnostics.clear();
    CompileMissionScript(script, *record, &diagnostics);
    benchmark::DoNotOptimize(record->Units[0].Kind);
  }
  state.counters["script_KB"] = static_cast<double>(fs::file_size(script)) / 1024;
}

void FullScriptCompiles(benchmark::State& state) {
  static const std::string script = WriteScript("full.msr", FullScript());
  Compile(state, script);
}

// The same script with a comment of 20 MB on one line after GENERAL.
void HugeCommentCompiles(benchmark::State& state) {
  static const std::string script = [] {
    std::string text = FullScript();
    text.insert(text.find("[UNIT0]"), "; " + std::string(20 << 20, 'c') + "\n");
    return WriteScript("comment.msr", text);
  }();
  Compile(state, script);
}

// 2.4 MB of UTF-8 characters that have no Shift-JIS form, on many lines.
void UnconvertibleCharactersCompile(benchmark::State& state) {
  static const std::string script = [] {
    std::string text = "[GENERAL]\nMAPNAME=Snow\n[UNIT0]\nKIND=B17\nGOAL_WIN=1\n[NOTES]\n";
    std::string line = "NOTE=";
    for (int i = 0; i < 100; ++i) line += "☃";
    line += "\n";
    while (text.size() < (2400u << 10)) text += line;
    return WriteScript("snow.msr", text);
  }();
  Compile(state, script);
}

}  // namespace

BENCHMARK(FullScriptCompiles)->Unit(benchmark::kMillisecond);
BENCHMARK(HugeCommentCompiles)->Unit(benchmark::kMillisecond);
BENCHMARK(UnconvertibleCharactersCompile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
