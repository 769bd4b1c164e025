#pragma once
// A headless game window on the built game data, for scenario tests of the world.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "mission/MissionRecord.h"
#include "platform/Application.h"
#include "platform/Numbers.h"
#include "platform/OS.h"
#include "shell/HeadlessGame.h"
#include "support/TempFolder.h"

namespace sc::test {

// Program folder: a temporary copy of the archives, so logs land there; the
// launcher's choices at their defaults, windowed.
class GameFolderFixture : public ::testing::Test {
protected:
  explicit GameFolderFixture(const std::string& tag) : folder(tag) {
    CopyGameData(folder);
    SetProgramFolder(folder.Path());
  }
  ~GameFolderFixture() override {
    SetProgramFolder(saved);
    Application().OnException = nullptr;
  }

  TempFolder folder;
  std::string saved = ProgramFolder();
};

// A headless game window on that folder.
class WorldFixture : public GameFolderFixture {
protected:
  WorldFixture() : GameFolderFixture("sc_world") { NewForm(); }
  // A game window as the program makes it at start.
  void NewForm() {
    form.reset();
    form = MakeHeadlessGame({16, 0});
    RandSeed = 12345;
  }
  ~WorldFixture() override { form.reset(); }

  TSpriteEngine& World() { return form->SpriteEngine; }
  // The launcher's difficulty, for the flight to come and the aircraft made from now on.
  void SetDifficulty(uint8_t d) {
    form->Choices.Difficulty = d;
    form->Flight.Difficulty = d;
  }
  // Starts flying a mission file as if picked from a list, with what the
  // mission title scene leaves for the flight.
  void StartFlight(const std::string& file, const TMissionRecord& record, uint8_t list = SceneSingleList) {
    form->MissionFile = file;
    form->PlayerStartX = record.PlayerStartX;
    form->PlayerStartY = record.PlayerStartY;
    form->PlayerStartHeading = record.PlayerStartHeading;
    form->ReturnScene = list;
    form->Scene = list;
    form->SwitchScene(SceneFlight);
  }
  // One world frame as the flight runs it: move, sweep.
  void Step(int32_t frames = 1, int32_t moveCount = 16) {
    for (int32_t i = 0; i < frames; ++i) {
      form->MoveCount = moveCount;
      World().Move(moveCount);
      World().Dead();
    }
  }
  template <class T>
  int32_t CountOf() {
    int32_t n = 0;
    for (int32_t i = 0; i < World().Count(); ++i) n += dynamic_cast<T*>(World()[i]) != nullptr;
    return n;
  }
  std::string ErrorLog() { return ReadFile(folder / "ERRORS.LOG"); }

  std::unique_ptr<TMainForm> form;
};

}  // namespace sc::test
