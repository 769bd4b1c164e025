// Flight frames as the game runs them: the stress mission (every slot used,
// spawners refilling) and each campaign mission, flown by the simulator's
// pilot at 16 ms a frame. Reports the median and 99th percentile of single
// frames, and the peak memory of the process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Bot.h"
#include "ProgramFolder.h"
#include "mission/MissionFiles.h"
#include "platform/Application.h"
#include "platform/Numbers.h"
#include "platform/OS.h"
#include "shell/HeadlessGame.h"
#include "shell/Recording.h"
#include "platform/Keys.h"
#include "stress/StressMission.h"
#include "world/Fighter.h"

using namespace sc;

namespace {

constexpr int32_t FrameMs = 16;
// The field fills up over the first seconds; frames are timed after that.
constexpr int32_t WarmUpFrames = 600;

const std::string GameFolder = STORMCREST_GAME_DIR;

std::string StressMissionFile() {
  static const std::string path = [] {
    std::string p = std::filesystem::temp_directory_path() / ("stormcrest_stress_" + std::to_string(getpid()) + ".mis");
    stress::WriteStressMission(GameFolder, p);
    return p;
  }();
  return path;
}

std::string RunawayMissionFile() {
  static const std::string path = [] {
    std::string p = std::filesystem::temp_directory_path() / ("stormcrest_runaway_" + std::to_string(getpid()) + ".mis");
    stress::WriteRunawayMission(GameFolder, p);
    return p;
  }();
  return path;
}

// A headless game window in flight on one mission, started as the simulator starts it.
class TFlight {
public:
  TFlight(const std::string& mission, uint8_t list, int32_t bits, bool recorded = true) : folder_(GameFolder, false) {
    SetProgramFolder(folder_.Path());
    SetMessageBoxHook([](const std::string&, const std::string&, int32_t) { return idOK; });
    SetFixedSeed(1);
    form_ = StartHeadlessGame({bits, 0});
    form_->Recorder.Enabled = recorded;
    mission_ = mission;
    list_ = list;
    TakeOff();
  }

  // The pilot's keys for the coming frame: a player's hands cost the game nothing, so this is not timed.
  void Steer() { bot_.Fly(*form_); }
  // One frame of the game's loop; false once the flight has ended.
  bool Frame() {
    HeadlessTick(*form_);
    return form_->Scene == SceneFlight;
  }

  void TakeOff() {
    bot_ = sim::TBot{};
    if (!HeadlessTakeOff(*form_, mission_, list_)) throw std::runtime_error("the mission does not start: " + mission_);
  }

  TMainForm& Form() { return *form_; }

private:
  sim::TProgramFolder folder_;
  std::unique_ptr<TMainForm> form_;
  sim::TBot bot_;
  std::string mission_;
  uint8_t list_;
};

int64_t PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
  return 0;
}

void ReportFrames(benchmark::State& state, std::vector<double>& frameUs, int32_t sprites) {
  std::sort(frameUs.begin(), frameUs.end());
  if (frameUs.empty()) return;
  state.counters["median_us"] = frameUs[frameUs.size() / 2];
  state.counters["p99_us"] = frameUs[frameUs.size() * 99 / 100];
  state.counters["sprites"] = sprites;
  state.counters["peak_MB"] = static_cast<double>(PeakResidentKb()) / 1024;
}

// Times every frame on its own; restarts (a lost pilot) are left out of the timing.
template <class FrameFn>
void FlyTimed(benchmark::State& state, TFlight& flight, FrameFn frame, int32_t warmUp = WarmUpFrames) {
  for (int32_t i = 0; i < warmUp; ++i) {
    flight.Steer();
    if (!flight.Frame()) flight.TakeOff();
  }
  std::vector<double> frameUs;
  int32_t sprites = 0;
  for (auto _ : state) {
    state.PauseTiming();
    flight.Steer();
    state.ResumeTiming();
    auto start = std::chrono::steady_clock::now();
    bool flying = frame();
    frameUs.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    sprites = std::max(sprites, flight.Form().SpriteEngine.Count());
    if (!flying) {
      state.PauseTiming();
      flight.TakeOff();
      state.ResumeTiming();
    }
  }
  ReportFrames(state, frameUs, sprites);
  const int32_t* counts = flight.Form().Flight.UnitCounts;
  state.counters["units"] = counts[0] + counts[1] + counts[2];
}

void StressFlightFrame(benchmark::State& state) {
  TFlight flight(StressMissionFile(), SceneSingleList, static_cast<int32_t>(state.range(0)));
  FlyTimed(state, flight, [&] { return flight.Frame(); });
}

