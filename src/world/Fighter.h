#pragma once
// Fighter aircraft: the player's, the wingmen and the enemy fighters.
#include <array>
#include <memory>

#include "world/CombatUnit.h"
#include "world/WorldContext.h"

namespace sc {

// One row of the aircraft types, picked by TypeCode at the first frame.
struct TFighterType {
  const char* Image;
  std::array<int32_t, 3> HitPoints;  // by difficulty: easy, standard, real
  float BaseSpeed;                    // pixels per millisecond
  float TurnDeg;
  int32_t GunCount;
  uint8_t GunType;  // 0 "30cal", 1 "50cal", 2 "20mm"
  int32_t Interval;  // milliseconds between shots of one gun
  bool PlayerAmmo;   // rounds per gun are the mission's PlayerGunAmmo, else 500
  bool PlayerLoad;   // carries the mission's bombs and rockets
  std::array<TPoint, 6> Muzzles;  // in the east-facing picture
};

// The row of a type code; codes beyond the table fly as the hayabusa they were created as.
const TFighterType& FighterType(int32_t typeCode);

// What a fighter is doing: its route, a leg of it, a target.
enum TFighterState : int32_t {
  fsShotDown = -1,
  fsStart = 0,
  fsReadRoute = 10,  // acts on the current route point
  fsOnLeg = 11,      // flies toward it, or in formation
  fsNextPoint = 12,
  fsTargetAssigned = 20,
  fsPursuit = 21,
};

// The aircraft the player may choose, in the order the selection shows them;
// the flight picks the type by these exact captions.
struct TSelectableAircraft {
  const char* Caption;
  uint8_t TypeCode;
};
inline constexpr TSelectableAircraft SelectableAircraft[4] = {
    {"一式戦　隼Ⅰ型", 15},
    {"二式単戦　鍾馗Ⅰ型　乙", 11},
    {"三式戦　飛燕 Ⅰ型　丙", 16},
    {"四式戦　疾風 乙型", 10},
};
// The type of a caption of the selection; anything else flies the hayabusa.
uint8_t AircraftType(const std::string& caption);

class TFighter : public TCombatUnit {
public:
  explicit TFighter(TSpriteEngine* parent);
  static bool InFamily(uint8_t f) { return f == sfFighter; }
  ~TFighter() override;

  void HandleCollision(TSprite* other, bool& done) override;
  void Render() override;
  void Advance(int32_t moveCount) override;

  // The per-type set-up the first Advance runs.
  void SetUpFighterType();
  // The player's flying, for the player's aircraft.
  void PlayerControl(int32_t moveCount);
  // The computer's flying, for every other fighter.
  void AIControl(int32_t moveCount);
  // Side-0 aircraft look about them: enemies near are engaged, and the player
  // enrols the wingmen in the formation. Advance runs it about once in 60 frames.
  void EngagementScan();
  // What shooting this aircraft down is worth.
  int32_t ScoreValue() const;
  // A wingman homing on its formation slot while the follow signal is on.
  bool InFormationFlight() const;

  int32_t FireTimer = 0;
  TPoint FormationPoint{0, 0};
  bool Firing = false;
  int32_t Rockets = 0;
  int32_t Bombs = 0;
  int32_t AimPointX = 0, AimPointY = 0;  // screen point ahead of the nose
  int32_t BombTimer = 20000;
  int32_t State = fsStart;  // a TFighterState
  float ClimbScale = 1.0f;
  std::unique_ptr<TFormationPosClass> Formation;
  bool Turning = false;
  bool KeyLeft = false, KeyRight = false, KeyFire = false;
  int32_t ClimbCharge = 5000;
  int32_t PlayerHeading = 0;
  int32_t ClimbState = 0;  // 0 level, 1 climbing, 2 holding, 3 descending

private:
  void FireGuns(int32_t moveCount);
  void EmitDamageSmoke();
  void LaunchProbe();
  void Explode();
  void RemoveFromPlay();
  void HandOverPlayerRole();
  void DebugMove();
  void StepClimb();
  void RefreshAimPoint();
  void ForgetMe();

  void ArmHomingLeg(int32_t tx, int32_t ty, float throttle);
  void ActOnRoutePoint();
  void FlyRoute(int32_t moveCount);
  void FlyFormation(int32_t moveCount);
  void Pursue(int32_t moveCount);
  void FollowMotion();
};

// A command of the player's to an aircraft: turns and guns held while pressed
// is true, the others once a press. Ignored in the developer view.
void FighterCommand(TFighter* fighter, TPlayerCommand command, bool pressed);

}  // namespace sc
