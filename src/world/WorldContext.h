#pragma once
// The world's one view of the game around it. Sprites ask it for pictures,
// sounds and the mission's rules, and read the player, the camera and the
// few flags the game sets; the game implements it and hands it over with
// SetWorldContext before it makes any sprite. Nothing of the world reaches
// further than this.
#include <cstdint>
#include <string>

#include "platform/DXImageList.h"
#include "platform/Graphics.h"

namespace sc {

class TFighter;
class TCameraPos;
class TScrollBackground;
struct TUnitEntry;

// The sides of the world: 0 is the player's, any other value the enemy's.
inline constexpr uint8_t PlayerSide = 0;

// The score a unit's loss is worth, credited to the score it changes: the
// enemy's losses add, our own subtract, and the score never falls below zero.
int32_t CreditScore(int32_t score, uint8_t victimSide, int32_t points);

// The player's aircraft commands, whatever key, button or stick gave them.
enum class TPlayerCommand : uint8_t {
  TurnLeft,      // held
  TurnRight,     // held
  Guns,          // held
  ThrottleUp,    // one step a press
  ThrottleDown,  // one step a press
  Rocket,
  Bomb,
  EvasiveClimb,
};

// The ammunition and stores the mission gives the player's side, by difficulty already.
struct TPlayerLoadout {
  int32_t GunRounds = 0;
  int32_t Bombs = 0;
  int32_t Rockets = 0;
};

class TWorldContext {
public:
  virtual ~TWorldContext() = default;

  // A picture of the image archive by name; raises EImageNotFound naming a missing one.
  virtual TPictureCollectionItem& Picture(const std::string& name) = 0;
  // A sound effect at a screen point; far off the screen it is not heard.
  virtual void PlaySoundAt(const std::string& name, double screenX, double screenY) = 0;
  // A unit of the given side lost, worth points.
  virtual void CreditLoss(uint8_t victimSide, int32_t points) = 0;
  // The headquarters' message line, shown anew.
  virtual void SayHq(const std::string& text) = 0;
  // The mission is lost, or won, once its countdown has run.
  virtual void AbortMission() = 0;
  virtual void AccomplishMission() = 0;
  // Units counted last frame: 0 the player's aircraft, 1 the enemy's, 2 all others.
  virtual int32_t UnitCount(int32_t group) const = 0;
  // A unit made from a mission slot, as the loader makes it (the spawners use it).
  virtual void CreateUnit(const TUnitEntry& slot) = 0;
  // A spawner found the world at its ceiling of units and made nothing.
  virtual void SpawnRefused(int32_t ceiling) = 0;
  // The developer view's direct steering: the directions held, each -1, 0 or 1.
  virtual TPoint DeveloperNudge() = 0;

  // What the game sets and the world reads.
  bool MapView = false;        // the full map is up: nothing of the world is drawn
  bool DebugView = false;      // developer view: the world stands still, the player's aircraft is moved by hand
  bool WingmenFollow = false;  // the follow-me signal is on
  uint8_t Difficulty = 0;      // 0 easy, 1 standard, 2 real
  TPlayerLoadout Loadout;

  // The world's own pointers, none of them owning.
  TFighter* PlayerFighter = nullptr;
  bool InFlight = false;  // the player flies; off in the menus and once the player is lost
  TCameraPos* Camera = nullptr;
  TFighter* CameraTarget = nullptr;
  bool DemoMode = false;  // the menus' background battle: the camera follows any aircraft
  TScrollBackground* ScrollBackground = nullptr;
};

// The context handed over; every sprite of the world uses it. Game() raises
// std::logic_error when none is; a sprite freed after the game let go of
// its context finds none in CurrentGame().
void SetWorldContext(TWorldContext* context);
inline TWorldContext* CurrentGame();
inline TWorldContext& Game();

namespace detail {
extern TWorldContext* WorldContext;
[[noreturn]] void NoWorldContext();
}  // namespace detail

inline TWorldContext* CurrentGame() { return detail::WorldContext; }
inline TWorldContext& Game() {
  if (!detail::WorldContext) detail::NoWorldContext();
  return *detail::WorldContext;
}

}  // namespace sc
