#pragma once
// The pointer to an aim point beyond the screen's edge, drawn with the flight's instruments.
#include <cstdint>

#include "platform/Canvas.h"

namespace sc {

// The aim point lies ahead of a fast aircraft beyond the screen's edge: there a
// small white arrowhead, its tip 10 px inside the edge on the line from
// (fromX, fromY), the aircraft's centre on the screen, points to where the bomb
// will fall. Nothing when the point itself is on the screen.
void DrawAimPointer(TCanvas& canvas, int32_t fromX, int32_t fromY, int32_t aimX, int32_t aimY);

}  // namespace sc
