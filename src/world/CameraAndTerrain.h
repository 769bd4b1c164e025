#pragma once
// The invisible camera that scrolls the world, and the endless terrain under it.
#include "platform/Sprites.h"
#include "world/DDUtls.h"

namespace sc {

// Columns and rows of a mission's terrain grid: 30 cells of 1500 px span the operation area.
inline constexpr int32_t TerrainGridSize = 30;

class TCameraPos : public TImageSprite {
public:
  // Starts centred on the camera target, which the caller sets first.
  explicit TCameraPos(TSpriteEngine* parent);
  void Render() override;
  void Advance(int32_t moveCount) override;

  int32_t Age = 0;  // counted, not read
  int32_t Spare = 0;
  TMotionRec Motion;  // the glide toward the look-ahead offset
};

class TScrollBackground : public TBackgroundSprite {
public:
  explicit TScrollBackground(TSpriteEngine* parent) : TBackgroundSprite(parent) {}
  void Advance(int32_t moveCount) override;

  int32_t Spare = 0;
};

// The terrain of a mission: a tiled grid of "MAP" cells, cell (x, y) at x * 30 + y,
// kept as the context's ScrollBackground.
TScrollBackground* CreateTerrain(TSpriteEngine* world, const uint8_t (&grid)[TerrainGridSize * TerrainGridSize]);

}  // namespace sc
