// The sprite engine's order, draw, sweep and collision rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Sprites.h"

using namespace sc;

namespace {

// Records what the engine does to it in a shared journal.
class TProbe : public TSprite {
public:
  TProbe(TSpriteEngine* e, std::string name, std::vector<std::string>* log, int32_t x = 0, int32_t y = 0,
         int32_t w = 10, int32_t h = 10)
      : TSprite(e), Name(std::move(name)), log_(log) {
    X = x;
    Y = y;
    Width = w;
    Height = h;
  }
  ~TProbe() override { log_->push_back("free " + Name); }
  void Advance(int32_t moveCount) override {
    log_->push_back("move " + Name + " " + std::to_string(moveCount));
    if (OnAdvance) OnAdvance(this);
  }
  void Render() override { log_->push_back("draw " + Name); }
  void HandleCollision(TSprite* other, bool& done) override {
    log_->push_back("hit " + Name + ">" + static_cast<TProbe*>(other)->Name);
    if (other == StopAt) done = true;
    if (other == DieAt) Dead();
  }
  std::string Name;
  TSprite* StopAt = nullptr;
  TSprite* DieAt = nullptr;
  std::function<void(TProbe*)> OnAdvance;

private:
  std::vector<std::string>* log_;
};

struct EngineFixture : ::testing::Test {
  EngineFixture() : surface(640, 480, 8, nullptr) { engine.Surface = &surface; }
  TSurface surface;
  std::vector<std::string> log;  // outlives the engine, whose sprites write to it when freed
  TSpriteEngine engine;
  TProbe* Make(const std::string& name, int32_t x = 0, int32_t y = 0, int32_t w = 10, int32_t h = 10) {
    return new TProbe(&engine, name, &log, x, y, w, h);
  }
};

}  // namespace

TEST_F(EngineFixture, ListKeepsCreationOrderAndMovesInIt) {
  TProbe* a = Make("a");
  TProbe* b = Make("b");
  TProbe* c = Make("c");
  ASSERT_EQ(engine.Count(), 3);
  EXPECT_EQ(engine[0], a);
  EXPECT_EQ(engine[1], b);
  EXPECT_EQ(engine[2], c);
  EXPECT_EQ(engine.IndexOf(c), 2);
  b->Moved = false;
  engine.Move(16);
  EXPECT_EQ(log, (std::vector<std::string>{"move a 16", "move c 16"}));
}

TEST_F(EngineFixture, SpritesCreatedDuringTheMovePassFirstMoveNextFrame) {
  TProbe* a = Make("a");
  a->OnAdvance = [&](TProbe* self) {
    if (self->Name == "a" && engine.Count() == 2) Make("child");
  };
  Make("b");
  engine.Move(16);
  EXPECT_EQ(log, (std::vector<std::string>{"move a 16", "move b 16"}));
  EXPECT_EQ(engine.Count(), 3);
  log.clear();
  engine.Move(16);
  EXPECT_EQ(log, (std::vector<std::string>{"move a 16", "move b 16", "move child 16"}));
}

TEST_F(EngineFixture, DrawsInAscendingZAndLaterEqualsBeneath) {
  TProbe* a = Make("a");
  TProbe* b = Make("b");
  TProbe* c = Make("c");
  a->SetZ(10);
  b->SetZ(10);  // given Z after a: beneath a
  c->SetZ(5);
  engine.Draw();
  EXPECT_EQ(log, (std::vector<std::string>{"draw c", "draw b", "draw a"}));

  log.clear();
  a->SetZ(10);  // given its Z again: now a lies beneath b
  engine.Draw();
  EXPECT_EQ(log, (std::vector<std::string>{"draw c", "draw a", "draw b"}));

  log.clear();
  Make("d")->SetZ(10);  // added later with equal Z: beneath both
  engine.Draw();
  EXPECT_EQ(log, (std::vector<std::string>{"draw c", "draw d", "draw a", "draw b"}));
}

