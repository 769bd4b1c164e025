#include "Tally.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_set>

#include "shell/MainForm.h"
#include "world/BombsAndRockets.h"
#include "world/Bullets.h"
#include "world/Fighter.h"
#include "world/NoFighter.h"

namespace sc::balance {

namespace {

// A round that vanished this close to a victim's picture hit it.
constexpr int32_t kRoundReach = 48;
// A bomb or rocket hurts what lies this close to where it burst.
constexpr int32_t kBlastReach = 260;

TRect Grown(TRect r, int32_t by) { return TRect{r.Left - by, r.Top - by, r.Right + by, r.Bottom + by}; }

bool Overlap(const TRect& a, const TRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool IsAlive(const TCombatUnit& u) {
  if (!u.Visible || !u.TypeReady || u.HitPoints <= 0) return false;
  if (auto* f = As<TFighter>(&u)) return f->State >= 0;
  return As<TnoFighter>(&u)->ScriptState >= 0;
}

}  // namespace

void TKillTally::Before(const TMainForm& form) {
  std::unordered_map<const TSprite*, TShot> rounds, payload;
  std::unordered_map<const TSprite*, TEnemy> enemies;
  std::vector<const TFighter*> ours;
  std::vector<const TSprite*> releases;  // bombs and rockets not seen before
  const TFighter* player = Game().PlayerFighter;
  // A round's owner may have been freed since it fired: it is only compared with
  // the aircraft of our side that are still in the world, never looked into.
  std::unordered_set<const TSprite*> ourAircraft;
  for (int32_t i = 0; i < form.SpriteEngine.Count(); ++i)
    if (auto* f = As<TFighter>(form.SpriteEngine[i]); f && f->Side == 0) ourAircraft.insert(f);
  for (int32_t i = 0; i < form.SpriteEngine.Count(); ++i) {
    const TSprite* s = form.SpriteEngine[i];
    if (!s->Visible) continue;
    if (auto* t = As<TTama>(s)) {
      if (t->Side != 0 || t->BulletKind == bkProbe) continue;
      const TSprite* owner = t->Owner;
      TBy by = owner && owner == player             ? TBy::Player
               : owner && ourAircraft.count(owner) ? TBy::Wingman
                                                   : TBy::Nobody;
      rounds[s] = TShot{s->BoundsOf(), by};
    } else if (dynamic_cast<const TBomb*>(s) || dynamic_cast<const TRocket*>(s)) {
      auto known = payload_.find(s);
      if (known != payload_.end())
        payload[s] = TShot{s->BoundsOf(), known->second.By};
      else
        releases.push_back(s);
    } else if (auto* u = As<TCombatUnit>(s)) {
      if (auto* f = As<TFighter>(s); f && f->Side == 0 && f->State >= 0) ours.push_back(f);
      if (u->Side == 0 || !IsAlive(*u)) continue;
      auto known = enemies_.find(s);
      enemies[s] = known != enemies_.end() ? known->second : TEnemy{u->HitPoints, TBy::Nobody};
    }
  }
  // A bomb or rocket leaves from the centre of the aircraft that released it.
  for (const TSprite* s : releases) {
    TPoint c = CentreOf(*s);
    const TFighter* nearest = nullptr;
    int32_t best = INT32_MAX;
    for (const TFighter* f : ours) {
      TPoint fc = CentreOf(*f);
      int32_t d = std::abs(fc.x - c.x) + std::abs(fc.y - c.y);
      if (d < best) {
        best = d;
        nearest = f;
      }
    }
    TBy by = !nearest || best > 200 ? TBy::Nobody : nearest == player ? TBy::Player : TBy::Wingman;
    payload[s] = TShot{s->BoundsOf(), by};
  }
  rounds_ = std::move(rounds);
  payload_ = std::move(payload);
  enemies_ = std::move(enemies);
}

TKillTally::TBy TKillTally::Credit(const TSprite& victim,
                                   const std::unordered_map<const TSprite*, TShot>& vanished) const {
  TRect bounds = victim.BoundsOf();
  for (const auto& [s, shot] : vanished)
    if (Overlap(Grown(bounds, kRoundReach), shot.Bounds)) return shot.By;
  return TBy::Nobody;
}

void TKillTally::After(const TMainForm& form) {
  // What was in the air before the frame and is gone now hit something or burst.
  std::unordered_map<const TSprite*, TShot> goneRounds = rounds_, goneBlasts = payload_;
  for (int32_t i = 0; i < form.SpriteEngine.Count(); ++i) {
    const TSprite* s = form.SpriteEngine[i];
    if (!s->Visible) continue;
    goneRounds.erase(s);
    goneBlasts.erase(s);
  }
  for (auto& [s, shot] : goneBlasts) shot.Bounds = Grown(shot.Bounds, kBlastReach);
  blasts_.erase(std::remove_if(blasts_.begin(), blasts_.end(), [](TBlast& b) { return --b.FramesLeft <= 0; }),
                blasts_.end());
  for (const auto& [s, shot] : goneBlasts) blasts_.push_back(TBlast{shot, kBlastFrames});

  for (auto& [s, enemy] : enemies_) {
    // Every enemy here was alive and visible before the frame, so it is still
    // in the engine: the engine frees a sprite only frames after it vanished.
    const auto* u = As<TCombatUnit>(s);
    bool alive = IsAlive(*u);
    int32_t hp = u->Visible ? u->HitPoints : 0;
    if (hp < enemy.HitPoints || !alive) {
      TBy by = Credit(*s, goneRounds);
      if (by == TBy::Nobody)
        for (const TBlast& b : blasts_)
          if (Overlap(s->BoundsOf(), b.Shot.Bounds)) by = b.Shot.By;
      if (by != TBy::Nobody) enemy.LastHitBy = by;
    }
    enemy.HitPoints = hp;
    if (alive) continue;
    if (enemy.LastHitBy == TBy::Player)
      ++kills_.Player;
    else if (enemy.LastHitBy == TBy::Wingman)
      ++kills_.Wingmen;
    else
      ++kills_.Other;
    enemy.HitPoints = INT32_MIN;  // counted; dropped at the next Before
  }
  for (auto it = enemies_.begin(); it != enemies_.end();)
    it = it->second.HitPoints == INT32_MIN ? enemies_.erase(it) : std::next(it);
}

}  // namespace sc::balance
