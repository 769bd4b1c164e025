#include "Tally.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>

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

// A list's entries by the address of their sprite, to be looked up.
template <class T>
std::vector<std::pair<const TSprite*, const T*>> ByAddress(const std::vector<T>& list) {
  std::vector<std::pair<const TSprite*, const T*>> index;
  index.reserve(list.size());
  for (const T& e : list) index.emplace_back(e.Sprite, &e);
  std::sort(index.begin(), index.end(),
            [](const auto& x, const auto& y) { return std::less<const TSprite*>()(x.first, y.first); });
  return index;
}

template <class T>
const T* Find(const std::vector<std::pair<const TSprite*, const T*>>& index, const TSprite* s) {
  auto at = std::lower_bound(index.begin(), index.end(), s,
                             [](const auto& e, const TSprite* k) { return std::less<const TSprite*>()(e.first, k); });
  return at != index.end() && at->first == s ? at->second : nullptr;
}

bool Holds(const std::vector<const TSprite*>& sorted, const TSprite* s) {
  return std::binary_search(sorted.begin(), sorted.end(), s, std::less<const TSprite*>());
}

}  // namespace

void TKillTally::Before(const TMainForm& form) {
  std::vector<TShot> rounds, payload;
  std::vector<TEnemy> enemies;
  std::vector<const TFighter*> ours;
  std::vector<size_t> releases;  // bombs and rockets not seen before, in payload
  const TFighter* player = Game().PlayerFighter;
  // A round's owner may have been freed since it fired: it is only compared with
  // the aircraft of our side that are still in the world, never looked into.
  std::vector<const TSprite*> ourAircraft;
  for (int32_t i = 0; i < form.SpriteEngine.Count(); ++i)
    if (auto* f = As<TFighter>(form.SpriteEngine[i]); f && f->Side == 0) ourAircraft.push_back(f);
  std::sort(ourAircraft.begin(), ourAircraft.end(), std::less<const TSprite*>());
  auto knownPayload = ByAddress(payload_);
  auto knownEnemies = ByAddress(enemies_);
  for (int32_t i = 0; i < form.SpriteEngine.Count(); ++i) {
    const TSprite* s = form.SpriteEngine[i];
    if (!s->Visible) continue;
    if (auto* t = As<TTama>(s)) {
      if (t->Side != 0 || t->BulletKind == bkProbe) continue;
      const TSprite* owner = t->Owner;
      TBy by = owner && owner == player             ? TBy::Player
               : owner && Holds(ourAircraft, owner) ? TBy::Wingman
                                                    : TBy::Nobody;
      rounds.push_back(TShot{s, s->BoundsOf(), by});
    } else if (auto* u = As<TCombatUnit>(s)) {
      if (auto* f = As<TFighter>(s); f && f->Side == 0 && f->State >= 0) ours.push_back(f);
      if (u->Side == 0 || !IsAlive(*u)) continue;
      const TEnemy* known = Find(knownEnemies, s);
      enemies.push_back(known ? *known : TEnemy{s, u->HitPoints, TBy::Nobody});
    } else if (dynamic_cast<const TBomb*>(s) || dynamic_cast<const TRocket*>(s)) {
      const TShot* known = Find(knownPayload, s);
      if (!known) releases.push_back(payload.size());
      payload.push_back(TShot{s, s->BoundsOf(), known ? known->By : TBy::Nobody});
    }
  }
  // A bomb or rocket leaves from the centre of the aircraft that released it.
  for (size_t r : releases) {
    TPoint c = CentreOf(*payload[r].Sprite);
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
    payload[r].By = !nearest || best > 200 ? TBy::Nobody : nearest == player ? TBy::Player : TBy::Wingman;
  }
  rounds_ = std::move(rounds);
  payload_ = std::move(payload);
  enemies_ = std::move(enemies);
}

TKillTally::TBy TKillTally::Credit(const TSprite& victim, const std::vector<TShot>& vanished) {
  TRect bounds = victim.BoundsOf();
  for (const TShot& shot : vanished)
    if (Overlap(Grown(bounds, kRoundReach), shot.Bounds)) return shot.By;
  return TBy::Nobody;
}

void TKillTally::After(const TMainForm& form) {
  // What was in the air before the frame and is gone now hit something or burst.
  std::vector<const TSprite*> visible;
  for (int32_t i = 0; i < form.SpriteEngine.Count(); ++i)
    if (const TSprite* s = form.SpriteEngine[i]; s->Visible) visible.push_back(s);
  std::sort(visible.begin(), visible.end(), std::less<const TSprite*>());
  auto gone = [&](const std::vector<TShot>& shots) {
    std::vector<TShot> left;
    for (const TShot& shot : shots)
      if (!Holds(visible, shot.Sprite)) left.push_back(shot);
    return left;
  };
  std::vector<TShot> goneRounds = gone(rounds_), goneBlasts = gone(payload_);
  for (TShot& shot : goneBlasts) shot.Bounds = Grown(shot.Bounds, kBlastReach);
  blasts_.erase(std::remove_if(blasts_.begin(), blasts_.end(), [](TBlast& b) { return --b.FramesLeft <= 0; }),
                blasts_.end());
  for (const TShot& shot : goneBlasts) blasts_.push_back(TBlast{shot, kBlastFrames});

  for (TEnemy& enemy : enemies_) {
    // Every enemy here was alive and visible before the frame, so it is still
    // in the engine: the engine frees a sprite only frames after it vanished.
    const TSprite* s = enemy.Sprite;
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
    enemy.HitPoints = INT32_MIN;  // counted
  }
  enemies_.erase(std::remove_if(enemies_.begin(), enemies_.end(),
                                [](const TEnemy& e) { return e.HitPoints == INT32_MIN; }),
                 enemies_.end());
}

}  // namespace sc::balance
