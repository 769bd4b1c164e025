/*
 * Runs the program's single loop, serving FLTK windows, SDL windows and frame timers on one
 * thread. Each pass of ProcessMessages pumps FLTK, hands pending SDL events to the window they
 * name, then polls each timer and returns the shortest wait. Window handlers and timer polls run
 * inside Guard, so a standard exception from one of them is reported and the loop goes on. Timers
 * enter and leave the loop's list through their constructor and destructor.
 */
#include "platform/Application.h"

#include <FL/Fl.H>
#include <SDL.h>

#include <algorithm>
#include <iostream>

#include "platform/OS.h"
#include "platform/Window.h"

namespace sc {

// Built on first use. A timer's constructor calls this, so the application exists before any timer
// is complete and outlives timers of static duration.
TApplication& Application() {
  static TApplication app;
  return app;
}

void TApplication::Guard(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    if (OnException)
      OnException(e);
    else
      std::cerr << e.what() << "\n";
  }
}

void TApplication::AddWindow(TWindow* w) { windows_.push_back(w); }
void TApplication::RemoveWindow(TWindow* w) { windows_.erase(std::remove(windows_.begin(), windows_.end(), w), windows_.end()); }
void TApplication::AddTimer(TDXTimer* t) { timers_.push_back(t); }
void TApplication::RemoveTimer(TDXTimer* t) { timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end()); }

bool TApplication::Active() const {
  for (TWindow* w : windows_)
    if (w->Visible() && w->Focused()) return true;
  return Fl::first_window() != nullptr;
}

int32_t TApplication::ProcessMessages() {
  if (Fl::first_window()) Fl::wait(0);
  SDL_Event e;
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) continue;  // each window closes itself
      uint32_t id = 0;
      switch (e.type) {
        case SDL_KEYDOWN: case SDL_KEYUP: id = e.key.windowID; break;
        case SDL_MOUSEMOTION: id = e.motion.windowID; break;
        case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: id = e.button.windowID; break;
        case SDL_WINDOWEVENT: id = e.window.windowID; break;
        default: break;
      }
      for (TWindow* w : windows_)
        if (w->Id() == id) Guard([&] { w->HandleEvent(e); });
      if (terminated_) return 0;
    }
  }
  int32_t wait = 50;
  bool active = Active();
  // Walked by index, since a tick may create a timer and so make the vector reallocate.
  for (size_t i = 0; i < timers_.size(); ++i) {
    TDXTimer* t = timers_[i];
    // If the poll throws, due stays 0 and Run makes its next pass without sleeping.
    int32_t due = 0;
    Guard([&] { due = t->Poll(GetTickCount(), active); });
    wait = std::min(wait, due);
    if (terminated_) return 0;
  }
  return wait;
}

void TApplication::Run() {
  while (!terminated_) {
    int32_t wait = ProcessMessages();
    if (terminated_) break;
    if (wait > 0) {
      // Wake for desktop events of the launcher as well as the timers.
      if (Fl::first_window())
        Fl::wait(std::min(wait, 2) / 1000.0);
      else
        SDL_Delay(static_cast<uint32_t>(std::min(wait, 2)));
    }
  }
}

// --- TDXTimer --------------------------------------------------------------

TDXTimer::TDXTimer() { Application().AddTimer(this); }
TDXTimer::~TDXTimer() { Application().RemoveTimer(this); }

void TDXTimer::SetEnabled(bool on) {
  // Only a change from off to on restarts the timing; enabling a running timer leaves its schedule
  // alone.
  if (on && !enabled_) started_ = false;
  enabled_ = on;
}

int32_t TDXTimer::Poll(uint32_t now, bool appActive) {
  bool active = !ActiveOnly || appActive;
  if (active != active_) {
    active_ = active;
    if (active) {
      // Activation changes are handled before the enabled check, so a disabled timer still gets
      // OnActivate and OnDeactivate.
      started_ = false;  // no catch-up for the time spent inactive
      if (OnActivate) OnActivate();
    } else if (OnDeactivate) {
      OnDeactivate();
    }
  }
  if (!enabled_ || !active_) return 50;
  if (!started_) {
    started_ = true;
    last_ = now;
    rateStart_ = now;
    rateFrames_ = 0;
  }
  int32_t gap = std::max(Interval, MinimumInterval);
  // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  int32_t elapsed = static_cast<int32_t>(now - last_);
  if (elapsed < gap) return gap - elapsed;
  // Set before the tick, so a handler that throws is not called again at once. With a gap of 16
  // and 20 ms elapsed, the handler receives 20 and the next tick is due 16 ms from now.
  last_ = now;
  if (++rateFrames_, now - rateStart_ >= 1000) {
    // 61 ticks in 1016 ms give 61000 / 1016, so 60.
    frameRate_ = static_cast<int32_t>(rateFrames_ * 1000 / std::max<uint32_t>(1, now - rateStart_));
    rateStart_ = now;
    rateFrames_ = 0;
  }
  Tick(elapsed);
  return gap;
}

void TDXTimer::Tick(int32_t lagCount) {
  if (OnTimer) OnTimer(lagCount);
}

}  // namespace sc
