#pragma once
// The sprite engine: a flat list in creation order, a move pass, a Z-ordered
// draw pass, dead mark and sweep, and rectangle collision scans.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/Graphics.h"
#include "platform/Numbers.h"
#include "platform/SpriteBounds.h"

namespace sc {

class TSpriteEngine;
class TPictureCollectionItem;

class TSprite {
public:
  explicit TSprite(TSpriteEngine* engine);  // joins the engine's list at its end
  virtual ~TSprite();
  TSprite(const TSprite&) = delete;
  TSprite& operator=(const TSprite&) = delete;

  // The game's sprite classes override these.
  virtual void HandleCollision(TSprite* other, bool& done);
  virtual void Render();
  virtual void Advance(int32_t moveCount);
  // World rectangle.
  TRect BoundsOf() const { return Bounds(static_cast<int32_t>(Trunc(X)), static_cast<int32_t>(Trunc(Y)), Width, Height); }
  virtual bool HitTest(TSprite* other);
  // Whether the sprite meets the given screen rectangle; the draw pass skips it otherwise.
  virtual bool OnScreen(const TRect& screen) const;

  TSpriteEngine* Engine() const { return engine_; }
  double X = 0, Y = 0;
  int32_t Width = 0, Height = 0;
  bool Visible = true;
  bool Collisioned = true;  // takes part in collision scans
  bool Moved = true;        // advanced by the move pass
  // The families whose sprites HandleCollision answers; Collision passes it no others.
  uint32_t CollisionFamilies = AllFamilies;
  // Set by the game's sprite classes, so the scans over the whole list tell them apart without RTTI.
  uint8_t Family() const { return family_; }
  void SetFamily(uint8_t family);

  int32_t Z() const { return z_; }
  void SetZ(int32_t z);  // re-sorts: among equal Z the sprite given its Z last lies beneath

  void Dead();  // marks for the end-of-frame sweep
  bool Deaded() const { return dead_; }

  // Passes every other colliding sprite whose rectangle strictly overlaps this one's,
  // in list order, to HandleCollision; stops when done is set or this sprite is marked dead.
  int32_t Collision();

  // Screen position: world position plus the engine's scroll offset.
  int32_t ScreenX() const;
  int32_t ScreenY() const;

private:
  friend class TSpriteEngine;
  TSpriteEngine* engine_;
  int32_t z_ = 0;
  uint64_t zGiven_ = 0;       // when the sprite was given its Z, for the draw order among equals
  size_t drawWaitingAt_ = 0;  // where it waits for the draw order's next sort
  bool dead_ = false;
  uint8_t family_ = 0;
};

class TImageSprite : public TSprite {
public:
  explicit TImageSprite(TSpriteEngine* engine) : TSprite(engine) {}

  void Render() override;
  void Advance(int32_t moveCount) override { DoAnimate(moveCount); }

  TPictureCollectionItem* Image() const { return image_; }
  void SetImage(TPictureCollectionItem* image);  // takes the pattern size as the sprite's size
  // The picture with its size and pattern count, standing still on its first pattern.
  void StartStill(TPictureCollectionItem& image);

  int32_t AnimCount = 0;
  bool AnimLooped = false;
  double AnimPos = 0;
  double AnimSpeed = 0;  // frames per millisecond

  // In line: most sprites stand still, and every one is asked every frame.
  void DoAnimate(int32_t moveCount) {
    if (AnimSpeed != 0 && AnimCount > 0) Animate(moveCount);
  }

private:
  void Animate(int32_t moveCount);
  TPictureCollectionItem* image_ = nullptr;
};

// A grid of pattern cells, optionally repeated endlessly in both directions.
class TBackgroundSprite : public TSprite {
public:
  explicit TBackgroundSprite(TSpriteEngine* engine) : TSprite(engine) {}

  void Render() override;
  bool OnScreen(const TRect& screen) const override;
  // Whether drawing it leaves no pixel of the surface as it was: shown, tiled,
  // opaque, and a picture in every cell.
  bool CoversSurface() const;

  TPictureCollectionItem* Image = nullptr;
  bool Tile = false;
  void SetMapSize(int32_t w, int32_t h);
  int32_t MapWidth() const { return mapW_; }
  int32_t MapHeight() const { return mapH_; }
  int32_t Cell(int32_t x, int32_t y) const;
  void SetCell(int32_t x, int32_t y, int32_t value);

private:
  int32_t mapW_ = 0, mapH_ = 0;
  std::vector<int32_t> cells_;
};

class TSpriteEngine {
public:
  TSpriteEngine() = default;
  ~TSpriteEngine();
  TSpriteEngine(const TSpriteEngine&) = delete;
  TSpriteEngine& operator=(const TSpriteEngine&) = delete;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  TSprite* operator[](int32_t i) const { return items_.at(i); }
  int32_t IndexOf(const TSprite* s) const;
  // The family of the sprite at index i, from the engine's own copy: a pass
  // over the whole list that looks for one family visits only its sprites.
  uint8_t FamilyAt(int32_t i) const { return families_.at(static_cast<size_t>(i)); }

