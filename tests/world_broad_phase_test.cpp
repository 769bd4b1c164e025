// The scans' broad phase: the same hits in the same order as walking the whole list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "mission/MissionFiles.h"
#include "platform/Keys.h"
#include "platform/Numbers.h"
#include "stress/StressMission.h"
#include "support/World.h"
#include "world/WorldHash.h"
#include "world/CombatUnit.h"
#include "world/DDUtls.h"

using namespace sc;

namespace {

// A sprite that does what it is told in its advance and records whom its scan met.
class TProbeSprite : public TSprite {
public:
  explicit TProbeSprite(TSpriteEngine* e) : TSprite(e) { Width = Height = 10; }
  void Advance(int32_t) override {
    if (OnAdvance) OnAdvance(*this);
  }
  void HandleCollision(TSprite* other, bool& done) override {
    Met.push_back(other);
    done = StopAfter > 0 && static_cast<int32_t>(Met.size()) == StopAfter;
    if (OnMeet) OnMeet(*other);
  }
  std::function<void(TProbeSprite&)> OnAdvance;
  std::function<void(TSprite&)> OnMeet;
  std::vector<TSprite*> Met;
  int32_t StopAfter = 0;
};

TProbeSprite* At(TSpriteEngine& engine, double x, double y = 0) {
  auto* s = new TProbeSprite(&engine);
  s->X = x;
  s->Y = y;
  return s;
}

TEST(BroadPhaseTest, ScansMeetWhatTheWholeListMeetsInListOrder) {
  for (bool broad : {false, true}) {
    TSpriteEngine engine;
    engine.BroadPhase = broad;
    auto* a = At(engine, 40000);  // leaps across the world into the scanner's path
    a->OnAdvance = [](TProbeSprite& s) { s.X = 1000; };
    auto* scanner = At(engine, 1003);
    auto* b = At(engine, 1005);  // stands there from the start
    auto* far = At(engine, 5000);
    auto* quiet = At(engine, 1001);  // out of the scans
    quiet->Collisioned = false;
    TProbeSprite* made = nullptr;  // made during the pass, before the scan
    auto* maker = At(engine, -3000);
    scanner->OnAdvance = [&](TProbeSprite& s) {
      made = At(engine, 1002);
      s.Collision();
    };
    maker->OnAdvance = [&](TProbeSprite&) {};
    engine.Move(16);
    EXPECT_EQ(scanner->Met, (std::vector<TSprite*>{a, b, made})) << (broad ? "broad phase" : "list");

    scanner->Met.clear();
    scanner->StopAfter = 1;
    scanner->OnAdvance = [](TProbeSprite& s) { s.Collision(); };
    engine.Move(16);
    EXPECT_EQ(scanner->Met, (std::vector<TSprite*>{a})) << "a scan stops where it is told to";
    (void)far;
  }
}

// A hit that starts another sprite's scan: both scans meet what the list walk meets.
TEST(BroadPhaseTest, AScanStartedByAHitMeetsWhatTheListMeets) {
  for (bool broad : {false, true}) {
    TSpriteEngine engine;
    engine.BroadPhase = broad;
    auto* scanner = At(engine, 1000);
    auto* hit = At(engine, 1004);  // scans in turn when met
    auto* beside = At(engine, 1009);
    scanner->OnAdvance = [](TProbeSprite& s) { s.Collision(); };
    scanner->OnMeet = [&](TSprite& other) {
      if (&other == hit) hit->Collision();
    };
    engine.Move(16);
    EXPECT_EQ(scanner->Met, (std::vector<TSprite*>{hit, beside})) << (broad ? "broad phase" : "list");
    EXPECT_EQ(hit->Met, (std::vector<TSprite*>{scanner, beside})) << (broad ? "broad phase" : "list");
  }
}

// The blasts' scan tests corners, not overlap: a rectangle that only shares an
// edge or a corner touches, and so may one given inside out; and so do two
// far out near the end of the coordinates.
TEST(BroadPhaseTest, ScansNearPassEverySpriteThatTouchesAtAnEdgeOrCorner) {
  for (bool broad : {false, true}) {
    TSpriteEngine engine;
    engine.BroadPhase = broad;
    auto* scanner = At(engine, 100, 100);
    auto* edge = At(engine, 90, 103);  // its right edge on the scanner's left
    auto* corner = At(engine, 110, 110);  // its top left corner on the scanner's bottom right
    auto* insideOut = At(engine, 130, 95);  // drawn back from x 130 to 105
    insideOut->Width = -25;
    auto* apart = At(engine, 111, 100);
    auto* farScanner = At(engine, 1 << 30, 1 << 30);
    auto* farEdge = At(engine, (1 << 30) + 10, 1 << 30);
    std::vector<TSprite*> touching;
    auto scan = [&](TProbeSprite& s) {
      engine.ScanNear(s.BoundsOf(), [&](TSprite* other) {
        if (other != &s && RectsTouch(s.BoundsOf(), other->BoundsOf())) touching.push_back(other);
        return false;
      });
    };
    scanner->OnAdvance = scan;
    farScanner->OnAdvance = scan;
    engine.Move(16);
    EXPECT_EQ(touching, (std::vector<TSprite*>{edge, corner, insideOut, farEdge})) << (broad ? "broad phase" : "list");
    (void)apart;
  }
}

// Crowds of sprites of several families moving on each advance, some leaping
// or made during the pass, some scanning random rectangles for random sets of
// families: each scan meets what a walk over the whole list meets at that
// moment, in the same order.
struct TCrowd {
  const char* Name;
  int32_t Sprites;
  double CentreX, CentreY, Spread;  // where they start, in pixels
  double Step;                      // the most a sprite moves in an advance, each way
  double LeapChance;                // that an advance puts the sprite anywhere in the spread instead
  int32_t MaxSize;                  // sizes from -MaxSize to MaxSize
};

class TCrowdSprite : public TSprite {
public:
  TCrowdSprite(TSpriteEngine* e, uint8_t family, std::mt19937& random, const TCrowd& crowd, std::string& failures)
      : TSprite(e), random_(random), crowd_(crowd), failures_(failures) {
    SetFamily(family);
    X = crowd.CentreX + Uniform(-crowd.Spread, crowd.Spread);
    Y = crowd.CentreY + Uniform(-crowd.Spread, crowd.Spread);
    Width = Size();
    Height = Size();
  }
  void Advance(int32_t) override {
    if (Uniform(0, 1) < crowd_.LeapChance) {
      X = crowd_.CentreX + Uniform(-crowd_.Spread, crowd_.Spread);
      Y = crowd_.CentreY + Uniform(-crowd_.Spread, crowd_.Spread);
    } else {
      X += Uniform(-crowd_.Step, crowd_.Step);
      Y += Uniform(-crowd_.Step, crowd_.Step);
    }
    if (Uniform(0, 1) < 0.05) {  // a round fired, placed by its maker before and after a scan
      auto* made = new TCrowdSprite(Engine(), static_cast<uint8_t>(random_() % 3), random_, crowd_, failures_);
      made->Moved = false;
      made->X = X;
      made->Y = Y;
    }
    if (Uniform(0, 1) < 0.3) Scan();
  }

private:
  double Uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(random_); }
  int32_t Size() { return static_cast<int32_t>(random_() % (2 * crowd_.MaxSize + 1)) - crowd_.MaxSize; }

