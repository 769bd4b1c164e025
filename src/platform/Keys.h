#pragma once
// The game's key vocabulary: the virtual-key codes its rules are written in.
#include <cstdint>

namespace sc {

namespace vk {
inline constexpr int32_t Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Menu = 18, Pause = 19,
                         Escape = 27, Space = 32, Prior = 33, Next = 34, End = 35, Home = 36, Left = 37, Up = 38,
                         Right = 39, Down = 40, Insert = 45, Delete = 46, Numpad0 = 96, Add = 107, Subtract = 109,
                         F1 = 112, OemPlus = 187, OemMinus = 189;
inline constexpr int32_t Numpad(int32_t n) { return Numpad0 + n; }
inline constexpr int32_t F(int32_t n) { return F1 + n - 1; }
inline constexpr int32_t Letter(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
}  // namespace vk

// Modifier keys held with a key or mouse event.
using TShiftState = uint32_t;
inline constexpr TShiftState ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32;

enum class TMouseButton { Left, Right, Middle };

// Which keys are held now, by virtual key.
class TKeyboard {
public:
  void Press(int32_t key) { if (key > 0 && key < 256) held_[key] = true; }
  void Release(int32_t key) { if (key > 0 && key < 256) held_[key] = false; }
  bool Held(int32_t key) const { return key > 0 && key < 256 && held_[key]; }
  void ReleaseAll() { for (bool& h : held_) h = false; }
  TShiftState Shift() const {
    return (Held(vk::Shift) ? ssShift : 0) | (Held(vk::Menu) ? ssAlt : 0) | (Held(vk::Control) ? ssCtrl : 0);
  }

private:
  bool held_[256] = {};
};

}  // namespace sc
