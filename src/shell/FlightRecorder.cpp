/*
 * Records a flight as numbered inputs, frame times and periodic world hashes, and plays such a
 * recording back through the form's own handlers and timer tick. Both classes advance their frame
 * number when input is read, so a key arriving between frames carries the number of the next one.
 * Playback therefore sends keys before the tick and sets input states inside it, both through one
 * index that only moves forward. The run ends by comparing its final state with the recorded one.
 */
#include "shell/FlightRecorder.h"

#include <cstdio>

#include "platform/Application.h"
#include "platform/Numbers.h"
#include "platform/OS.h"
#include "shell/Logs.h"
#include "shell/MainForm.h"
#include "world/Fighter.h"
#include "world/WorldHash.h"

namespace sc {

namespace {

// A frame that the game refuses to run this many times in a row (no display
// to draw on) ends the playback rather than spinning for ever.
constexpr int32_t kStuckFrameLimit = 100;
// The frames before take-off run at the fixed step; the flight's own come from the recording.
constexpr int32_t kTitleFrameMs = 16;

// Without a slash, npos + 1 wraps to 0 and the whole path is returned.
std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The loop reads unsigned chars because the bytes of non-ASCII names, taken as signed, could be
// negative and fail the test against 0x20.
bool PlainText(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// The caption recorded: the selection's own, or that of the type any other text flies.
std::string RecordedAircraft(const std::string& caption) {
  for (const TSelectableAircraft& a : SelectableAircraft)
    if (caption == a.Caption) return caption;
  // Other text is reduced to its type code and recorded as the first selectable caption of that
  // type, or as the first caption in the list when none matches.
  uint8_t type = AircraftType(caption);
  for (const TSelectableAircraft& a : SelectableAircraft)
    if (a.TypeCode == type) return a.Caption;
  return SelectableAircraft[0].Caption;
}

// A 64-bit value takes at most 16 hex digits, so the buffer also has room for the terminator.
std::string Hex(uint64_t v) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(v));
  return buffer;
}

}  // namespace

TRecordingEnd SnapshotFlightEnd(TMainForm& form, const std::string& outcome, int32_t frame) {
  TRecordingEnd end;
  end.Outcome = outcome;
  end.Frame = frame;
  end.Score = form.Flight.Score;
  end.Hash = WorldHash(form.SpriteEngine, form.Flight.Score);
  // Without a player aircraft, end.Player keeps its default. Positions are rounded to whole units
  // before they are stored.
  if (const TFighter* p = form.Flight.PlayerFighter)
    end.Player = TRecordedPlayer{Round(p->X), Round(p->Y), p->PlayerHeading, p->Throttle,
                                 p->HitPoints, p->State, p->TypeCode};
  return end;
}

// Every scene other than SceneSuccess counts as a failure.
std::string OutcomeOfScene(uint8_t scene) { return scene == SceneSuccess ? "success" : "failure"; }

// --- recorder ---------------------------------------------------------------

void TFlightRecorder::Begin(TMainForm& form, uint32_t seed) {
  // Cleared before the checks, so a flight that is refused or not to be recorded leaves no earlier
  // recording running.
  active_ = false;
  if (!Enabled) return;
  recording_ = TRecording{};
  recording_.Mission = FileName(form.MissionFile);
  recording_.MissionSha256 = FileSha256(form.MissionFile);
  if (recording_.MissionSha256.empty() || !PlainText(recording_.Mission)) {
    LogError("この飛行は記録できません（ミッションファイルを読めないか、名前に制御文字があります）: " + form.MissionFile);
    return;
  }
  recording_.List = form.ReturnScene == SceneCampaignList ? SceneCampaignList : SceneSingleList;
  recording_.Difficulty = form.Choices.Difficulty;
  recording_.AircraftName = RecordedAircraft(form.AircraftName);
  recording_.Seed = seed;
  recording_.StartSeed = StartSeed;
  DesktopSize(recording_.DesktopWidth, recording_.DesktopHeight);
  recording_.FixedStep = form.FixedStep;
  recording_.Paused = form.Paused;
  recording_.PauseFrames = form.PauseFrames;
  // The states at take-off are the baseline: InputRead stores only what differs from last_, and
  // playback starts from the same bits.
  last_ = form.DXInput.States();
  recording_.StartStates = StateBits(last_);
  // Room for 72000 frames, 20 minutes at 60 a second; a longer flight only makes the list grow.
  recording_.MoveCounts.reserve(60 * 60 * 20);
  frame_ = 0;
  active_ = true;
}

