// stormcrest-sim: flies a mission headless, in fixed 16-ms frames from a
// given seed, the way the game flies it: from the mission title into the
// flight, keys delivered as the keyboard delivers them. Prints the result as JSON.
#include <stdlib.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Bot.h"
#include "InputScript.h"
#include "Options.h"
#include "ProgramFolder.h"
#include "Report.h"
#include "mission/MissionFiles.h"
#include "mission/MissionLoader.h"
#include "platform/Application.h"
#include "platform/GameFolders.h"
#include "platform/Numbers.h"
#include "platform/OS.h"
#include "shell/HeadlessGame.h"
#include "shell/Recording.h"
#include "shell/ReplayViewer.h"

namespace {

namespace fs = std::filesystem;
using namespace sc;
using namespace sc::sim;

int Fail(const std::string& message) {
  std::fprintf(stderr, "stormcrest-sim: %s\n", message.c_str());
  return ExitBadArguments;
}

// Passes on what the game logged, so that errors of a run are seen.
void ReportGameErrors(TErrorLogWatch& log, const TProgramFolder* folder) {
  std::string lines = log.NewLines();
  if (folder) lines = folder->InRealTerms(lines);
  if (!lines.empty()) std::fprintf(stderr, "stormcrest-sim: ゲームのエラー:\n%s", lines.c_str());
}

const char* Outcome(uint8_t scene) {
  if (scene == SceneSuccess) return "success";
  if (scene == SceneFailure) return "failure";
  return "running";
}

using TFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool WriteTextFile(const std::string& path, const std::string& text) {
  TFile out(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!out) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), out.get()) == text.size();
  return std::fclose(out.release()) == 0 && written;
}

// The trace line and the picture of a frame, when asked for.
int Observe(int32_t frame, TMainForm& form, const TWorldView& world, std::FILE* trace, const TSimOptions& options) {
  if (trace) std::fprintf(trace, "%s\n", TraceLine(frame, world, ViewShell(form)).c_str());
  if (!options.PngFolder.empty() && frame % options.PngEvery == 0) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", frame);
    std::string path = (fs::path(options.PngFolder) / name).string();
    if (!WriteFramePng(form, path)) return Fail("PNG を書けません: " + path);
  }
  return ExitFinished;
}

// The list the mission is started from: as given, else by its mode word.
// Empty when the file cannot be read, after saying why.
std::optional<uint8_t> ListOfMission(const std::string& mission, const TSimOptions& options) {
  auto record = NewMissionRecord();
  try {
    ReadMissionFile(*record, mission);
  } catch (const std::exception& e) {
    Fail(e.what());
    return std::nullopt;
  }
  return options.List.value_or(MissionModeWord(*record) == "CAMPAIGN" ? SceneCampaignList : SceneSingleList);
}

