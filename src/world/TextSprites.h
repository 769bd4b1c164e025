#pragma once
// Text over everything: timed text lines and clickable menu items, drawn in
// the Mincho face on the overlay engine's surface.
#include <string>

#include "platform/Sprites.h"

namespace sc {

class TMojiSprite : public TSprite {
public:
  explicit TMojiSprite(TSpriteEngine* parent);
  void Render() override;
  void Advance(int32_t moveCount) override;

  int32_t Age = 0;
  std::string Text;
  int32_t Style = 0;
};

enum TMenuItemKind : int32_t { ikLocked = -1, ikMission = 0, ikAircraft = 1, ikCommand = 2 };

class TMojiIconSprite : public TSprite {
public:
  explicit TMojiIconSprite(TSpriteEngine* parent);
  void Render() override;
  void Advance(int32_t moveCount) override;

  int32_t Age = 0;
  int32_t TextWidth = 0;   // as measured at the last drawing
  int32_t TextHeight = 0;
  std::string Caption;
  std::string Command;     // mission file path or command word
  int32_t ItemKind = ikMission;
};

}  // namespace sc
