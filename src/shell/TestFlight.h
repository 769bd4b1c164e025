#pragma once
// A test flight: the game straight into one mission's flight, without the
// launcher and the menus, and the program ended once the flight is over.
// The mission editor starts the game this way.
#include <cstdint>
#include <string>

namespace sc {

class TMainForm;

struct TTestFlight {
  std::string Mission;       // a mission file (.mis or .cap)
  uint8_t AircraftType = 15;  // the type code of one of the selectable aircraft
  uint8_t Difficulty = 0;     // 0 easy, 1 standard, 2 real
};

// The caption of a selectable aircraft's type, or nullptr.
const char* SelectableAircraftCaption(uint8_t typeCode);

// The mission title, then the flight, in a window at the colours the
// settings file chose; "" when it began, else what to tell the player.
std::string BeginTestFlight(TMainForm& game, const TTestFlight& flight);

// The flight and its banner are over: the game would go back to its list.
bool TestFlightOver(const TMainForm& game);

// Makes the game window, flies, and returns the program's exit code.
int RunTestFlight(const TTestFlight& flight);

}  // namespace sc
