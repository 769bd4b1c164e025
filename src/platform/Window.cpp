/*
 * Wraps a single SDL window that is created hidden by the first call that needs it, and turns SDL
 * events into callbacks and held-key state. The handle may stay null, so SDL calls are made only
 * after a check, while the visible and focus flags work without a window. HandleEvent sends keys
 * through KeyDown and KeyUp, which update Keys before the callback runs. The focus flag gates
 * OnActivate and OnDeactivate, so a repeated show, hide or focus event does not run them again.
 */
#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>

#include "platform/Sdl.h"

namespace sc {

namespace {
TWindow* onScreen = nullptr;
}

TWindow::TWindow() = default;

TWindow::~TWindow() {
  if (onScreen == this) onScreen = nullptr;
  if (window_) SDL_DestroyWindow(window_);
}

TWindow* TWindow::OnScreen() { return onScreen; }

uint32_t TWindow::Id() const { return window_ ? SDL_GetWindowID(window_) : 0; }

void TWindow::EnsureWindow() {
  // If SDL video cannot start, window_ stays null and the callers go on without it; a later call
  // tries again.
  if (window_ || !EnsureSdl(SDL_INIT_VIDEO)) return;
  window_ = SDL_CreateWindow(caption_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, clientW_, clientH_,
                             SDL_WINDOW_HIDDEN);
  // The game draws its own pointer; the desktop's stays off the drawing surface
  // (SDL hides it over its own windows only, so the launcher and boxes keep theirs).
  if (window_) SDL_ShowCursor(SDL_DISABLE);
}

void TWindow::SetCaption(const std::string& caption) {
  // Kept even without a window, since EnsureWindow passes it on at creation.
  caption_ = caption;
  if (window_) SDL_SetWindowTitle(window_, caption_.c_str());
}

void TWindow::Show() {
  EnsureWindow();
  if (window_) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
    onScreen = this;
  }
  // Read before the flag is overwritten, so showing a window that already has the focus does not
  // activate it again.
  bool wasFocused = focused_;
  visible_ = true;
  focused_ = true;  // a shown window starts active; focus events correct it
  if (!wasFocused && OnActivate) OnActivate();
}

void TWindow::Hide() {
  if (window_) SDL_HideWindow(window_);
  if (onScreen == this) onScreen = nullptr;
  visible_ = false;
  if (focused_) {
    focused_ = false;
    // A key let go while another window has the focus sends no key-up here and would otherwise
    // stay held.
    Keys.ReleaseAll();
    if (OnDeactivate) OnDeactivate();
  }
}

void TWindow::Close() {
  // OnClose runs first, with the flags still as they were; Hide may then run OnDeactivate.
  if (OnClose) OnClose();
  Hide();
}

void TWindow::SetClientSize(int32_t w, int32_t h) {
  clientW_ = w;
  clientH_ = h;
  EnsureWindow();
  // In full screen the size is only remembered, and SetFullScreen(false) applies it later.
  if (window_ && !fullScreen_) {
    SDL_SetWindowSize(window_, w, h);
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  }
}

void TWindow::SetFullScreen(bool on) {
  fullScreen_ = on;
  EnsureWindow();
  if (!window_) return;
  SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!on) SetClientSize(clientW_, clientH_);
}


void TWindow::KeyDown(int32_t key, TShiftState shift) {
  Keys.Press(key);
  if (OnKeyDown) OnKeyDown(key, shift | Keys.Shift());
}

void TWindow::KeyUp(int32_t key, TShiftState shift) {
  Keys.Release(key);
  if (OnKeyUp) OnKeyUp(key, shift | Keys.Shift());
}

void TWindow::HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int32_t key = VirtualKeyOfSdl(e.key.keysym.sym, e.key.keysym.scancode);
      // A key without a virtual code is dropped before it can reach Keys.
      if (key == 0) return;
      TShiftState s = 0;
      if (e.key.keysym.mod & KMOD_SHIFT) s |= ssShift;
      if (e.key.keysym.mod & KMOD_ALT) s |= ssAlt;
      if (e.key.keysym.mod & KMOD_CTRL) s |= ssCtrl;
      if (e.type == SDL_KEYDOWN)
        KeyDown(key, s);  // repeats arrive as further key downs
      else
        KeyUp(key, s);
      break;
    }
    case SDL_MOUSEMOTION: {
      TShiftState s = 0;
      if (e.motion.state & SDL_BUTTON_LMASK) s |= ssLeft;
      if (e.motion.state & SDL_BUTTON_RMASK) s |= ssRight;
      if (OnMouseMove) OnMouseMove(s | Keys.Shift(), e.motion.x, e.motion.y);
      break;
    }
    case SDL_MOUSEBUTTONDOWN: {
      // Buttons other than right and middle, extra side buttons included, are reported as left.
      TMouseButton b = e.button.button == SDL_BUTTON_RIGHT    ? TMouseButton::Right
                       : e.button.button == SDL_BUTTON_MIDDLE ? TMouseButton::Middle
                                                              : TMouseButton::Left;
      if (OnMouseDown) OnMouseDown(b, Keys.Shift(), e.button.x, e.button.y);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (!focused_) {
            focused_ = true;
            if (OnActivate) OnActivate();
          }
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Hide clears the flag itself, so the focus loss SDL reports afterwards does not
          // deactivate twice.
          if (focused_) {
            focused_ = false;
            Keys.ReleaseAll();
            if (OnDeactivate) OnDeactivate();
          }
          break;
        case SDL_WINDOWEVENT_CLOSE:
          Close();
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace sc
