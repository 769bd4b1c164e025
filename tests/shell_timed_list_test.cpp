// Timed appearance lists and the text sprites they release.
#include <gtest/gtest.h>

#include "shell/MainForm.h"
#include "shell/TimedList.h"
#include "world/TextSprites.h"

using namespace sc;

namespace {
// Checks how text and scene kinds become rows of the global TimedList, and how those rows turn
// into sprites of the form's fixed engine as SceneFrames advances. The list and its cursor are
// globals that outlive a form, so the cursor is rewound before each fixture test. The remaining
// tests render text sprites onto the form's surface and read pixels back, because a sprite learns
// its size and centred position only in Render.
struct TimedFixture : ::testing::Test {
  TMainForm form{false};
  TimedFixture() {
    form.DXDraw.DisplayBitCount = 16;
    form.DXDraw.Initialize();
    TimedCursor = 0;
  }
  std::vector<int32_t> Frames() const {
    std::vector<int32_t> f;
    for (const auto& e : TimedList) f.push_back(e.AppearFrame);
    return f;
  }
  // One frame of a scene: move, release, count.
  void Frame() {
    form.SpriteEngine_fixed.Move(16);
    form.SpriteEngine_fixed.Dead();
    // Release follows the move and the sweep, so a new sprite is first moved one frame later. The
    // counter goes up last, so the first call works on the value the test has set.
    ReleaseTimedEntry();
    ++form.SceneFrames;
  }
};
}  // namespace

// The feet of kana and kanji (ン of キャンペーン, 了 of 終了) stay above the
// underline with a blank row between, at both colour depths.
TEST(MenuItemUnderlineTest, RunsBelowTheGlyphsFeet) {
  for (int32_t bits : {8, 16}) {
    TMainForm form{false};
    form.DXDraw.DisplayBitCount = bits;
    TPalette palette{};
    // At 8 bits a colour has to come from the palette, so entry 1 supplies the yellow and the
    // zeroed entries the black.
    palette[1] = {255, 255, 0, 0};
    form.DXDraw.SetPalettes(palette);
    form.DXDraw.Initialize();
    TSurface& s = form.DXDraw.Surface();
    uint32_t yellow = s.ColourOf({255, 255, 0}), black = s.ColourOf({0, 0, 0});
    for (const char* caption : {"キャンペーン", "シングルミッション", "ゲーム終了", "タイトルへ戻る", "出撃"}) {
      SCOPED_TRACE(std::string(caption) + " at " + std::to_string(bits) + " bits");
      auto* item = new TMojiIconSprite(&form.SpriteEngine_fixed);
      item->Caption = caption;
      item->X = 100;
      item->Y = 100;
      s.Fill(black);
      item->Render();
      // TextHeight is filled in by Render, so it is read only afterwards.
      int32_t underline = 100 + item->TextHeight;
      for (int32_t x = 100; x <= 100 + item->TextWidth; ++x) ASSERT_EQ(s.Pixel(x, underline), yellow) << x;
      // Rows are scanned downwards, so the last hit is the lowest. The scan stops above the
      // underline, which would otherwise count as ink.
      int32_t lowestInk = -1;
      for (int32_t y = 90; y < underline; ++y)
        for (int32_t x = 90; x < 110 + item->TextWidth; ++x)
          if (s.Pixel(x, y) != black) lowestInk = y;
      ASSERT_GT(lowestInk, 100);
      // With the underline at row 120, ink may reach row 118 and row 119 must stay blank.
      EXPECT_LT(lowestInk, underline - 1) << "a glyph touches or crosses the underline";
      item->Dead();
      form.SpriteEngine_fixed.Dead();
    }
  }
}

TEST_F(TimedFixture, BriefingLinesFallDueEveryFiftyFrames) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "line " + std::to_string(i) + "\r\n";
  form.BriefingText = text;
  BuildTimedSequence(seqBriefing);
  ASSERT_EQ(TimedList.size(), 20u) << "a final break adds no empty line";
  // Line i falls due at frame 50 * (i + 1): the first at 50, the twentieth at 1000, which is also
  // the total.
  EXPECT_EQ(TimedList.front().AppearFrame, 50);
  EXPECT_EQ(TimedList.back().AppearFrame, 1000);
  EXPECT_EQ(TimedList[3].Y, 40 + 20 * 3);
  EXPECT_EQ(TimedList[3].Style, 3);
  EXPECT_EQ(TimedList[3].Text, "line 3");
  EXPECT_EQ(TimedTotal, 1000);
}

TEST_F(TimedFixture, LineBreaksOfEveryKindAndEmptyLines) {
  struct Case { std::string text; std::vector<std::string> lines; };
  // A break ends a line instead of separating two, so "a\n" is one line and a lone "\r\n" is one
  // empty line. CR LF counts once: "\n\r\n" is two breaks and leaves one empty line between a and
  // b.
  for (const Case& c : {Case{"", {}}, Case{"a", {"a"}}, Case{"a\n", {"a"}}, Case{"a\r\rb", {"a", "", "b"}},
                        Case{"a\n\r\nb", {"a", "", "b"}}, Case{"\r\n", {""}}, Case{"a\r\n\r\nb\n", {"a", "", "b"}}}) {
    form.BriefingText = c.text;
    BuildTimedSequence(seqBriefing);
    std::vector<std::string> got;
    for (const auto& e : TimedList) got.push_back(e.Text);
    EXPECT_EQ(got, c.lines) << ::testing::PrintToString(c.text);
  }
}

