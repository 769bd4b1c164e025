#include "world/Triggers.h"

#include <algorithm>

#include "mission/MissionLoader.h"
#include "platform/Numbers.h"
#include "shell/Logs.h"
#include "shell/MainForm.h"
#include "world/Fighter.h"

namespace sc {

namespace {
bool spawnRefusalLogged = false;

// Both are invisible markers: the "cross" picture, no collisions, above everything.
void MakeMarker(TImageSprite& s) {
  s.StartStill(MainForm->ImageList.Items.Find("cross"));
  s.Collisioned = false;
  s.SetZ(10000);
}
}  // namespace

TEventTrigger::TEventTrigger(TSpriteEngine* parent) : TImageSprite(parent) { MakeMarker(*this); }

void TEventTrigger::Render() {}

void TEventTrigger::Advance(int32_t moveCount) {
  TImageSprite::Advance(moveCount);
  if (InFlight && PlayerFighter) {
    int32_t left = static_cast<int32_t>(Round(X)), top = static_cast<int32_t>(Round(Y));
    TRect area = Bounds(left, top, Width, Height);  // far edges in wide arithmetic: places reach 2^30
    if (area.Contains(PlayerFighter->CentreX, PlayerFighter->CentreY)) {
      MainForm->HqMessage = Message;
      MainForm->HqMessageAge = 0;
      Dead();
    }
  }
  Age += moveCount;
}

void ForgetSpawnRefusal() { spawnRefusalLogged = false; }

TEnemyAdventer::TEnemyAdventer(TSpriteEngine* parent) : TImageSprite(parent) { MakeMarker(*this); }

void TEnemyAdventer::Render() {}

void TEnemyAdventer::Advance(int32_t moveCount) {
  TImageSprite::Advance(moveCount);
  // A group outside the three counts never spawns.
  if (SpawnGroup < 0 || SpawnGroup > 2) return;
  if (MainForm->UnitCounts[SpawnGroup] > SpawnLimit) return;
  if (SpawnTimer <= 3000) {
    SpawnTimer += moveCount;
    return;
  }
  const int32_t* counts = MainForm->UnitCounts;
  if (counts[0] + counts[1] + counts[2] >= SpawnCeiling) {
    // Tried again each frame: the unit comes as soon as the field has room.
    if (!spawnRefusalLogged)
      LogError("出現ユニットの上限 " + std::to_string(SpawnCeiling) + " に達したので、これ以上ユニットを出現させません。");
    spawnRefusalLogged = true;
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
  CreateUnit(entry);
  SpawnTimer = Random(2000);
}

}  // namespace sc
