#pragma once
// A built-in pilot. It sees what a player sees (where the aircraft and the
// enemies are, the instruments) and acts only through the keys a player
// presses: it turns toward the nearest enemy fighter or enemy goal unit,
// fires when that is ahead and near, bombs and rockets ground goals, climbs
// away when hit, and keeps inside the operation area.
#include <cstdint>
#include <vector>

namespace sc {
class TMainForm;
class TFighter;
class TSprite;
}  // namespace sc

namespace sc::sim {

class TBot {
public:
  // Presses and releases keys before the coming frame.
  void Fly(TMainForm& form);

private:
  struct TTarget {
    const TSprite* Sprite = nullptr;
    int32_t X = 0, Y = 0;  // centre
    bool Ground = false;   // a unit on the ground, not in the air
    int32_t Distance = 0;
  };

  TTarget NearestEnemy(const TMainForm& form, int32_t px, int32_t py) const;
  void Hold(TMainForm& form, int32_t key, bool down);
  void Tap(TMainForm& form, int32_t key);
  void ReleaseAll(TMainForm& form);

  bool held_[256] = {};
  std::vector<int32_t> tapped_;  // released before the next frame

  // What the pilot remembers of the last frame.
  const TFighter* player_ = nullptr;
  int32_t lastHitPoints_ = 0;
  int32_t lastPx_ = 0, lastPy_ = 0;
  const TSprite* lastTarget_ = nullptr;
  int32_t lastTx_ = 0, lastTy_ = 0;
  int32_t rocketWait_ = 0, bombWait_ = 0;  // frames until the next may go
};

}  // namespace sc::sim
