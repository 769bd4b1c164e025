#include "platform/Sprites.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/DXImageList.h"
#include "platform/Numbers.h"

namespace sc {

// --- TSprite ---------------------------------------------------------------

TSprite::TSprite(TSpriteEngine* engine) : engine_(engine) {
  // Runs before any derived constructor, so Add may only store the pointer and must not call the
  // sprite's virtual methods.
  if (engine_) engine_->Add(this);
}

TSprite::~TSprite() {
  if (engine_) engine_->Remove(this);
}

void TSprite::HandleCollision(TSprite*, bool&) {}
void TSprite::Render() {}
void TSprite::Advance(int32_t) {}
bool TSprite::HitTest(TSprite*) { return true; }

bool TSprite::OnScreen(const TRect& screen) const {
  return OverlapRect(screen, Bounds(ScreenX(), ScreenY(), Width, Height));
}

int32_t TSprite::ScreenX() const { return static_cast<int32_t>(Trunc(X + (engine_ ? engine_->X : 0))); }
int32_t TSprite::ScreenY() const { return static_cast<int32_t>(Trunc(Y + (engine_ ? engine_->Y : 0))); }

void TSprite::SetZ(int32_t z) {
  if (!engine_) {
    z_ = z;
    return;
  }
  engine_->RedoDrawOrder(this, z);
}

void TSprite::Dead() {
  if (dead_) return;
  dead_ = true;
  if (!engine_) return;
  // Most sprites end in their own advance, where the move pass knows their place.
  const size_t at = engine_->movingAt_;
  const bool moving = at < engine_->items_.size() && engine_->items_[at] == this;
  engine_->markedDead_.push_back({this, moving ? at : static_cast<size_t>(engine_->IndexOf(this))});
}

void TSprite::SetFamily(uint8_t family) {
  family_ = family;
  if (!engine_) return;
  // Set in the constructor, just after the sprite joined the end of the list.
  const size_t at = engine_->Locate(this, engine_->items_.size() - 1);
  engine_->families_.at(at) = family;
  // One the broad phase knows leaves its family's table.
  if (static_cast<int32_t>(at) < engine_->bounds_.Count()) engine_->bounds_.Invalidate();
}

int32_t TSprite::Collision() {
  if (!engine_ || dead_) return 0;
  int32_t hits = 0;
  bool done = false;
  TRect mine = BoundsOf();
  // Each visit says whether the scan ends at that sprite.
  engine_->ScanNear(mine, [&](TSprite* other) {
    if (other == this || !other->Collisioned) return false;
    if (!OverlapRect(mine, other->BoundsOf()) || !HitTest(other)) return false;
    ++hits;
    HandleCollision(other, done);
    return done || dead_;
  }, CollisionFamilies);
  return hits;
}

// --- TImageSprite ----------------------------------------------------------

void TImageSprite::SetImage(TPictureCollectionItem* image) {
  image_ = image;
  if (image_) {
    Width = image_->PatternWidth();
    Height = image_->PatternHeight();
  } else {
    Width = Height = 0;
  }
}

void TImageSprite::StartStill(TPictureCollectionItem& image) {
  SetImage(&image);
  AnimCount = image.PatternCount();
  AnimLooped = false;
  AnimSpeed = 0;
  AnimPos = 0;
}

void TImageSprite::Animate(int32_t moveCount) {
  AnimPos += AnimSpeed * moveCount;
  if (AnimLooped) {
    if (AnimPos >= AnimCount) AnimPos -= AnimCount * static_cast<int64_t>(AnimPos / AnimCount);
    if (AnimPos < 0) AnimPos += AnimCount * (1 + static_cast<int64_t>(-AnimPos / AnimCount));
  } else {
    if (AnimPos >= AnimCount) AnimPos = AnimCount - 1;
    if (AnimPos < 0) AnimPos = 0;
  }
}

void TImageSprite::Render() {
  if (!image_ || !Engine() || !Engine()->Surface) return;
  image_->Draw(*Engine()->Surface, ScreenX(), ScreenY(), static_cast<int32_t>(Trunc(AnimPos)));
}

// --- TBackgroundSprite -----------------------------------------------------

void TBackgroundSprite::SetMapSize(int32_t w, int32_t h) {
  mapW_ = std::max(0, w);
  mapH_ = std::max(0, h);
  // Resizing discards the old map: each cell becomes 0, which draws pattern 0. A cell meant to
  // stay empty needs a negative value.
  cells_.assign(static_cast<size_t>(mapW_) * mapH_, 0);
}

// Outside the map the answer is -1, the same as an empty cell.
int32_t TBackgroundSprite::Cell(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= mapW_ || y >= mapH_) return -1;
  return cells_[static_cast<size_t>(y) * mapW_ + x];
}

