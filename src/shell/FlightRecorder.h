#pragma once
// The flight's recorder and its playback. The game window calls both at the
// same points of a flight: take-off, each key event, the input states read in
// a frame, the frame's time, the end of each frame and the end of the flight.
// The recorder writes down what came from outside; the playback hands back
// exactly that instead of the keyboard, the joystick and the clock, and
// compares the world it gets with the one recorded.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/DXInput.h"
#include "platform/Keys.h"
#include "shell/Recording.h"

namespace sc {

class TMainForm;

// What the world holds at the end of a frame: the recording's trailer.
TRecordingEnd SnapshotFlightEnd(TMainForm& form, const std::string& outcome, int32_t frame);
// "success" or "failure" for the scene the flight goes on to.
std::string OutcomeOfScene(uint8_t scene);

class TFlightRecorder {
public:
  // Off, flights are not recorded at all (the benchmark compares both).
  bool Enabled = true;
  // What the program's start drew the generator to: the pictures' debris cut depends on it.
  uint32_t StartSeed = 0;
  // Receives each finished recording.
  std::function<void(const TRecording&)> OnFinished;

  // The flight has taken off: the generator was seeded with seed.
  void Begin(TMainForm& form, uint32_t seed);
  bool Recording() const { return active_; }

  void Key(bool down, int32_t key, TShiftState shift);
  // The first thing of a frame: the input states as read for it.
  void InputRead(const TDXInputStates& states);
  void FrameTime(int32_t moveCount);
  // The last thing of a frame.
  void FrameDone(TMainForm& form);
  // The flight is over (outcome as in TRecordingEnd); hands the recording on.
  void End(TMainForm& form, const std::string& outcome);

private:
  bool active_ = false;
  int32_t frame_ = 0;  // the frame being played, from 1; 0 before the first
  TDXInputStates last_;
  TRecording recording_;
};

class TFlightPlayback {
public:
  explicit TFlightPlayback(TRecording recording) : recording_(std::move(recording)) {}

  const TRecording& Recording() const { return recording_; }
  // Between take-off and the end of the flight.
  bool Flying() const { return flying_; }
  // The flight has ended, or run out of recorded frames.
  bool Finished() const { return finished_; }
  int32_t Frame() const { return frame_; }

  // Plays the next recorded frame: its key events, then the game's tick.
  void Step(TMainForm& form);

  // The game window's calls.
  void Begin(TMainForm& form);
  void ReadInput(TDXInput& input);
  int32_t MoveCount() const { return recording_.MoveCountOf(frame_); }
  void FrameDone(TMainForm& form);
  void End(TMainForm& form, const std::string& outcome);

  // The first difference found, empty when the playback agrees so far.
  const std::string& Difference() const { return difference_; }
  const TRecordingEnd& Played() const { return played_; }

private:
  void Differs(const std::string& what);
  void Conclude(TMainForm& form, const std::string& outcome);

  TRecording recording_;
  bool flying_ = false;
  bool finished_ = false;
  int32_t frame_ = 0;
  size_t nextInput_ = 0;
  size_t nextChecksum_ = 0;
  std::string difference_;
  TRecordingEnd played_;
};

}  // namespace sc