  // Advances the sprites present when the pass began; sprites created meanwhile move next frame.
  void Move(int32_t moveCount);
  // Frees the sprites marked dead.
  void Dead();
  // Draws the visible sprites that meet the surface, in ascending Z.
  void Draw();
  void Clear();

  // Visits, in list order, every sprite of the given families whose rectangle
  // may meet r (edges included), so the caller still applies its own test;
  // stops when visit returns true. Sprites made during the scan are not
  // visited. During a move pass the rectangles come from the broad phase,
  // otherwise each is asked.
  template <class Visit>
  void ScanNear(const TRect& r, Visit&& visit, uint32_t families = AllFamilies);

  double X = 0, Y = 0;        // scroll offset added to every sprite's position when drawn
  TSurface* Surface = nullptr;  // what Render draws on
  // Scans during a move pass test the broad phase's table of rectangles
  // instead of asking every sprite; the hits and their order are the same.
  bool BroadPhase = true;

private:
  friend class TSprite;
  void Add(TSprite* s);
  void Remove(TSprite* s);
  // The draw order is sorted when drawn: sprites given a Z wait in a list of
  // their own, and sprites leaving the sorted list leave an empty entry.
  struct TDrawEntry {
    int32_t Z;
    uint64_t Given;
    TSprite* Sprite;  // null once the sprite left or took another Z
  };
  // An object, not a function, so the sorts and searches take the comparison in place.
  struct TDrawsBefore {
    bool operator()(const TDrawEntry& a, const TDrawEntry& b) const {
      return a.Z < b.Z || (a.Z == b.Z && a.Given > b.Given);
    }
  };
  static constexpr TDrawsBefore DrawsBefore{};
  void InsertDrawOrder(TSprite* s);
  void RemoveDrawOrder(TSprite* s);
  void RedoDrawOrder(TSprite* s, int32_t z);  // a new Z: as if taken out and put in again
  void SortDrawOrder();
  // Puts the waiting entries in draw order.
  void OrderWaiting();

  // Where the sprite at i stands, or wherever it is when it stands there no longer.
  size_t Locate(const TSprite* s, size_t i) const;

  std::vector<TSprite*> items_;     // creation order
  // Beside items_, in its order: what the passes over the whole list read of
  // each sprite, so they walk an array instead of every sprite on the heap.
  std::vector<uint8_t> families_;
  // The sprites marked dead since the last sweep, with where each stood then,
  // so the sweep finds them without looking at every sprite.
  struct TMarkedDead {
    TSprite* Sprite;
    size_t At;
  };
  std::vector<TMarkedDead> markedDead_;
  std::vector<TMarkedDead> sweeping_;
  size_t movingAt_ = SIZE_MAX;  // the sprite the move pass is advancing
  size_t listedAtAdvance_ = 0;  // the length of the list when its advance began
  std::vector<TDrawEntry> drawList_;     // ascending Z
  std::vector<TDrawEntry> drawWaiting_;  // given a Z since the last sort
  std::vector<TDrawEntry> drawMerged_;
  std::vector<TSprite*> drawScratch_;
  uint64_t zGivenCount_ = 0;
  uint64_t zGivenSorted_ = 0;  // sprites given their Z up to this one are in the sorted list
  size_t drawGaps_ = 0;  // empty entries in both lists
  const TSprite* unlisted_ = nullptr;  // the sprite the sweep is freeing, already off the list
  TBoundsTable bounds_;  // valid during a move pass only
  // The broad phase's answers, one list for each scan in progress (a hit may
  // start another); a deque, so a list stays where it is while others are added.
  std::deque<std::vector<int32_t>> nearLists_;
  size_t scansInProgress_ = 0;
};

template <class Visit>
void TSpriteEngine::ScanNear(const TRect& r, Visit&& visit, uint32_t families) {
  const size_t n = items_.size();
  size_t i = 0;
  if (bounds_.Valid()) {
    if (nearLists_.size() <= scansInProgress_) nearLists_.resize(scansInProgress_ + 1);
    std::vector<int32_t>& near = nearLists_[scansInProgress_];
    // Only a sprite's own advance moves it (others place only sprites they have just made).
    const size_t hits =
        bounds_.Near(r, families, static_cast<int32_t>(movingAt_), static_cast<int32_t>(listedAtAdvance_), near);
    ++scansInProgress_;
    struct TDone {
      size_t& depth;
      ~TDone() { --depth; }
    } done{scansInProgress_};
    // The sprites the table knows come first in the list; the ones made since, after them.
    i = static_cast<size_t>(bounds_.Count());
    TSprite* last = nullptr;
    for (size_t h = 0; h < hits; ++h) {
      const int32_t k = near[h];
      if (!bounds_.Valid()) {
        // A sprite left the list during the scan: walk the list on from the last one met.
        i = static_cast<size_t>((last ? IndexOf(last) : -1) + 1);
        break;
      }
      last = items_[static_cast<size_t>(k)];
      if (visit(last)) return;
    }
  }
  for (; i < n && i < items_.size(); ++i)
    if (InFamilies(families, families_[i]) && visit(items_[i])) return;
}

}  // namespace sc
