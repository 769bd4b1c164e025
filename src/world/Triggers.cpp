#include "world/Triggers.h"

#include <algorithm>

#include "platform/Numbers.h"
#include "world/WorldContext.h"
#include "world/Fighter.h"

namespace sc {

namespace {

// Both are invisible markers: the "cross" picture, no collisions, above everything.
void MakeMarker(TImageSprite& s) {
  s.StartStill(Game().Picture(MarkerPicture));
  s.Collisioned = false;
  s.SetZ(10000);
}
}  // namespace

TEventTrigger::TEventTrigger(TSpriteEngine* parent) : TImageSprite(parent) { MakeMarker(*this); }

void TEventTrigger::Render() {}

void TEventTrigger::Advance(int32_t moveCount) {
  TImageSprite::Advance(moveCount);
  if (Game().InFlight && Game().PlayerFighter) {
    int32_t left = static_cast<int32_t>(Round(X)), top = static_cast<int32_t>(Round(Y));
    TRect area = Bounds(left, top, Width, Height);  // far edges in wide arithmetic: places reach 2^30
    if (area.Contains(Game().PlayerFighter->CentreX, Game().PlayerFighter->CentreY)) {
      Game().SayHq(Message);
      Dead();
    }
  }
  Age += moveCount;
}


TEnemyAdventer::TEnemyAdventer(TSpriteEngine* parent) : TImageSprite(parent) { MakeMarker(*this); }

void TEnemyAdventer::Render() {}

void TEnemyAdventer::Advance(int32_t moveCount) {
  TImageSprite::Advance(moveCount);
  // A group outside the three counts never spawns.
  if (SpawnGroup < 0 || SpawnGroup > 2) return;
  if (Game().UnitCount(SpawnGroup) > SpawnLimit) return;
  if (SpawnTimer <= 3000) {
    SpawnTimer += moveCount;
    return;
  }
  TWorldContext& game = Game();
  if (game.UnitCount(0) + game.UnitCount(1) + game.UnitCount(2) >= SpawnCeiling) {
    // Tried again each frame: the unit comes as soon as the field has room.
    game.SpawnRefused(SpawnCeiling);
    return;
  }
  TUnitEntry entry{};
  entry.Kind = SpawnKind;
  entry.X = static_cast<int32_t>(Round(X));
  entry.Y = static_cast<int32_t>(Round(Y));
  entry.GoalWin = GoalWin;
  entry.Side = Side;
  entry.EngagesFighters = EngagesFighters;
  entry.EngagesGround = EngagesGround;
  std::copy(Route.begin(), Route.end(), entry.Route);
  Game().CreateUnit(entry);
  SpawnTimer = Random(2000);
}

}  // namespace sc
