// The world on its own: no game window, no archives, only a context made here
// with a handful of plain pictures. What the world asks of the game is seen
// through this context.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "platform/DXImageList.h"
#include "platform/Numbers.h"
#include "platform/Sprites.h"
#include "world/Fighter.h"
#include "world/WorldContext.h"

namespace sc {
namespace {

class TWorldOnItsOwn : public TWorldContext {
public:
  TWorldOnItsOwn() {
    // Square pictures of one pattern, the size of what they stand for.
    for (auto [name, size] : {std::pair{"hayabusa", 64}, {"P40", 64}, {"50cal", 4}, {"cross", 8},
                              {"explosion_s", 16}, {"Explosion", 32}, {"Smoke", 8}})
      Add(name, size, 0);
    // Debris in four pieces.
    Add("P40_JIB", 64, 32);
    SetWorldContext(this);
  }
  ~TWorldOnItsOwn() override {
    World.Clear();
    SetWorldContext(nullptr);
  }

  TPictureCollectionItem& Picture(const std::string& name) override { return pictures_.Find(name); }
  void PlaySoundAt(const std::string& name, double, double) override { Sounds.push_back(name); }
  void CreditLoss(uint8_t victimSide, int32_t points) override { Score = CreditScore(Score, victimSide, points); }
  void SayHq(const std::string& text) override { Hq = text; }
  void AbortMission() override { Aborted = true; }
  void AccomplishMission() override {}
  int32_t UnitCount(int32_t) const override { return 0; }
  void CreateUnit(const TUnitEntry&) override {}
  void SpawnRefused(int32_t) override {}
  TPoint DeveloperNudge() override { return {0, 0}; }

  void Step(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
      World.Move(16);
      World.Dead();
    }
  }

  TSpriteEngine World;
  std::vector<std::string> Sounds;
  int32_t Score = 0;
  std::string Hq;
  bool Aborted = false;

private:
  void Add(const char* name, int32_t size, int32_t pattern) {
    TPictureCollectionItem& p = pictures_.Add();
    p.Name = name;
    p.SetPicture(size, size, std::vector<uint8_t>(static_cast<size_t>(size) * size, 1), TPalette{});
    p.SetPatternWidth(pattern);
    p.SetPatternHeight(pattern);
    p.Transparent = true;
  }
  TPictureCollection pictures_;
};

TEST(WorldAloneTest, ThePlayersGunsDownAnEnemyAndTheContextHearsOfIt) {
  RandSeed = 7;
  TWorldOnItsOwn game;
  game.Loadout.GunRounds = 300;
  auto* player = new TFighter(&game.World);
  game.PlayerFighter = player;
  game.InFlight = true;
  player->TypeCode = AircraftType(SelectableAircraft[0].Caption);
  player->Side = PlayerSide;
  // In sight of the screen, where rounds fly: without a camera the world stands at the origin.
  player->X = 100;
  player->Y = 200;
  player->PlayerHeading = 0;
  player->Throttle = 1.0f;
  auto* enemy = new TFighter(&game.World);
  enemy->TypeCode = 3;  // the P40
  enemy->Side = 1;
  enemy->X = 300;
  enemy->Y = 200;

  FighterCommand(player, TPlayerCommand::Guns, true);
  game.Step(1);
  ASSERT_EQ(enemy->HitPoints, 40);
  int32_t frames = 0;
  for (; frames < 600 && enemy->Visible; ++frames) game.Step(1);

  ASSERT_FALSE(enemy->Visible) << "still flying after " << frames << " frames";
  EXPECT_GT(frames, 1);
  // Every round's damage and the aircraft itself are credited: 40 hit points and the P40's worth.
  EXPECT_GE(game.Score, 40 + enemy->ScoreValue());
  EXPECT_NE(std::find(game.Sounds.begin(), game.Sounds.end(), "kan"), game.Sounds.end());
  EXPECT_NE(std::find(game.Sounds.begin(), game.Sounds.end(), "Explosion"), game.Sounds.end());
  EXPECT_FALSE(game.Aborted);
  // The wreck leaves the world after its counted frames, and the player flies on east.
  game.Step(10);
  for (int32_t i = 0; i < game.World.Count(); ++i) EXPECT_NE(game.World[i], enemy);
  EXPECT_GT(player->X, 100 + frames * 4);
  EXPECT_EQ(player->Y, 200);
}

TEST(WorldAloneTest, LossesOfEitherSideMoveTheScoreWithAFloorAtZero) {
  struct Case { int32_t score; uint8_t side; int32_t points; int32_t after; };
  for (Case c : {Case{100, 1, 40, 140}, {100, 2, 5, 105}, {100, PlayerSide, 40, 60}, {30, PlayerSide, 40, 0},
                 {0, PlayerSide, 1, 0}}) {
    EXPECT_EQ(CreditScore(c.score, c.side, c.points), c.after) << c.score << " side " << int(c.side);
  }
}

}  // namespace
}  // namespace sc
