/*
 * Builds the game form without a window and lets the caller drive it one frame at a time.
 * MakeHeadlessGame prepares form and display, StartHeadlessGame adds the idle joystick and fixed
 * step, and HeadlessTakeOff ticks until the mission title gives way to another scene.
 */
#include "shell/HeadlessGame.h"

#include "platform/Application.h"
#include "platform/DXInput.h"

namespace sc {

namespace {
const TJoystickReading NoJoystick{};
// The mission title runs a little over 80 frames; far more means it is stuck.
constexpr int32_t TitleFrameLimit = 1000;
}  // namespace

std::unique_ptr<TMainForm> MakeHeadlessGame(const THeadlessStart& start) {
  auto form = std::make_unique<TMainForm>(false);
  form->Choices.Difficulty = start.Difficulty;
  form->Choices.UseFullScreen = false;
  // Set before FormCreate, which hands it to the archive reading.
  form->PictureKeeping = start.Pictures;
  form->FormCreate();
  // As the launcher's start does.
  form->DXDraw.Finalize();
  // FormCreate opens the display at 8 bits, so another depth can only be applied after it.
  form->DXDraw.DisplayBitCount = start.Bits;
  form->DXDraw.Initialize();
  return form;
}

std::unique_ptr<TMainForm> StartHeadlessGame(const THeadlessStart& start) {
  auto form = MakeHeadlessGame(start);
  form->DXInput.SetJoystickOverride(&NoJoystick);
  form->FixedStep = true;
  form->DXTimer.Interval = HeadlessFrameMs;
  return form;
}

void HeadlessTick(TMainForm& form) {
  if (form.DXTimer.Enabled()) Application().Guard([&] { form.DXTimer.Tick(HeadlessFrameMs); });
}

bool HeadlessTakeOff(TMainForm& form, const std::string& missionFile, uint8_t list) {
  form.MissionFile = missionFile;
  // Set directly, without entering the list: SwitchScene then stores it as ReturnScene on the way
  // out.
  form.Scene = list;
  Application().Guard([&] { form.SwitchScene(SceneMissionTitle); });
  for (int32_t n = 0; form.Scene == SceneMissionTitle && n < TitleFrameLimit; ++n) HeadlessTick(form);
  return form.Scene == SceneFlight;
}

}  // namespace sc
