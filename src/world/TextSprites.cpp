/*
 * Draws text sprites straight onto the engine's surface, with a clear brush so the background
 * shows between the letters. Message lines centre themselves and are removed once their position
 * leaves the screen; menu items stay where they are put and record their drawn size. Both count
 * their age in Advance and draw nothing without a surface.
 */
#include "world/TextSprites.h"

#include "platform/Canvas.h"
#include "platform/Numbers.h"

namespace sc {

namespace {
const char* const kMincho = "ＭＳ 明朝";

struct TTextStyle {
  int32_t Size;
  TRGB Colour;
};

TTextStyle StyleOf(int32_t style) {
  switch (style) {
    case 3: return {13, {255, 255, 0}};   // briefing lines
    case -1:                              // splash, mission name, banners
    default: return {20, {255, 255, 255}};
  }
}
}  // namespace

TMojiSprite::TMojiSprite(TSpriteEngine* parent) : TSprite(parent) {
  Style = 0;
  SetZ(500);
  Age = 0;
}

void TMojiSprite::Advance(int32_t moveCount) {
  // The 50 px margin applies to the top-left corner, not the text's real size: X = -50 stays, -51
  // goes.
  if (X > 640 || Y > 480 || X + 50 < 0 || Y + 50 < 0) Dead();
  Age += moveCount;
}

void TMojiSprite::Render() {
  if (!Engine() || !Engine()->Surface) return;
  TCanvas canvas(*Engine()->Surface);
  canvas.Brush.Style = TBrushStyle::Clear;
  TTextStyle style = StyleOf(Style);
  // The font must be set before TextWidth measures with it; a 200 px line then starts at X = 220.
  canvas.Font.Name = kMincho;
  canvas.Font.Size = style.Size;
  canvas.Font.Color = style.Colour;
  // Always centred on the surface, whatever X was; the next Advance tests the new X.
  X = 320 - canvas.TextWidth(Text) / 2;
  canvas.TextOut(static_cast<int32_t>(Round(X)), static_cast<int32_t>(Round(Y)), Text);
}

TMojiIconSprite::TMojiIconSprite(TSpriteEngine* parent) : TSprite(parent) {
  ItemKind = ikMission;
  SetZ(500);
  Age = 0;
}

void TMojiIconSprite::Advance(int32_t moveCount) { Age += moveCount; }

void TMojiIconSprite::Render() {
  if (!Engine() || !Engine()->Surface) return;
  TCanvas canvas(*Engine()->Surface);
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Font.Name = kMincho;
  canvas.Font.Size = 12;
  canvas.Font.Color = {255, 255, 0};
  int32_t x = static_cast<int32_t>(Round(X)), y = static_cast<int32_t>(Round(Y));
  canvas.TextOut(x, y, Caption);
  TextWidth = canvas.TextWidth(Caption);
  TextHeight = canvas.TextHeight(Caption);
  canvas.Pen.Color = {255, 255, 0};
  canvas.Pen.Width = 1;
  // The underline uses the size just measured, so it follows the caption; locked items go without
  // one.
  if (ItemKind != ikLocked) {
    canvas.MoveTo(x, y + TextHeight);
    canvas.LineTo(x + TextWidth + 1, y + TextHeight);
  }
}

}  // namespace sc
