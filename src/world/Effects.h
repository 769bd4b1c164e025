#pragma once
// The aftermath of combat: flashes and blasts, drifting smoke and falling debris.
#include <cstdint>
#include <string>

#include "platform/Sprites.h"
#include "world/DDUtls.h"

namespace sc {

class TPictureCollection;

// What an explosion is; the kind decides its picture, blast and fragments.
enum TExplosionKind : uint8_t {
  ekHitFlash = 0,    // small flash where a round struck
  ekFlak = 1,        // flak burst: fragments, no blast
  ekBomb = 2,        // hurts ground units, and anything standing still
  ekRocket = 3,      // hurts every fighter and unit, and throws fragments
  ekShellBurst = 4,  // hurts every unit, never a fighter
};

class TExplosion : public TImageSprite {
public:
  explicit TExplosion(TSpriteEngine* parent);
  void Render() override;
  void Advance(int32_t moveCount) override;

  int32_t Age = 0;
  int32_t Lifetime = 400;  // removed once Age is above it
  int32_t Phase = 0;       // 1 once the first frame has done the blast
  uint8_t ExplosionKind = ekHitFlash;
  int32_t BlastDamage = 40;

private:
  void Blast();
  void ThrowFragments();
};

// An explosion of a kind, centred on a point; a hit flash takes the small picture.
TExplosion* SpawnExplosion(TSpriteEngine* engine, double centreX, double centreY, uint8_t kind, int32_t z);

class TSmoke : public TImageSprite {
public:
  explicit TSmoke(TSpriteEngine* parent);
  void Render() override;
  void Advance(int32_t moveCount) override;

  int32_t DriftHeadingDeg = 0;
  int32_t Age = 0;
  TMotionRec Motion;
};

// How a puff turns its drift heading into a bearing: fighters divide by 180
// before multiplying by pi, other units multiply first. The two differ in the
// last place for some headings.
enum class TSmokeBearing { Unit, Fighter };

// A puff from the centre of source, drifting at speed px/ms roughly backward:
// 170 to 189 degrees off headingDeg (truncated). image replaces "Smoke" (looped,
// 0.5 frames per ms, starting on a random frame) when given.
TSmoke* EmitSmoke(const TSprite& source, long double headingDeg, long double speed, int32_t z,
                  const char* image = nullptr, TSmokeBearing bearing = TSmokeBearing::Unit);

class TJIB : public TImageSprite {
public:
  explicit TJIB(TSpriteEngine* parent);
  void Render() override;
  void Advance(int32_t moveCount) override;

  int32_t Age = 0;
  float VelX = 0, VelY = 0;      // pixels per millisecond
  float AccelX = 0, AccelY = 0;  // change of velocity per 1000 ms
};

// The pictures whose debris the archive leaves to the game, which cuts a copy
// of each into pieces of a random size at start-up, named "<name>_JIB".
inline constexpr const char* PicturesCutIntoDebris[] = {"bottle", "Fletcher", "Dam"};
void CutDebrisPictures(TPictureCollection& pictures);

// Breaks the picture imageName into one falling piece per pattern, laid where
// the patterns lie when the picture's top-left is at (x, y).
void SpawnDebris(TSpriteEngine* world, const std::string& imageName, int32_t x, int32_t y);

}  // namespace sc
