#pragma once
// A sortie's state and rules, apart from the window that shows it: the score,
// the unit counts the spawners read, the countdowns to the end of the mission,
// the headquarters' line, the win and loss rules; and the game's side of the
// world's context, so every sprite reaches the game through it.
#include <cstdint>
#include <string>

#include "world/WorldContext.h"

namespace sc {

class TMainForm;
class TSpriteEngine;

// How long a won or lost mission goes on before its banner, in milliseconds.
inline constexpr int32_t MissionEndDelayMs = 6000;
// The headquarters' line stays this long.
inline constexpr int32_t HqMessageLifeMs = 5000;
// The operation area: 30 terrain cells of 1500 px, and a margin beyond the edge.
inline constexpr int32_t OperationAreaSize = 45000;
inline constexpr int32_t OperationAreaMargin = 300;

class TFlight : public TWorldContext {
public:
  explicit TFlight(TMainForm& form) : form_(form) {}

  // A new sortie: everything of the last one forgotten, the score starting at
  // the difficulty's handicap.
  void Begin(uint8_t difficulty);

  // The world's context.
  TPictureCollectionItem& Picture(const std::string& name) override;
  void PlaySoundAt(const std::string& name, double screenX, double screenY) override;
  void CreditLoss(uint8_t victimSide, int32_t points) override { Score = CreditScore(Score, victimSide, points); }
  void SayHq(const std::string& text) override;
  void AbortMission() override { AbortPending = true; }
  void AccomplishMission() override { SuccessPending = true; }
  int32_t UnitCount(int32_t group) const override { return UnitCounts[group]; }
  void CreateUnit(const TUnitEntry& slot) override;
  // The first refusal of a sortie is logged.
  void SpawnRefused(int32_t ceiling) override;
  TPoint DeveloperNudge() override;

  // What the countdowns decided this frame: both may end in the same one.
  struct TEnd {
    bool Lost = false;
    bool Won = false;
  };
  TEnd StepCountdowns(int32_t moveCount);
  // The line fades after its time.
  void AgeHqMessage(int32_t moveCount);
  // Leaving the area loses the mission.
  void CheckOperationArea();
  // The frame's unit count for the spawners, then the win and defend rules.
  void CountUnitsAndApplyRules(TSpriteEngine& world);

  int32_t Score = 0;
  int32_t UnitCounts[3] = {0, 0, 0};
  bool AbortPending = false;
  int32_t AbortTimer = 0;
  bool SuccessPending = false;
  int32_t SuccessTimer = 0;
  bool GoalWinDisabled = false;
  uint8_t DefendMode = 0;
  std::string HqMessage;
  int32_t HqMessageAge = 0;

private:
  TMainForm& form_;
  bool spawnRefusalLogged_ = false;
};

}  // namespace sc
