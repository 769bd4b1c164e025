// Drawing costs of one frame: the tiled terrain and many image sprites, at 8 and 16 bits.
#include <benchmark/benchmark.h>

#include "platform/DXImageList.h"
#include "platform/OS.h"
#include "platform/Sprites.h"

using namespace sc;

namespace {

// The archive is read once, on the first call, which comes before the timed loop, so no measured
// frame includes the loading.
TDXImageList& Images() {
  static TDXImageList list = [] {
    TDXImageList l;
    l.LoadFromFile(std::string(STORMCREST_GAME_DIR) + "/img.dat");
    return l;
  }();
  return list;
}

void TerrainAndSprites(benchmark::State& state) {
  const int32_t bits = static_cast<int32_t>(state.range(0));
  const int32_t sprites = static_cast<int32_t>(state.range(1));
  auto palette = std::make_shared<TPalette>(Images().Items.ColorTable);
  TSurface surface(640, 480, bits, palette);
  TSpriteEngine engine;
  engine.Surface = &surface;
  auto* terrain = new TBackgroundSprite(&engine);
  terrain->Image = &Images().Items.Find("MAP");
  terrain->SetMapSize(30, 30);
  terrain->Tile = true;
  terrain->SetZ(-50);
  TPictureCollectionItem& plane = Images().Items.Find("hayabusa");
  for (int32_t i = 0; i < sprites; ++i) {
    auto* s = new TImageSprite(&engine);
    s->SetImage(&plane);
    // Fixed strides scatter the sprites the same way in each run, X from -30 to 669 and Y from -20
    // to 499; sprite 7 gets 679 - 30 = 649, beyond the 640-wide surface.
    s->X = (i * 97) % 700 - 30;
    s->Y = (i * 53) % 520 - 20;
    s->AnimPos = i % plane.PatternCount();
    s->SetZ(10);
  }
  double t = 0;
  for (auto _ : state) {
    t += 16;
    engine.X = -t * 0.3;
    engine.Y = -t * 0.1;
    engine.Move(16);
    engine.Draw();
    benchmark::DoNotOptimize(surface.Row8(0));
  }
}

}  // namespace

// Each pair is the bit depth, then the sprite count. With 0 sprites the terrain is timed alone, so
// the gap to 300 is the sprites' cost.
BENCHMARK(TerrainAndSprites)->Args({8, 0})->Args({16, 0})->Args({8, 300})->Args({16, 300})->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
