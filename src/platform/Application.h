#pragma once
// The one message loop: desktop events for the launcher and the game window,
// frame timers ticked between them, and the guard that logs every error.
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace sc {

class TWindow;
class TDXTimer;

class TApplication {
public:
  std::string Title;
  std::string HelpFile;
  // Receives every error that escapes an event handler or a frame tick.
  std::function<void(const std::exception&)> OnException;

  // Runs fn; an escaping error goes to OnException (or standard error) and the loop goes on.
  void Guard(const std::function<void()>& fn);

  void AddWindow(TWindow* w);
  void RemoveWindow(TWindow* w);
  void AddTimer(TDXTimer* t);
  void RemoveTimer(TDXTimer* t);

  // The program is active while its game window has the focus, or while a launcher dialog is shown.
  bool Active() const;

  // Handles pending events and due timers once; returns the milliseconds until the next timer is due.
  int32_t ProcessMessages();
  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

private:
  std::vector<TWindow*> windows_;
  std::vector<TDXTimer*> timers_;
  bool terminated_ = false;
};

TApplication& Application();

// A frame timer: ticks with the milliseconds since its previous tick.
class TDXTimer {
public:
  TDXTimer();
  ~TDXTimer();
  TDXTimer(const TDXTimer&) = delete;
  TDXTimer& operator=(const TDXTimer&) = delete;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  int32_t Interval = 0;         // ms between ticks; 0 = as often as allowed
  int32_t MinimumInterval = 0;  // ticks never come sooner than this after the previous one
  bool ActiveOnly = true;       // ticks only while the program is active

  std::function<void(int32_t lagCount)> OnTimer;
  std::function<void()> OnActivate, OnDeactivate;

  int32_t FrameRate() const { return frameRate_; }

  // Ticks when due at the given time (ms); returns ms until the next tick is due (or a large value).
  int32_t Poll(uint32_t nowMs, bool appActive);
  // Runs one tick with a given lag, as the loop would.
  void Tick(int32_t lagCount);

private:
  bool enabled_ = false;
  bool active_ = false;
  bool started_ = false;
  uint32_t last_ = 0;
  uint32_t rateStart_ = 0;
  int32_t rateFrames_ = 0, frameRate_ = 0;
};

}  // namespace sc