TEST_F(TimedFixture, FixedSequencesAndUnknownKinds) {
  form.MissionName = "第一次攻撃";
  struct Case { int32_t kind; std::string text; };
  for (const Case& c : {Case{seqMakerSplash, MakerName}, Case{seqMissionName, "第一次攻撃"},
                        Case{seqSuccess, "作戦成功！！"}, Case{seqFailure, "任務失敗"}}) {
    BuildTimedSequence(c.kind);
    ASSERT_EQ(TimedList.size(), 1u) << c.kind;
    EXPECT_EQ(TimedList[0].AppearFrame, 1);
    EXPECT_EQ(TimedList[0].X, 200);
    EXPECT_EQ(TimedList[0].Y, 100);
    EXPECT_EQ(TimedList[0].Style, -1);
    EXPECT_EQ(TimedList[0].Text, c.text);
  }
  // The loop above leaves one entry behind, so an empty list here shows that even an unknown kind
  // clears the old sequence.
  for (int32_t kind : {0, 1, 4, -1}) {
    BuildTimedSequence(kind);
    EXPECT_TRUE(TimedList.empty()) << kind;
  }
}

TEST_F(TimedFixture, OneEntryPerFrameOnceDue) {
  AddTimedEntry(1, [](TSpriteEngine* e) -> TSprite* { return new TMojiSprite(e); }, 200, 100, -1, "a");
  AddTimedEntry(0, [](TSpriteEngine* e) -> TSprite* { return new TMojiSprite(e); }, 200, 120, 3, "b");
  // A Count of 1 still creates its sprite; 2 is the first value that does not. The indexes rely on
  // the list being empty at the start.
  TimedList[1].Count = 1;
  AddTimedEntry(0, [](TSpriteEngine* e) -> TSprite* { return new TMojiSprite(e); }, 200, 140, 3, "skipped");
  TimedList[2].Count = 2;
  AddTimedEntry(0, [](TSpriteEngine* e) -> TSprite* { return new TMojiSprite(e); }, 200, 160, 3, "c");
  // The cursor takes one entry a frame in list order: nothing at 0, a at 1, b at 2, the skipped
  // one at 3, c at 4.
  form.SceneFrames = 0;
  Frame();
  EXPECT_EQ(form.SpriteEngine_fixed.Count(), 0) << "frame 0: the entry of frame 1 is not due";
  Frame();
  ASSERT_EQ(form.SpriteEngine_fixed.Count(), 1) << "released at frame 1";
  auto* a = dynamic_cast<TMojiSprite*>(form.SpriteEngine_fixed[0]);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Text, "a");
  EXPECT_EQ(a->Style, -1);
  EXPECT_EQ(a->X, 200);
  Frame();
  EXPECT_EQ(form.SpriteEngine_fixed.Count(), 2) << "coinciding entries come out on successive frames";
  Frame();
  EXPECT_EQ(form.SpriteEngine_fixed.Count(), 2) << "an entry counted above 1 creates nothing";
  Frame();
  EXPECT_EQ(form.SpriteEngine_fixed.Count(), 3);
  EXPECT_EQ(TimedCursor, 4);
  // A frame after the last entry must leave the cursor at the list's end.
  Frame();
  EXPECT_EQ(TimedCursor, 4);
}

TEST_F(TimedFixture, TextSpritesCentreThemselvesAndLeaveOffScreen) {
  auto* line = new TMojiSprite(&form.SpriteEngine_fixed);
  line->Text = "作戦成功！！";
  line->Style = -1;
  line->X = 0;
  line->Y = 100;
  line->Render();
  // The left edge is (640 - width) / 2, so it lies left of 320 for any text, and right of 200 for
  // text narrower than 240 pixels.
  EXPECT_GT(line->X, 200);
  EXPECT_LT(line->X, 320) << "centred on the 640-pixel surface";

  auto* low = new TMojiSprite(&form.SpriteEngine_fixed);
  low->Y = 40 + 20 * 23;  // the 24th briefing line
  low->X = 200;
  auto* wide = new TMojiSprite(&form.SpriteEngine_fixed);
  wide->Text = std::string(200, 'W');
  wide->Style = -1;
  wide->Y = 100;
  wide->Render();
  EXPECT_LT(wide->X + 50, 0);
  // Move judges the position that Render has just centred, so wide must be drawn first. The line
  // low is retired for its Y of 500 alone.
  form.SpriteEngine_fixed.Move(16);
  EXPECT_FALSE(line->Deaded());
  EXPECT_TRUE(low->Deaded());
  EXPECT_TRUE(wide->Deaded());
  // Age grows by the time passed to Move, not by one a call.
  EXPECT_EQ(line->Age, 16);
}

TEST_F(TimedFixture, MenuItemIsMeasuredWhenDrawnAndUnderlinedUnlessLocked) {
  TSurface& s = form.DXDraw.Surface();
  auto* item = new TMojiIconSprite(&form.SpriteEngine_fixed);
  item->Caption = "タイトルへ";
  item->X = 100;
  item->Y = 100;
  EXPECT_EQ(item->TextWidth, 0);
  s.Fill(0);
  item->Render();
  ASSERT_GT(item->TextWidth, 20);
  ASSERT_GT(item->TextHeight, 10);
  uint32_t yellow = s.ColourOf({255, 255, 0});
  int32_t underline = 100 + item->TextHeight;
  EXPECT_EQ(s.Pixel(100, underline), yellow);
  EXPECT_EQ(s.Pixel(100 + item->TextWidth, underline), yellow) << "one pixel past the width";
  EXPECT_NE(s.Pixel(101 + item->TextWidth, underline), yellow);

  // Cleared again, or the underline of the first drawing would still be found.
  s.Fill(0);
  item->ItemKind = ikLocked;
  item->Render();
  EXPECT_NE(s.Pixel(100 + item->TextWidth / 2, underline), yellow);
}