  void Scan() {
    constexpr uint32_t FamilySets[] = {1u << 0, 1u << 1, 1u << 1 | 1u << 2, 1u << 2 | 1u << 40 % 32, AllFamilies};
    const uint32_t families = FamilySets[random_() % std::size(FamilySets)];
    const auto reach = static_cast<int32_t>(random_() % 3 == 0 ? 1500 : 60);
    // Kept inside 32 bits: the crowds at the ends of the range scan there too.
    const auto corner = [reach](double v) {
      return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(Trunc(v)) - reach, INT32_MIN,
                                                      int64_t{INT32_MAX} - 2 * reach));
    };
    const TRect zone = Bounds(corner(X), corner(Y), 2 * reach, 2 * reach);
    // Itself left out: the scan knows where it was before this advance.
    std::vector<TSprite*> scanned, walked;
    Engine()->ScanNear(zone, [&](TSprite* s) {
      if (s != this && RectsTouch(zone, s->BoundsOf())) scanned.push_back(s);
      return false;
    }, families);
    for (int32_t i = 0; i < Engine()->Count(); ++i) {
      TSprite* s = (*Engine())[i];
      if (s != this && InFamilies(families, s->Family()) && RectsTouch(zone, s->BoundsOf())) walked.push_back(s);
    }
    if (scanned != walked)
      failures_ += std::string(crowd_.Name) + ": a scan met " + std::to_string(scanned.size()) + ", the list " +
                   std::to_string(walked.size()) + "\n";
  }

  std::mt19937& random_;
  const TCrowd& crowd_;
  std::string& failures_;
};

