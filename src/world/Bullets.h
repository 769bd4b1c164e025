#pragma once
// Every shot of the world: gun rounds, aimed shots of units, explosion
// fragments, and the invisible sight probe that tells a fighter when to fire.
#include <cstdint>

#include "platform/Sprites.h"
#include "world/SpriteFamily.h"
#include "world/DDUtls.h"

namespace sc {

class TCombatUnit;

enum TBulletKind : uint8_t {
  bkGunShot = 0,  // straight along LaunchHeading, 250 ms
  bkProbe = 1,    // like a gun shot but never drawn, never hurts; lives while its owner does
  bkAimed = 2,    // toward (AimX, AimY) and on beyond it, 1000 ms
};

// A gun type's round: 1 "50cal", 2 "20mm", any other "30cal". The picture and
// the gun's sound bear the same name.
const char* GunName(int32_t gunType);
int32_t GunDamage(int32_t gunType);

class TTama : public TImageSprite {
public:
  // Made with the "50cal" picture and size; that size stays the collision size
  // of every round whatever picture it shows later (the probe sets its own).
  explicit TTama(TSpriteEngine* parent);
  static bool InFamily(uint8_t f) { return f == sfTama; }
  void HandleCollision(TSprite* other, bool& done) override;
  void Render() override;
  void Advance(int32_t moveCount) override;

  int32_t Age = 0;
  TSprite* Owner = nullptr;  // not owning; nil for fragments
  TMotionRec Motion;
  uint8_t BulletKind = bkGunShot;
  bool Launched = false;
  uint8_t Side = 0;       // taken from the owner at launch
  bool HitsAll = false;   // looks for hits itself and hurts either side (fragments)
  TSprite* Target = nullptr;  // not owning; what a side-0 bullet is tested against
  int32_t Damage = 0;
  float LaunchSpeed = 0;      // pixels per millisecond
  int32_t LaunchSpread = 0;   // thousandths of a radian
  int32_t LaunchHeading = 0;  // whole degrees, gun shots and probes
  int32_t AimX = 0, AimY = 0; // aimed shots

  // Arms Motion from the launch fields; the first Advance runs it.
  void PrepareFlight();
  // This bullet found a fighter or unit itself (its target or its own scan).
  void HitUnit(TSprite* other);
  // A player's-side victim found this bullet in its own scan: enemy rounds
  // strike it, enemy probes open their owner's fire. Sets done when either happens.
  void StrikeVictim(TCombatUnit& victim, bool& done);

  // The round of a gun type: its picture and damage; the size stays.
  void LoadGun(int32_t gunType);
  // The shooter's report of the loaded gun, at the shot's screen position.
  void ReportShot() const;

private:
  bool Expired() const;
  bool OwnerEngages(bool fighterVictim) const;
  void OpenOwnersFire() const;
  void ApplyHit(TCombatUnit& victim);
  void ShowHitFlash(int32_t z) const;
};

}  // namespace sc
