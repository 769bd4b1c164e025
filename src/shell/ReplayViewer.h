#pragma once
// Watching a recorded flight in the game window: straight into the flight,
// in real time, with everything the flight shows and sounds. P pauses, + and
// - change the speed (½×, 1×, 2×, 4×), Escape ends the program; after the end
// the outcome banner shows, then the program ends.
#include <cstdint>
#include <string>

#include "platform/Application.h"
#include "shell/FlightRecorder.h"
#include "shell/Recording.h"

namespace sc {

class TMainForm;

// Reads a recording for playback and finds the mission it names, in the
// program folder or beside the recording, with the same record. Throws
// ERecordingError naming the file and the reason.
TRecording OpenRecording(const std::string& path, std::string& missionPath);

// Before the game window starts: the generator as the recorded program's start drew it.
void PrepareStart(const TRecording& recording);
// The form takes the recording's choices, seed and desktop; its next flight
// is the recorded one, played back by playback.
void PrepareTakeOff(TMainForm& form, TFlightPlayback& playback, const std::string& missionPath);

class TReplayViewer {
public:
  TReplayViewer(TMainForm& form, TRecording recording, const std::string& missionPath);
  TReplayViewer(const TReplayViewer&) = delete;
  TReplayViewer& operator=(const TReplayViewer&) = delete;

  // Shows the window and takes off; the application's loop then plays.
  void Start();
  void KeyDown(int32_t key);
  void Tick(int32_t lagMs);

  // ½×, 1×, 2×, 4×: the index of the speed shown.
  int32_t SpeedIndex() const { return speed_; }
  bool Paused() const { return paused_; }
  const TFlightPlayback& Playback() const { return playback_; }

private:
  void ShowState();
  void Stop();

  TMainForm& form_;
  TFlightPlayback playback_;
  std::string missionPath_;
  TDXTimer timer_;
  int32_t speed_ = 1;
  bool paused_ = false;
  bool stopped_ = false;
  double budgetMs_ = 0;
};

}  // namespace sc
