/*
 * Merges bound keys and the first joystick into one set of states, refreshed by Update. Each call
 * compares what is held now with what was held at the previous call, so it needs the history kept
 * between calls. The joystick is opened on the first active update that wants it, unless an
 * override reading stands in for the device.
 */
#include "platform/DXInput.h"

#include <SDL.h>

#include <algorithm>

#include "platform/Keys.h"
#include "platform/Sdl.h"

namespace sc {

TDXInput::TDXInput(const TKeyboard* keyboard) : keyboard_(keyboard) {
  KeyBindings = {
      {isUp, {vk::Letter('K'), vk::Up, vk::Numpad(8)}},
      {isDown, {vk::Letter('J'), vk::Down, vk::Numpad(2)}},
      {isLeft, {vk::Letter('H'), vk::Left, vk::Numpad(4)}},
      {isRight, {vk::Letter('L'), vk::Right, vk::Numpad(6)}},
      {isButton1, {vk::Letter('Z'), vk::Space}},
      {isButton2, {vk::Letter('X'), vk::Return}},
      {isButton9, {vk::F(2)}},
  };
}

TDXInput::~TDXInput() {
  if (joystick_) SDL_JoystickClose(joystick_);
}

void TDXInput::SetJoystickOverride(const TJoystickReading* reading) {
  haveOverride_ = reading != nullptr;
  if (reading) override_ = *reading;
}

void TDXInput::OpenJoystick() {
  // Set before the attempt, so a failure is not retried at every update.
  joystickTried_ = true;
  if (!EnsureSdl(SDL_INIT_JOYSTICK)) return;
  if (SDL_NumJoysticks() > 0) joystick_ = SDL_JoystickOpen(0);
}

bool TDXInput::ReadJoystick(TDXInputStates& out) {
  TJoystickReading j;
  if (haveOverride_) {
    j = override_;
  } else {
    if (!joystickTried_) OpenJoystick();
    if (!joystick_ || !SDL_JoystickGetAttached(joystick_)) return false;
    SDL_JoystickUpdate();
    auto axis = [&](int i) {
      if (i >= SDL_JoystickNumAxes(joystick_)) return 0;
      // At the default range the raw -32768 gives -1000 and 32767 gives 999.
      return static_cast<int32_t>(static_cast<int64_t>(SDL_JoystickGetAxis(joystick_, i)) * AxisRange / 32768);
    };
    j.X = axis(0);
    j.Y = axis(1);
    j.Z = axis(2);
    int n = std::min(32, SDL_JoystickNumButtons(joystick_));
    for (int i = 0; i < n; ++i) j.Buttons[i] = SDL_JoystickGetButton(joystick_, i) != 0;
  }
  // With the defaults the threshold is 500, and the comparisons are strict: 500 is still centred,
  // 501 is not.
  int32_t dead = AxisRange * DeadZonePercent / 100;
  out[isLeft] = j.X < -dead;
  out[isRight] = j.X > dead;
  out[isUp] = j.Y < -dead;
  out[isDown] = j.Y > dead;
  for (int i = 0; i < 32; ++i) out[isButton1 + i] = j.Buttons[i];
  return true;
}

void TDXInput::Update(bool active) {
  // Each bound input on its own: a state enters when one of them is newly pressed,
  // and stays (unless the program removed it) while any of them is held.
  TDXInputStates held, pressed;
  bool keysNow[256] = {};
  if (active && keyboard_)
    for (const TKeyBinding& b : KeyBindings)
      for (int32_t k : b.Keys)
        if (k > 0 && k < 256 && keyboard_->Held(k)) {
          keysNow[k] = true;
          held[b.State] = true;
          if (!keysBefore_[k]) pressed[b.State] = true;
        }
  std::copy(std::begin(keysNow), std::end(keysNow), keysBefore_);
  TDXInputStates joystick;
  if (active) ReadJoystick(joystick);
  held |= joystick;
  pressed |= joystick & ~joystickBefore_;
  joystickBefore_ = joystick;
  // A removed state is missing from states_, so holding its key cannot bring it back. While
  // inactive, held is empty and the history is cleared, so a key still down at the next active
  // update counts as newly pressed.
  states_ = (states_ & held) | pressed;
}

}  // namespace sc
