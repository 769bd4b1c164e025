#pragma once
// What the simulator reports: the flight's state as JSON, and the frames as pictures.
#include <cstdint>
#include <optional>
#include <string>

namespace sc {
class TMainForm;
}

namespace sc::sim {

struct TPlayerState {
  int64_t X = 0, Y = 0;  // sprite position, rounded
  int32_t Heading = 0;
  float Throttle = 0;
  int32_t HitPoints = 0;
  int32_t State = 0;
  int32_t Type = 0;
};

// What lives in the world engine. The frame that ends the flight frees the
// world before it returns, so the report keeps the last view taken in flight.
struct TWorldView {
  std::optional<TPlayerState> Player;  // none once the squadron is lost
  int32_t Sprites = 0;
};

// The game window's shared state, which outlives the flight.
struct TShellView {
  int32_t Score = 0;
  bool SuccessPending = false;
  bool AbortPending = false;
  std::string HqMessage;
  int32_t UnitCounts[3] = {0, 0, 0};
};

TWorldView ViewWorld(const TMainForm& form);
TShellView ViewShell(const TMainForm& form);

// A JSON string literal; UTF-8 is kept, a byte that is not UTF-8 becomes U+FFFD.
std::string JsonString(const std::string& text);

// {"frame":F,"player":…,"score":S,"success_pending":B,"abort_pending":B,"hq_message":"…","unit_counts":[…],"sprites":K}
std::string TraceLine(int32_t frame, const TWorldView& world, const TShellView& shell);
// {"frames":N,"outcome":"…","score":S,"hq_message":"…","unit_counts":[…],"player":…,"sprites":K}
std::string Summary(int32_t frames, const char* outcome, const TWorldView& world, const TShellView& shell);

// Writes the picture of the last frame drawn (the 8-bit back surface with the
// display palette) as an indexed PNG. False when the file cannot be written.
bool WriteFramePng(TMainForm& form, const std::string& path);

}  // namespace sc::sim
