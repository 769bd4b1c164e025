#pragma once
// The edge-triggered input state set: directions and buttons 1..32 merged from
// the keyboard bindings and a joystick or game controller.
#include <bitset>
#include <cstdint>
#include <vector>

struct _SDL_Joystick;

namespace sc {

class TKeyboard;

enum TDXInputState : int32_t {
  isUp, isDown, isLeft, isRight,
  isButton1, isButton2, isButton3, isButton4, isButton5, isButton6, isButton7, isButton8,
  isButton9, isButton10, isButton11, isButton12, isButton13, isButton14, isButton15, isButton16,
  isButton17, isButton18, isButton19, isButton20, isButton21, isButton22, isButton23, isButton24,
  isButton25, isButton26, isButton27, isButton28, isButton29, isButton30, isButton31, isButton32,
  isStateCount
};
inline constexpr TDXInputState isButton(int32_t n) { return static_cast<TDXInputState>(isButton1 + n - 1); }

using TDXInputStates = std::bitset<isStateCount>;

struct TKeyBinding {
  TDXInputState State;
  std::vector<int32_t> Keys;  // virtual keys
};

// The joystick as read for one update: axes -1000..1000 and buttons 1..32.
struct TJoystickReading {
  int32_t X = 0, Y = 0, Z = 0;
  std::bitset<32> Buttons;
};

class TDXInput {
public:
  explicit TDXInput(const TKeyboard* keyboard);
  ~TDXInput();
  TDXInput(const TDXInput&) = delete;
  TDXInput& operator=(const TDXInput&) = delete;

  std::vector<TKeyBinding> KeyBindings;
  int32_t DeadZonePercent = 50;  // of each axis range
  int32_t AxisRange = 1000;

  // Reads keyboard and joystick; a state enters when pressed and leaves when
  // every bound input is released. Reads nothing while inactive.
  void Update(bool active = true);
  bool Has(TDXInputState s) const { return states_[s]; }
  // The program removes a state; it stays absent until released and pressed again.
  void Remove(TDXInputState s) { states_[s] = false; }
  // A recording played back hands over the states it read then.
  void SetStates(const TDXInputStates& s) { states_ = s; }
  const TDXInputStates& States() const { return states_; }

  // Tests and the simulator stand in for the joystick.
  void SetJoystickOverride(const TJoystickReading* reading);

private:
  // Reads the joystick into states; false when there is none.
  bool ReadJoystick(TDXInputStates& out);
  void OpenJoystick();

  const TKeyboard* keyboard_;
  TDXInputStates states_;
  bool keysBefore_[256] = {};     // bound keys held at the previous update
  TDXInputStates joystickBefore_;  // joystick directions and buttons then
  _SDL_Joystick* joystick_ = nullptr;
  bool joystickTried_ = false;
  bool haveOverride_ = false;
  TJoystickReading override_;
};

}  // namespace sc
