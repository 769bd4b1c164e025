// The mission editor's map: one frame of the stress mission's 256 units with
// their routes, triggers and spawners, drawn as the editor draws it while the
// author pans and zooms. Every frame must stay under 16 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "MapRenderer.h"
#include "mission/MissionFiles.h"
#include "platform/DXImageList.h"
#include "stress/StressMission.h"

using namespace sc;
using namespace sc::edit;

namespace {

// The editor window's map at its first size.
constexpr int32_t MapWidth = 850, MapHeight = 676;
constexpr double AreaSize = 45000;

struct TSetup {
  TDXImageList Images;
  TMapPictures Pictures;
  std::unique_ptr<TMissionRecord> Mission;
  TSetup() {
    Images.LoadFromFile(std::string(STORMCREST_GAME_DIR) + "/img.dat");
    Pictures.Load(Images.Items);
    auto map = NewMissionRecord();
    ReadMissionFile(*map, std::string(STORMCREST_GAME_DIR) + "/allare.map");
    Mission = stress::MakeStressMission(*map);
  }
};

TSetup& Setup() {
  static TSetup setup;
  return setup;
}

// The view centred on the stress mission's units (around the player's start).
TViewport Around(const TMissionRecord& m, double scale, double dx, double dy) {
  TViewport v;
  v.Scale = scale;
  v.Left = m.PlayerStartX + dx - MapWidth / 2.0 / scale;
  v.Top = m.PlayerStartY + dy - MapHeight / 2.0 / scale;
  return v;
}

// One frame, timed on its own so that the slowest frame can be told.
template <class Draw>
void Frame(double& worstMs, Draw draw) {
  auto start = std::chrono::steady_clock::now();
  draw();
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  worstMs = std::max(worstMs, ms);
}

void Report(benchmark::State& state, const std::vector<TLabel>& labels, double worstMs) {
  state.counters["labels"] = static_cast<double>(labels.size());
  state.counters["worst_ms"] = worstMs;
  state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Panning at a fixed scale: range(0) is the scale in thousandths.
void EditorPan(benchmark::State& state) {
  TSetup& s = Setup();
  TMapRenderer renderer(s.Pictures);
  double scale = state.range(0) / 1000.0;
  TRgbImage frame;
  frame.Resize(MapWidth, MapHeight);
  std::vector<TLabel> labels;
  int32_t step = 0;
  double worst = 0;
  for (auto _ : state) {
    // A drag across the screen and back, a few pixels a frame.
    double offset = std::sin(step++ * 0.05) * MapWidth / scale * 0.5;
    Frame(worst, [&] { renderer.Render(*s.Mission, {}, Around(*s.Mission, scale, offset, offset / 2), frame, labels); });
    benchmark::DoNotOptimize(frame.Rgb.data());
  }
  Report(state, labels, worst);
}

// Zooming about the pointer from the whole area down to 1:1 and out again, a wheel step a frame.
void EditorZoom(benchmark::State& state) {
  TSetup& s = Setup();
  TMapRenderer renderer(s.Pictures);
  TRgbImage frame;
  frame.Resize(MapWidth, MapHeight);
  std::vector<TLabel> labels;
  const double fit = std::min(MapWidth, MapHeight) / (AreaSize + 2000);
  const int32_t steps = static_cast<int32_t>(std::ceil(std::log(1 / fit) / std::log(1.25)));
  int32_t step = 0;
  double worst = 0;
  for (auto _ : state) {
    int32_t k = step++ % (2 * steps);
    double scale = std::min(1.0, fit * std::pow(1.25, k < steps ? k : 2 * steps - k));
    Frame(worst, [&] { renderer.Render(*s.Mission, {}, Around(*s.Mission, scale, 0, 0), frame, labels); });
    benchmark::DoNotOptimize(frame.Rgb.data());
  }
  Report(state, labels, worst);
}

}  // namespace

// The whole area, 1:10, 1:2 and 1:1.
BENCHMARK(EditorPan)->Arg(18)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(EditorZoom)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
