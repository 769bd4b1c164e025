#pragma once
// Timed appearance lists: entries that each create one overlay sprite once the
// scene has run a given number of frames.
#include <cstdint>
#include <string>
#include <vector>

namespace sc {

class TSprite;
class TSpriteEngine;

using TSpriteClass = TSprite* (*)(TSpriteEngine* parent);

struct TObjectAdvent {
  int32_t AppearFrame = 0;
  TSpriteClass SpriteClass = nullptr;
  int32_t X = 0;
  int32_t Y = 0;
  std::string Text;
  int32_t Style = 0;
  int32_t Count = 1;  // an entry above 1 is passed over
  int16_t Reserved = 0;
};

// Sequence kinds the scenes ask for.
enum TTimedSequence : int32_t {
  seqNone = 0,
  seqMakerSplash = -111,
  seqBriefing = 2,
  seqMissionName = 3,
  seqSuccess = -555,
  seqFailure = -888,
};

extern std::vector<TObjectAdvent> TimedList;
extern int32_t TimedCursor;
extern int32_t TimedTotal;

// The maker's name shown by the opening splash.
extern const char* const MakerName;

// Replaces TimedList by a sequence; TimedCursor is left to the caller.
void BuildTimedSequence(int32_t kind);
void AddTimedEntry(int32_t delay, TSpriteClass spriteClass, int32_t x, int32_t y, int32_t style,
                   const std::string& text);
// Releases at most one due entry into the overlay engine.
void ReleaseTimedEntry();

}  // namespace sc
