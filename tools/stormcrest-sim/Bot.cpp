#include "Bot.h"

#include <cmath>
#include <cstdlib>

#include "platform/DXImageList.h"
#include "platform/Keys.h"
#include "platform/Numbers.h"
#include "shell/MainForm.h"
#include "world/CameraAndTerrain.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"

namespace sc::sim {

namespace {

// The pilot's rules of thumb, from flying the game, not from its code.
constexpr int32_t kAimSlack = 3;         // degrees off the aim point left alone
constexpr int32_t kFireCone = 7;         // degrees off the aim point to open fire
constexpr int32_t kGunRange = 500;       // px; rounds fade out a little beyond
constexpr double kRoundSpeed = 32;       // px a frame
constexpr int32_t kRocketCone = 4;       // degrees
constexpr int32_t kRocketNear = 250, kRocketFar = 900;  // px
constexpr double kBombFlightFrames = 94;  // a bomb falls about 1.5 s ahead of the aircraft
constexpr int32_t kBombSlack = 60;        // px
constexpr int32_t kTooClose = 300;        // px: nearer than this a ground target is passed and attacked anew
constexpr int32_t kEdgeMargin = 2500;     // px from the map's edge to turn back inward
constexpr int32_t kRocketPause = 40, kBombPause = 60;  // frames between shots at one pass

int32_t Wrapped(int32_t degrees) { return ((degrees % 360) + 540) % 360 - 180; }

}  // namespace

TBot::TTarget TBot::NearestEnemy(const TMainForm& form, int32_t px, int32_t py) const {
  TTarget best;
  for (int32_t i = 0; i < form.SpriteEngine.Count(); ++i) {
    const TSprite* s = form.SpriteEngine[i];
    if (!s->Visible) continue;
    bool ground = false;
    if (auto* f = dynamic_cast<const TFighter*>(s)) {
      if (f == Game().PlayerFighter || f->Side == 0 || f->State < 0) continue;
    } else if (auto* n = dynamic_cast<const TnoFighter*>(s)) {
      if (!n->GoalWin || n->Side == 0 || n->ScriptState < 0) continue;
      ground = n->Z() != 10;  // aircraft units fly above the rest
    } else {
      continue;
    }
    TPoint c = CentreOf(*s);
    int32_t d = PointDistance(px, py, c.x, c.y);
    if (!best.Sprite || d < best.Distance) best = TTarget{s, c.x, c.y, ground, d};
  }
  return best;
}

void TBot::Hold(TMainForm& form, int32_t key, bool down) {
  if (held_[key] == down) return;
  held_[key] = down;
  Application().Guard([&] {
    if (down)
      form.PressKey(key);
    else
      form.ReleaseKey(key);
  });
}

void TBot::Tap(TMainForm& form, int32_t key) {
  Hold(form, key, true);
  tapped_.push_back(key);
}

void TBot::ReleaseAll(TMainForm& form) {
  for (int32_t key = 0; key < 256; ++key) Hold(form, key, false);
}

void TBot::Fly(TMainForm& form) {
  for (int32_t key : tapped_) Hold(form, key, false);
  tapped_.clear();
  if (rocketWait_ > 0) --rocketWait_;
  if (bombWait_ > 0) --bombWait_;

  TFighter* p = Game().PlayerFighter;
  if (form.Scene != SceneFlight || !Game().InFlight || !p || p->State < 0) {
    ReleaseAll(form);
    player_ = nullptr;
    return;
  }
  TPoint pc = CentreOf(*p);
  if (p != player_) {
    player_ = p;
    lastHitPoints_ = p->HitPoints;
    lastPx_ = pc.x;
    lastPy_ = pc.y;
    lastTarget_ = nullptr;
  }
  double speed = std::hypot(pc.x - lastPx_, pc.y - lastPy_);  // px a frame
  bool hit = p->HitPoints < lastHitPoints_;
  lastHitPoints_ = p->HitPoints;
  lastPx_ = pc.x;
  lastPy_ = pc.y;

  TTarget t = NearestEnemy(form, pc.x, pc.y);
  bool steer = t.Sprite != nullptr;
  int32_t aimX = t.X, aimY = t.Y;
  if (t.Sprite) {
    // Lead a moving target by the time the rounds take to get there.
    if (t.Sprite == lastTarget_ && t.Distance <= 2 * kGunRange) {
      double lead = t.Distance / kRoundSpeed;
      aimX = static_cast<int32_t>(Round(t.X + (t.X - lastTx_) * lead));
      aimY = static_cast<int32_t>(Round(t.Y + (t.Y - lastTy_) * lead));
    }
  } else if (const TScrollBackground* map = Game().ScrollBackground; map && map->Image) {
    // Nothing to fight: stay over the map until the mission ends.
    int32_t w = map->MapWidth() * map->Image->PatternWidth(), h = map->MapHeight() * map->Image->PatternHeight();
    int32_t left = static_cast<int32_t>(Round(map->X)), top = static_cast<int32_t>(Round(map->Y));
    steer = pc.x < left + kEdgeMargin || pc.x > left + w - kEdgeMargin || pc.y < top + kEdgeMargin ||
            pc.y > top + h - kEdgeMargin;
    aimX = left + w / 2;
    aimY = top + h / 2;
  }
  lastTarget_ = t.Sprite;
  lastTx_ = t.X;
  lastTy_ = t.Y;

  int32_t off = Wrapped(AngleBetween(pc.x, pc.y, aimX, aimY) - p->PlayerHeading);  // + is to the right
  // Too close to come round onto a ground target: fly on and attack it anew.
  if (t.Sprite && t.Ground && t.Distance < kTooClose && std::abs(off) > 45) steer = false;
  Hold(form, vk::Right, steer && off > kAimSlack);
  Hold(form, vk::Left, steer && off < -kAimSlack);

  bool level = p->ClimbState == 0;
  Hold(form, vk::Space, t.Sprite && level && std::abs(off) <= kFireCone && t.Distance <= kGunRange);
  if (t.Sprite && t.Ground && level && std::abs(off) <= kRocketCone) {
    if (p->Rockets > 0 && rocketWait_ == 0 && t.Distance >= kRocketNear && t.Distance <= kRocketFar) {
      Tap(form, vk::Letter('V'));
      rocketWait_ = kRocketPause;
    }
    if (p->Bombs > 0 && bombWait_ == 0 && std::abs(t.Distance - speed * kBombFlightFrames) <= kBombSlack) {
      Tap(form, vk::Letter('B'));
      bombWait_ = kBombPause;
    }
  }
  if (hit && level && p->ClimbCharge >= 5000) Tap(form, vk::Letter('C'));
}

}  // namespace sc::sim
