// The pointer at the screen's edge to an aim point beyond it.
#include <gtest/gtest.h>

#include <cmath>

#include "mission/MissionFiles.h"
#include "platform/TextCodec.h"
#include "shell/AimPointer.h"
#include "support/World.h"
#include "world/Fighter.h"

using namespace sc;

namespace {

// Looks for the white arrowhead that points to an aim point outside the screen. The first test
// calls DrawAimPointer on a cleared surface with chosen coordinates, and the second flies a real
// mission until the aim point lies past the right edge. Both find the arrowhead through WhiteIn,
// which counts exactly white pixels and gives the box around them.
class AimPointerTest : public sc::test::WorldFixture {
protected:
  struct TWhite {
    int32_t Count = 0;
    // The box starts inside out so that the first white pixel sets all four sides. With a Count of
    // 0 it stays that way, so check Count before using it.
    TRect Box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};  // around every white pixel, right and bottom inclusive
  };
  TWhite WhiteIn(const TRect& r) {
    TSurface& s = form->DXDraw.Surface();
    // White is first turned into the surface's own pixel value, as Pixel is compared with it
    // directly.
    uint32_t white = s.ColourOf({255, 255, 255});
    TWhite w;
    for (int32_t y = r.Top; y < r.Bottom; ++y)
      for (int32_t x = r.Left; x < r.Right; ++x)
        if (s.Pixel(x, y) == white) {
          ++w.Count;
          w.Box = {std::min(w.Box.Left, x), std::min(w.Box.Top, y), std::max(w.Box.Right, x), std::max(w.Box.Bottom, y)};
        }
    return w;
  }
};

}  // namespace

TEST_F(AimPointerTest, ArrowheadSitsInsideTheEdgeTowardThePointAndOnlyWhenItIsOffTheScreen) {
  struct Case {
    int32_t aimX, aimY;
    bool drawn;
    int32_t tipX, tipY;  // where the line from (320, 240) meets the rectangle 10 px inside the edges
  };
  // For (2000, 2000) the line runs 1680 right and 1760 down. It reaches y 469 after 229 rows, and
  // 229 * 1680 / 1760 is about 219, which gives x 539.
  const Case cases[] = {
      {900, 240, true, 629, 240},    {-500, 240, true, 10, 240},   {320, -300, true, 320, 10},
      {320, 900, true, 320, 469},    {2000, 2000, true, 539, 469}, {640, 240, true, 629, 240},
      {639, 479, false, 0, 0},       {0, 0, false, 0, 0},          {400, 300, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.aimX) + "," + std::to_string(c.aimY));
    form->DXDraw.Surface().Fill(0);
    DrawAimPointer(form->DXDraw.Canvas(), 320, 240, c.aimX, c.aimY);
    TWhite all = WhiteIn({0, 0, 640, 480});
    if (!c.drawn) {
      EXPECT_EQ(all.Count, 0);
      continue;
    }
    ASSERT_GT(all.Count, 0);
    // Small, and around its tip.
    EXPECT_LE(all.Box.Right - all.Box.Left, 14);
    EXPECT_LE(all.Box.Bottom - all.Box.Top, 14);
    // Clamping the tip to the box gives the box's nearest point, so this allows a gap of one pixel
    // on each axis.
    EXPECT_LE(std::abs(std::clamp(c.tipX, all.Box.Left, all.Box.Right) - c.tipX), 1);
    EXPECT_LE(std::abs(std::clamp(c.tipY, all.Box.Top, all.Box.Bottom) - c.tipY), 1);
    // Inside the screen, pointing outward: the tip is its part farthest toward the point.
    EXPECT_GE(all.Box.Left, 0);
    EXPECT_LT(all.Box.Right, 640);
    long double dx = c.aimX - 320, dy = c.aimY - 240, d = std::hypot(dx, dy);
    // Distance of the tip from the centre, measured along the direction to the aim point. For
    // (900, 240) it is 629 - 320 = 309.
    long double tipAlong = ((c.tipX - 320) * dx + (c.tipY - 240) * dy) / d;
    for (int32_t y = all.Box.Top; y <= all.Box.Bottom; ++y)
      for (int32_t x = all.Box.Left; x <= all.Box.Right; ++x)
        if (WhiteIn({x, y, x + 1, y + 1}).Count > 0) {
          EXPECT_LE(((x - 320) * dx + (y - 240) * dy) / d, tipAlong + 2);
        }
  }
}

TEST_F(AimPointerTest, FastFighterFlyingEastShowsThePointerAtTheRightEdge) {
  auto record = NewMissionRecord();
  WriteMissionTextBytes(record->MissionMode, "SINGLEM");
  record->PlayerStartX = record->PlayerStartY = 20000;
  record->Units[0].Kind = 33;
  record->Units[0].Side = 1;
  record->Units[0].GoalWin = 1;
  record->Units[0].X = record->Units[0].Y = 40000;
  WriteMissionFile(*record, folder / "east.mis");
  form->AircraftName = "二式単戦　鍾馗Ⅰ型　乙";
  StartFlight(folder / "east.mis", *record);
  for (int32_t i = 0; i < 60; ++i) form->DXTimerTimer(16);
  TFighter& p = *Game().PlayerFighter;
  // Without an aim point off the screen there would be no pointer to look for, so the test stops
  // here.
  ASSERT_GE(p.AimPointX, 640) << "the bomb falls beyond the right edge";
  int32_t centreY = p.ScreenY() + p.Height / 2;
  // A strip 30 pixels wide at the right edge and 24 high, centred on the middle of the aircraft.
  TWhite edge = WhiteIn({610, centreY - 12, 640, centreY + 12});
  EXPECT_GT(edge.Count, 0) << "the pointer is at the edge, level with the aircraft";
}
