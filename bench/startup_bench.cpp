// Start-up: the archives read, and the game window made up to its first
// drawn title frame (what follows the launcher's start), plus the cost of
// starting a process linked like the game.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>

#include <memory>
#include <string>

#include "ProgramFolder.h"
#include "platform/DXImageList.h"
#include "platform/DXSound.h"
#include "platform/OS.h"
#include "shell/HeadlessGame.h"

extern char** environ;

using namespace sc;

namespace {

const std::string GameFolder = STORMCREST_GAME_DIR;

void ArchiveLoading(benchmark::State& state) {
  for (auto _ : state) {
    TDXImageList pictures, menuMaps;
    pictures.LoadFromFile(GameFolder + "/img.dat");
    menuMaps.LoadFromFile(GameFolder + "/mapimg.dat");
    TDXSound sound;
    TDXWaveList music(&sound);
    music.LoadFromFile(GameFolder + "/DefMusic.dxw");
    benchmark::DoNotOptimize(pictures.Items.Count() + menuMaps.Items.Count() + music.Count());
  }
}

// The game window with its archives read at once (the program reads them
// while the launcher is shown, the same work on another thread), then the
// launcher's start: the display set up and the title scene's first frame drawn.
void GameWindowToFirstTitleFrame(benchmark::State& state) {
  sim::TProgramFolder folder(GameFolder, false);
  SetProgramFolder(folder.Path());
  SetMessageBoxHook([](const std::string&, const std::string&, int32_t) { return idOK; });
  for (auto _ : state) {
    auto form = StartHeadlessGame();
    form->SwitchScene(SceneTitle);
    form->DXTimerTimer(16);
    benchmark::DoNotOptimize(form->DXDraw.Surface().Row8(240));
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}

// Loading and linking a program with the game's libraries, to its exit.
void ProcessStart(benchmark::State& state) {
  std::string program = GameFolder + "/stormcrest-msr";
  char* argv[] = {program.data(), const_cast<char*>("--help"), nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, environ) != 0) {
      state.SkipWithError("cannot start stormcrest-msr");
      break;
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&quiet);
}

}  // namespace

BENCHMARK(ArchiveLoading)->Unit(benchmark::kMillisecond);
BENCHMARK(GameWindowToFirstTitleFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(ProcessStart)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
