#pragma once
// What the menu scenes share: the click test of their items and the live
// background world behind them.
#include <cstdint>

namespace sc {

class TMojiIconSprite;

// The click test of one menu item at a point of the drawing surface: the
// item's measured box, right and bottom edges outside; then the item's
// request by kind, followed by the fade (an "EXIT" item ends the program at
// once instead).
void ClickMenuItem(TMojiIconSprite& item, int32_t x, int32_t y);

// Fills the world engine with a built-in mission of the variant (1 title,
// 2 the other menus), a demonstration hayabusa flying it and the camera on
// that aircraft. A map file that cannot be read leaves the menu over black
// and goes to the error log.
void CreateMenuBackground(int32_t variant);

}  // namespace sc
