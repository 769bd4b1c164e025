/*
 * Holds one sortie's state and steps the rules that end it. AbortPending and SuccessPending, set
 * by the rules here or by the world through the context, start countdowns that StepCountdowns
 * turns into a lost or won result for its caller. Begin has to run first, since it clears what the
 * last sortie left. The area and unit rules wait until the player's fighter has reached fsStart.
 */
#include "shell/Flight.h"

#include "mission/MissionLoader.h"
#include "platform/DXImageList.h"
#include "shell/Logs.h"
#include "shell/MainForm.h"
#include "world/Fighter.h"
#include "world/HqMessages.h"
#include "world/NoFighter.h"

namespace sc {

void TFlight::Begin(uint8_t difficulty) {
  Difficulty = difficulty;
  Score = difficulty * 5000;
  Loadout = {};
  WingmenFollow = false;
  // The spawners' first look must not see the last flight's counts.
  UnitCounts[0] = UnitCounts[1] = UnitCounts[2] = 0;
  GoalWinDisabled = false;
  DefendMode = 0;
  HqMessage.clear();
  HqMessageAge = 0;
  AbortPending = false;
  AbortTimer = 0;
  SuccessPending = false;
  SuccessTimer = 0;
  spawnRefusalLogged_ = false;
}

TPictureCollectionItem& TFlight::Picture(const std::string& name) { return form_.ImageList.Items.Find(name); }

void TFlight::PlaySoundAt(const std::string& name, double screenX, double screenY) {
  form_.PlaySoundAt(name, screenX, screenY);
}

void TFlight::SayHq(const std::string& text) {
  HqMessage = text;
  HqMessageAge = 0;
}

void TFlight::CreateUnit(const TUnitEntry& slot) { sc::CreateUnit(form_.SpriteEngine, slot); }

void TFlight::SpawnRefused(int32_t ceiling) {
  if (spawnRefusalLogged_) return;
  spawnRefusalLogged_ = true;
  LogError("出現ユニットの上限 " + std::to_string(ceiling) + " に達したので、これ以上ユニットを出現させません。");
}

TPoint TFlight::DeveloperNudge() {
  TDXInput& input = form_.DXInput;
  input.Update();
  return {input.Has(isRight) - input.Has(isLeft), input.Has(isDown) - input.Has(isUp)};
}

TFlight::TEnd TFlight::StepCountdowns(int32_t moveCount) {
  TEnd end;
  if (AbortPending) {
    // Tested before the step is added: at 20 ms a frame the timer stands at 6020 after 301 frames,
    // and the 302nd reports the loss. The flag stays set, so later calls report it again.
    if (AbortTimer > MissionEndDelayMs)
      end.Lost = true;
    else
      AbortTimer += moveCount;
  }
  if (SuccessPending) {
    if (SuccessTimer > MissionEndDelayMs)
      end.Won = true;
    else
      SuccessTimer += moveCount;
  }
  return end;
}

void TFlight::AgeHqMessage(int32_t moveCount) {
  if (HqMessageAge > HqMessageLifeMs)
    HqMessage.clear();
  else
    HqMessageAge += moveCount;
}

void TFlight::CheckOperationArea() {
  if (DebugView || !InFlight || !PlayerFighter || PlayerFighter->State < fsStart) return;
  TRect area{-OperationAreaMargin, -OperationAreaMargin, OperationAreaSize + OperationAreaMargin,
             OperationAreaSize + OperationAreaMargin};
  if (!area.Contains(PlayerFighter->CentreX, PlayerFighter->CentreY)) {
    // Said again on each frame spent outside, which restarts the line's age. Flying back in does
    // not cancel the abort.
    SayHq(hq::LeaderDeserted);
    AbortPending = true;
  }
}

void TFlight::CountUnitsAndApplyRules(TSpriteEngine& world) {
  // Zeroed ahead of the guard, so the counts read 0 while no flight is under way.
  UnitCounts[0] = UnitCounts[1] = UnitCounts[2] = 0;
  if (!InFlight || !PlayerFighter || PlayerFighter->State < fsStart) return;
  int32_t enemyGoals = 0, ownGoals = 0;
  for (int32_t i = 0; i < world.Count(); ++i) {
    if (auto* f = AsAt<TFighter>(world, i)) {
      ++UnitCounts[f->Side != PlayerSide ? 1 : 0];
      if (f->GoalWin) ++(f->Side != PlayerSide ? enemyGoals : ownGoals);
    } else if (auto* n = AsAt<TnoFighter>(world, i)) {
      ++UnitCounts[2];
      if (n->GoalWin) ++(n->Side != PlayerSide ? enemyGoals : ownGoals);
    }
  }
  // The win is the absence of enemy goals, so a mission without one must set GoalWinDisabled or it
  // is won at the first count.
  if (!GoalWinDisabled && enemyGoals == 0) {
    SayHq(hq::MissionComplete);
    SuccessPending = true;
  }
  if (DefendMode == 1 && ownGoals == 0) {
    SayHq(hq::GoalDestroyed);
    AbortPending = true;
  }
}

}  // namespace sc
