/*
 * Runs the short-lived sprites of the world: blasts, drifting smoke and falling debris. A spawning
 * function builds each sprite, chooses its picture and then places it, since centring reads the
 * picture's size. From there Advance moves or ages it until it calls Dead. A blast does its harm
 * in Advance rather than on creation, so its kind and position have to be set before the first
 * step. Debris relies on pictures already divided into patterns, which CutDebrisPictures prepares
 * under names ending in "_JIB".
 */
#include "world/Effects.h"

#include <strings.h>

#include <numbers>

#include "platform/DXImageList.h"
#include "platform/Numbers.h"
#include "platform/OS.h"
#include "world/WorldContext.h"
#include "world/Bullets.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"

namespace sc {

namespace {
constexpr long double Pi = std::numbers::pi_v<long double>;
constexpr int32_t FragmentCount = 12;
}  // namespace

// --- TExplosion --------------------------------------------------------------

TExplosion::TExplosion(TSpriteEngine* parent) : TImageSprite(parent) {
  StartStill(Game().Picture("Explosion"));
  AnimSpeed = 0.012;
  SetZ(8);
}

TExplosion* SpawnExplosion(TSpriteEngine* engine, double centreX, double centreY, uint8_t kind, int32_t z) {
  auto* e = new TExplosion(engine);
  if (kind == ekHitFlash) e->SetImage(&Game().Picture("explosion_s"));
  e->ExplosionKind = kind;
  e->X = centreX - e->Width / 2;
  e->Y = centreY - e->Height / 2;
  e->SetZ(z);
  return e;
}

// Phase makes damage, fragments and sound happen once: the step that finds it at 0 does all three
// and sets it to 1, and later steps only wait for Age to pass Lifetime. BlastDamage has to be
// chosen before Blast, which reads it.
void TExplosion::Advance(int32_t moveCount) {
  TImageSprite::Advance(moveCount);
  switch (ExplosionKind) {
    case ekHitFlash:
    case ekFlak: BlastDamage = 0; break;
    case ekBomb: BlastDamage = 200; break;
    case ekRocket:
    case ekShellBurst: BlastDamage = 40; break;
    default: break;
  }
  if (Phase == 0) {
    Blast();
    if (ExplosionKind == ekFlak || ExplosionKind == ekRocket) ThrowFragments();
    if (ExplosionKind == ekBomb)
      Game().PlaySoundAt("baku", ScreenX(), ScreenY());
    else if (ExplosionKind == ekRocket || ExplosionKind == ekShellBurst)
      Game().PlaySoundAt("explosion", ScreenX(), ScreenY());
    Phase = 1;
  } else if (Phase == 1 && Age > Lifetime) {
    Dead();
  }
  Age += moveCount;
}

void TExplosion::Blast() {
  // Side plays no part and no score changes; destroyed units waiting for
  // removal are reached too, to no effect. A flash hurts nobody: no scan.
  if (BlastDamage == 0) return;
  TRect mine = BoundsOf();
  bool bomb = ExplosionKind == ekBomb;
  Engine()->ScanNear(mine, [&](TSprite* s) {
    // Fighters are spared more than other units: a shell burst takes nothing from them, a rocket
    // takes 40, and a bomb takes 200 only from one whose Throttle is 0.
    if (auto* f = As<TFighter>(s)) {
      bool touch = RectsTouch(mine, f->BoundsOf());
      if (ExplosionKind == ekRocket && touch) f->HitPoints -= BlastDamage;
      if (f->Throttle == 0 && bomb && touch) f->HitPoints -= BlastDamage;
    } else if (auto* u = As<TnoFighter>(s)) {
      bool touch = RectsTouch(mine, u->BoundsOf());
      // A bomb passes under flying aircraft units (Z 10).
      if ((!bomb || u->Z() != 10) && touch) u->HitPoints -= BlastDamage;
      if (u->Throttle == 0 && bomb && touch) u->HitPoints -= BlastDamage;
    }
    return false;
  }, UnitFamilies);
}

void TExplosion::ThrowFragments() {
  for (int32_t i = 0; i < FragmentCount; ++i) {
    auto* t = new TTama(Engine());
    t->Owner = nullptr;
    t->Target = nullptr;
    t->Side = 1;
    t->HitsAll = true;
    t->X = X + Width / 2 - t->Width / 2;
    t->Y = Y + Height / 2 - t->Height / 2;
    t->BulletKind = bkGunShot;
    t->LaunchSpeed = 0.5f;
    t->LaunchSpread = 0;
    // Each fragment draws its own whole degree, so the ring is uneven and two may fly the same
    // way.
    t->LaunchHeading = Random(360);
    t->LoadGun(2);  // fragments are cannon rounds: "20mm", 10 points
  }
}

// Map view suppresses only the drawing; Advance does not look at it, so the blast still does its
// damage and expires.
void TExplosion::Render() {
  if (!Game().MapView) TImageSprite::Render();
}

// --- TSmoke ------------------------------------------------------------------

TSmoke::TSmoke(TSpriteEngine* parent) : TImageSprite(parent) {
  TPictureCollectionItem& image = Game().Picture("Smoke");
  SetImage(&image);
  AnimCount = image.PatternCount();
  AnimLooped = true;
  AnimSpeed = 0.5;
  // A random first frame keeps puffs emitted together from animating in step.
  AnimPos = Random(AnimCount);
  SetZ(8);
}

TSmoke* EmitSmoke(const TSprite& source, long double headingDeg, long double speed, int32_t z, const char* image,
                  TSmokeBearing bearing) {
  auto* p = new TSmoke(source.Engine());
  if (image) {
    TPictureCollectionItem& picture = Game().Picture(image);
    p->SetImage(&picture);
    p->AnimCount = picture.PatternCount();
    p->AnimLooped = true;
    p->AnimSpeed = 0.5;
    p->AnimPos = Random(p->AnimCount);
  }
  p->SetZ(z);
  p->X = source.X + source.Width / 2 - p->Width / 2;
  p->Y = source.Y + source.Height / 2 - p->Height / 2;
  // Drift points roughly backwards, 170 to 189 degrees past the heading: heading 300 with a draw
  // of 5 gives 475, wrapped to 115. One subtraction is enough for headings below 360.
  int32_t drift = Random(20) + static_cast<int32_t>(Trunc(headingDeg)) + 170;
  if (drift >= 360) drift -= 360;
  p->DriftHeadingDeg = drift;
  // Order matters: arming copies the position and selects mmFixed, then Bearing is set, then the
  // launch derives the direction from it. In that mode the launch keeps Bearing, so the (0, 0)
  // target does not steer the puff.
  ArmMotion(p->Motion, speed, p->X, p->Y, mmFixed, 0);
  // Both forms give the same angle but round in a different order, so the last bits of Bearing can
  // differ.
  p->Motion.Bearing = bearing == TSmokeBearing::Fighter ? drift / 180.0L * Pi : drift * Pi / 180;
  LaunchMotion(p->Motion, p->Motion.PosX, p->Motion.PosY, 0, 0, p->Motion);
  return p;
}

void TSmoke::Advance(int32_t moveCount) {
  TImageSprite::Advance(moveCount);
  StepMotion(Motion, moveCount, {0, 0}, Motion);
  // The motion record owns the position: anything else written to X or Y is overwritten here at
  // the next step.
  X = Motion.PosX;
  Y = Motion.PosY;
  if (Age > 300) Dead();
  Age += moveCount;
}

void TSmoke::Render() {
  if (!Game().MapView) TImageSprite::Render();
}

// --- TJIB --------------------------------------------------------------------

TJIB::TJIB(TSpriteEngine* parent) : TImageSprite(parent) {
  AnimLooped = false;
  AnimSpeed = 0;
  AnimPos = 0;
  Collisioned = false;
  SetZ(1);
}

void TJIB::Advance(int32_t moveCount) {
  TImageSprite::Advance(moveCount);
  // Moves by the old velocity, then accelerates. Velocities are pixels per millisecond,
  // accelerations the same per second. Each move is rounded to whole pixels: from rest at 0.7 with
  // 16 ms steps, the first three moves round to 0 and the fourth, 0.54, gives 1.
  X += Round(moveCount * static_cast<long double>(VelX));
  Y += Round(moveCount * static_cast<long double>(VelY));
  VelX = static_cast<float>(VelX + moveCount * static_cast<long double>(AccelX) / 1000);
  VelY = static_cast<float>(VelY + moveCount * static_cast<long double>(AccelY) / 1000);
  // Off the desktop, not the drawing surface: a big desktop keeps pieces a while
  // below the picture. Nothing is removed for rising above the top.
  int32_t deskW = 0, deskH = 0;
  DesktopSize(deskW, deskH);
  double sx = X + Engine()->X, sy = Y + Engine()->Y;
  if (sx > deskW || sy > deskH || sx + Width < 0) Dead();
  Age += moveCount;
}

void TJIB::Render() {
  if (!Game().MapView) TImageSprite::Render();
}

void CutDebrisPictures(TPictureCollection& pictures) {
  // Counted before the loop, so the copies appended below are not themselves cut.
  int32_t existing = pictures.Count();
  for (int32_t i = 0; i < existing; ++i) {
    TPictureCollectionItem& src = pictures[i];
    bool cut = false;
    for (const char* name : PicturesCutIntoDebris) cut = cut || strcasecmp(src.Name.c_str(), name) == 0;
    if (!cut) continue;
    // Three to five pieces across and five to seven down, drawn anew for each picture: a 64 by 64
    // pattern with draws 1 and 0 gives pieces of 16 by 12.
    int32_t pw = src.PatternWidth() / (3 + Random(3));
    int32_t ph = src.PatternHeight() / (5 + Random(3));
    // src is read again after Add, so Add must leave existing items where they are.
    TPictureCollectionItem& copy = pictures.Add();
    copy.Name = src.Name + "_JIB";
    copy.AssignPicture(src);
    copy.SetPatternWidth(pw);
    copy.SetPatternHeight(ph);
  }
}

void SpawnDebris(TSpriteEngine* world, const std::string& imageName, int32_t x, int32_t y) {
  TPictureCollectionItem& image = Game().Picture(imageName);
  int32_t n = image.PatternCount();
  if (n < 1) return;
  for (int32_t i = 0; i < n; ++i) {
    auto* piece = new TJIB(world);
    piece->SetImage(&image);
    piece->AnimCount = n;
    piece->AnimLooped = false;
    piece->AnimSpeed = 0;
    piece->AnimPos = i;
    TRect part = image.PatternRect(i);
    // Pieces start where they sit in the picture, so together they first show it whole with its
    // top left corner at (x, y).
    piece->X = x + part.Left;
    piece->Y = y + part.Top;
    piece->AccelY = 0.7f;
    // Half the pieces get an upward draw of 0 to 1.375 pixels per millisecond; at the top speed
    // AccelY takes about two seconds to turn one around. The others start with no vertical speed.
    if (Random(2) == 0)
      piece->VelY = static_cast<float>(-(Random(12) / 8.0L));
    else
      piece->VelY = 0;
    if (Random(2) == 0)
      piece->VelX = static_cast<float>(Random(9) / 10.0L);
    else
      piece->VelX = static_cast<float>(-(Random(9) / 10.0L));
  }
}

}  // namespace sc
