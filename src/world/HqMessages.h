/*
 * Holds the texts as inline constants, one definition shared by the sources that include them; the
 * route code of fighters and other units passes them to SayHq, with ObjectiveReached sent just
 * before the mission is aborted.
 */
#pragma once
// What headquarters and the signal officer say on the message line.
namespace sc::hq {

inline constexpr const char* ObjectiveReached = "司令部：敵部隊が目標地点に到達。作戦を中止せよ。";
inline constexpr const char* RouteMessage = "メッセージ";
inline constexpr const char* MissionComplete = "司令部：任務完了。ただちに帰還せよ。";
inline constexpr const char* CommandPassedToWingman = "司令部：隊長機撃墜さる。指揮を僚機に移す。";
inline constexpr const char* SquadronLost = "司令部：飛行隊が全滅した。作戦を中止する。";
inline constexpr const char* LeaderDeserted = "司令部：隊長が無断離脱した。作戦は中止。";
inline constexpr const char* GoalDestroyed = "司令部：目標が破壊された。作戦を中止せよ。";
inline constexpr const char* FollowMeSent = "友軍機に「ついて来い」信号を送りました。";
inline constexpr const char* SpreadOutSent = "友軍機に「散開して各個に行動」信号を送りました。";

}  // namespace sc::hq
