#include "shell/ReplayViewer.h"

#include <algorithm>
#include <filesystem>

#include "platform/GameFolders.h"
#include "platform/Keys.h"
#include "platform/Numbers.h"
#include "platform/OS.h"
#include "shell/Logs.h"
#include "shell/MainForm.h"

namespace sc {

namespace {

namespace fs = std::filesystem;

struct TSpeed {
  double Factor;
  const char* Label;
};
constexpr TSpeed kSpeeds[] = {{0.5, "½×"}, {1, "1×"}, {2, "2×"}, {4, "4×"}};
constexpr int32_t kSpeedCount = sizeof kSpeeds / sizeof kSpeeds[0];
// No catching up on time the machine lost: at most this much play per tick.
constexpr double kBudgetLimitMs = 250;
constexpr int32_t kFramesPerTickLimit = 16;
// The banners run this many frames before they would go back to a list.
constexpr int32_t kBannerFrames = 80;
constexpr int32_t kFrameMs = 16;

}  // namespace

TRecording OpenRecording(const std::string& path, std::string& missionPath) {
  TRecording recording = ReadRecordingFile(path);
  std::error_code ec;
  fs::path beside = fs::absolute(path, ec).parent_path() / recording.Mission;
  // The game's own missions, the player's, or one beside the recording.
  std::string candidates[] = {DataFolder() + recording.Mission, PlayerFolder(TPlayerFolder::Files) + recording.Mission,
                              beside.string()};
  for (const std::string& candidate : candidates) {
    if (!fs::is_regular_file(candidate, ec)) continue;
    if (FileSha256(candidate) != recording.MissionSha256)
      throw ERecordingError(path + ": ミッション " + candidate +
                            " は記録されたときのものと違います（SHA-256 が一致しません）。別のミッションのレコーディングです");
    missionPath = candidate;
    return recording;
  }
  throw ERecordingError(path + ": 記録されたミッション " + recording.Mission + " が見つかりません（" +
                        DataFolder() + " にも、" + PlayerFolder(TPlayerFolder::Files) +
                        " にも、レコーディングと同じフォルダにもありません）");
}

void PrepareStart(const TRecording& recording) { SetFixedSeed(recording.StartSeed); }

void PrepareTakeOff(TMainForm& form, TFlightPlayback& playback, const std::string& missionPath) {
  const TRecording& r = playback.Recording();
  form.Choices.Difficulty = r.Difficulty;
  form.AircraftName = r.AircraftName;
  form.MissionFile = missionPath;
  form.Playback = &playback;
  // The flight's start draws the recorded seed, and falling debris leaves the recorded desktop.
  SetFixedSeed(r.Seed);
  SetDesktopSizeOverride(std::pair{r.DesktopWidth, r.DesktopHeight});
}

TReplayViewer::TReplayViewer(TMainForm& form, TRecording recording, const std::string& missionPath)
    : form_(form), playback_(std::move(recording)), missionPath_(missionPath) {
  // Plays on while the window is in the background: watching is not playing.
  timer_.ActiveOnly = false;
  timer_.Interval = 0;
  timer_.MinimumInterval = kFrameMs;
  timer_.OnTimer = [this](int32_t lag) { Tick(lag); };
}

void TReplayViewer::Start() {
  // The game's own frame timer stays silent: the playback runs the frames.
  form_.DXTimer.OnTimer = nullptr;
  if (form_.Window) {
    form_.Window->OnKeyDown = [this](int32_t key, TShiftState) { KeyDown(key); };
    form_.Window->OnKeyUp = nullptr;
  }
  form_.Choices.UseFullScreen = false;
  form_.DXDraw.Finalize();
  form_.DXDraw.DisplayWidth = 640;
  form_.DXDraw.DisplayHeight = 480;
  form_.DXDraw.DisplayBitCount = 8;
  form_.DXDraw.Initialize();
  PrepareTakeOff(form_, playback_, missionPath_);
  if (form_.Window) form_.Window->Show();
  // Chosen from its list: the mission title, then the flight.
  form_.Scene = playback_.Recording().List;
  form_.SwitchScene(SceneMissionTitle);
  timer_.SetEnabled(true);
  ShowState();
}

void TReplayViewer::KeyDown(int32_t key) {
  if (key == vk::Escape) {
    Stop();
  } else if (key == vk::Letter('P') || key == vk::Pause) {
    paused_ = !paused_;
  } else if (key == vk::OemPlus || key == vk::Add) {
    speed_ = std::min(speed_ + 1, kSpeedCount - 1);
  } else if (key == vk::OemMinus || key == vk::Subtract) {
    speed_ = std::max(speed_ - 1, 0);
  }
  ShowState();
}

void TReplayViewer::Tick(int32_t lagMs) {
  if (stopped_ || paused_) return;
  if (!playback_.Finished()) {
    if (!playback_.Flying()) {
      playback_.Step(form_);
      return;
    }
    double speed = kSpeeds[speed_].Factor;
    int32_t next = playback_.Recording().MoveCountOf(playback_.Frame() + 1);
    // A frame longer than the limit (the one after a fade) still comes, in its own time.
    budgetMs_ = std::min(budgetMs_ + lagMs * speed, std::max(kBudgetLimitMs * speed, static_cast<double>(next)));
    for (int32_t n = 0; n < kFramesPerTickLimit && !playback_.Finished(); ++n) {
      next = playback_.Recording().MoveCountOf(playback_.Frame() + 1);
      if (budgetMs_ < next) break;
      budgetMs_ -= next;
      playback_.Step(form_);
    }
    if (playback_.Finished() && !playback_.Difference().empty())
      LogError("レコーディングの再生が記録と違います: " + playback_.Difference());
    return;
  }
  // The outcome banner, as it showed after the flight.
  if ((form_.Scene == SceneSuccess || form_.Scene == SceneFailure) && form_.SceneFrames <= kBannerFrames) {
    Application().Guard([&] { form_.DXTimerTimer(kFrameMs); });
    return;
  }
  Stop();
}

void TReplayViewer::ShowState() {
  if (!form_.Window) return;
  std::string caption = "Stormcrest — 再生 " + std::string(kSpeeds[speed_].Label);
  if (paused_) caption += " 停止中";
  form_.Window->SetCaption(caption);
}

void TReplayViewer::Stop() {
  if (stopped_) return;
  stopped_ = true;
  timer_.SetEnabled(false);
  form_.FadeOut(colours::Black, 1000);
  Application().Terminate();
}

}  // namespace sc
