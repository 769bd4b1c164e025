// The edge-triggered input state set, from the keyboard and the joystick.
#include <gtest/gtest.h>

#include "platform/DXInput.h"
#include "platform/Keys.h"
#include "platform/Window.h"

using namespace sc;

namespace {
// Each test gets a new window, input and stick. input holds a pointer to the window's key table,
// so window has to be declared before it.
struct InputFixture : ::testing::Test {
  TWindow window;  // never shown: only its key table is used
  TDXInput input{&window.Keys};
  TJoystickReading stick;
  // Hands the reading to input in place of a real joystick. The tests call it again after each
  // change to stick, before the next Update.
  void Joystick() { input.SetJoystickOverride(&stick); }
};
}  // namespace

// Each key is pressed and released within its own turn, so the next one starts from an empty set.
// A count of exactly one shows that the key brings in no second state.
TEST_F(InputFixture, EveryBoundKeyEntersOnPressAndLeavesOnRelease) {
  struct Case { int32_t key; TDXInputState state; };
  for (Case c : {Case{vk::Letter('K'), isUp}, {vk::Up, isUp}, {vk::Numpad(8), isUp}, {vk::Letter('J'), isDown},
                 {vk::Down, isDown}, {vk::Numpad(2), isDown}, {vk::Letter('H'), isLeft}, {vk::Left, isLeft},
                 {vk::Numpad(4), isLeft}, {vk::Letter('L'), isRight}, {vk::Right, isRight}, {vk::Numpad(6), isRight},
                 {vk::Letter('Z'), isButton1}, {vk::Space, isButton1}, {vk::Letter('X'), isButton2},
                 {vk::Return, isButton2}, {vk::F(2), isButton9}}) {
    window.KeyDown(c.key);
    input.Update();
    EXPECT_TRUE(input.Has(c.state)) << c.key;
    EXPECT_EQ(input.States().count(), 1u) << c.key;
    window.KeyUp(c.key);
    input.Update();
    EXPECT_FALSE(input.Has(c.state)) << c.key;
  }
  window.KeyDown(vk::Letter('B'));
  input.Update();
  EXPECT_TRUE(input.States().none()) << "unbound keys give no state";
}

// Remove uses up a press: the key is still down, but further updates don't bring the state back.
// Only a release seen by one Update and a press seen by a later one do.
TEST_F(InputFixture, RemovedStateStaysAbsentUntilReleasedAndPressedAgain) {
  window.KeyDown(vk::Up);
  input.Update();
  ASSERT_TRUE(input.Has(isUp));
  input.Remove(isUp);
  for (int frame = 0; frame < 3; ++frame) {
    input.Update();
    EXPECT_FALSE(input.Has(isUp)) << "held after removal, frame " << frame;
  }
  window.KeyUp(vk::Up);
  input.Update();
  window.KeyDown(vk::Up);
  input.Update();
  EXPECT_TRUE(input.Has(isUp));
  // No Remove this time, so an Update without any change at the keys keeps the state.
  input.Update();
  EXPECT_TRUE(input.Has(isUp)) << "a held state that was not removed stays";
}

// Presses are told apart per key, not per state: Up was used up by Remove, but K is bound to isUp
// too and brings it back.
TEST_F(InputFixture, AnotherBoundInputPressedBringsARemovedStateBack) {
  window.KeyDown(vk::Up);
  input.Update();
  input.Remove(isUp);
  input.Update();
  EXPECT_FALSE(input.Has(isUp));
  window.KeyDown(vk::Letter('K'));  // Up still held: K is a new press all the same
  input.Update();
  EXPECT_TRUE(input.Has(isUp));
}

// Z and Space both stand for isButton1; letting go of one must not end the state while the other
// is down.
TEST_F(InputFixture, StateLeavesOnlyWhenAllBoundInputsAreReleased) {
  window.KeyDown(vk::Letter('Z'));
  window.KeyDown(vk::Space);
  input.Update();
  window.KeyUp(vk::Space);
  input.Update();
  EXPECT_TRUE(input.Has(isButton1));
  window.KeyUp(vk::Letter('Z'));
  input.Update();
  EXPECT_FALSE(input.Has(isButton1));
}

// The dead zone includes its edge: -500 and 500 give nothing, -501 is left and 501 on Y is down. A
// negative Y means up.
TEST_F(InputFixture, JoystickAxesWithDeadZoneAndButtonsMergeWithKeyboard) {
  Joystick();
  struct Case { int32_t x, y; bool left, right, up, down; };
  for (Case c : {Case{0, 0, false, false, false, false}, {-500, 0, false, false, false, false},
                 {-501, 0, true, false, false, false}, {1000, 0, false, true, false, false},
                 {0, -1000, false, false, true, false}, {0, 501, false, false, false, true},
                 {500, 500, false, false, false, false}}) {
    stick.X = c.x;
    stick.Y = c.y;
    Joystick();
    input.Update();
    EXPECT_EQ(input.Has(isLeft), c.left) << c.x << "," << c.y;
    EXPECT_EQ(input.Has(isRight), c.right) << c.x << "," << c.y;
    EXPECT_EQ(input.Has(isUp), c.up) << c.x << "," << c.y;
    EXPECT_EQ(input.Has(isDown), c.down) << c.x << "," << c.y;
  }
  // Centres both axes and clears the buttons, so no direction from the table lingers.
  stick = {};
  stick.Buttons[1] = true;   // button 2
  stick.Buttons[31] = true;  // button 32
  Joystick();
  window.KeyDown(vk::Space);
  input.Update();
  EXPECT_TRUE(input.Has(isButton2));
  EXPECT_TRUE(input.Has(isButton32));
  EXPECT_TRUE(input.Has(isButton1));
  // A held joystick button acts once per press once the program removes it.
  input.Remove(isButton2);
  input.Update();
  EXPECT_FALSE(input.Has(isButton2));
  // The release needs an Update of its own; otherwise the next press would look like the button
  // still being held.
  stick.Buttons[1] = false;
  Joystick();
  input.Update();
  stick.Buttons[1] = true;
  Joystick();
  input.Update();
  EXPECT_TRUE(input.Has(isButton2));
}

// A key held while the program is inactive gives no state, yet isn't used up: the first active
// Update takes it as pressed.
TEST_F(InputFixture, NothingWhileInactive) {
  window.KeyDown(vk::Left);
  input.Update(false);
  EXPECT_FALSE(input.Has(isLeft));
  input.Update(true);
  EXPECT_TRUE(input.Has(isLeft));
}
