/*
 * Scrolls the world after the camera target and lays the terrain beneath it. Each frame the camera
 * works out an offset from the target's position and writes it to the engine's X and Y, which is
 * what moves the view. The player's aircraft gets a look-ahead, other targets are simply centred.
 * Targets, modes and the current camera are shared through Game().
 */
#include "world/CameraAndTerrain.h"

#include "platform/Numbers.h"
#include "world/WorldContext.h"
#include "world/Fighter.h"

namespace sc {

namespace {
// The scroll offset that puts the aircraft's centre at the screen centre.
double CentreOffsetX(const TSprite* t) { return -(t->X - 320 + t->Width / 2); }
// Y 1000 and Height 60 give -790, bringing the centre at 1030 to screen row 240.
double CentreOffsetY(const TSprite* t) { return -(t->Y - 240 + t->Height / 2); }
}  // namespace

TCameraPos::TCameraPos(TSpriteEngine* parent) : TImageSprite(parent) {
  StartStill(Game().Picture("cross"));
  Collisioned = false;
  SetZ(100);
  Spare = 0;
  if (Game().CameraTarget) {
    X = CentreOffsetX(Game().CameraTarget);
    Y = CentreOffsetY(Game().CameraTarget);
  }
}

void TCameraPos::Render() {}

void TCameraPos::Advance(int32_t moveCount) {
  TImageSprite::Advance(moveCount);
  TFighter* t = Game().CameraTarget;
  if ((!Game().DemoMode && !Game().InFlight) || !t) return;

  if (!t->Visible) {
    Game().CameraTarget = nullptr;
    if (!Game().DemoMode) return;
    TSpriteEngine& world = *Engine();
    int32_t a = world.IndexOf(t);
    if (a < 0) a = 0;
    int32_t n = world.Count();
    if (n < 1) return;
    // Demo mode moves on to the next visible fighter in engine order, wrapping at the end; if none
    // is found, CameraTarget stays null.
    for (int32_t i = (a + 1) % n; i != a; i = (i + 1) % n) {
      auto* f = As<TFighter>(world[i]);
      if (f && f->Visible) {
        // Set before the new camera is made, since its constructor centres on this target.
        Game().CameraTarget = f;
        Dead();
        Game().Camera = new TCameraPos(&world);
        return;
      }
    }
    return;
  }

  if (Game().DebugView) {
    X = CentreOffsetX(t);
    Y = CentreOffsetY(t);
    Engine()->X = X;
    Engine()->Y = Y;
    return;
  }

  if (t == Game().PlayerFighter) {
    // A turn swings the look-ahead point away, so the camera glides after it, relaunched each
    // frame because the point moves. Once StepMotion reports arrival and the turn is over, the
    // branch below locks onto the point.
    if (t->Turning || Motion.Travelled != MotionArrived) {
      // Glide to the look-ahead point a little faster than the aircraft flies.
      Motion.Speed = static_cast<long double>(t->BaseSpeed) * t->Throttle + 0.05L;
      Motion.Travelled = MotionHalted;
      Motion.PosX = static_cast<int32_t>(Round(X));
      Motion.PosY = static_cast<int32_t>(Round(Y));
      Motion.TurnRate = DefaultTurnRate;
      Motion.Mode = mmArrive;
      Motion.Spread = 0;
      int32_t tx = static_cast<int32_t>(Round(CentreOffsetX(t) - t->Motion.DirCos * 200));
      int32_t ty = static_cast<int32_t>(Round(CentreOffsetY(t) - t->Motion.DirSin * 200));
      LaunchMotion(Motion, static_cast<int32_t>(Round(X)), static_cast<int32_t>(Round(Y)), tx, ty, Motion);
      StepMotion(Motion, moveCount, {0, 0}, Motion);
      X = Motion.PosX;
      Y = Motion.PosY;
    } else {
      // Flying right (DirCos 1) takes 200 off the offset, so the aircraft's centre sits at screen
      // column 120 with more view ahead.
      X = static_cast<double>(CentreOffsetX(t) - t->Motion.DirCos * 200);
      Y = static_cast<double>(CentreOffsetY(t) - t->Motion.DirSin * 200);
    }
  } else {
    X = CentreOffsetX(t);
    Y = CentreOffsetY(t);
  }
  Engine()->X = X;
  Engine()->Y = Y;
  Age += moveCount;
}

void TScrollBackground::Advance(int32_t) { Visible = !Game().MapView; }

TScrollBackground* CreateTerrain(TSpriteEngine* world, const uint8_t (&grid)[TerrainGridSize * TerrainGridSize]) {
  auto* terrain = new TScrollBackground(world);
  Game().ScrollBackground = terrain;
  terrain->SetMapSize(TerrainGridSize, TerrainGridSize);
  terrain->Image = &Game().Picture("MAP");
  // A code the tiles do not reach shows open sea (code 0).
  int32_t tiles = terrain->Image->PatternCount();
  for (int32_t x = 0; x < TerrainGridSize; ++x)
    for (int32_t y = 0; y < TerrainGridSize; ++y) {
      int32_t code = grid[x * TerrainGridSize + y];
      terrain->SetCell(x, y, code < tiles ? code : 0);
    }
  terrain->X = 0;
  terrain->Y = 0;
  // Far below AircraftZ, so aircraft are drawn over the terrain.
  terrain->SetZ(-50);
  terrain->Tile = true;
  terrain->Spare = 0;
  return terrain;
}

}  // namespace sc
