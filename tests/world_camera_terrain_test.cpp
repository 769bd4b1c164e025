// The camera's look-ahead, glide, lock and hand-over; the endless terrain.
#include <gtest/gtest.h>

#include "mission/MissionRecord.h"
#include "support/World.h"
#include "world/CameraAndTerrain.h"
#include "world/Fighter.h"

using namespace sc;

namespace {

// Steps a small world frame by frame and checks where the camera puts the view and how the ground
// map repeats. Each camera test places a fighter that the frames don't move, makes it the target,
// then reads World().X and World().Y, the offsets added to a sprite's position to get its place on
// the 640 by 480 screen. The target has to be set before the camera is made, since a new camera
// centres on it at once. The terrain tests compare map cells and drawn frames instead.
class CameraTest : public sc::test::WorldFixture {
protected:
  // A player's aircraft standing still with a given flight direction.
  TFighter* Player(double x, double y, long double cosine, long double sine) {
    auto* f = new TFighter(&World());
    f->X = x;
    f->Y = y;
    f->Moved = false;
    f->BaseSpeed = 0.321057f;
    f->Throttle = 1.0f;
    f->Motion.DirCos = cosine;
    f->Motion.DirSin = sine;
    Game().PlayerFighter = f;
    Game().CameraTarget = f;
    Game().InFlight = true;
    Game().Camera = new TCameraPos(&World());
    return f;
  }
  // Where the aircraft's centre is drawn on the screen.
  double DrawnCentreX(TFighter* f) { return f->X + f->Width / 2 + World().X; }
  double DrawnCentreY(TFighter* f) { return f->Y + f->Height / 2 + World().Y; }
};

}  // namespace

TEST_F(CameraTest, NewCameraCentresItsTarget) {
  TFighter* f = Player(5000, -7000, 1, 0);
  EXPECT_DOUBLE_EQ(Game().Camera->X, -(5000 - 320 + f->Width / 2));
  EXPECT_DOUBLE_EQ(Game().Camera->Y, -(-7000 - 240 + f->Height / 2));
  EXPECT_EQ(Game().Camera->Z(), 100);
  EXPECT_FALSE(Game().Camera->Collisioned);
}

TEST_F(CameraTest, SettlesTwoHundredPixelsAheadAndLocks) {
  struct Case { long double cosine, sine; double x, y; };
  // The screen centre is (320, 240). Flying right draws the aircraft 200 px left of it, 320 - 200
  // = 120; flying down draws it 200 px higher, 240 - 200 = 40.
  for (Case c : {Case{1, 0, 120, 240}, Case{0, 1, 320, 40}}) {
    World().Clear();
    TFighter* f = Player(3000, 4000, c.cosine, c.sine);
    Step(200);
    EXPECT_EQ(Game().Camera->Motion.Travelled, MotionArrived);
    EXPECT_DOUBLE_EQ(DrawnCentreX(f), c.x);
    EXPECT_DOUBLE_EQ(DrawnCentreY(f), c.y);
    // Locked: the view follows the aircraft exactly.
    f->X += 37;
    Step();
    EXPECT_DOUBLE_EQ(DrawnCentreX(f), c.x);
    EXPECT_DOUBLE_EQ(DrawnCentreY(f), c.y);
  }
}

TEST_F(CameraTest, GlideStopsExactlyOnTheLookAheadPoint) {
  TFighter* f = Player(0, 0, 1, 0);
  // The camera starts at 320 - Width / 2 and has to end 200 lower, so its X falls all the way.
  double targetX = -(0 - 320 + f->Width / 2) - 200.0;
  double previous = Game().Camera->X;
  int32_t frames = 0;
  while (Game().Camera->Motion.Travelled != MotionArrived && frames < 500) {
    Step();
    ++frames;
    EXPECT_LE(Game().Camera->X, previous) << "the glide runs one way";
    EXPECT_GE(Game().Camera->X, targetX) << "and never overshoots";
    previous = Game().Camera->X;
  }
  EXPECT_EQ(Game().Camera->X, targetX);
  // 200 px at 0.371057 px/ms in 16-ms frames takes about 34 frames.
  EXPECT_GT(frames, 30);
  EXPECT_LT(frames, 40);
  f->Motion.DirCos = 0;
  f->Motion.DirSin = 1;
  f->Turning = true;
  Step();
  EXPECT_NE(Game().Camera->Motion.Travelled, MotionArrived) << "a turn makes it glide to the new look-ahead point";
}

TEST_F(CameraTest, DeveloperViewSnapsWithoutLookAhead) {
  TFighter* f = Player(800, 900, 1, 0);
  form->Flight.DebugView = true;
  Step();
  EXPECT_DOUBLE_EQ(DrawnCentreX(f), 320);
  EXPECT_DOUBLE_EQ(DrawnCentreY(f), 240);
}

