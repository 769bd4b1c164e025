#pragma once
// Key events read from an input file: one a line, "FRAME KEY down|up".
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sc::sim {

struct TKeyEvent {
  int32_t Frame = 0;  // the flight frame before whose tick the key arrives, from 1
  int32_t Key = 0;    // virtual key
  bool Down = false;
};

// A line that is not an event; what() names the file and the line.
class EInputScriptError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The virtual key of a key name of the input file (space, left, … f1); 0 for any other name.
int32_t KeyOfName(const std::string& name);

// The events in frame order; events of one frame keep the file's order. Blank
// lines and lines starting with '#' are skipped.
std::vector<TKeyEvent> ReadInputScript(const std::string& path);

}  // namespace sc::sim
