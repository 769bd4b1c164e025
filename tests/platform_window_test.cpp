// The game window on the desktop.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/Sdl.h"
#include "platform/Window.h"

using namespace sc;

namespace {

// The game draws its own pointer picture; the desktop's must not sit on top of it.
TEST(GameWindowTest, TheDesktopPointerIsHiddenOverTheDrawingSurface) {
  ASSERT_TRUE(EnsureSdl(SDL_INIT_VIDEO));
  SDL_ShowCursor(SDL_ENABLE);
  TWindow window;
  window.SetClientSize(640, 480);
  window.Show();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "in a window";
  window.SetFullScreen(true);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE) << "in full screen";
  window.SetFullScreen(false);
  window.Hide();
}

}  // namespace
