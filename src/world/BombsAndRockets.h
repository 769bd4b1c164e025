#pragma once
// Bombs and rockets: unguided, sideless, each ending in an explosion.
#include <cstdint>

#include "platform/Sprites.h"
#include "world/DDUtls.h"

namespace sc {

class TCombatUnit;

// Keeps the dropping aircraft's speed and direction for 1500 ms, then explodes.
class TBomb : public TImageSprite {
public:
  explicit TBomb(TSpriteEngine* parent);
  void Render() override;
  void Advance(int32_t moveCount) override;

  int32_t Age = 0;
  int32_t BombState = 0;  // 0 falling, -1 explode in this frame
  TMotionRec Motion;
};

// Flies straight ahead trailing smoke; armed after 200 ms, it strikes the first
// fighter or unit it overlaps, of either side, or explodes after 1500 ms.
class TRocket : public TImageSprite {
public:
  explicit TRocket(TSpriteEngine* parent);
  void HandleCollision(TSprite* other, bool& done) override;
  void Render() override;
  void Advance(int32_t moveCount) override;

  int32_t Age = 0;
  int32_t RocketState = 0;  // 0 arming, 1 armed, -1 explode in this frame
  int32_t TrailTimer = 0;   // milliseconds since the last puff
  TMotionRec Motion;
};

// Releases a bomb from the launcher's centre at its BaseSpeed x Throttle along
// its motion Heading, with the release sound.
TBomb* DropBomb(const TCombatUnit& launcher);
// Fires a rocket from the launcher's centre along its motion Heading, with the launch sound.
TRocket* FireRocket(const TCombatUnit& launcher);

}  // namespace sc
