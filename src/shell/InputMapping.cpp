// Keys, input states and the commands they give: the player's aircraft, the
// pause, the map, the wingman signal, abandoning a mission, the time mode.
#include "shell/MainForm.h"
#include "world/Fighter.h"
#include "world/HqMessages.h"

namespace sc {

namespace {

// The keys that command the player's aircraft; the arrows' numeric-pad and
// letter twins reach the game as the arrows' input states.
bool AircraftCommandOfKey(int32_t key, TPlayerCommand& command) {
  using enum TPlayerCommand;
  switch (key) {
    case vk::Left: command = TurnLeft; return true;
    case vk::Right: command = TurnRight; return true;
    case vk::Up: command = ThrottleUp; return true;
    case vk::Down: command = ThrottleDown; return true;
    case vk::Space: command = Guns; return true;
    case vk::Letter('V'): command = Rocket; return true;
    case vk::Letter('B'): command = Bomb; return true;
    case vk::Letter('C'): command = EvasiveClimb; return true;
    default: return false;
  }
}

// Held ones follow their state; for the others one press is one command.
bool IsHeldCommand(TPlayerCommand c) {
  return c == TPlayerCommand::TurnLeft || c == TPlayerCommand::TurnRight || c == TPlayerCommand::Guns;
}

}  // namespace

void TMainForm::MapInputStates() {
  using enum TPlayerCommand;
  TFighter* player = Flight.PlayerFighter;
  // Turning and firing follow the held inputs; throttle, rockets, bombs and the climb act once per press.
  FighterCommand(player, TurnLeft, DXInput.Has(isLeft));
  FighterCommand(player, TurnRight, DXInput.Has(isRight));
  auto once = [&](TDXInputState state, TPlayerCommand command) {
    if (!DXInput.Has(state)) return;
    FighterCommand(player, command, true);
    DXInput.Remove(state);
  };
  once(isUp, ThrottleUp);
  once(isDown, ThrottleDown);
  FighterCommand(player, Guns, DXInput.Has(isButton1));
  once(isButton2, Rocket);
  once(isButton3, Bomb);
  once(isButton4, EvasiveClimb);
}

void TMainForm::PressKey(int32_t key, TShiftState shift) {
  Keys().Press(key);
  FormKeyDown(key, shift | Keys().Shift());
}

void TMainForm::ReleaseKey(int32_t key, TShiftState shift) {
  Keys().Release(key);
  FormKeyUp(key, shift | Keys().Shift());
}

void TMainForm::FormKeyDown(int32_t key, TShiftState shift) {
  Recorder.Key(true, key, shift);
  TPlayerCommand command;
  if (Flight.InFlight && AircraftCommandOfKey(key, command)) FighterCommand(Flight.PlayerFighter, command, true);

  if ((Scene == SceneFlight && key == vk::Pause) || key == vk::Letter('P')) {
    Paused = !Paused;
    if (!Paused) {
      PauseFrames = 0;
      DXTimer.SetEnabled(true);
    }
  }

  if (Scene == SceneFlight && key == vk::Letter('M')) SetMapView(!Flight.MapView);

  if (Scene == SceneFlight && key == vk::F(1) && ReturnScene == SceneSingleList) Flight.DebugView = !Flight.DebugView;

  if (key == vk::Letter('F')) {
    Flight.WingmenFollow = !Flight.WingmenFollow;
    Flight.SayHq(Flight.WingmenFollow ? hq::FollowMeSent : hq::SpreadOutSent);
  }

  if (!Paused && Scene == SceneFlight && key == vk::Escape) {
    RequestScene(SceneFailure);
  }

  if ((shift & ssAlt) && key == vk::F(7)) {
    FixedStep = !FixedStep;
    DXTimer.Interval = FixedStep ? 16 : 0;
  }
}

void TMainForm::FormKeyUp(int32_t key, TShiftState shift) {
  Recorder.Key(false, key, shift);
  TPlayerCommand command;
  if (Flight.InFlight && AircraftCommandOfKey(key, command) && IsHeldCommand(command))
    FighterCommand(Flight.PlayerFighter, command, false);
}

}  // namespace sc