// The world alone: the move pass, the sweep and the unit count that feeds the
// spawners and the rules; no terrain, sprites or instruments drawn.
void StressSimulationFrame(benchmark::State& state) {
  TFlight flight(StressMissionFile(), SceneSingleList, 8);
  TMainForm& form = flight.Form();
  FlyTimed(state, flight, [&] {
    form.MoveCount = FrameMs;
    form.SpriteEngine.Move(FrameMs);
    form.SpriteEngine.Dead();
    form.Flight.CountUnitsAndApplyRules(form.SpriteEngine);
    return true;
  });
}

// The runaway spawners: timed once they have filled the world up to the ceiling
// (twelve spawners make about six fighters a second).
void RunawayFlightFrame(benchmark::State& state) {
  TFlight flight(RunawayMissionFile(), SceneSingleList, 8);
  FlyTimed(state, flight, [&] { return flight.Frame(); }, static_cast<int32_t>(state.range(0)));
}

void CampaignFlightFrame(benchmark::State& state) {
  std::string mission = GameFolder + "/" + std::to_string(state.range(0)) + ".cap";
  TFlight flight(mission, SceneCampaignList, 8);
  FlyTimed(state, flight, [&] { return flight.Frame(); });
}

// The same flights with the recorder on (as the game window flies) and off,
// side by side in one run: the stress mission hashes its 1600 sprites every
// 120 frames; campaign mission 4 is the heaviest of the campaign.
void RecordedFlightFrame(benchmark::State& state) {
  bool stress = state.range(0) == 0;
  TFlight flight(stress ? StressMissionFile() : GameFolder + "/4.cap", stress ? SceneSingleList : SceneCampaignList, 8,
                 state.range(1) != 0);
  FlyTimed(state, flight, [&] { return flight.Frame(); });
}

// The recorder's own work in a frame, alone, on the stress mission's world
// (about 1600 sprites, hashed every 120th frame): what recording adds to each
// frame, free of the noise of timing whole frames.
void RecorderWorkPerFrame(benchmark::State& state) {
  TFlight flight(StressMissionFile(), SceneSingleList, 8);
  TMainForm& form = flight.Form();
  for (int32_t i = 0; i < WarmUpFrames; ++i) flight.Frame();
  for (auto _ : state) {
    form.Recorder.InputRead(form.DXInput.States());
    form.Recorder.FrameTime(FrameMs);
    form.Recorder.FrameDone(form);
  }
}

// The size of a recording of fifteen minutes of play in real time (frames of
// 16 and 17 ms, as a 60-Hz display gives them), campaign mission 6 flown by
// the pilot; with arg 1 the player also holds an arrow key all the time, its
// key repeat (25 a second) recorded as it comes.
void FifteenMinuteRecordingSize(benchmark::State& state) {
  constexpr int32_t PlayMs = 15 * 60 * 1000;
  constexpr int32_t RepeatMs = 40;
  for (auto _ : state) {
    TFlight flight(GameFolder + "/6.cap", SceneCampaignList, 8);
    TMainForm& form = flight.Form();
    size_t bytes = 0;
    form.Recorder.OnFinished = [&](const TRecording& r) { bytes = WriteRecording(r).size(); };
    form.FixedStep = false;
    int32_t played = 0, sinceRepeat = 0;
    for (int32_t frame = 0; played < PlayMs && form.Scene == SceneFlight; ++frame) {
      flight.Steer();
      int32_t ms = frame % 3 == 2 ? 16 : 17;
      if (state.range(0) != 0 && (sinceRepeat += ms) >= RepeatMs) {
        sinceRepeat -= RepeatMs;
        form.FormKeyDown(vk::Left, 0);
      }
      Application().Guard([&] { form.DXTimer.Tick(ms); });
      played += ms;
    }
    if (form.Scene == SceneFlight) form.Recorder.End(form, "running");
    state.counters["played_min"] = played / 60000.0;
    state.counters["recording_KB"] = static_cast<double>(bytes) / 1024;
    state.counters["KB_per_15_min"] = static_cast<double>(bytes) / 1024 * PlayMs / std::max(1, played);
  }
}

}  // namespace

BENCHMARK(RecordedFlightFrame)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"campaign", "recorded"})
    ->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RecorderWorkPerFrame)->Iterations(60000)->Unit(benchmark::kNanosecond);
BENCHMARK(FifteenMinuteRecordingSize)->Arg(0)->Arg(1)->ArgName("held_key")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(StressFlightFrame)->Arg(8)->Arg(16)->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StressSimulationFrame)->Iterations(6000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RunawayFlightFrame)->Arg(9000)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(CampaignFlightFrame)->DenseRange(1, 7)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// With --write-stress-mission FILE (or --write-runaway-mission FILE) it writes that mission for other runs instead.
int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--write-stress-mission") {
    stress::WriteStressMission(GameFolder, argv[2]);
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--write-runaway-mission") {
    stress::WriteRunawayMission(GameFolder, argv[2]);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