void TFlightRecorder::Key(bool down, int32_t key, TShiftState shift) {
  if (!active_ || key <= 0 || key > 255) return;
  TRecordedInput e;
  // With frame 41 finished, a key is stamped 42, the frame that will first feel it.
  e.Frame = frame_ + 1;
  e.Kind = down ? TRecordedInput::KeyDown : TRecordedInput::KeyUp;
  e.Key = key;
  e.Shift = shift;
  recording_.Inputs.push_back(e);
}

void TFlightRecorder::InputRead(const TDXInputStates& states) {
  if (!active_) return;
  ++frame_;
  if (states == last_) return;
  TRecordedInput e;
  e.Frame = frame_;
  e.Kind = TRecordedInput::States;
  e.StateBits = StateBits(states);
  recording_.Inputs.push_back(e);
}

void TFlightRecorder::FrameTime(int32_t moveCount) {
  if (active_) recording_.MoveCounts.push_back(moveCount);
}

void TFlightRecorder::FrameDone(TMainForm& form) {
  if (!active_ || frame_ == 0) return;
  // The baseline is what the frame left in DXInput, not what InputRead was given. Playback sets
  // states only where an entry exists and otherwise keeps what the frame left, so the comparison
  // has to start from the same point.
  last_ = form.DXInput.States();
  if (frame_ % RecordingChecksumEvery == 0)
    recording_.Checksums.emplace_back(frame_, WorldHash(form.SpriteEngine, form.Flight.Score));
}

void TFlightRecorder::End(TMainForm& form, const std::string& outcome) {
  if (!active_) return;
  active_ = false;
  recording_.End = SnapshotFlightEnd(form, outcome, frame_);
  // The receiver gets a reference to a recording that is emptied on the next line, so it must copy
  // what it wants to keep.
  if (OnFinished) OnFinished(recording_);
  recording_ = TRecording{};
}

// --- playback ---------------------------------------------------------------

void TFlightPlayback::Step(TMainForm& form) {
  if (finished_) return;
  if (!flying_) {
    // Before take-off (the mission title) a tick plays no recorded frame.
    Application().Guard([&] { form.DXTimerTimer(kTitleFrameMs); });
    return;
  }
  const auto& inputs = recording_.Inputs;
  // Stops at a States entry even if keys follow it, because that entry belongs to ReadInput within
  // the tick; this keeps the recorded order.
  for (; nextInput_ < inputs.size() && inputs[nextInput_].Frame <= frame_ + 1 &&
         inputs[nextInput_].Kind != TRecordedInput::States;
       ++nextInput_) {
    const TRecordedInput& e = inputs[nextInput_];
    Application().Guard([&] {
      if (e.Kind == TRecordedInput::KeyDown)
        form.FormKeyDown(e.Key, e.Shift);
      else
        form.FormKeyUp(e.Key, e.Shift);
    });
  }
  // A tick counts only once ReadInput has advanced frame_, so the tick is repeated until that
  // happens, the flight finishes or the limit is reached.
  for (int32_t before = frame_, tries = 0; frame_ == before && !finished_; ++tries) {
    if (tries == kStuckFrameLimit) {
      Differs("フレーム " + std::to_string(frame_ + 1) + " をゲームが進めません");
      flying_ = false;
      finished_ = true;
      return;
    }
    Application().Guard([&] { form.DXTimerTimer(kTitleFrameMs); });
  }
}

