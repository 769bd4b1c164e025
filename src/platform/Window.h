#pragma once
// The game's own window on the desktop (an SDL window), with its key, mouse
// and focus events in the game's terms.
#include <functional>
#include <string>

#include "platform/Keys.h"

struct SDL_Window;
union SDL_Event;

namespace sc {

class TWindow {
public:
  TWindow();
  ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  void SetCaption(const std::string& caption);
  const std::string& Caption() const { return caption_; }
  void Show();
  void Hide();
  bool Visible() const { return visible_; }
  bool Focused() const { return focused_; }
  // Closes the window as the user would: OnClose runs, then the window hides.
  void Close();

  // Size of the client area and whether it fills the desktop.
  void SetClientSize(int32_t w, int32_t h);
  void SetFullScreen(bool on);
  bool FullScreen() const { return fullScreen_; }

  std::function<void(int32_t key, TShiftState)> OnKeyDown, OnKeyUp;
  std::function<void(TMouseButton, TShiftState, int32_t x, int32_t y)> OnMouseDown;
  std::function<void(TShiftState, int32_t x, int32_t y)> OnMouseMove;
  std::function<void()> OnClose, OnActivate, OnDeactivate;

  // Keys held now.
  TKeyboard Keys;

  // Null when the game runs without a window.
  SDL_Window* Handle() const { return window_; }
  // The window on the desktop now (shown and not hidden since), or null:
  // message boxes are placed over it.
  static TWindow* OnScreen();
  uint32_t Id() const;
  void HandleEvent(const SDL_Event& e);

  // Simulated events for tests and the simulator; they go the same way as real ones.
  void KeyDown(int32_t key, TShiftState shift = 0);
  void KeyUp(int32_t key, TShiftState shift = 0);

private:
  void EnsureWindow();

  SDL_Window* window_ = nullptr;
  std::string caption_;
  int32_t clientW_ = 640, clientH_ = 480;
  bool visible_ = false, focused_ = false, fullScreen_ = false;
};

}  // namespace sc
