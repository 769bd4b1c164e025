#pragma once
// Every unit that is not a fighter: bombers, transports, tanks, vehicles, guns,
// the destroyer, buildings and stores.
#include <span>
#include <string>
#include <vector>

#include "world/CombatUnit.h"

namespace sc {

class TPictureCollectionItem;

// The one heavy weapon a type may carry beside its guns; all share HeavyTimer.
enum class THeavyWeapon : uint8_t {
  None,
  Bombs,    // dropped along the path while the route has bombing on
  MainGun,  // shell bursts near ground targets
  Flak,     // flak bursts near aircraft
};

// One row of the unit type table, indexed by TypeCode.
struct TUnitTypeRow {
  const char* Body;
  const char* Turret;  // nullptr: no turret is drawn
  int32_t TurretOffsetX, TurretOffsetY;
  int32_t HitPoints;
  float BaseSpeed;  // pixels per millisecond
  float TurnDeg;
  int32_t PauseTime;
  int32_t BurstTime;  // -1: the guns never fire
  uint8_t GunType;    // 1 "50cal", 2 "20mm", any other "30cal"
  std::vector<TPoint> GunPoints;  // in the east-facing body picture; empty: one gun at its centre
  int32_t Rounds;     // per gun
  int32_t ShotInterval;
  bool FacesHeading;
  int32_t Z;
  THeavyWeapon Heavy;
  // Patterns of a unit that shows its heading from the moment it is made,
  // before its own set-up runs; 0 for the others.
  int32_t EarlyHeadingFrames;
};

std::span<const TUnitTypeRow> UnitTypeTable();

// Where a unit is in its route.
enum TRouteState : int32_t {
  rsDestroyed = -1,
  rsStart = 0,
  rsRead = 10,  // acts on the current route point
  rsMoving = 11,
  rsNext = 12,
};

// Its guns: no target, waiting between bursts, firing a burst.
enum TGunState : int32_t {
  gsNoTarget = 0,
  gsPause = 1,
  gsBurst = 2,
};

class TnoFighter : public TCombatUnit {
public:
  explicit TnoFighter(TSpriteEngine* parent);
  static bool InFamily(uint8_t f) { return f == sfNoFighter; }
  ~TnoFighter() override;
  void HandleCollision(TSprite* other, bool& done) override;
  void Render() override;
  void Advance(int32_t moveCount) override;

  int32_t Age = 0;
  int32_t MaxHitPoints = 0;
  int32_t ScriptState = rsStart;  // a TRouteState
  int32_t GunState = gsNoTarget;  // a TGunState
  int32_t GunTimer = 0;
  int32_t PauseTime = 0;
  int32_t BurstTime = 0;  // -1: the guns never fire
  bool Bombing = false;
  int32_t HeavyTimer = 20000;  // the first bomb or shell comes at once
  bool FacesHeading = false;
  int32_t TurretFrames = 0;
  int32_t TurretOffsetX = 0, TurretOffsetY = 0;

  // The type's picture, strength, speed and weapons, once, at the first Advance.
  void SetUpUnitType();

  // Targets and weapons, in the order Advance runs them.
  void SearchTargets();
  void DropLostTarget();
  void ReleaseBombs(int32_t moveCount);
  void FireMainGun(int32_t moveCount);
  void FireFlak(int32_t moveCount);
  void RunGuns(int32_t moveCount);

  // The turret or gun drawn over the body, when the type has one.
  const TPictureCollectionItem* Turret() const { return turret_; }
  // The turret pattern drawn this frame: toward the target, else along the motion heading.
  int32_t TurretFrame() const;

private:
  const TUnitTypeRow* row_ = nullptr;  // until set up, and for a type code outside the table
  TPictureCollectionItem* turret_ = nullptr;

  void ForgetMe();
  void RouteStep(int32_t moveCount);
  void ReadRoutePoint();
  void StartMove(const TRoutePoint& p);
  void MoveStep(int32_t moveCount);
  void DamageSmoke(int32_t moveCount);
  void Destroy();
  void FireShot(int32_t gun);
  // Within 350 px (corner to corner) the heavy weapons hold fire.
  bool BeyondHeavyMinimum() const;
  // A shell or flak burst near the target once more than reload ms have passed.
  void HeavyBurst(int32_t reload, uint8_t kind, int32_t z, int32_t moveCount);
};

// (Round(X) + Width div 2, Round(Y) + Height div 2) of any sprite.
TPoint CentreOf(const TSprite& s);

}  // namespace sc
