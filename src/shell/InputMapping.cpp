// Keys, input states and the commands they give: the player's aircraft, the
// pause, the map, the wingman signal, abandoning a mission, the time mode.
#include "shell/MainForm.h"
#include "world/Fighter.h"

namespace sc {

void TMainForm::MapInputStates() {
  // Turning and firing follow the held inputs; throttle, rockets, bombs and the climb act once per press.
  FighterKeyCommand(PlayerFighter, vk::Left, DXInput.Has(isLeft));
  FighterKeyCommand(PlayerFighter, vk::Right, DXInput.Has(isRight));
  if (DXInput.Has(isUp)) {
    FighterKeyCommand(PlayerFighter, vk::Up, true);
    DXInput.Remove(isUp);
  }
  if (DXInput.Has(isDown)) {
    FighterKeyCommand(PlayerFighter, vk::Down, true);
    DXInput.Remove(isDown);
  }
  FighterKeyCommand(PlayerFighter, vk::Space, DXInput.Has(isButton1));
  if (DXInput.Has(isButton2)) {
    FighterKeyCommand(PlayerFighter, vk::Letter('V'), true);
    DXInput.Remove(isButton2);
  }
  if (DXInput.Has(isButton3)) {
    FighterKeyCommand(PlayerFighter, vk::Letter('B'), true);
    DXInput.Remove(isButton3);
  }
  if (DXInput.Has(isButton4)) {
    FighterKeyCommand(PlayerFighter, vk::Letter('C'), true);
    DXInput.Remove(isButton4);
  }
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
  if (InFlight && (key == vk::Space || key == vk::Left || key == vk::Up || key == vk::Right || key == vk::Down ||
                   key == vk::Letter('B') || key == vk::Letter('C') || key == vk::Letter('V')))
    FighterKeyCommand(PlayerFighter, key, true);

  if ((Scene == SceneFlight && key == vk::Pause) || key == vk::Letter('P')) {
    Paused = !Paused;
    if (!Paused) {
      PauseFrames = 0;
      DXTimer.SetEnabled(true);
    }
  }

  if (Scene == SceneFlight && key == vk::Letter('M')) SetMapView(!MapView);

  if (Scene == SceneFlight && key == vk::F(1) && ReturnScene == SceneSingleList) DebugView = !DebugView;

  if (key == vk::Letter('F')) {
    WingmenFollow = !WingmenFollow;
    HqMessage = WingmenFollow ? "友軍機に「ついて来い」信号を送りました。" : "友軍機に「散開して各個に行動」信号を送りました。";
    HqMessageAge = 0;
  }

  if (!Paused && Scene == SceneFlight && key == vk::Escape) {
    RequestScene(SceneFailure);
  }

  if ((shift & ssAlt) && key == vk::F(7)) {
    FixedStep = !FixedStep;
    DXTimer.Interval = FixedStep ? 16 : 0;
  }
}

void TMainForm::FormKeyUp(int32_t key, TShiftState) {
  if (InFlight && (key == vk::Space || key == vk::Left || key == vk::Right)) FighterKeyCommand(PlayerFighter, key, false);
}

}  // namespace sc