TEST_F(CameraTest, LostTargetInFlightStopsTheCamera) {
  TFighter* f = Player(800, 900, 1, 0);
  Step(5);
  double x = World().X, y = World().Y;
  f->Visible = false;
  // Moving the aircraft after it is lost shows that the view has let go of it; a camera still
  // following would shift.
  f->X += 500;
  Step(3);
  EXPECT_EQ(Game().CameraTarget, nullptr);
  EXPECT_EQ(World().X, x);
  EXPECT_EQ(World().Y, y);
}

TEST_F(CameraTest, DemonstrationHandsOverToTheNextLiveFighterWrappingAround) {
  Game().InFlight = false;
  Game().DemoMode = true;
  auto* first = new TFighter(&World());
  first->X = 100;
  first->Moved = false;
  auto* dead = new TFighter(&World());
  dead->Moved = false;
  auto* lost = new TFighter(&World());
  lost->Moved = false;
  // The target is the last fighter created, so the search for the next one has to wrap round to
  // reach the first.
  Game().CameraTarget = lost;
  Game().Camera = new TCameraPos(&World());
  TCameraPos* old = Game().Camera;
  dead->Visible = false;
  lost->Visible = false;
  Step();
  EXPECT_EQ(Game().CameraTarget, first) << "past the end of the list, back to the start, skipping the invisible";
  EXPECT_NE(Game().Camera, old);
  // Only the address is compared here; the old camera has been removed and must not be read.
  EXPECT_EQ(World().IndexOf(old), -1) << "the old camera was swept";
  Step();
  EXPECT_DOUBLE_EQ(World().X, -(100 - 320 + first->Width / 2)) << "a demonstration aircraft is centred";

  first->Visible = false;
  double x = World().X;
  Step(2);
  EXPECT_EQ(Game().CameraTarget, nullptr) << "no live fighter left";
  EXPECT_EQ(World().X, x);
}

namespace {
class TerrainTest : public sc::test::WorldFixture {};
}  // namespace

TEST_F(TerrainTest, TheMapRepeatsEndlesslyInBothDirections) {
  auto record = NewMissionRecord();
  for (int32_t i = 0; i < TerrainSize * TerrainSize; ++i) record->Terrain[i] = static_cast<uint8_t>(i % 3);
  // Because 30 is a multiple of 3, i % 3 depends only on the second index. The odd value in cell 0
  // breaks that pattern, so the map can't match itself after a shift of less than a full period.
  record->Terrain[0] = 5;
  TScrollBackground* terrain = CreateTerrain(&World(), record->Terrain);
  EXPECT_EQ(Game().ScrollBackground, terrain);
  EXPECT_EQ(terrain->Z(), -50);
  EXPECT_EQ(terrain->Cell(0, 0), 5);
  EXPECT_EQ(terrain->Cell(2, 1), record->Terrain[2 * 30 + 1]);
  record->Terrain[1 * 30 + 2] = 250;  // beyond the tiles
  EXPECT_EQ(CreateTerrain(&World(), record->Terrain)->Cell(1, 2), 0) << "open sea";
  TSurface& s = form->DXDraw.Surface();
  auto frameAt = [&](double ex, double ey) {
    World().X = ex;
    World().Y = ey;
    // Clearing first keeps pixels of the previous frame from making two frames look alike.
    s.Fill(0);
    World().Draw();
    std::vector<uint32_t> px;
    for (int32_t y = 0; y < 480; y += 7)
      for (int32_t x = 0; x < 640; x += 7) px.push_back(s.Pixel(x, y));
    return px;
  };
  auto home = frameAt(-100, -100);
  EXPECT_NE(home, frameAt(-1600, -100)) << "the next cell differs";
  // A cell is 1500 px and the map 30 cells, so it repeats every 45000 px: -45100 and 44900 are
  // both -100 shifted by one period. The last pair lies 40 periods one way and 77 the other.
  for (auto [x, y] : std::vector<std::pair<double, double>>{{-45100, -100}, {44900, -100}, {-100, -45100},
                                                            {-100, 44900}, {45000.0 * 40 - 100, -45000.0 * 77 - 100}})
    EXPECT_EQ(frameAt(x, y), home) << x << "," << y;
}

TEST_F(TerrainTest, HiddenWhileTheMapIsShown) {
  auto record = NewMissionRecord();
  TScrollBackground* terrain = CreateTerrain(&World(), record->Terrain);
  form->Flight.MapView = true;
  Step();
  EXPECT_FALSE(terrain->Visible);
  form->Flight.MapView = false;
  Step();
  EXPECT_TRUE(terrain->Visible);
}
