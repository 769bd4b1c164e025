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
  auto form = StartHeadlessGame({8, options.Difficulty});
  if (std::string lines = errors.NewLines(); !lines.empty())
    return Fail("ゲームを始められません:\n" + (folder ? folder->InRealTerms(lines) : lines));

  // Chosen from its list with the aircraft picked: the mission title loads it, then the flight.
  form->AircraftName = options.AircraftName;
  if (!HeadlessTakeOff(*form, mission, *list)) {
    ReportGameErrors(errors, folder.get());
    return Fail("ミッションを開始できません: " + mission);
  }

  TBot bot;
  size_t next = 0;
  int32_t frames = 0;
  TWorldView world = ViewWorld(*form);
  for (int32_t frame = 1; frame <= options.Frames; ++frame) {
    for (; next < events.size() && events[next].Frame <= frame; ++next) {
      const TKeyEvent& e = events[next];
      Application().Guard([&] {
        if (e.Down)
          form->PressKey(e.Key);
        else
          form->ReleaseKey(e.Key);
      });
    }
    if (options.Bot) bot.Fly(*form);
    HeadlessTick(*form);
    frames = frame;
    if (form->Scene == SceneFlight) world = ViewWorld(*form);
    if (trace) std::fprintf(trace.get(), "%s\n", TraceLine(frame, world, ViewShell(*form)).c_str());
    if (!options.PngFolder.empty() && frame % options.PngEvery == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "frame_%06d.png", frame);
      std::string path = (fs::path(options.PngFolder) / name).string();
      if (!WriteFramePng(*form, path)) return Fail("PNG を書けません: " + path);
    }
    if (form->Scene != SceneFlight) break;
  }
  if (form->Scene != SceneFlight && form->Scene != SceneSuccess && form->Scene != SceneFailure) {
    ReportGameErrors(errors, folder.get());
    return Fail("飛行が途中で終わりました: " + mission);
  }
  if (trace && (std::fflush(trace.get()) != 0 || std::ferror(trace.get())))
    return Fail("トレースファイルを書けません: " + options.TraceFile);
  std::printf("%s\n", Summary(frames, Outcome(form->Scene), world, ViewShell(*form)).c_str());
  ReportGameErrors(errors, folder.get());
  return ExitFinished;
}

}  // namespace

int main(int argc, char** argv) {
  // Headless throughout: no window, no sound device.
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TSimOptions options;
  if (int code = ParseOptions(argc, argv, options); code >= 0) return code;
  return Simulate(options);
}