void TBackgroundSprite::SetCell(int32_t x, int32_t y, int32_t value) {
  if (x < 0 || y < 0 || x >= mapW_ || y >= mapH_) return;
  cells_[static_cast<size_t>(y) * mapW_ + x] = value;
}

bool TBackgroundSprite::OnScreen(const TRect& screen) const {
  if (Tile) return true;
  if (!Image) return false;
  return OverlapRect(screen, Bounds(ScreenX(), ScreenY(), mapW_ * Image->PatternWidth(), mapH_ * Image->PatternHeight()));
}

bool TBackgroundSprite::CoversSurface() const {
  return Visible && Tile && Image && !Image->Transparent && Image->PatternCount() > 0 && !cells_.empty() &&
         std::all_of(cells_.begin(), cells_.end(), [](int32_t v) { return v >= 0; });
}

namespace {
// Plain division rounds toward zero and would put column -1 into column 0; FloorDiv(-1, 32) is -1.
// PositiveMod wraps likewise: -1 in a map 5 wide gives 4.
int32_t FloorDiv(int32_t a, int32_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int32_t PositiveMod(int32_t a, int32_t b) { return ((a % b) + b) % b; }
}  // namespace

void TBackgroundSprite::Render() {
  if (!Image || !Engine() || !Engine()->Surface || mapW_ <= 0 || mapH_ <= 0) return;
  TSurface& surface = *Engine()->Surface;
  int32_t cw = Image->PatternWidth(), ch = Image->PatternHeight();
  if (cw <= 0 || ch <= 0) return;
  // With 32-pixel patterns, an offset of 10 and a surface 640 wide, the columns run from
  // FloorDiv(-10, 32) = -1, which starts at -22 and fills the left edge, to FloorDiv(629, 32) =
  // 19, which starts at 618.
  int32_t ox = ScreenX(), oy = ScreenY();
  // Grid columns and rows that meet the surface.
  int32_t c0 = FloorDiv(-ox, cw), c1 = FloorDiv(surface.Width() - 1 - ox, cw);
  int32_t r0 = FloorDiv(-oy, ch), r1 = FloorDiv(surface.Height() - 1 - oy, ch);
  for (int32_t r = r0; r <= r1; ++r) {
    for (int32_t c = c0; c <= c1; ++c) {
      int32_t mx = c, my = r;
      if (Tile) {
        mx = PositiveMod(c, mapW_);
        my = PositiveMod(r, mapH_);
      } else if (c < 0 || r < 0 || c >= mapW_ || r >= mapH_) {
        continue;
      }
      int32_t v = Cell(mx, my);
      if (v < 0) continue;
      Image->Draw(surface, ox + c * cw, oy + r * ch, v);
    }
  }
}

// --- TSpriteEngine ---------------------------------------------------------

TSpriteEngine::~TSpriteEngine() { Clear(); }

void TSpriteEngine::Add(TSprite* s) {
  items_.push_back(s);
  families_.push_back(s->family_);
  InsertDrawOrder(s);
}

void TSpriteEngine::Remove(TSprite* s) {
  bounds_.Invalidate();
  size_t at = SIZE_MAX;
  if (s == unlisted_) {
    // The sweep took it off the list already.
  } else {
    // From the end: most sprites that go are short-lived rounds and puffs, made late.
    auto it = std::find(items_.rbegin(), items_.rend(), s);
    if (it != items_.rend()) at = static_cast<size_t>(items_.rend() - it) - 1;
  }
  if (at != SIZE_MAX) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
    families_.erase(families_.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // Freed before the sweep came to it: the sweep must not meet it.
  if (s->dead_)
    std::erase_if(markedDead_, [s](const TMarkedDead& d) { return d.Sprite == s; });
  RemoveDrawOrder(s);
}

void TSpriteEngine::InsertDrawOrder(TSprite* s) {
  // Without drawing (the simulator, the benchmarks) the lists are sorted now
  // and then all the same, seldom enough that most short-lived rounds come and
  // go while they wait, where leaving costs nothing.
  if (drawWaiting_.size() + drawGaps_ > 1024 + drawList_.size() * 2) SortDrawOrder();
  s->zGiven_ = ++zGivenCount_;
  s->drawWaitingAt_ = drawWaiting_.size();
  drawWaiting_.push_back({s->z_, s->zGiven_, s});
}

void TSpriteEngine::RedoDrawOrder(TSprite* s, int32_t z) {
  // The order is that of the keys alone, and the waiting ones are ordered
  // before they are merged: one still waiting takes its new key at the end of
  // the waiting list, so the list stays in the order the keys were given.
  if (s->zGiven_ > zGivenSorted_) {
    s->z_ = z;
    s->zGiven_ = ++zGivenCount_;
    if (s->drawWaitingAt_ + 1 != drawWaiting_.size()) {
      drawWaiting_[s->drawWaitingAt_].Sprite = nullptr;
      s->drawWaitingAt_ = drawWaiting_.size();
      drawWaiting_.emplace_back();
    }
    drawWaiting_[s->drawWaitingAt_] = {s->z_, s->zGiven_, s};
    return;
  }
  RemoveDrawOrder(s);
  s->z_ = z;
  InsertDrawOrder(s);
}

void TSpriteEngine::RemoveDrawOrder(TSprite* s) {
  // Entries are blanked, not erased, so the recorded waiting positions stay right and the sorted
  // list keeps its keys in order for the binary search.
  if (s->zGiven_ > zGivenSorted_) {
    drawWaiting_[s->drawWaitingAt_].Sprite = nullptr;
    ++drawGaps_;
    return;
  }
  TDrawEntry key{s->z_, s->zGiven_, s};
  auto it = std::lower_bound(drawList_.begin(), drawList_.end(), key, DrawsBefore);
  if (it != drawList_.end() && it->Sprite == s) {
    it->Sprite = nullptr;
    ++drawGaps_;
  }
}

void TSpriteEngine::OrderWaiting() {
  // Entries come given their Z in turn, so unless one took a new Z while
  // waiting, each Z's entries lie in the reverse of their order: with the few
  // Zs there are counted, they are laid out at once instead of sorted.
  constexpr size_t MostZs = 16;
  struct TRun {
    int32_t Z;
    size_t Count;
  };
  std::array<TRun, MostZs> runs;
  size_t zs = 0;
  uint64_t given = 0;
  for (const TDrawEntry& e : drawWaiting_) {
    size_t r = 0;
    while (r < zs && runs[r].Z != e.Z) ++r;
    if (e.Given <= given || (r == zs && zs == MostZs)) {
      std::sort(drawWaiting_.begin(), drawWaiting_.end(), DrawsBefore);
      return;
    }
    given = e.Given;
    if (r == zs) runs[zs++] = {e.Z, 0};
    ++runs[r].Count;
  }
  std::sort(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(zs),
            [](const TRun& a, const TRun& b) { return a.Z < b.Z; });
  size_t start = 0;
  for (size_t r = 0; r < zs; ++r) start += std::exchange(runs[r].Count, start);  // each run's first place
  drawMerged_.resize(drawWaiting_.size());
  for (auto e = drawWaiting_.rbegin(); e != drawWaiting_.rend(); ++e) {
    size_t r = 0;
    while (runs[r].Z != e->Z) ++r;
    drawMerged_[runs[r].Count++] = *e;
  }
  drawWaiting_.swap(drawMerged_);
}

void TSpriteEngine::SortDrawOrder() {
  if (drawWaiting_.empty() && drawGaps_ == 0) return;
  // Those that left while they waited are dropped before the ordering.
  std::erase_if(drawWaiting_, [](const TDrawEntry& e) { return !e.Sprite; });
  OrderWaiting();
  drawMerged_.clear();
  auto keep = [&](const TDrawEntry& e) {
    if (e.Sprite) drawMerged_.push_back(e);
  };
  auto a = drawList_.begin(), b = drawWaiting_.begin();
  while (a != drawList_.end() && b != drawWaiting_.end()) keep(DrawsBefore(*b, *a) ? *b++ : *a++);
  for (; a != drawList_.end(); ++a) keep(*a);
  for (; b != drawWaiting_.end(); ++b) keep(*b);
  drawList_.swap(drawMerged_);
  drawWaiting_.clear();
  drawGaps_ = 0;
  zGivenSorted_ = zGivenCount_;
}

int32_t TSpriteEngine::IndexOf(const TSprite* s) const {
  auto it = std::find(items_.begin(), items_.end(), s);
  return it == items_.end() ? -1 : static_cast<int32_t>(it - items_.begin());
}

size_t TSpriteEngine::Locate(const TSprite* s, size_t i) const {
  if (i < items_.size() && items_[i] == s) return i;
  return static_cast<size_t>(IndexOf(s));
}

namespace {
constexpr size_t MoveAhead = 4;
// Its first four lines: asking for eight, as far as a fighter's motion record, made the pass slower.
constexpr int32_t MovePrefetchLines = 4;
}  // namespace

void TSpriteEngine::Move(int32_t moveCount) {
  size_t n = items_.size();
  if (BroadPhase) bounds_.Build(items_, families_);
  for (size_t i = 0; i < n && i < items_.size(); ++i) {
    // The sprites lie all over the heap and an advance reads most of one
    // (its motion record sits past the first lines): ask for the next ones early.
    if (i + MoveAhead < items_.size()) {
      const char* next = reinterpret_cast<const char*>(items_[i + MoveAhead]);
      for (int32_t line = 0; line < MovePrefetchLines; ++line) __builtin_prefetch(next + 64 * line);
    }
    TSprite* s = items_[i];
    if (!s->Moved) continue;
    movingAt_ = i;
    listedAtAdvance_ = items_.size();
    s->Advance(moveCount);
  }
  movingAt_ = SIZE_MAX;
  bounds_.Invalidate();
}

void TSpriteEngine::Dead() {
  if (markedDead_.empty()) return;
  // Sprites marked while these are freed wait for the next sweep.
  sweeping_.swap(markedDead_);
  markedDead_.clear();
  // Since they were marked the list has only grown at its end, unless a sprite
  // was freed meanwhile: then the ones behind it are searched for.
  for (TMarkedDead& d : sweeping_) d.At = Locate(d.Sprite, d.At);
  std::sort(sweeping_.begin(), sweeping_.end(), [](const TMarkedDead& a, const TMarkedDead& b) { return a.At < b.At; });
  // All of them leave the list at once, before any is freed: what a freed
  // sprite looks at on its way out is the list of those that stay.
  // Those before the first to go stay where they are; each run between two
  // that go moves down at once.
  const size_t n = items_.size();
  size_t kept = std::min(sweeping_.front().At, n);
  for (size_t k = 0; k < sweeping_.size() && sweeping_[k].At < n; ++k) {
    const size_t from = sweeping_[k].At + 1;
    const size_t to = k + 1 < sweeping_.size() ? std::min(sweeping_[k + 1].At, n) : n;
    std::copy(items_.begin() + static_cast<std::ptrdiff_t>(from), items_.begin() + static_cast<std::ptrdiff_t>(to),
              items_.begin() + static_cast<std::ptrdiff_t>(kept));
    std::copy(families_.begin() + static_cast<std::ptrdiff_t>(from), families_.begin() + static_cast<std::ptrdiff_t>(to),
              families_.begin() + static_cast<std::ptrdiff_t>(kept));
    kept += to - from;
  }
  items_.resize(kept);
  families_.resize(kept);
  bounds_.Invalidate();
  for (const TMarkedDead& d : sweeping_) {
    unlisted_ = d.Sprite;
    delete d.Sprite;
  }
  unlisted_ = nullptr;
  sweeping_.clear();
}

void TSpriteEngine::Draw() {
  if (!Surface) return;
  TRect screen = Surface->ClipRect();
  // Also removes the blanked entries, so the copy below holds no null pointers.
  SortDrawOrder();
  // A sprite may be created or given a new Z while drawing; walk a copy.
  drawScratch_.clear();
  for (const TDrawEntry& e : drawList_) drawScratch_.push_back(e.Sprite);
  for (TSprite* s : drawScratch_)
    if (s->Visible && s->OnScreen(screen)) s->Render();
}

void TSpriteEngine::Clear() {
  while (!items_.empty()) delete items_.back();
  markedDead_.clear();
}

}  // namespace sc
