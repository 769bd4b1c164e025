#include "world/BombsAndRockets.h"

#include "platform/DXImageList.h"
#include "platform/Numbers.h"
#include "world/WorldContext.h"
#include "world/CombatUnit.h"
#include "world/Effects.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"

namespace sc {

namespace {

void LoadStill(TImageSprite& s, const char* imageName) {
  s.StartStill(Game().Picture(imageName));
  s.Collisioned = true;
  s.Visible = true;
  s.SetZ(9);
}

// Re-launched every frame, so each frame is its own rounded step from where the
// projectile stands; the rounding adds up along the path. Its bearing stays
// the one it was launched with.
void FlyOn(TImageSprite& s, TMotionRec& m, int32_t moveCount) {
  RelaunchAndStep(m, static_cast<int32_t>(Round(s.X)), static_cast<int32_t>(Round(s.Y)), moveCount);
  s.X = m.PosX;
  s.Y = m.PosY;
}

void Launch(TImageSprite& p, TMotionRec& m, const TCombatUnit& launcher, long double speed, const char* sound) {
  p.X = launcher.X + launcher.Width / 2 - p.Width / 2;
  p.Y = launcher.Y + launcher.Height / 2 - p.Height / 2;
  ArmMotion(m, speed, p.X, p.Y, mmFixed, 0);
  m.Bearing = launcher.Motion.Heading;
  LaunchMotion(m, m.PosX, m.PosY, 0, 0, m);
  Game().PlaySoundAt(sound, p.ScreenX(), p.ScreenY());
}

}  // namespace

// --- TBomb -------------------------------------------------------------------

TBomb::TBomb(TSpriteEngine* parent) : TImageSprite(parent) { LoadStill(*this, "bomb"); }

void TBomb::Advance(int32_t moveCount) {
  TImageSprite::Advance(moveCount);
  if (BombState == -1) {
    SpawnExplosion(Engine(), X + Width / 2, Y + Height / 2, ekBomb, 1);
    Dead();
  } else if (BombState == 0) {
    FlyOn(*this, Motion, moveCount);
    if (Age > 1500) BombState = -1;
  }
  Age += moveCount;
}

void TBomb::Render() {
  if (!Game().MapView) TImageSprite::Render();
}

TBomb* DropBomb(const TCombatUnit& launcher) {
  auto* bomb = new TBomb(launcher.Engine());
  Launch(*bomb, bomb->Motion, launcher, static_cast<long double>(launcher.BaseSpeed) * launcher.Throttle,
         "bomb_drop");
  return bomb;
}

// --- TRocket -----------------------------------------------------------------

// The rocket shows the heavy round's picture.
TRocket::TRocket(TSpriteEngine* parent) : TImageSprite(parent) {
  LoadStill(*this, "50cal");
  CollisionFamilies = UnitFamilies;
}

void TRocket::Advance(int32_t moveCount) {
  TImageSprite::Advance(moveCount);
  if (TrailTimer > 1) {
    TrailTimer = 0;
    EmitSmoke(*this, Motion.HeadingDeg, 0.05L, 8, "rocket_smoke");
  } else {
    TrailTimer += moveCount;
  }
  FlyOn(*this, Motion, moveCount);
  switch (RocketState) {
    case -1:
      SpawnExplosion(Engine(), X + Width / 2, Y + Height / 2, ekRocket, 11);
      Dead();
      break;
    case 0:
      // Not armed yet, so it cannot strike the aircraft that fired it.
      if (Age > 200) RocketState = 1;
      break;
    case 1:
      Collision();
      if (Age > 1500) RocketState = -1;
      break;
    default: break;
  }
  Age += moveCount;
}

void TRocket::HandleCollision(TSprite* other, bool& done) {
  // Strikes either side, the player's own aircraft included; the explosion that
  // follows in the next frame does the rest.
  if (auto* fighter = As<TFighter>(other))
    fighter->HitPoints -= 10;
  else if (auto* unit = As<TnoFighter>(other))
    unit->HitPoints -= 30;
  else
    return;
  done = true;
  RocketState = -1;
}

void TRocket::Render() {
  if (!Game().MapView) TImageSprite::Render();
}

TRocket* FireRocket(const TCombatUnit& launcher) {
  auto* rocket = new TRocket(launcher.Engine());
  Launch(*rocket, rocket->Motion, launcher, 0.7L, "bazooka");
  return rocket;
}

}  // namespace sc