void TFlightPlayback::Begin(TMainForm& form) {
  flying_ = true;
  frame_ = 0;
  form.DXInput.SetStates(StatesOfBits(recording_.StartStates));
  form.Paused = recording_.Paused;
  form.PauseFrames = recording_.PauseFrames;
  form.FixedStep = recording_.FixedStep;
}

void TFlightPlayback::ReadInput(TDXInput& input) {
  // Advanced before the lookup, as the recorder does in InputRead, so the first frame is 1 on both
  // sides. A frame without an entry leaves the states alone.
  ++frame_;
  const auto& inputs = recording_.Inputs;
  for (; nextInput_ < inputs.size() && inputs[nextInput_].Frame <= frame_ &&
         inputs[nextInput_].Kind == TRecordedInput::States;
       ++nextInput_)
    input.SetStates(StatesOfBits(inputs[nextInput_].StateBits));
}

void TFlightPlayback::FrameDone(TMainForm& form) {
  if (!flying_ || frame_ == 0) return;
  const auto& sums = recording_.Checksums;
  for (; nextChecksum_ < sums.size() && sums[nextChecksum_].first <= frame_; ++nextChecksum_) {
    // A checksum for a frame already passed is skipped, since the world can no longer be compared
    // at that point.
    if (sums[nextChecksum_].first != frame_) continue;
    uint64_t now = WorldHash(form.SpriteEngine, form.Flight.Score);
    if (now != sums[nextChecksum_].second)
      Differs("フレーム " + std::to_string(frame_) + " で世界が記録と違います（ハッシュ 記録 " +
              Hex(sums[nextChecksum_].second) + " / 再生 " + Hex(now) + "）");
  }
  if (frame_ < recording_.End.Frame) return;
  const std::string& outcome = recording_.End.Outcome;
  // A recorded win or loss should have reached End by now, which clears flying_. Getting here
  // means the replayed flight outlived the recorded one.
  if (outcome == "success" || outcome == "failure") {
    Differs("記録ではフレーム " + std::to_string(frame_) + " で飛行が終わっていますが、再生では続いています");
    Conclude(form, "running");
    return;
  }
  // Keys that came after the last frame still acted (a throttle step while paused).
  const auto& inputs = recording_.Inputs;
  for (; nextInput_ < inputs.size(); ++nextInput_) {
    const TRecordedInput& e = inputs[nextInput_];
    if (e.Kind == TRecordedInput::KeyDown) form.FormKeyDown(e.Key, e.Shift);
    if (e.Kind == TRecordedInput::KeyUp) form.FormKeyUp(e.Key, e.Shift);
  }
  Conclude(form, outcome);
}

void TFlightPlayback::End(TMainForm& form, const std::string& outcome) {
  if (!flying_) return;
  // Only an early end is reported here; a flight that ends on the recorded frame goes straight to
  // the comparison in Conclude.
  if (frame_ < recording_.End.Frame)
    Differs("再生ではフレーム " + std::to_string(frame_) + " で飛行が終わりました（記録ではフレーム " +
            std::to_string(recording_.End.Frame) + "）");
  Conclude(form, outcome);
}

void TFlightPlayback::Differs(const std::string& what) {
  if (difference_.empty()) difference_ = what;
}

void TFlightPlayback::Conclude(TMainForm& form, const std::string& outcome) {
  played_ = SnapshotFlightEnd(form, outcome, frame_);
  std::string end = DescribeEndDifference(recording_.End, played_);
  // Differs keeps the first message, so this one shows only when no earlier frame disagreed.
  if (!end.empty()) Differs("終わりの状態が記録と違います: " + end);
  flying_ = false;
  finished_ = true;
}

}  // namespace sc