// Thousands of sprites made, given new Zs and freed between draws, as in a
// long flight without drawing: the order drawn is the one kept step by step,
// among a few Zs (laid out by Z) and among many (sorted).
TEST_F(EngineFixture, DrawOrderHoldsThroughLongRunsWithoutDrawing) {
  for (const uint32_t zs : {5u, 40u}) {
    std::vector<TProbe*> model;  // ascending Z, the one given its Z last first among equals
    auto give = [&](TProbe* p, int32_t z) {
      std::erase(model, p);
      p->SetZ(z);
      model.insert(std::lower_bound(model.begin(), model.end(), z, [](TProbe* q, int32_t v) { return q->Z() < v; }), p);
    };
    std::vector<TProbe*> alive;
    uint32_t seed = 7;
    auto next = [&](uint32_t n) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 8) % n;
    };
    for (int32_t step = 0; step < 6000; ++step) {
      TProbe* p = Make("s" + std::to_string(step));
      model.insert(std::lower_bound(model.begin(), model.end(), 0, [](TProbe* q, int32_t v) { return q->Z() < v; }), p);
      alive.push_back(p);
      if (next(2) == 0) give(p, static_cast<int32_t>(next(zs)));
      if (next(3) == 0) give(alive[next(static_cast<uint32_t>(alive.size()))], static_cast<int32_t>(next(zs)));
      if (alive.size() > 300 || next(4) == 0) {
        size_t k = next(static_cast<uint32_t>(alive.size()));
        std::erase(model, alive[k]);
        delete alive[k];
        alive.erase(alive.begin() + static_cast<std::ptrdiff_t>(k));
      }
      if (step % 2500 == 2499 || step == 5999) {
        log.clear();
        engine.Draw();
        std::vector<std::string> expected;
        for (TProbe* q : model) expected.push_back("draw " + q->Name);
        ASSERT_EQ(log, expected) << "after step " << step << " among " << zs << " Zs";
      }
    }
    for (TProbe* q : alive) delete q;
  }
}

TEST_F(EngineFixture, InvisibleAndOffScreenSpritesAreNotDrawn) {
  Make("hidden")->Visible = false;
  Make("left", -10, 0);        // right edge at 0: outside
  Make("edge", -9, 0);         // one column on screen
  Make("below", 0, 480);       // top at the bottom edge: outside
  Make("scrolled", 700, 100);  // brought on screen by the scroll offset
  // Placed by a mission file at the end of the 32-bit range: its far edges stop there.
  Make("far right", INT32_MAX - 1, 0, 83, 10);
  Make("far down", 0, INT32_MAX - 5, 10, 83);
  EXPECT_EQ(Bounds(INT32_MAX - 1, INT32_MIN, 83, -10), (TRect{INT32_MAX - 1, INT32_MIN, INT32_MAX, INT32_MIN}));
  engine.X = -100;
  engine.Draw();
  EXPECT_EQ(log, (std::vector<std::string>{"draw scrolled"}));
  log.clear();
  engine.X = 0;
  engine.Draw();
  EXPECT_EQ(log, (std::vector<std::string>{"draw edge"}));
}

TEST_F(EngineFixture, DeadSpritesStayUntilTheSweep) {
  TProbe* a = Make("a");
  TProbe* b = Make("b");
  a->OnAdvance = [&](TProbe*) { b->Dead(); };
  engine.Move(16);
  EXPECT_EQ(log, (std::vector<std::string>{"move a 16", "move b 16"})) << "marked sprites are still moved";
  EXPECT_EQ(engine.Count(), 2);
  EXPECT_TRUE(b->Deaded());
  log.clear();
  engine.Dead();
  EXPECT_EQ(log, (std::vector<std::string>{"free b"}));
  ASSERT_EQ(engine.Count(), 1);
  EXPECT_EQ(engine[0], a);
}

// The sweep frees in list order; a freed sprite that frees another on its way
// out (one not marked) leaves the list whole for the rest of the sweep.
TEST_F(EngineFixture, TheSweepFreesInListOrderEvenWhenAFreedSpriteFreesAnother) {
  struct TTaker : TProbe {
    using TProbe::TProbe;
    ~TTaker() override { delete Takes; }
    TProbe* Takes = nullptr;
  };
  std::vector<TProbe*> s;
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) s.push_back(Make(name));
  auto* taker = new TTaker(&engine, "taker", &log);
  taker->Takes = s[0];  // earlier in the list, not marked
  for (TProbe* p : {s[1], s[3], s[5]}) p->Dead();
  taker->Dead();
  TProbe* last = Make("last");
  last->Dead();
  engine.Dead();
  EXPECT_EQ(log, (std::vector<std::string>{"free b", "free d", "free f", "free a", "free taker", "free last"}));
  ASSERT_EQ(engine.Count(), 2);
  EXPECT_EQ(engine[0], s[2]);
  EXPECT_EQ(engine[1], s[4]);
}