int Simulate(const TSimOptions& options) {
  std::error_code ec;
  std::string programFolder = options.ProgramFolder.empty() ? DataFolder() : options.ProgramFolder;
  if (!fs::is_directory(programFolder, ec)) return Fail("プログラムフォルダがありません: " + programFolder);
  programFolder = fs::absolute(programFolder, ec).string();

  // The mission is read here for its mode word and to refuse a broken file
  // before anything starts; the game reads it again as it always does.
  std::string mission = fs::absolute(options.Mission, ec).string();
  std::optional<uint8_t> list = ListOfMission(mission, options);
  if (!list) return ExitBadArguments;

  std::vector<TKeyEvent> events;
  if (!options.InputFile.empty()) {
    try {
      events = ReadInputScript(options.InputFile);
    } catch (const EInputScriptError& e) {
      return Fail(e.what());
    }
  }

  TFile trace(nullptr, std::fclose);
  if (!options.TraceFile.empty()) {
    trace.reset(std::fopen(options.TraceFile.c_str(), "wb"));
    if (!trace) return Fail("トレースファイルを書けません: " + options.TraceFile);
  }
  if (!options.PngFolder.empty()) {
    fs::create_directories(options.PngFolder, ec);
    if (!fs::is_directory(options.PngFolder, ec)) return Fail("PNG のフォルダを作れません: " + options.PngFolder);
  }

  // Writing the logs with the game's own folders, the game's folders are kept as they are
  // (installed, the player's); otherwise a program folder of its own.
  std::unique_ptr<TProgramFolder> folder;
  if (!options.WriteLogs || !options.ProgramFolder.empty()) {
    try {
      folder = std::make_unique<TProgramFolder>(programFolder, options.WriteLogs);
    } catch (const std::exception& e) {
      return Fail(e.what());
    }
    SetProgramFolder(folder->Path());
  }
  TErrorLogWatch errors(PlayerFolder(TPlayerFolder::Files));

  // Message boxes have no desktop here: their text goes to standard error.
  SetMessageBoxHook([](const std::string& text, const std::string&, int32_t) {
    std::fprintf(stderr, "stormcrest-sim: %s\n", text.c_str());
    return idOK;
  });
  // Both seeding points, start-up and take-off, draw the same seed.
  SetFixedSeed(options.Seed);

  // At the launcher's own default of 256 colours.
  auto form = StartHeadlessGame({8, options.Difficulty, TLargePictures::Whole});
  if (std::string lines = errors.NewLines(); !lines.empty())
    return Fail("ゲームを始められません:\n" + (folder ? folder->InRealTerms(lines) : lines));

  std::optional<TRecording> recorded;
  form->Recorder.OnFinished = [&](const TRecording& r) { recorded = r; };
  if (!options.FrameTimes.empty()) form->FixedStep = false;

  // Chosen from its list with the aircraft picked: the mission title loads it, then the flight.
  form->AircraftName = options.AircraftName;
  if (!HeadlessTakeOff(*form, mission, *list)) {
    ReportGameErrors(errors, folder.get());
    return Fail("ミッションを開始できません: " + mission);
  }

  TBot bot;
  size_t next = 0;
  size_t nextFrameTime = 0;
  TJoystickReading joystick;
  int32_t frames = 0;
  TWorldView world = ViewWorld(*form);
  for (int32_t frame = 1; frame <= options.Frames; ++frame) {
    for (; next < events.size() && events[next].Frame <= frame; ++next) {
      const TKeyEvent& e = events[next];
      if (e.Joystick) {
        joystick = e.Reading;
        form->DXInput.SetJoystickOverride(&joystick);
        continue;
      }
      Application().Guard([&] {
        if (e.Down)
          form->PressKey(e.Key);
        else
          form->ReleaseKey(e.Key);
      });
    }
    if (options.Bot) bot.Fly(*form);
    if (options.FrameTimes.empty()) {
      HeadlessTick(*form);
    } else if (form->DXTimer.Enabled()) {
      int32_t ms = options.FrameTimes[nextFrameTime++ % options.FrameTimes.size()];
      Application().Guard([&] { form->DXTimer.Tick(ms); });
    }
    frames = frame;
    if (form->Scene == SceneFlight) world = ViewWorld(*form);
    if (int code = Observe(frame, *form, world, trace.get(), options); code != ExitFinished) return code;
    if (form->Scene != SceneFlight) break;
  }
  if (form->Scene != SceneFlight && form->Scene != SceneSuccess && form->Scene != SceneFailure) {
    ReportGameErrors(errors, folder.get());
    return Fail("飛行が途中で終わりました: " + mission);
  }
  // A simulation stopped in flight still leaves a whole recording.
  if (form->Scene == SceneFlight) form->Recorder.End(*form, "running");
  if (trace && (std::fflush(trace.get()) != 0 || std::ferror(trace.get())))
    return Fail("トレースファイルを書けません: " + options.TraceFile);
  if (!options.RecordFile.empty()) {
    if (!recorded) return Fail("飛行を記録できませんでした: " + mission);
    if (!WriteTextFile(options.RecordFile, WriteRecording(*recorded)))
      return Fail("レコーディングを書けません: " + options.RecordFile);
  }
  std::printf("%s\n", Summary(frames, Outcome(form->Scene), world, ViewShell(*form)).c_str());
  ReportGameErrors(errors, folder.get());
  return ExitFinished;
}

