#pragma once
// Key events read from an input file: one a line, "FRAME KEY down|up"; or
// "FRAME joystick X Y BUTTONS", the joystick from then on (axes -1000..1000,
// buttons a comma list of 1..32 or "-" for none).
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/DXInput.h"

namespace sc::sim {

struct TKeyEvent {
  int32_t Frame = 0;  // the flight frame before whose tick the key arrives, from 1
  int32_t Key = 0;    // virtual key
  bool Down = false;
  bool Joystick = false;  // a joystick reading instead of a key
  TJoystickReading Reading;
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
