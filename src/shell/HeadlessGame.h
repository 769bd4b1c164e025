#pragma once
// The game without a window, started the way the launcher starts it: pictures
// and sounds loaded, the display at the chosen depth, no joystick, fixed
// 16-ms frames. The simulator, the benchmarks, the fuzzers and the tests fly
// their missions in it.
#include <cstdint>
#include <memory>
#include <string>

#include "shell/MainForm.h"

namespace sc {

inline constexpr int32_t HeadlessFrameMs = 16;

struct THeadlessStart {
  int32_t Bits = 8;        // the display's depth: 8 (256 colours, the launcher's default) or 16
  uint8_t Difficulty = 0;  // 0 easy, 1 standard, 2 real
  TLargePictures Pictures = TLargePictures::Paged;  // as the game keeps them
};

// The game window as the program makes it and the launcher's start leaves it:
// created in the program folder that is set (what it could not load is in its
// error log and StartUpFault), the display at the chosen depth.
std::unique_ptr<TMainForm> MakeHeadlessGame(const THeadlessStart& start = {});
// The same, flown as the simulator flies: fixed 16-ms frames, no joystick.
std::unique_ptr<TMainForm> StartHeadlessGame(const THeadlessStart& start = {});

// One frame of the game's loop, as the frame timer runs it, guarded.
void HeadlessTick(TMainForm& form);

// Chosen from a list (SceneCampaignList or SceneSingleList) with the aircraft
// already picked: the mission title, then the flight. False when the flight
// did not begin.
bool HeadlessTakeOff(TMainForm& form, const std::string& missionFile, uint8_t list);

}  // namespace sc
