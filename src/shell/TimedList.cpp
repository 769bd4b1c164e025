/*
 * Builds the timed texts of a scene and feeds them to the overlay engine one at a time.
 * BuildTimedSequence fills TimedList through AddTimedEntry, which turns delays into absolute frame
 * numbers by the running TimedTotal. ReleaseTimedEntry then compares the entry at TimedCursor with
 * MainForm's SceneFrames. Building leaves TimedCursor alone, so it must be set to 0 for a new list
 * to play from its start.
 */
#include "shell/TimedList.h"

#include "shell/MainForm.h"
#include "world/TextSprites.h"

namespace sc {

std::vector<TObjectAdvent> TimedList;
int32_t TimedCursor = 0;
int32_t TimedTotal = 0;

const char* const MakerName = "嵐峰工房";

namespace {

TSprite* CreateMojiSprite(TSpriteEngine* parent) { return new TMojiSprite(parent); }

// Lines split at CR and/or LF; empty lines count, a final break adds none.
std::vector<std::string> BriefingLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // CR LF is one break; without this skip each pair would add an empty line.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

void AddTimedEntry(int32_t delay, TSpriteClass spriteClass, int32_t x, int32_t y, int32_t style,
                   const std::string& text) {
  TObjectAdvent e;
  // Delays count from the previous entry: briefing lines at 50 each appear at frames 50, 100 and
  // 150.
  e.AppearFrame = delay + TimedTotal;
  e.SpriteClass = spriteClass;
  e.X = x;
  e.Y = y;
  e.Text = text;
  e.Style = style;
  e.Count = 1;
  e.Reserved = 0;
  TimedList.push_back(std::move(e));
  TimedTotal += delay;
}

void BuildTimedSequence(int32_t kind) {
  TimedList.clear();
  TimedTotal = 0;
  switch (kind) {
    case seqMakerSplash:
      AddTimedEntry(1, CreateMojiSprite, 200, 100, -1, MakerName);
      break;
    case seqBriefing: {
      std::vector<std::string> lines = BriefingLines(MainForm->BriefingText);
      for (size_t i = 0; i < lines.size(); ++i)
        AddTimedEntry(50, CreateMojiSprite, 200, 40 + 20 * static_cast<int32_t>(i), 3, lines[i]);
      break;
    }
    case seqMissionName:
      AddTimedEntry(1, CreateMojiSprite, 200, 100, -1, MainForm->MissionName);
      break;
    case seqSuccess:
      AddTimedEntry(1, CreateMojiSprite, 200, 100, -1, "作戦成功！！");
      break;
    case seqFailure:
      AddTimedEntry(1, CreateMojiSprite, 200, 100, -1, "任務失敗");
      break;
    default:
      break;
  }
}

void ReleaseTimedEntry() {
  if (TimedCursor < 0 || TimedCursor >= static_cast<int32_t>(TimedList.size())) return;
  const TObjectAdvent& e = TimedList[TimedCursor];
  // An entry not yet due holds back those behind it.
  if (MainForm->SceneFrames < e.AppearFrame) return;
  if (e.Count <= 1 && e.SpriteClass) {
    TSprite* s = e.SpriteClass(&MainForm->SpriteEngine_fixed);
    s->X = e.X;
    s->Y = e.Y;
    if (auto* moji = dynamic_cast<TMojiSprite*>(s)) {
      moji->Text = e.Text;
      moji->Style = e.Style;
    }
  }
  // Passed-over entries move the cursor too, or they would block the rest.
  ++TimedCursor;
}

}  // namespace sc
