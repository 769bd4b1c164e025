#include "world/Bullets.h"

#include <numbers>

#include "platform/Numbers.h"
#include "world/WorldContext.h"
#include "world/Effects.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"

namespace sc {

const char* GunName(int32_t gunType) {
  switch (gunType) {
    case 1: return "50cal";
    case 2: return "20mm";
    default: return "30cal";
  }
}

int32_t GunDamage(int32_t gunType) {
  switch (gunType) {
    case 1: return 5;
    case 2: return 10;
    default: return 2;
  }
}

TTama::TTama(TSpriteEngine* parent) : TImageSprite(parent) {
  SetImage(&Game().Picture("50cal"));
  SetFamily(sfTama);
  CollisionFamilies = UnitFamilies;
  Collisioned = true;
}

void TTama::LoadGun(int32_t gunType) {
  int32_t w = Width, h = Height;
  SetImage(&Game().Picture(GunName(gunType)));
  Width = w;
  Height = h;
  Damage = GunDamage(gunType);
}

void TTama::ReportShot() const { Game().PlaySoundAt(Image()->Name, ScreenX(), ScreenY()); }

void TTama::PrepareFlight() {
  AnimCount = Image() ? Image()->PatternCount() : 0;
  AnimLooped = false;
  AnimSpeed = 0;
  AnimPos = 0;
  bool aimed = BulletKind == bkAimed;
  if (!aimed) SetZ(9);
  ArmMotion(Motion, LaunchSpeed, X, Y, aimed ? mmToward : mmFixed, LaunchSpread);
  if (aimed) {
    LaunchMotion(Motion, Motion.PosX, Motion.PosY, AimX, AimY, Motion);
  } else {
    Motion.Bearing = LaunchHeading * std::numbers::pi_v<long double> / 180;
    LaunchMotion(Motion, Motion.PosX, Motion.PosY, 0, 0, Motion);
  }
  // Fragments have no owner and keep the side their explosion gave them.
  if (auto* owner = As<TCombatUnit>(Owner)) Side = owner->Side;
}

bool TTama::Expired() const {
  switch (BulletKind) {
    case bkProbe: return Age > 250 || !Owner || !Owner->Visible;
    case bkAimed: return Age > 1000;
    default: return Age > 250;
  }
}

void TTama::Advance(int32_t moveCount) {
  if (!Launched) {
    PrepareFlight();
    Launched = true;
  }
  TImageSprite::Advance(moveCount);
  StepMotion(Motion, moveCount, {0, 0}, Motion);
  X = Motion.PosX;
  Y = Motion.PosY;
  // An expiring bullet still finishes this frame's target test.
  if (Expired()) Dead();

  if (Side == 0) {
    // A destroyed target stays in the world a few frames, invisible; forget it at once.
    if (Target && !Target->Visible) Target = nullptr;
    if (Target && RectsTouch(BoundsOf(), Target->BoundsOf())) HitUnit(Target);
  }
  // Only the player's rounds and fragments pay for a scan of the whole world.
  if (HitsAll || (Owner && Owner == Game().PlayerFighter)) Collision();
  Age += moveCount;
}

void TTama::HandleCollision(TSprite* other, bool& done) {
  done = false;
  HitUnit(other);
}

bool TTama::OwnerEngages(bool fighterVictim) const {
  auto* owner = As<TCombatUnit>(Owner);
  return owner && (fighterVictim ? owner->EngagesFighters : owner->EngagesGround);
}

void TTama::OpenOwnersFire() const {
  if (auto* owner = As<TFighter>(Owner)) {
    owner->Firing = true;
    owner->FireTimer = 0;
  }
}

void TTama::HitUnit(TSprite* other) {
  auto* fighter = As<TFighter>(other);
  TCombatUnit* unit = fighter;
  if (!unit) unit = As<TnoFighter>(other);
  if (!unit) return;
  // A climbing fighter is out of reach.
  if (fighter && fighter->ClimbState != 0) return;
  if (BulletKind == bkProbe) {
    // The probe flies on: it may trigger its owner again in later frames.
    if (OwnerEngages(fighter != nullptr) && unit->Side != 0) OpenOwnersFire();
    return;
  }
  if (HitsAll || unit->Side != 0) ApplyHit(*unit);
}

void TTama::ApplyHit(TCombatUnit& victim) {
  victim.HitPoints -= Damage;
  Game().PlaySoundAt("kan", ScreenX(), ScreenY());
  Game().CreditLoss(victim.Side, Damage);
  ShowHitFlash(victim.Z() + 1);
  Dead();
}

void TTama::StrikeVictim(TCombatUnit& victim, bool& done) {
  done = false;
  bool fighterVictim = As<TFighter>(&victim) != nullptr;
  if (BulletKind == bkProbe) {
    if (OwnerEngages(fighterVictim) && Side != 0) {
      OpenOwnersFire();
      done = true;
    }
    return;
  }
  if (Side == 0) return;
  Game().PlaySoundAt("kan", victim.ScreenX(), victim.ScreenY());
  victim.HitPoints -= Damage;
  Dead();
  done = true;
  // Ground units show no flash of their own.
  if (fighterVictim) ShowHitFlash(victim.Z() + 1);
}

void TTama::ShowHitFlash(int32_t z) const { SpawnExplosion(Engine(), X + Width / 2, Y + Height / 2, ekHitFlash, z); }

void TTama::Render() {
  if (Game().MapView || BulletKind == bkProbe) return;
  TImageSprite::Render();
}

}  // namespace sc