// Flies a recording instead of a mission; with verify, a playback that does
// not come out as recorded says where it first differed and exits 1.
int Replay(const TSimOptions& options) {
  std::error_code ec;
  std::string programFolder = options.ProgramFolder.empty() ? DataFolder() : options.ProgramFolder;
  if (!fs::is_directory(programFolder, ec)) return Fail("プログラムフォルダがありません: " + programFolder);
  programFolder = fs::absolute(programFolder, ec).string();
  if (!options.ProgramFolder.empty()) SetProgramFolder(programFolder);

  std::string mission;
  std::unique_ptr<TFlightPlayback> playback;
  try {
    playback = std::make_unique<TFlightPlayback>(OpenRecording(options.ReplayFile, mission));
  } catch (const ERecordingError& e) {
    return Fail(e.what());
  }

  TFile trace(nullptr, std::fclose);
  if (!options.TraceFile.empty()) {
    trace.reset(std::fopen(options.TraceFile.c_str(), "wb"));
    if (!trace) return Fail("トレースファイルを書けません: " + options.TraceFile);
  }
  if (!options.PngFolder.empty()) {
    fs::create_directories(options.PngFolder, ec);
    if (!fs::is_directory(options.PngFolder, ec)) return Fail("PNG のフォルダを作れません: " + options.PngFolder);
  }
  std::unique_ptr<TProgramFolder> folder;
  try {
    folder = std::make_unique<TProgramFolder>(programFolder, false);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  SetProgramFolder(folder->Path());
  TErrorLogWatch errors(folder->Path());
  SetMessageBoxHook([](const std::string& text, const std::string&, int32_t) {
    std::fprintf(stderr, "stormcrest-sim: %s\n", text.c_str());
    return idOK;
  });

  const TRecording& recording = playback->Recording();
  PrepareStart(recording);
  auto form = StartHeadlessGame({8, recording.Difficulty, TLargePictures::Whole});
  if (std::string lines = errors.NewLines(); !lines.empty())
    return Fail("ゲームを始められません:\n" + folder->InRealTerms(lines));
  PrepareTakeOff(*form, *playback, mission);
  if (!HeadlessTakeOff(*form, mission, recording.List)) {
    ReportGameErrors(errors, folder.get());
    return Fail("ミッションを開始できません: " + mission);
  }
  TWorldView world = ViewWorld(*form);
  while (!playback->Finished()) {
    playback->Step(*form);
    if (form->Scene == SceneFlight) world = ViewWorld(*form);
    if (int code = Observe(playback->Frame(), *form, world, trace.get(), options); code != ExitFinished) return code;
  }
  if (trace && (std::fflush(trace.get()) != 0 || std::ferror(trace.get())))
    return Fail("トレースファイルを書けません: " + options.TraceFile);
  std::printf("%s\n", Summary(playback->Frame(), playback->Played().Outcome.c_str(), world, ViewShell(*form)).c_str());
  ReportGameErrors(errors, folder.get());
  if (options.Verify && !playback->Difference().empty()) {
    std::fprintf(stderr, "stormcrest-sim: %s: 再生が記録と違います: %s\n", options.ReplayFile.c_str(),
                 playback->Difference().c_str());
    return ExitDiffers;
  }
  return ExitFinished;
}

}  // namespace

int main(int argc, char** argv) {
  // Headless throughout: no window, no sound device.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TSimOptions options;
  if (int code = ParseOptions(argc, argv, options); code >= 0) return code;
  return options.ReplayFile.empty() ? Simulate(options) : Replay(options);
}
