// How a unit finds and loses its target, and its weapons: aimed gun bursts,
// bomb carpets, the tank gun and the flak gun.
#include "platform/Numbers.h"
#include "world/WorldContext.h"
#include "world/BombsAndRockets.h"
#include "world/Bullets.h"
#include "world/Effects.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"

namespace sc {

namespace {

constexpr int32_t SearchOdds = 60;      // one search in this many frames, on average
constexpr int32_t SearchReach = 1000;   // pixels around the unit's picture
constexpr int32_t TargetReach = 2000;   // corner to corner; farther, the target is lost
constexpr int32_t HeavyMinimum = 350;   // corner to corner; the heavy weapons need more
constexpr int32_t BombEveryMs = 100;
constexpr int32_t MainGunReload = 3000;
constexpr int32_t FlakReload = 2000;
constexpr int32_t BurstScatter = 300;   // shell and flak bursts land within half of this of the target's centre

constexpr float AimedShotSpeed = 0.4f;
constexpr int32_t AimedShotSpread = 100;

int32_t Rounded(double v) { return static_cast<int32_t>(Round(v)); }

}  // namespace

void TnoFighter::SearchTargets() {
  if (Random(SearchOdds) != 0 || ScriptState < rsStart) return;
  TRect zone = BoundsOf();
  zone = {zone.Left - SearchReach, zone.Top - SearchReach, zone.Right + SearchReach, zone.Bottom + SearchReach};
  TSpriteEngine& world = *Engine();
  // Every enemy in reach may be told to aim at this unit; this unit keeps the first it takes.
  for (int32_t i = 0; i < world.Count(); ++i) {
    if (!TCombatUnit::InFamily(world.FamilyAt(i))) continue;
    TSprite* s = world[i];
    if (!s->Visible) continue;
    if (auto* f = As<TFighter>(s)) {
      if (f->Side == 0 || !RectsTouch(zone, f->BoundsOf())) continue;
      if (f->EngagesGround && f->State == fsOnLeg) {
        f->Target = this;
        f->State = fsTargetAssigned;
      }
      if (EngagesFighters && GunState == gsNoTarget) {
        Target = f;
        GunState = gsPause;
      }
    } else if (auto* u = As<TnoFighter>(s)) {
      if (u->Side == 0 || !RectsTouch(zone, u->BoundsOf())) continue;
      if (u->EngagesGround && u->GunState == gsNoTarget) {
        u->Target = this;
        u->GunState = gsPause;
      }
      if (EngagesGround && GunState == gsNoTarget) {
        Target = u;
        GunState = gsPause;
      }
    }
  }
}

void TnoFighter::DropLostTarget() {
  if (GunState <= gsNoTarget) return;
  if (Target && Target->Visible &&
      PointDistance(Rounded(X), Rounded(Y), Rounded(Target->X), Rounded(Target->Y)) <= TargetReach)
    return;
  GunState = gsNoTarget;
  Target = nullptr;
}

void TnoFighter::ReleaseBombs(int32_t moveCount) {
  if (!row_ || row_->Heavy != THeavyWeapon::Bombs || !Bombing) return;
  // Runs only while bombing is on, so a later run goes on from where the last one stopped.
  if (HeavyTimer > BombEveryMs) {
    DropBomb(*this);
    HeavyTimer = 0;
  } else {
    HeavyTimer += moveCount;
  }
}

bool TnoFighter::BeyondHeavyMinimum() const {
  return PointDistance(Rounded(X), Rounded(Y), Rounded(Target->X), Rounded(Target->Y)) > HeavyMinimum;
}

void TnoFighter::HeavyBurst(int32_t reload, uint8_t kind, int32_t z, int32_t moveCount) {
  if (HeavyTimer > reload) {
    Game().PlaySoundAt("tank_hou", ScreenX(), ScreenY());
    TPoint t = CentreOf(*Target);
    int32_t x = t.x + Random(BurstScatter) - BurstScatter / 2;
    int32_t y = t.y + Random(BurstScatter) - BurstScatter / 2;
    SpawnExplosion(Engine(), x, y, kind, z);
    HeavyTimer = 0;
  } else {
    HeavyTimer += moveCount;
  }
}

void TnoFighter::FireMainGun(int32_t moveCount) {
  if (!row_ || row_->Heavy != THeavyWeapon::MainGun || !Target || GunState == gsNoTarget) return;
  auto* unit = As<TnoFighter>(Target);
  // Ground targets only; the timer stands still while there is nothing to shell.
  if (!unit || unit->Z() != 0 || !BeyondHeavyMinimum()) return;
  HeavyBurst(MainGunReload, ekShellBurst, 1, moveCount);
}

void TnoFighter::FireFlak(int32_t moveCount) {
  if (!row_ || row_->Heavy != THeavyWeapon::Flak || !Target || GunState == gsNoTarget) return;
  auto* unit = As<TnoFighter>(Target);
  bool aircraft = As<TFighter>(Target) || (unit && unit->Z() == AircraftZ);
  if (!aircraft || !BeyondHeavyMinimum()) return;
  HeavyBurst(FlakReload, ekFlak, AircraftZ, moveCount);
}

void TnoFighter::RunGuns(int32_t moveCount) {
  if (!Target || !GunTable) return;
  if (GunState == gsPause) {
    if (GunTimer > PauseTime) {
      GunTimer = 0;
      GunState = gsBurst;
    } else {
      GunTimer += moveCount;
    }
  } else if (GunState == gsBurst) {
    // A BurstTime of -1 ends every burst before its first shot.
    if (GunTimer > BurstTime) {
      GunTimer = 0;
      GunState = gsPause;
    } else {
      GunTimer += moveCount;
      for (int32_t i = 0; i < GunTable->GunCount; ++i)
        if (GunTable->ShouldFire(i, moveCount)) FireShot(i);
    }
  }
}

void TnoFighter::FireShot(int32_t gun) {
  auto* shot = new TTama(Engine());
  shot->Owner = this;
  shot->Target = Target;
  // Aimed at where the target is now; its motion is not led.
  TPoint t = CentreOf(*Target);
  TPoint m = GunTable->Muzzle(gun, AngleBetween(CentreX, CentreY, t.x, t.y));
  shot->X = m.x + X - shot->Width / 2;
  shot->Y = m.y + Y - shot->Height / 2;
  shot->SetZ(Z() + 1);
  shot->AimX = t.x;
  shot->AimY = t.y;
  shot->BulletKind = bkAimed;
  shot->LaunchSpeed = AimedShotSpeed;
  shot->LaunchSpread = AimedShotSpread;
  shot->LoadGun(GunTable->GunType);
  shot->ReportShot();
}

}  // namespace sc
