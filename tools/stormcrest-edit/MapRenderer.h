#pragma once
// The mission drawn as the editor shows it, into a plain RGB picture: the
// terrain from the game's own tiles, the operation area's edge, every unit
// with its own picture at its heading, framed by side, the player's start,
// the routes with their action markers, triggers and spawners. Texts come
// back as labels for the window to write over the picture.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mission/MissionRecord.h"
#include "platform/DXImageList.h"

namespace sc::edit {

// World pixels to picture pixels: picture x = (world x - Left) * Scale.
struct TViewport {
  double Left = 0, Top = 0;
  double Scale = 0.02;  // picture pixels per world pixel; 1 is 1:1
  double ToX(double wx) const { return (wx - Left) * Scale; }
  double ToY(double wy) const { return (wy - Top) * Scale; }
  double WorldX(double px) const { return Left + px / Scale; }
  double WorldY(double py) const { return Top + py / Scale; }
};

struct TRgbImage {
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;  // 3 bytes a pixel, rows top to bottom
  void Resize(int32_t w, int32_t h);
  uint32_t At(int32_t x, int32_t y) const;  // 0xRRGGBB
};

struct TLabel {
  int32_t X, Y;  // the text's left end, on its baseline
  std::string Text;  // UTF-8
  uint32_t Colour;
};

// Side colours, also the frame of a unit.
inline constexpr uint32_t PlayerSideColour = 0x3090FF;
inline constexpr uint32_t EnemySideColour = 0xE02828;
inline constexpr uint32_t SelectionColour = 0xFFE000;
inline constexpr uint32_t TriggerColour = 0xE040E0;
inline constexpr uint32_t OutsideColour = 0x202020;
// A unit's picture is never drawn smaller than this on the screen.
inline constexpr double MinUnitPixels = 18;

// What is selected, to be drawn highlighted.
struct TSelection {
  int32_t Slot = -1;        // a unit slot, or -1
  bool PlayerStart = false;
  int32_t RoutePoint = -1;  // of the selected slot's route
};

// The pictures, from the game's image archive.
class TMapPictures {
 public:
  // Takes what it finds; a missing picture leaves a symbol in its place.
  void Load(const TPictureCollection& items);
  bool HasTerrain() const { return terrain_ != nullptr; }
  const TPictureCollectionItem* Find(const std::string& name) const;
  // The world size of a kind's picture (its body's pattern), 64 x 64 when unknown.
  void PictureSize(uint8_t kind, int32_t& w, int32_t& h) const;

 private:
  friend class TMapRenderer;
  const TPictureCollection* items_ = nullptr;
  const TPictureCollectionItem* terrain_ = nullptr;
  std::array<uint32_t, 256> terrainRgb_{};
  // Averaged copies of every terrain pattern, 375 px and smaller, for the far views.
  struct TLevel {
    int32_t Size;
    std::vector<std::vector<uint32_t>> Patterns;
  };
  std::vector<TLevel> levels_;
};

class TMapRenderer {
 public:
  explicit TMapRenderer(const TMapPictures& pictures) : pictures_(pictures) {}
  void Render(const TMissionRecord& record, const TSelection& selection, const TViewport& view, TRgbImage& out,
              std::vector<TLabel>& labels) const;
  // Off while the mission's map could not be read: its grid would be made up.
  void ShowTerrain(bool on) { terrainShown_ = on; }

  // The picture-space box a unit is drawn in (at least MinUnitPixels wide).
  struct TBox {
    double Left, Top, Right, Bottom;
    bool Contains(double x, double y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  };
  TBox UnitBox(const TUnitEntry& unit, const TViewport& view) const;
  TBox PlayerBox(const TMissionRecord& record, const TViewport& view) const;
  // Where route point i of a unit is drawn: its own position for a move, else
  // beside the point the unit is at when it acts.
  struct TRoutePlace {
    double X, Y;
    uint8_t Action;
  };
  std::vector<TRoutePlace> RoutePlaces(const TUnitEntry& unit, const TViewport& view) const;
  // The layer a kind is drawn in, as the world stacks its sprites: 0 the
  // ground, 1 the aircraft (fighters and the units whose type flies).
  static int32_t Layer(uint8_t kind);

 private:
  void DrawTerrain(const TMissionRecord& record, const TViewport& view, TRgbImage& out) const;
  void DrawPicture(const TPictureCollectionItem& item, int32_t pattern, const TBox& box, TRgbImage& out) const;
  const TMapPictures& pictures_;
  bool terrainShown_ = true;
};

// The Japanese name of a route action, for markers and the property panel.
const char* RouteActionName(uint8_t action);

}  // namespace sc::edit