// Marked in any order, by themselves or by others, during a move pass or
// after it: the sweep frees them in list order, and a marked sprite freed
// before the sweep came is not met again.
TEST_F(EngineFixture, TheSweepFreesInListOrderWhateverTheOrderOfMarking) {
  std::vector<TProbe*> s;
  for (const char* name : {"a", "b", "c", "d", "e"}) s.push_back(Make(name));
  s[4]->OnAdvance = [&](TProbe* self) {
    s[1]->Dead();
    self->Dead();
    s[0]->Dead();
  };
  engine.Move(16);
  s[2]->Dead();
  delete s[2];
  log.clear();
  engine.Dead();
  EXPECT_EQ(log, (std::vector<std::string>{"free a", "free b", "free e"}));
  ASSERT_EQ(engine.Count(), 1);
  EXPECT_EQ(engine[0], s[3]);
  log.clear();
  engine.Dead();
  EXPECT_TRUE(log.empty()) << "a sweep frees each sprite once";
}

// The engine's copy of the families, which whole-list passes read, follows
// the sprites as they are made, tagged and freed.
TEST_F(EngineFixture, FamiliesFollowTheirSpritesThroughTheList) {
  struct TTagged : TProbe {
    TTagged(TSpriteEngine* e, std::vector<std::string>* log, uint8_t family) : TProbe(e, "tagged", log) {
      SetFamily(family);
    }
  };
  std::vector<TSprite*> s;
  for (uint8_t f : {1, 2, 3, 4, 5}) s.push_back(new TTagged(&engine, &log, f));
  s.push_back(Make("untagged"));
  s[0]->SetFamily(6);  // tagged again, not the last made
  s[1]->Dead();
  s[3]->Dead();
  engine.Dead();
  new TTagged(&engine, &log, 7);
  std::vector<uint8_t> families;
  for (int32_t i = 0; i < engine.Count(); ++i) {
    families.push_back(engine.FamilyAt(i));
    EXPECT_EQ(engine.FamilyAt(i), engine[i]->Family()) << "at " << i;
  }
  EXPECT_EQ(families, (std::vector<uint8_t>{6, 3, 5, 0, 7}));
}

// A scanner answering some families meets only their sprites, in list order,
// whether the scan runs in a move pass (one broad-phase table a family) or
// outside it (the whole list).
TEST_F(EngineFixture, CollisionMeetsTheFamiliesItAnswersInListOrder) {
  struct TTagged : TProbe {
    TTagged(TSpriteEngine* e, std::string name, std::vector<std::string>* log, uint8_t family)
        : TProbe(e, std::move(name), log, 105, 105) {
      SetFamily(family);
    }
  };
  TProbe* me = Make("me", 100, 100, 20, 20);
  me->CollisionFamilies = 1u << 1 | 1u << 3;
  const std::pair<const char*, uint8_t> others[] = {{"three", 3}, {"one", 1}, {"two", 2}, {"none", 0}, {"one'", 1}};
  for (const auto& [name, family] : others) new TTagged(&engine, name, &log, family);
  const std::vector<std::string> met{"hit me>three", "hit me>one", "hit me>one'"};
  for (bool inMovePass : {false, true}) {
    log.clear();
    if (inMovePass) {
      me->OnAdvance = [](TProbe* self) { self->Collision(); };
      engine.Move(16);
      std::erase_if(log, [](const std::string& line) { return line.rfind("move ", 0) == 0; });
    } else {
      me->Collision();
    }
    EXPECT_EQ(log, met) << (inMovePass ? "in a move pass" : "outside one");
  }
}

TEST_F(EngineFixture, CollisionScanInListOrderWithStrictOverlap) {
  TProbe* me = Make("me", 100, 100, 20, 20);
  Make("touchingEdge", 120, 100);  // left = my right: no overlap
  Make("over1", 110, 110);
  Make("noCollide", 105, 105)->Collisioned = false;
  Make("far", 300, 300);
  TProbe* over2 = Make("over2", 95, 95);
  Make("over3", 119, 119);
  EXPECT_EQ(me->Collision(), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"hit me>over1", "hit me>over2", "hit me>over3"}));

  log.clear();
  me->StopAt = over2;
  EXPECT_EQ(me->Collision(), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"hit me>over1", "hit me>over2"})) << "done ends the scan";

  log.clear();
  me->StopAt = nullptr;
  me->DieAt = over2;
  me->Collision();
  EXPECT_EQ(log, (std::vector<std::string>{"hit me>over1", "hit me>over2"})) << "a scanner marked dead stops";
}

TEST_F(EngineFixture, ClearFreesEverything) {
  Make("a");
  Make("b");
  engine.Clear();
  EXPECT_EQ(engine.Count(), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"free b", "free a"}));
}