TEST(BroadPhaseTest, CrowdsScanWhatTheWholeListHolds) {
  const TCrowd crowds[] = {
      {"crowded on one spot", 300, 5000, 5000, 150, 20, 0, 16},
      {"spread over the map", 600, 20000, 20000, 15000, 40, 0, 32},
      {"farther apart than the grid repeats", 400, 0, 0, 1e6, 40, 0, 32},
      {"some leap across the spread", 300, 0, 0, 4000, 10, 0.05, 16},
      {"sizes either way round and large", 300, 3000, -3000, 2000, 30, 0.01, 400},
      {"beyond the ends of the 16-bit units", 200, -140000, 140000, 20000, 500, 0.02, 64},
      {"about the ends of 32 bits", 200, 2147480000.0, -2147480000.0, 6000, 200, 0.02, 64},
  };
  for (const TCrowd& crowd : crowds) {
    std::mt19937 random(7);
    std::string failures;
    TSpriteEngine engine;
    // Families 0 to 2, and one above 32 that only a scan for all families answers.
    for (int32_t i = 0; i < crowd.Sprites; ++i)
      new TCrowdSprite(&engine, static_cast<uint8_t>(i % 7 == 0 ? 40 : i % 3), random, crowd, failures);
    for (int32_t pass = 0; pass < 4; ++pass) engine.Move(16);
    EXPECT_EQ(failures, "") << crowd.Name;
  }
}

// The stress mission flown twice from the same seed in a new game window,
// once each way; the player holds the guns and turns, so the player's rounds scan too.
class StressTraceTest : public sc::test::WorldFixture {
protected:
  ~StressTraceTest() override { SetFixedSeed(std::nullopt); }

  std::vector<uint64_t> Fly(bool broad, int32_t frames) {
    std::string mission = folder / "stress.mis";
    stress::WriteStressMission(folder.Path(), mission);
    auto record = NewMissionRecord();
    ReadMissionFile(*record, mission);
    SetFixedSeed(99);
    NewForm();
    form->SpriteEngine.BroadPhase = broad;
    StartFlight(mission, *record);
    form->PressKey(vk::Space);
    form->PressKey(vk::Left);
    std::vector<uint64_t> trace;
    for (int32_t f = 0; f < frames && form->Scene == SceneFlight; ++f) {
      form->DXTimerTimer(16);
      trace.push_back(WorldHash());
    }
    form->ReleaseKey(vk::Space);
    form->ReleaseKey(vk::Left);
    form->SwitchScene(SceneSingleList);
    return trace;
  }

  uint64_t WorldHash() { return sc::WorldHash(form->SpriteEngine, form->Flight.Score); }
};

TEST_F(StressTraceTest, BroadPhaseAndWholeListGiveTheSameFlightFrameByFrame) {
  std::vector<uint64_t> list = Fly(false, 900);
  std::vector<uint64_t> broad = Fly(true, 900);
  ASSERT_EQ(list.size(), broad.size());
  ASSERT_GT(list.size(), 300u) << "the flight ended too soon to show anything";
  for (size_t f = 0; f < list.size(); ++f) ASSERT_EQ(list[f], broad[f]) << "first differs at frame " << f + 1;
}

}  // namespace
