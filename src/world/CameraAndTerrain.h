#pragma once
// The invisible camera that scrolls the world, and the endless terrain under it.
#include "platform/Sprites.h"
#include "world/DDUtls.h"

namespace sc {

struct TMissionRecord;

class TCameraPos : public TImageSprite {
public:
  // Starts centred on CameraTarget, which the caller sets first.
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

// The terrain of a mission: a tiled 30 x 30 grid of "MAP" cells from its record,
// kept in ScrollBackground.
TScrollBackground* CreateTerrain(TSpriteEngine* world, const TMissionRecord& record);

}  // namespace sc
