#pragma once
// The sprite engine: a flat list in creation order, a move pass, a Z-ordered
// draw pass, dead mark and sweep, and rectangle collision scans.
#include <cstdint>
#include <vector>

#include "platform/Graphics.h"
#include "platform/SpriteGrid.h"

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
  virtual TRect BoundsOf() const;  // world rectangle
  virtual bool HitTest(TSprite* other);
  // Whether the sprite meets the given screen rectangle; the draw pass skips it otherwise.
  virtual bool OnScreen(const TRect& screen) const;

  TSpriteEngine* Engine() const { return engine_; }
  double X = 0, Y = 0;
  int32_t Width = 0, Height = 0;
  bool Visible = true;
  bool Collisioned = true;  // takes part in collision scans
  bool Moved = true;        // advanced by the move pass
  // Set by the game's sprite classes, so the scans over the whole list tell them apart without RTTI.
  uint8_t Family = 0;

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
  bool dead_ = false;
};

class TImageSprite : public TSprite {
public:
  explicit TImageSprite(TSpriteEngine* engine) : TSprite(engine) {}

  void Render() override;
  void Advance(int32_t moveCount) override;

  TPictureCollectionItem* Image() const { return image_; }
  void SetImage(TPictureCollectionItem* image);  // takes the pattern size as the sprite's size
  // The picture with its size and pattern count, standing still on its first pattern.
  void StartStill(TPictureCollectionItem& image);

  int32_t AnimCount = 0;
  bool AnimLooped = false;
  double AnimPos = 0;
  double AnimSpeed = 0;  // frames per millisecond
  bool PixelCheck = false;

  void DoAnimate(int32_t moveCount);

private:
  TPictureCollectionItem* image_ = nullptr;
};

// A grid of pattern cells, optionally repeated endlessly in both directions.
class TBackgroundSprite : public TSprite {
public:
  explicit TBackgroundSprite(TSpriteEngine* engine) : TSprite(engine) {}

  void Render() override;
  bool OnScreen(const TRect& screen) const override;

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

  // Advances the sprites present when the pass began; sprites created meanwhile move next frame.
  void Move(int32_t moveCount);
  // Frees the sprites marked dead.
  void Dead();
  // Draws the visible sprites that meet the surface, in ascending Z.
  void Draw();
  void Clear();

  double X = 0, Y = 0;        // scroll offset added to every sprite's position when drawn
  TSurface* Surface = nullptr;  // what Render draws on
  // Collision scans during a move pass look up their neighbours in a grid
  // instead of walking the whole list; the hits and their order are the same.
  bool BroadPhase = true;

private:
  friend class TSprite;
  void Add(TSprite* s);
  void Remove(TSprite* s);
  void InsertDrawOrder(TSprite* s);
  void RemoveDrawOrder(TSprite* s);

  std::vector<TSprite*> items_;     // creation order
  std::vector<TSprite*> drawList_;  // ascending Z
  std::vector<TSprite*> drawScratch_;
  bool haveDead_ = false;
  TSpriteGrid grid_;  // valid during a move pass only
};

}  // namespace sc
