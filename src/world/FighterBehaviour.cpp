// How the computer flies enemies and wingmen: routes, pursuit, the decision to
// fire, formation flight and the wingmen's bombing.
#include <numbers>

#include "platform/DXImageList.h"
#include "platform/Numbers.h"
#include "world/WorldContext.h"
#include "world/BombsAndRockets.h"
#include "world/Bullets.h"
#include "world/Fighter.h"
#include "world/HqMessages.h"
#include "world/NoFighter.h"

namespace sc {

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;
constexpr int32_t ScanReach = 1000;     // px around a side-0 aircraft in which it finds enemies
constexpr int32_t PursuitRange = 2000;  // px beyond which a pursuer gives up
constexpr long double ChaseOffset = 100;  // px behind the target that a pursuer aims at
constexpr int32_t BombInterval = 1000;

int32_t RoundI(long double v) { return static_cast<int32_t>(Round(v)); }

TRect Grown(TRect r, int32_t by) { return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}; }

}  // namespace

bool TFighter::InFormationFlight() const { return State == fsOnLeg && Side == PlayerSide && Game().WingmenFollow; }

void TFighter::AIControl(int32_t moveCount) {
  switch (State) {
    case fsStart: State = fsReadRoute; break;
    case fsReadRoute: ActOnRoutePoint(); break;
    case fsOnLeg:
      if (InFormationFlight())
        FlyFormation(moveCount);
      else
        FlyRoute(moveCount);
      break;
    case fsNextPoint:
      RouteIndex += 1;
      State = fsReadRoute;
      break;
    case fsTargetAssigned:
      if (Target) {
        ArmHomingLeg(RoundI(Target->X), RoundI(Target->Y), 1.0f);
        State = fsPursuit;
      } else {
        State = fsReadRoute;
      }
      break;
    case fsPursuit: Pursue(moveCount); break;
    default: break;
  }
}

// A leg keeps the current heading and turns from there: the first leg starts east.
void TFighter::ArmHomingLeg(int32_t tx, int32_t ty, float throttle) {
  Throttle = throttle;
  ArmMotion(Motion, static_cast<long double>(BaseSpeed) * throttle, X, Y, mmHoming, 30, TurnDeg * Pi / 180);
  LaunchMotion(Motion, RoundI(X), RoundI(Y), tx, ty, Motion);
}

void TFighter::ActOnRoutePoint() {
  // Past the last point the aircraft stays where it is for good.
  if (RouteIndex < 0 || RouteIndex >= RoutePointCount) return;
  const TRoutePoint& p = Route[RouteIndex];
  switch (p.Action) {
    case raLoop: RouteIndex = 0; break;
    case raMove:
      ArmHomingLeg(p.X, p.Y, 0.7f);
      State = fsOnLeg;
      break;
    case raObjectiveReached:
      Game().SayHq(hq::ObjectiveReached);
      Game().AbortMission();
      State = fsNextPoint;
      break;
    case raMessage:
      Game().SayHq(hq::RouteMessage);
      State = fsNextPoint;
      break;
    case raDestroy: State = fsShotDown; break;
    default: break;
  }
}

void TFighter::FollowMotion() {
  X = Motion.PosX;
  Y = Motion.PosY;
  AnimPos = AngleToFrame(AnimCount, Motion.HeadingDeg);
}

void TFighter::FlyRoute(int32_t moveCount) {
  if (RouteIndex < 0 || RouteIndex >= RoutePointCount) return;
  const TRoutePoint& p = Route[RouteIndex];
  StepMotion(Motion, moveCount, {p.X, p.Y}, Motion);
  FollowMotion();
  Throttle = 0.7f;
  if (RectsTouch(ArrivalSquare(p), Bounds(RoundI(X), RoundI(Y), Width, Height))) State = fsNextPoint;
}

// No arrival test: the route waits while the wingman follows. The throttle is
// the leader's, handed over by the formation table.
void TFighter::FlyFormation(int32_t moveCount) {
  StepMotion(Motion, moveCount, FormationPoint, Motion);
  FollowMotion();
}

void TFighter::Pursue(int32_t moveCount) {
  auto* target = As<TCombatUnit>(Target);
  if (!target) {
    State = fsReadRoute;
    Target = nullptr;
    return;
  }
  TPoint aim{RoundI(target->X - target->Motion.DirCos * ChaseOffset),
             RoundI(target->Y - target->Motion.DirSin * ChaseOffset)};
  StepMotion(Motion, moveCount, aim, Motion);

  if (As<TnoFighter>(target) && Bombs > 0) {
    if (BombTimer <= BombInterval) {
      BombTimer += moveCount;
    } else if (Bounds(target->ScreenX(), target->ScreenY(), target->Width, target->Height)
                   .Contains(AimPointX, AimPointY)) {
      DropBomb(*this);
      Bombs -= 1;
      BombTimer = 0;
    }
  }

  FollowMotion();
  if (target->Visible &&
      PointDistance(RoundI(X), RoundI(Y), RoundI(target->X), RoundI(target->Y)) <= PursuitRange)
    return;
  // Lost, or too far: back to the route at the current point.
  State = fsReadRoute;
  Target = nullptr;
}

void TFighter::EngagementScan() {
  TRect zone = Grown(BoundsOf(), ScanReach);
  auto visit = [&](TSprite* s) {
    if (!s->Visible) return false;
    if (auto* f = As<TFighter>(s)) {
      if (f->Side != 0) {
        if (!RectsTouch(zone, f->BoundsOf())) return false;
        // Only aircraft flying a leg are pulled into combat.
        if (f->EngagesFighters && f->State == fsOnLeg) {
          f->Target = this;
          f->State = fsTargetAssigned;
        }
        if (EngagesFighters && State == fsOnLeg) {
          Target = f;
          State = fsTargetAssigned;
        }
      } else if (this == Game().PlayerFighter && f != this) {
        Formation->Join(f);
      }
    } else if (auto* u = As<TnoFighter>(s)) {
      if (u->Side == 0 || !RectsTouch(zone, u->BoundsOf())) return false;
      if (u->EngagesFighters && u->GunState == gsNoTarget) {
        u->Target = this;
        u->GunState = gsPause;
      }
      if (EngagesGround && State == fsOnLeg) {
        Target = u;
        State = fsTargetAssigned;
      }
    }
    return false;
  };
  TSpriteEngine& world = *Engine();
  if (this == Game().PlayerFighter) {
    // The leader gathers its own side's aircraft into the formation, near or far.
    for (int32_t i = 0; i < world.Count(); ++i)
      if (TCombatUnit::InFamily(world.FamilyAt(i))) visit(world[i]);
  } else {
    world.ScanNear(zone, visit, UnitFamilies);
  }
}

// An invisible round straight ahead: whatever suitable it touches makes this
// aircraft open fire.
void TFighter::LaunchProbe() {
  auto* probe = new TTama(Engine());
  probe->SetImage(&Game().Picture("cross"));
  probe->Owner = this;
  probe->Target = Target;
  probe->X = CentreX - probe->Width / 2;
  probe->Y = CentreY - probe->Height / 2;
  probe->BulletKind = bkProbe;
  probe->LaunchSpeed = 5.0f;
  probe->LaunchSpread = 0;
  probe->LaunchHeading = RoundI(Motion.HeadingDeg);
}

}  // namespace sc
