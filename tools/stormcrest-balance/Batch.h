#pragma once
// Many flights on every core. The game's state is global to a process, so
// each flight flies in a process of its own, forked from a game started with
// the flight's seed: one start-up a seed, not one a flight, so the archives
// are read a handful of times however many flights there are.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sc::balance {

struct TBatchFlight {
  uint32_t Seed = 0;      // the seed its game starts with
  int64_t Expected = 0;   // what it is expected to cost: the costlier start first
};

// Flies one flight in a process of its own and returns its result, one line.
using TFlyer = std::function<std::string(size_t flight)>;
// Starts the game with a seed, in a process that then forks the flights of
// that seed; returns an empty flyer, having said why, when it cannot.
using TStarter = std::function<TFlyer(uint32_t seed)>;

// Flies every flight, at most jobs at a time, and returns each one's line
// (empty for a flight that did not come back). A game left with a thread
// running by its start-up cannot be forked: its flights do not fly.
std::vector<std::string> FlyBatch(const std::vector<TBatchFlight>& flights, int32_t jobs, const TStarter& start);

// The cores this process may run on.
int32_t CoresToRunOn();

}  // namespace sc::balance
