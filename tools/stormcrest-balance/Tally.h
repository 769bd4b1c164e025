#pragma once
// Who destroyed what in a flight, seen from outside the world: each frame the
// tally remembers our side's rounds, bombs and rockets, and when an enemy
// loses hit points it credits the shooter whose round or bomb vanished on it.
#include <cstdint>
#include <vector>

#include "platform/Graphics.h"

namespace sc {
class TMainForm;
class TSprite;
}  // namespace sc

namespace sc::balance {

struct TKills {
  int32_t Player = 0;   // by the player's own aircraft
  int32_t Wingmen = 0;  // by the other aircraft of our side
  int32_t Other = 0;    // by ground units, flak fragments, collisions, the enemy's own route
};

class TKillTally {
public:
  // Before a frame: what is in the air and what the enemy still has.
  void Before(const TMainForm& form);
  // After the frame: credits the hits and the kills of that frame.
  void After(const TMainForm& form);
  const TKills& Kills() const { return kills_; }

private:
  enum class TBy : uint8_t { Nobody, Player, Wingman };
  struct TShot {
    const TSprite* Sprite = nullptr;
    TRect Bounds;
    TBy By = TBy::Nobody;
  };
  // A bomb or rocket that burst: its blast may take a few frames to hurt.
  struct TBlast {
    TShot Shot;
    int32_t FramesLeft = 0;
  };
  static constexpr int32_t kBlastFrames = 8;
  struct TEnemy {
    const TSprite* Sprite = nullptr;
    int32_t HitPoints = 0;
    TBy LastHitBy = TBy::Nobody;
  };

  static TBy Credit(const TSprite& victim, const std::vector<TShot>& vanished);

  // Each in the engine's order, so that when two could have done it the same
  // one is credited in every run, wherever the sprites lie in memory.
  std::vector<TShot> rounds_;    // our side's gun rounds
  std::vector<TShot> payload_;   // bombs and rockets, by who released them
  std::vector<TEnemy> enemies_;  // enemy fighters and units still alive
  std::vector<TBlast> blasts_;
  TKills kills_;
};

}  // namespace sc::balance
