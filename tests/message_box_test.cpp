// Message boxes: plain line breaks, and on a desktop (run under Xvfb by the
// test message_boxes_on_screen) Japanese buttons, the icon of the box's kind,
// the place over their window, and the game window's full screen left while
// a box is up.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/MessageDialog.h"
#include "platform/OS.h"
#include "platform/Sdl.h"
#include "platform/Window.h"

using namespace sc;

namespace {

TEST(MessageBoxTest, LineBreaksReachTheBoxPlain) {
  std::vector<std::string> seen;
  SetMessageBoxHook([&](const std::string& text, const std::string&, int32_t) {
    seen.push_back(text);
    return idOK;
  });
  MessageBox("一行目\r\n二行目\r三行目\n四行目", "Stormcrest");
  SetMessageBoxHook(nullptr);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "一行目\n二行目\n三行目\n四行目");
}

// What the box on the screen shows, read from FLTK's own windows.
struct TSeenBox {
  bool Found = false;
  int X = 0, Y = 0, W = 0, H = 0;
  std::vector<std::string> Buttons;
  std::string Icon, Text;
  bool GameFullScreen = true;
};

// Raises a box; once it is up, `look` reads it and a button is pressed.
int32_t RaiseAndPress(const std::string& text, int32_t flags, const std::string& press, TSeenBox& seen,
                      SDL_Window* game = nullptr) {
  struct TContext {
    TSeenBox* Seen;
    std::string Press;
    SDL_Window* Game;
  } context{&seen, press, game};
  Fl::add_timeout(0.5, [](void* data) {
    auto* c = static_cast<TContext*>(data);
    Fl_Window* box = Fl::modal();
    if (!box) return;
    TSeenBox& s = *c->Seen;
    s.Found = true;
    s.X = box->x();
    s.Y = box->y();
    s.W = box->w();
    s.H = box->h();
    if (c->Game) s.GameFullScreen = (SDL_GetWindowFlags(c->Game) & SDL_WINDOW_FULLSCREEN) != 0;
    Fl_Button* toPress = nullptr;
    for (int i = 0; i < box->children(); ++i) {
      Fl_Widget* w = box->child(i);
      std::string label = w->label() ? w->label() : "";
      if (auto* b = dynamic_cast<Fl_Button*>(w)) {
        s.Buttons.push_back(label);
        if (label == c->Press) toPress = b;
      } else if (w->x() < 40) {
        s.Icon = label;
      } else {
        s.Text = label;
      }
    }
    if (toPress) toPress->do_callback();
    else box->hide();
  }, &context);
  return MessageBox(text, "Stormcrest", flags);
}

bool OnADesktop() { return std::getenv("DISPLAY") != nullptr; }

TEST(MessageBoxOnScreenTest, JapaneseButtonsAndTheIconOfTheKindCentredOnTheLauncher) {
  if (!OnADesktop()) GTEST_SKIP() << "needs a desktop: run by message_boxes_on_screen under Xvfb";
  Fl_Double_Window launcher(526, 442, "launcher");
  launcher.position(100, 60);
  launcher.end();
  launcher.show();
  Fl::flush();
  struct TCase {
    int32_t Flags;
    std::vector<std::string> Buttons;
    std::string Icon, Press;
    int32_t Answer;
  };
  const TCase cases[] = {
      {mbOK | mbIconInformation, {"OK"}, "i", "OK", idOK},
      {mbOK | mbIconWarning, {"OK"}, "!", "OK", idOK},
      {mbOK | mbIconError, {"OK"}, "×", "OK", idOK},
      {mbYesNo | mbIconQuestion, {"はい", "いいえ"}, "?", "いいえ", idNo},
      {mbYesNo | mbIconQuestion, {"はい", "いいえ"}, "?", "はい", idYes},
      {mbOKCancel, {"OK", "キャンセル"}, "i", "キャンセル", idCancel},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Icon + " " + c.Press);
    TSeenBox seen;
    int32_t answer = RaiseAndPress("ゲームの起動には時間がかかることがあります。\nもう一行。", c.Flags, c.Press, seen);
    ASSERT_TRUE(seen.Found) << "no box came up";
    EXPECT_EQ(seen.Buttons, c.Buttons);
    EXPECT_EQ(seen.Icon, c.Icon);
    EXPECT_EQ(seen.Text.find('\r'), std::string::npos);
    EXPECT_EQ(answer, c.Answer);
    EXPECT_NEAR(seen.X + seen.W / 2, launcher.x() + launcher.w() / 2, 1) << "centred across the launcher";
    EXPECT_NEAR(seen.Y + seen.H / 2, launcher.y() + launcher.h() / 2, 1) << "centred down the launcher";
  }
  // A long line of Japanese is broken to fit, not drawn past the box.
  TSeenBox wide;
  RaiseAndPress(std::string(60, 'x') + "オリジナルミッションを/home/player/missions/a.misとして作成しました。作成したミッションファイルをプレイする場合は",
                mbOK, "OK", wide);
  EXPECT_LE(wide.W, 560);
  launcher.hide();
}

// A mission that fails in full screen: the box is seen in front, not behind a frozen game.
TEST(MessageBoxOnScreenTest, OverAFullScreenGameTheGameIsAWindowWhileTheBoxIsUp) {
  if (!OnADesktop()) GTEST_SKIP() << "needs a desktop: run by message_boxes_on_screen under Xvfb";
  if (!EnsureSdl(SDL_INIT_VIDEO) || std::strcmp(SDL_GetCurrentVideoDriver(), "x11") != 0)
    GTEST_SKIP() << "needs SDL's X11 driver";
  TWindow game;
  game.SetClientSize(640, 480);
  game.SetFullScreen(true);
  game.Show();
  ASSERT_NE(SDL_GetWindowFlags(game.Handle()) & SDL_WINDOW_FULLSCREEN, 0u);
  TSeenBox seen;
  int32_t answer = RaiseAndPress("ミッションファイルが読みこめません。", mbOK | mbIconError, "OK", seen, game.Handle());
  ASSERT_TRUE(seen.Found);
  EXPECT_EQ(answer, idOK);
  EXPECT_FALSE(seen.GameFullScreen) << "the game window left full screen while the box was up";
  int sx = 0, sy = 0, sw = 0, sh = 0;
  Fl::screen_xywh(sx, sy, sw, sh);
  EXPECT_NEAR(seen.X + seen.W / 2, sx + sw / 2, 1) << "centred on the screen the game filled";
  EXPECT_NE(SDL_GetWindowFlags(game.Handle()) & SDL_WINDOW_FULLSCREEN, 0u) << "and full screen again after";
  EXPECT_TRUE(game.FullScreen());
  game.Hide();
}

}  // namespace
