/*
 * Draws a white triangle at the screen's edge by shortening the line from the aircraft to the aim
 * point until it meets an inner rectangle.
 */
#include "shell/AimPointer.h"

#include <algorithm>
#include <cmath>

#include "platform/Numbers.h"

namespace sc {

void DrawAimPointer(TCanvas& canvas, int32_t fromX, int32_t fromY, int32_t aimX, int32_t aimY) {
  constexpr int32_t ScreenW = 640, ScreenH = 480, Margin = 10, Length = 10, HalfBase = 5;
  if (aimX >= 0 && aimX < ScreenW && aimY >= 0 && aimY < ScreenH) return;
  long double dx = aimX - fromX, dy = aimY - fromY, d = std::hypot(dx, dy);
  // Without a length the line has no direction, and the divisions below would fail.
  if (d == 0) return;
  // How far along the line the inner rectangle reaches, taken the nearer of its two sides.
  long double t = 1;
  // From (320, 240) to (320, -200), dy is -440 and t is -230 / -440, about 0.52, so the tip lands
  // at y = 10.
  if (dx > 0) t = std::min(t, (ScreenW - 1 - Margin - fromX) / dx);
  if (dx < 0) t = std::min(t, (Margin - fromX) / dx);
  if (dy > 0) t = std::min(t, (ScreenH - 1 - Margin - fromY) / dy);
  if (dy < 0) t = std::min(t, (Margin - fromY) / dy);
  long double ux = dx / d, uy = dy / d;
  long double tipX = std::clamp<long double>(fromX + t * dx, Margin, ScreenW - 1 - Margin);
  long double tipY = std::clamp<long double>(fromY + t * dy, Margin, ScreenH - 1 - Margin);
  auto at = [](long double v) { return static_cast<int32_t>(Round(v)); };
  int32_t x0 = at(tipX), y0 = at(tipY);
  // For that upward line the base corners are (325, 20) and (315, 20).
  int32_t x1 = at(tipX - Length * ux - HalfBase * uy), y1 = at(tipY - Length * uy + HalfBase * ux);
  int32_t x2 = at(tipX - Length * ux + HalfBase * uy), y2 = at(tipY - Length * uy - HalfBase * ux);
  canvas.Pen.Color = TRGB{255, 255, 255};
  canvas.Pen.Width = 2;
  canvas.MoveTo(x0, y0);
  canvas.LineTo(x1, y1);
  canvas.LineTo(x2, y2);
  canvas.LineTo(x0, y0);
}

}  // namespace sc
