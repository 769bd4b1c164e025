#include "world/NoFighter.h"

#include <numbers>

#include "platform/DXImageList.h"
#include "platform/Numbers.h"
#include "world/WorldContext.h"
#include "world/Bullets.h"
#include "world/Effects.h"
#include "world/HqMessages.h"

namespace sc {

namespace {

using enum THeavyWeapon;

// One row per type code. Speeds are the single-precision values the types store.
const TUnitTypeRow UnitTypes[NoFighterTypeCount] = {
    // Body, turret, offset, hit points, speed, turn, pause, burst, gun type, gun points, rounds, interval,
    // faces heading, Z, heavy weapon, early heading patterns
    {"C47", nullptr, 0, 0, 50, 0.23f, 1.0f, 0, -1, 1, {}, 500, 70, true, 10, None, 0},
    {"burenimu", nullptr, 0, 0, 80, 0.27f, 0.6f, 4000, 600, 0, {{86, 59}, {76, 59}, {66, 59}, {56, 59}}, 1000, 90,
     true, 10, Bombs, 0},
    {"b17", nullptr, 0, 0, 150, 0.25f, 0.6f, 4000, 2000, 1,
     {{177, 110}, {167, 110}, {157, 110}, {147, 110}, {137, 110}, {127, 110}}, 1000, 120, true, 10, Bombs, 0},
    {"b24", nullptr, 0, 0, 180, 0.308085f, 0.6f, 4000, 1000, 1, {{157, 123}, {147, 123}, {137, 123}, {127, 123}},
     1000, 150, true, 10, Bombs, 0},
    {"donryu", nullptr, 0, 0, 140, 0.28f, 0.6f, 3000, 1000, 2, {{92, 75}}, 2000, 60, true, 10, Bombs, 0},
    {"kyukyu", nullptr, 0, 0, 100, 0.29f, 0.6f, 3000, 1000, 0, {{54, 72}, {58, 72}, {84, 72}, {105, 72}}, 1000, 120,
     true, 10, Bombs, 0},
    {"b29", nullptr, 0, 0, 200, 0.3735936f, 1.0f, 2000, 3000, 2, {{145, 166}, {232, 167}}, 1000, 90, true, 10, Bombs, 0},
    {"M3_dai", "M3_hou", 20, 20, 150, 0.08f, 3, 4000, 500, 1, {}, 500, 70, true, 0, MainGun, 0},
    {"97t_dai", "97t_hou", 34, 31, 100, 0.08f, 3, 4000, 500, 1, {{55, 58}}, 500, 70, true, 0, MainGun, 0},
    {"m4_dai", "m4_hou", 12, 7, 200, 0.08f, 3, 4000, 500, 1, {{79, 77}}, 500, 70, true, 0, MainGun, 0},
    {"t34_dai", "t34_hou", 1, 0, 200, 0.075f, 3, 4000, 500, 1, {{85, 75}}, 500, 70, true, 0, MainGun, 0},
    {"37mm_dai", "37mm_hou", 1, -9, 100, 0, 3, 0, 500, 2, {{128, 67}}, 500, 100, false, 0, None, 0},
    {"75mm_dai", "75mm_hou", -34, -31, 100, 0, 3, 0, -1, 2, {{104, 37}}, 500, 100, false, 0, Flak, 0},
    {"m16_dai", "m16_hou", 56, 56, 30, 0.08f, 3, 0, 500, 1, {{93, 64}, {98, 67}, {92, 86}, {98, 88}}, 1000, 100, true,
     0, None, 0},
    {"M3_dai", "M3_hou", 20, 20, 150, 0.08f, 3, 4000, 500, 1, {}, 500, 70, true, 0, MainGun, 0},
    {"Track", nullptr, 0, 0, 20, 0.08f, 3, 0, -1, 1, {}, 500, 70, true, 0, None, 0},
    {"dump", nullptr, 0, 0, 20, 0.08f, 3, 0, -1, 1, {}, 500, 70, true, 0, None, 0},
    {"jp_lorry", nullptr, 0, 0, 20, 0.08f, 3, 0, -1, 1, {}, 500, 70, true, 0, None, 0},
    {"m3ht", nullptr, 0, 0, 30, 0.08f, 3, 2000, 1000, 1, {{57, 47}}, 500, 70, true, 0, None, 0},
    {"Lorry", nullptr, 0, 0, 10, 0.08f, 3, 0, -1, 1, {}, 500, 70, true, 0, None, 0},
    {"tractor", nullptr, 0, 0, 30, 0.08f, 3, 2000, 150, 1, {}, 500, 70, true, 0, None, 0},
    {"Fletcher", nullptr, 0, 0, 150, 0, 0, 4000, 500, 1, {}, 500, 70, false, 0, None, 0},
    {"AAGun", nullptr, 0, 0, 50, 0, 0, 4000, 300, 1, {}, 500, 70, false, 0, None, 0},
    {"155mm", nullptr, 0, 0, 100, 0, 0, 0, -1, 1, {}, 500, 70, false, 0, None, 0},
    {"25pound", nullptr, 0, 0, 50, 0, 0, 0, -1, 1, {}, 500, 70, true, 0, MainGun, 32},
    {"tent", nullptr, 0, 0, 10, 0, 0, 0, -1, 1, {}, 500, 70, false, 0, None, 0},
    {"Fuelcan", nullptr, 0, 0, 1, 0, 0, 0, -1, 1, {}, 500, 70, false, 0, None, 0},
    {"Bunker", nullptr, 0, 0, 300, 0, 0, 0, -1, 1, {}, 500, 70, false, 0, None, 0},
    {"oiltank", nullptr, 0, 0, 50, 0, 0, 0, -1, 1, {}, 500, 70, false, 0, None, 0},
    {"factory", nullptr, 0, 0, 500, 0, 0, 0, -1, 1, {}, 500, 70, false, 0, None, 0},
    {"warhouse", nullptr, 0, 0, 50, 0, 0, 0, -1, 1, {}, 500, 70, false, 0, None, 0},
};

constexpr long double Pi = std::numbers::pi_v<long double>;

constexpr int32_t DeathFramesCounted = 5;
constexpr int32_t SmokeEveryMs = 30;
constexpr long double SmokeDrift = 0.1L;  // pixels per millisecond
constexpr int32_t MoveSpread = 30;

}  // namespace

std::span<const TUnitTypeRow> UnitTypeTable() { return UnitTypes; }

TPoint CentreOf(const TSprite& s) {
  return {static_cast<int32_t>(Round(s.X)) + s.Width / 2, static_cast<int32_t>(Round(s.Y)) + s.Height / 2};
}

TnoFighter::TnoFighter(TSpriteEngine* parent) : TCombatUnit(parent) {
  StartStill(Game().Picture("M3_dai"));
  SetFamily(sfNoFighter);
  CollisionFamilies = FamilyBit(sfTama);
  Collisioned = true;
  SetZ(0);
  GunTimer = Random(3000);
}

TnoFighter::~TnoFighter() { ForgetMe(); }

// Holders drop a destroyed unit within the frames it is counted out, but the
// developer view freezes them meanwhile; so a freed unit clears what still points at it.
void TnoFighter::ForgetMe() {
  TSpriteEngine* world = Engine();
  if (!world) return;
  for (int32_t i = 0; i < world->Count(); ++i) {
    auto* holder = AsAt<TCombatUnit>(*world, i);
    if (!holder || holder == this || holder->Target != this) continue;
    holder->Target = nullptr;
    if (auto* unit = As<TnoFighter>(holder)) unit->GunState = gsNoTarget;
  }
}

void TnoFighter::SetUpUnitType() {
  // The loader only makes types of the table; any other code keeps the class
  // defaults, no hit points and no guns, and is gone in its first frame.
  if (TypeCode >= NoFighterTypeCount) return;
  row_ = &UnitTypes[TypeCode];
  TPictureCollectionItem& body = Game().Picture(row_->Body);
  SetImage(&body);
  AnimCount = body.PatternCount();
  MaxHitPoints = row_->HitPoints;
  HitPoints = row_->HitPoints;
  BaseSpeed = row_->BaseSpeed;
  Throttle = 1.0f;
  TurnDeg = row_->TurnDeg;
  PauseTime = row_->PauseTime;
  BurstTime = row_->BurstTime;
  std::vector<TPoint> points = row_->GunPoints;
  if (points.empty()) points.push_back({Width / 2, Height / 2});
  GunTable = std::make_unique<TFrontGunPosClass>(row_->GunType, row_->ShotInterval, Width,
                                                 static_cast<int32_t>(points.size()), row_->Rounds, points);
  SmokesWhenHit = true;
  FacesHeading = row_->FacesHeading;
  if (row_->Z != 0) SetZ(row_->Z);
  if (row_->Turret) {
    turret_ = &Game().Picture(row_->Turret);
    TurretFrames = turret_->PatternCount();
    TurretOffsetX = row_->TurretOffsetX;
    TurretOffsetY = row_->TurretOffsetY;
  }
  AnimPos = AngleToFrame(AnimCount, HeadingDeg);
}

void TnoFighter::Advance(int32_t moveCount) {
  if (!TypeReady) {
    SetUpUnitType();
    TypeReady = true;
  }
  if (!Visible) {
    // Destroyed: others drop it as a target meanwhile, so it is freed only in the seventh frame.
    if (DeathFrames > DeathFramesCounted) {
      GunTable.reset();
      Dead();
    } else {
      DeathFrames += 1;
    }
    return;
  }
  if (Game().DebugView) {
    // Frozen, but a destroyed target is let go: it may be freed while we stand still.
    DropLostTarget();
    return;
  }
  TImageSprite::Advance(moveCount);
  RefreshCentre();
  if (Side == 0) SearchTargets();
  if (HitPoints <= 0) ScriptState = rsDestroyed;
  DamageSmoke(moveCount);
  RouteStep(moveCount);
  DropLostTarget();
  ReleaseBombs(moveCount);
  FireMainGun(moveCount);
  FireFlak(moveCount);
  RunGuns(moveCount);
  // Enemy rounds do not look for the player's side; its units find them.
  if (Side == 0) Collision();
  Age += moveCount;
}

void TnoFighter::RouteStep(int32_t moveCount) {
  switch (ScriptState) {
    case rsStart: ScriptState = rsRead; break;
    case rsRead: ReadRoutePoint(); break;
    case rsMoving: MoveStep(moveCount); break;
    case rsNext:
      RouteIndex += 1;
      ScriptState = rsRead;
      break;
    case rsDestroyed: Destroy(); break;
    default: break;
  }
}

void TnoFighter::ReadRoutePoint() {
  // Past the last point the unit stays where it is for good.
  if (RouteIndex < 0 || RouteIndex >= RoutePointCount) return;
  const TRoutePoint& p = Route[RouteIndex];
  switch (p.Action) {
    case raLoop: RouteIndex = 0; break;
    case raMove:
      StartMove(p);
      ScriptState = rsMoving;
      break;
    case raObjectiveReached:
      Game().SayHq(hq::ObjectiveReached);
      Game().AbortMission();
      ScriptState = rsNext;
      break;
    case raBombingOn:
      Bombing = true;
      ScriptState = rsNext;
      break;
    case raBombingOff:
      Bombing = false;
      ScriptState = rsNext;
      break;
    case raHalt: Throttle = 0; break;
    case raMessage:
      Game().SayHq(hq::RouteMessage);
      ScriptState = rsNext;
      break;
    case raDestroy: ScriptState = rsDestroyed; break;
    case raMissionComplete:
      Game().SayHq(hq::MissionComplete);
      Game().AccomplishMission();
      ScriptState = rsNext;
      break;
    default: break;
  }
}

void TnoFighter::StartMove(const TRoutePoint& p) {
  Throttle = 1.0f;
  // Heading is kept: a new unit sets out facing east and turns toward its point.
  ArmMotion(Motion, static_cast<long double>(BaseSpeed) * Throttle, X, Y, mmHoming, MoveSpread,
            static_cast<long double>(TurnDeg) * Pi / 180);
  LaunchMotion(Motion, Motion.PosX, Motion.PosY, p.X, p.Y, Motion);
}

void TnoFighter::MoveStep(int32_t moveCount) {
  const TRoutePoint& p = Route[RouteIndex];
  StepMotion(Motion, moveCount, {p.X, p.Y}, Motion);
  X = Motion.PosX;
  Y = Motion.PosY;
  if (FacesHeading) {
    if (BaseSpeed > 0) {
      AnimPos = AngleToFrame(AnimCount, Motion.HeadingDeg);
    } else if (Target) {
      // A gun on a move action cannot go anywhere; it swings toward its target instead.
      TPoint t = CentreOf(*Target);
      AnimPos = AngleToFrame(AnimCount, AngleBetween(CentreX, CentreY, t.x, t.y));
    }
  }
  TRect mine = Bounds(static_cast<int32_t>(Round(X)), static_cast<int32_t>(Round(Y)), Width, Height);
  bool arrived = Z() == AircraftZ ? RectsTouch(mine, ArrivalSquare(p)) : mine.Contains(p.X, p.Y);
  if (arrived) ScriptState = rsNext;
}

void TnoFighter::DamageSmoke(int32_t moveCount) {
  if (SmokesWhenHit && MaxHitPoints / 3 >= HitPoints && SmokeTimer > SmokeEveryMs) {
    SmokeTimer = 0;
    EmitSmoke(*this, Motion.HeadingDeg, SmokeDrift, Z() == 0 ? 1 : Z() - 1);
  } else {
    SmokeTimer += moveCount;
  }
}

void TnoFighter::Destroy() {
  Game().CreditLoss(Side, MaxHitPoints * 10);
  Game().PlaySoundAt(Z() == 0 ? "destroyed" : "Explosion", ScreenX(), ScreenY());
  SpawnDebris(Engine(), Image()->Name + "_JIB", static_cast<int32_t>(Round(X)), static_cast<int32_t>(Round(Y)));
  // The debris is the whole effect; from the next frame on the unit is counted out.
  Visible = false;
}

int32_t TnoFighter::TurretFrame() const {
  if (Target) {
    TPoint t = CentreOf(*Target);
    return AngleToFrame(TurretFrames, AngleBetween(CentreX, CentreY, t.x, t.y));
  }
  return AngleToFrame(TurretFrames, Motion.HeadingDeg);
}

void TnoFighter::Render() {
  if (Game().MapView) return;
  TImageSprite::Render();
  if (ScriptState > rsDestroyed && turret_ && Engine()->Surface) {
    int32_t x = static_cast<int32_t>(Trunc(Round(X) + TurretOffsetX + Engine()->X));
    int32_t y = static_cast<int32_t>(Trunc(Round(Y) + TurretOffsetY + Engine()->Y));
    turret_->Draw(*Engine()->Surface, x, y, TurretFrame());
  }
}

void TnoFighter::HandleCollision(TSprite* other, bool& done) {
  if (auto* shot = As<TTama>(other)) shot->StrikeVictim(*this, done);
}

}  // namespace sc
