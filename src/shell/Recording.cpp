/*
 * Turns a flight recording into lines of text and back, and says how two flight endings differ.
 * Writing lays down a fixed run of header lines, then merges inputs, world hashes and frame times
 * by frame number, then one closing line; long key repeats and ordinary frame times are packed on
 * the way. Reading takes the header lines in that same order, queues packed repeats until their
 * frames come up, and fills in the frame times last, once the closing line has given the number of
 * frames. Text that breaks the format ends in an ERecordingError, so a caller gets a complete
 * recording or an exception.
 */
#include "shell/Recording.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace sc {

namespace {

constexpr const char* kMagic = "STORMCREST-RECORDING";
// This value is part of the format: blocks made only of it are not written, the digits of a time
// line count from it, and the reader fills uncovered frames with it. Changing it would change what
// existing files mean.
constexpr int32_t kPlainFrameMs = 16;
// A time line holds this many frames, so that no line grows long.
constexpr int32_t kTimesPerLine = 64;
// A recording of a very long flight still stays well inside this many frames
// (about 24 hours at 16 ms); more means the file is not ours.
constexpr int32_t kFrameLimit = 6'000'000;

// The index of a character is its value. Base 36 gaps and times, base 32 display times and the hex
// of Sha256Hex share the table, while ReadTimes works from '0' and 'a' directly, so the order must
// stay.
const char kDigits36[] = "0123456789abcdefghijklmnopqrstuvwxyz";

std::string Hex(uint64_t v) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(v));
  return buffer;
}

// std::to_chars gives the shortest text that reads back as the same float, whatever the locale, so
// a throttle survives writing and parsing unchanged.
std::string Float(float v) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return ec == std::errc() ? std::string(buffer, end) : "0";
}

// Read turns the words back into 3 and 5; a value other than 3 is written as "single".
std::string ListName(uint8_t list) { return list == 3 ? "campaign" : "single"; }

// The time lines, by their first frame.
std::vector<std::pair<int32_t, std::string>> TimeLines(const std::vector<int32_t>& times) {
  // Blocks start at frames 1, 65, 129 and so on. One made wholly of 16 ms frames gets no line, as
  // the reader assumes that time anyway.
  std::vector<std::pair<int32_t, std::string>> lines;
  for (size_t first = 0; first < times.size(); first += kTimesPerLine) {
    size_t last = std::min(times.size(), first + kTimesPerLine);
    bool plain = true;
    for (size_t i = first; i < last; ++i) plain = plain && times[i] == kPlainFrameMs;
    if (plain) continue;
    // A 60-Hz display gives frames of 16 and 17 ms: five of them a character.
    bool display = true;
    for (size_t i = first; i < last; ++i) display = display && (times[i] == 16 || times[i] == 17);
    if (display) {
      std::string bits = "b";
      for (size_t i = first; i < last; i += 5) {
        int32_t v = 0;
        // The first frame of the five is the lowest bit: 17, 16, 17, 16, 16 gives 1 + 4 = 5,
        // written '5'. The thirteenth character of a full block has only four frames left, and its
        // top bit stays 0.
        for (size_t k = 0; k < 5 && i + k < last; ++k) v |= (times[i + k] == 17 ? 1 : 0) << k;
        bits += kDigits36[v];
      }
      lines.emplace_back(static_cast<int32_t>(first + 1), bits);
      continue;
    }
    std::string digits = "t";
    for (size_t i = first; i < last; ++i) {
      // A time of 20 ms becomes '4' and 51 ms 'z'; 15 or 52 ms lie outside the digits and become
      // "(15)" or "(52)". One such time is enough to give its whole block the 't' form.
      int32_t beyond = times[i] - kPlainFrameMs;
      if (beyond >= 0 && beyond < 36)
        digits += kDigits36[beyond];
      else
        digits += "(" + std::to_string(times[i]) + ")";
    }
    lines.emplace_back(static_cast<int32_t>(first + 1), digits);
  }
  return lines;
}

// The items of the inputs, one each; a key held down repeats 25 times a
// second, so a run of repeats is one item "r<gaps>" at its first, the others
// empty.
std::vector<std::string> InputItems(const std::vector<TRecordedInput>& inputs) {
  // Key 37 pressed at frame 10 and repeated at 40, 42 and 44 gives "k37", "r22" and two empty
  // items. The result keeps one slot for each input, so WriteRecording can walk both vectors with
  // the same index.
  std::vector<std::string> items(inputs.size());
  const TRecordedInput* lastKey = nullptr;
  size_t run = 0;
  bool inRun = false;
  int32_t runFrame = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const TRecordedInput& e = inputs[i];
    // States changes leave lastKey and the run alone, so a key held down stays one run even when
    // input states change in between.
    if (e.Kind == TRecordedInput::States) {
      items[i] = "s" + Hex(e.StateBits);
      continue;
    }
    // A repeat needs the same key and the same shift as the key event just before it. A release in
    // between makes the next press an ordinary "k" item again.
    bool repeat = e.Kind == TRecordedInput::KeyDown && lastKey && lastKey->Kind == TRecordedInput::KeyDown &&
                  lastKey->Key == e.Key && lastKey->Shift == e.Shift;
    lastKey = &e;
    // A gap must fit one base 36 digit. After 36 frames or more the run is closed and the repeat
    // opens a new "r" item at its own frame.
    if (repeat && inRun && e.Frame - runFrame < 36) {
      items[run] += kDigits36[e.Frame - runFrame];
      runFrame = e.Frame;
      continue;
    }
    if (repeat) {
      run = i;
      inRun = true;
      runFrame = e.Frame;
      items[i] = "r";
      continue;
    }
    inRun = false;
    items[i] = (e.Kind == TRecordedInput::KeyDown ? "k" : "u") + std::to_string(e.Key);
    if (e.Shift != 0) items[i] += "+" + std::to_string(e.Shift);
  }
  return items;
}

// The order of the fields is the one ReadEnd reads. DescribeEndDifference compares players through
// this text too, so a field added here also becomes part of that comparison.
std::string PlayerText(const std::optional<TRecordedPlayer>& p) {
  if (!p) return "none";
  return std::to_string(p->X) + " " + std::to_string(p->Y) + " " + std::to_string(p->Heading) + " " +
         Float(p->Throttle) + " " + std::to_string(p->HitPoints) + " " + std::to_string(p->State) + " " +
         std::to_string(p->Type);
}

// Reads the lines of one recording; every complaint names the file and the line.
class TReader {
public:
  TReader(const std::string& text, const std::string& name) : in_(text), name_(name) {}

  // The header lines must come in exactly the order WriteRecording puts them, because Value looks
  // only at the next line and does not search for a key.
  TRecording Read() {
    TRecording r;
    std::string magic;
    std::istringstream first;
    if (Next()) first = Fields();
    if (!(first >> magic) || magic != kMagic) throw ERecordingError(name_ + ": フライトレコーディングではありません");
    if (!Number(first, r.Format, 1, 1'000'000)) Fail("形式の番号が読めません");
    // The upper bound above is far beyond the known format on purpose of telling the two cases
    // apart: a readable but higher number gets the message about a newer game, not the one about
    // an unreadable number.
    if (r.Format > RecordingFormat)
      throw ERecordingError(name_ + ": このゲームより新しい形式 " + std::to_string(r.Format) +
                            " のレコーディングです。ゲームを新しくしてください");
    r.Game = Value("game");
    r.Mission = Value("mission");
    // The mission must be a bare file name; "." and ".." contain no slash but name folders, so
    // they are refused separately.
    if (r.Mission.find('/') != std::string::npos || r.Mission == "." || r.Mission == "..")
      Fail("ミッションのファイル名にフォルダが含まれています");
    r.MissionSha256 = Value("mission-sha256");
    if (r.MissionSha256.size() != 64 || r.MissionSha256.find_first_not_of("0123456789abcdef") != std::string::npos)
      Fail("ミッションの SHA-256 が 64 桁の 16 進数ではありません");
    std::string list = Value("list");
    if (list != "campaign" && list != "single") Fail("一覧は campaign か single です");
    r.List = list == "campaign" ? 3 : 5;
    std::istringstream difficulty(Value("difficulty"));
    if (!Number(difficulty, r.Difficulty, 0, 2)) Fail("難易度は 0、1、2 のいずれかです");
    r.AircraftName = Value("aircraft");
    std::istringstream seed(Value("seed"));
    if (!Number(seed, r.Seed, 0u, 0xFFFFFFFFu)) Fail("乱数の種が読めません");
    std::istringstream startSeed(Value("start-seed"));
    if (!Number(startSeed, r.StartSeed, 0u, 0xFFFFFFFFu)) Fail("起動時の乱数の種が読めません");
    std::istringstream desktop(Value("desktop"));
    if (!Number(desktop, r.DesktopWidth, 1, 100000) || !Number(desktop, r.DesktopHeight, 1, 100000))
      Fail("デスクトップの大きさが読めません");
    std::string time = Value("time");
    if (time != "fixed" && time != "real") Fail("時間の進め方は fixed か real です");
    r.FixedStep = time == "fixed";
    std::istringstream paused(Value("paused"));
    int32_t pausedFlag = 0;
    if (!Number(paused, pausedFlag, 0, 1) || !Number(paused, r.PauseFrames, 0, 1'000'000)) Fail("一時停止の状態が読めません");
    r.Paused = pausedFlag == 1;
    std::istringstream states(Value("states"));
    if (!HexNumber(states, r.StartStates)) Fail("入力状態が読めません");

    // Time lines are only collected here, because MoveCounts gets its size from the end line,
    // which comes after them.
    std::vector<std::pair<int32_t, std::string>> times;
    int32_t lastFrame = 0;
    for (;;) {
      if (!Next()) throw ERecordingError(name_ + ": 途中で切れています（終わりの行がありません）");
      std::istringstream f = Fields();
      std::string head;
      f >> head;
      if (head == "end") {
        ReadEnd(f, r.End);
        break;
      }
      int32_t frame = 0;
      std::istringstream h(head);
      if (!Number(h, frame, 1, kFrameLimit)) Fail("フレーム番号が読めません");
      bool events = false;
      // Queued repeats up to and including this frame go into Inputs before the items of the line,
      // which keeps Inputs in frame order. With "40 r22" read earlier, a line for frame 43 first
      // releases the repeat of 42 and leaves that of 44 waiting.
      if (frame >= lastFrame) EmitRepeatsBefore(r, frame + 1);
      for (std::string item; f >> item;) {
        std::string rest = item.substr(1);
        if (item[0] == 't' || item[0] == 'b') {
          times.emplace_back(frame, item);
          continue;
        }
        // Only lines with inputs or hashes have to ascend, and they alone move lastFrame; a time
        // line may name an earlier frame. Two lines for the same frame are accepted.
        if (!events && frame < lastFrame) Fail("フレームの順序が逆です");
        events = true;
        lastFrame = frame;
        if (item[0] == 'k' || item[0] == 'u') {
          TRecordedInput e{frame, item[0] == 'k' ? TRecordedInput::KeyDown : TRecordedInput::KeyUp};
          size_t plus = rest.find('+');
          // Without a '+', plus is npos and the whole rest is the key. The writer leaves out a
          // shift of 0, and "+0" is refused.
          if (!Number(rest.substr(0, plus), e.Key, 1, 255) ||
              (plus != std::string::npos && !Number(rest.substr(plus + 1), e.Shift, 1, 0xFFFF)))
            Fail("キーが読めません: " + item);
          r.Inputs.push_back(e);
        } else if (item[0] == 'r') {
          ReadRepeats(r, frame, rest);
        } else if (item[0] == 's') {
          TRecordedInput e{frame, TRecordedInput::States};
          // The shift leaves something over if a bit at isStateCount or above is set, that is, one
          // that belongs to no input state.
          if (!HexNumber(rest, e.StateBits) || e.StateBits >> isStateCount != 0) Fail("入力状態が読めません: " + item);
          r.Inputs.push_back(e);
        } else if (item[0] == 'c') {
          uint64_t hash = 0;
          if (!HexNumber(rest, hash)) Fail("世界のハッシュが読めません: " + item);
          r.Checksums.emplace_back(frame, hash);
        } else {
          Fail("知らない項目です: " + item);
        }
      }
    }
    std::string extra;
    // Blank lines may follow the end line, but no further word.
    while (Next())
      if (Fields() >> extra) Fail("終わりの行の後に続きがあります");
    // A run may reach past the last line with an input, so its final repeat counts for the check
    // against the end frame. The gaps are never negative, which makes the back of the queue the
    // latest one.
    if (!repeats_.empty()) lastFrame = std::max(lastFrame, repeats_.back().Frame);
    EmitRepeatsBefore(r, INT32_MAX);

    if (lastFrame > r.End.Frame) throw ERecordingError(name_ + ": 最後のフレームより後の入力があります");
    // Each frame starts at 16 ms and the collected lines then overwrite their own frames, in file
    // order.
    r.MoveCounts.assign(static_cast<size_t>(r.End.Frame), kPlainFrameMs);
    for (const auto& [first, item] : times) {
      if (item[0] == 't')
        ReadTimes(r, first, item.substr(1));
      else
        ReadDisplayTimes(r, first, item.substr(1));
    }
    return r;
  }

private:
  bool Next() {
    if (!std::getline(in_, line_)) return false;
    ++number_;
    // Files are read in binary, so a line end of "\r\n" leaves a '\r' that would otherwise become
    // part of a header value.
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    return true;
  }
  std::istringstream Fields() const { return std::istringstream(line_); }

  [[noreturn]] void Fail(const std::string& why) const {
    throw ERecordingError(name_ + ":" + std::to_string(number_) + ": " + why);
  }

  // The header line "key value…": the rest of the line after the key.
  std::string Value(const std::string& key) {
    if (!Next()) throw ERecordingError(name_ + ": 途中で切れています（" + key + " の行がありません）");
    // The space is compared along with the key, so "mission" does not match a "mission-sha256"
    // line. The value keeps its inner spaces, which lets a caption of several words through.
    if (line_.compare(0, key.size() + 1, key + " ") != 0) Fail(key + " の行がありません");
    std::string value = line_.substr(key.size() + 1);
    for (unsigned char c : value)
      if (c < 0x20 || c == 0x7F) Fail(key + " の値に制御文字があります");
    if (value.empty()) Fail(key + " の値が空です");
    return value;
  }

  template <class T>
  static bool Number(const std::string& word, T& out, long long low, long long high) {
    // The whole word has to be a number within the bounds: "12x" and an empty word fail. Parsing
    // in long long lets one function cover the unsigned 32-bit seeds as well as negative scores,
    // and out is untouched on failure.
    long long v = 0;
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, v);
    if (word.empty() || ec != std::errc() || p != end || v < low || v > high) return false;
    out = static_cast<T>(v);
    return true;
  }
  template <class T>
  static bool Number(std::istream& in, T& out, long long low, long long high) {
    std::string word;
    return static_cast<bool>(in >> word) && Number(word, out, low, high);
  }

  static bool HexNumber(const std::string& word, uint64_t& out) {
    // Sixteen hex digits fill 64 bits exactly, so a longer word is refused before parsing. Unlike
    // Number, this may have changed out when it returns false, as with "12g"; the callers here
    // give up in that case.
    if (word.empty() || word.size() > 16) return false;
    const char* end = word.data() + word.size();
    auto [p, ec] = std::from_chars(word.data(), end, out, 16);
    return ec == std::errc() && p == end;
  }
  static bool HexNumber(std::istream& in, uint64_t& out) {
    std::string word;
    return static_cast<bool>(in >> word) && HexNumber(word, out);
  }

  void ReadEnd(std::istringstream& f, TRecordingEnd& end) {
    f >> end.Outcome;
    if (end.Outcome != "success" && end.Outcome != "failure" && end.Outcome != "closed" && end.Outcome != "running")
      Fail("終わり方が読めません");
    if (!Number(f, end.Frame, 0, kFrameLimit) || !Number(f, end.Score, INT32_MIN, INT32_MAX) ||
        !HexNumber(f, end.Hash))
      Fail("終わりの行が読めません");
    // This word is either "none" or already the player's X, so X is parsed from it and the other
    // fields from the rest of the line. If the player is missing the word stays empty and Number
    // refuses it.
    std::string first;
    f >> first;
    if (first != "none") {
      TRecordedPlayer p;
      std::istringstream x(first);
      std::string throttle;
      if (!Number(x, p.X, INT64_MIN / 2, INT64_MAX / 2) || !Number(f, p.Y, INT64_MIN / 2, INT64_MAX / 2) ||
          !Number(f, p.Heading, -100000, 100000) || !(f >> throttle) || !Number(f, p.HitPoints, INT32_MIN, INT32_MAX) ||
          !Number(f, p.State, INT32_MIN, INT32_MAX) || !Number(f, p.Type, 0, 255))
        Fail("終わりの行の自機の状態が読めません");
      const char* e = throttle.data() + throttle.size();
      auto [q, ec] = std::from_chars(throttle.data(), e, p.Throttle);
      if (ec != std::errc() || q != e) Fail("終わりの行の速度が読めません");
      end.Player = p;
    }
    std::string extra;
    if (f >> extra) Fail("終わりの行に余分なものがあります");
  }

  // "r<gaps>": the last key pressed, pressed again (the keyboard's repeat) in
  // this frame, then after each gap of frames; the later ones come before
  // anything else of their frames.
  void ReadRepeats(TRecording& r, int32_t frame, const std::string& gaps) {
    // Input states between the presses are skipped, but the last key event must be a press. An
    // earlier run must have been released completely, since only one can be queued at a time.
    auto last = std::find_if(r.Inputs.rbegin(), r.Inputs.rend(),
                             [](const TRecordedInput& e) { return e.Kind != TRecordedInput::States; });
    if (!repeats_.empty() || last == r.Inputs.rend() || last->Kind != TRecordedInput::KeyDown)
      Fail("繰り返すキーがありません");
    // This has to be a copy: the push_back below may move the vector's storage, and last would
    // then point nowhere.
    TRecordedInput e = *last;
    e.Frame = frame;
    r.Inputs.push_back(e);
    for (char c : gaps) {
      // std::strchr also finds the terminating zero of the table, hence the separate test for
      // '\0'. Each gap counts from the previous repeat: "r22" at frame 40 adds one press at 40 and
      // queues 42 and 44.
      const char* digit = std::strchr(kDigits36, c);
      if (c == '\0' || !digit) Fail("キーの繰り返しの間隔が読めません");
      e.Frame += static_cast<int32_t>(digit - kDigits36);
      if (e.Frame > kFrameLimit) Fail("キーの繰り返しが長すぎます");
      repeats_.push_back(e);
    }
  }
  // Stops at the first repeat that is not yet due, which relies on the queue being in frame order.
  // INT32_MAX as the limit empties it, since frames stay within kFrameLimit.
  void EmitRepeatsBefore(TRecording& r, int32_t frame) {
    size_t n = 0;
    for (; n < repeats_.size() && repeats_[n].Frame < frame; ++n) r.Inputs.push_back(repeats_[n]);
    repeats_.erase(repeats_.begin(), repeats_.begin() + static_cast<std::ptrdiff_t>(n));
  }

  // Runs after the end line has been read, when number_ no longer fits the time line, so its
  // errors name only the file.
  void ReadDisplayTimes(TRecording& r, int32_t first, const std::string& digits) {
    size_t frame = static_cast<size_t>(first) - 1;
    for (char c : digits) {
      const char* digit = std::strchr(kDigits36, c);
      int32_t v = c != '\0' && digit ? static_cast<int32_t>(digit - kDigits36) : 32;
      if (v >= 32) throw ERecordingError(name_ + ": フレーム時間の文字が読めません");
      for (int32_t k = 0; k < 5; ++k, ++frame) {
        bool longer = (v >> k) & 1;
        // A character always stands for five frames, so zero bits past the end of the flight are
        // padding and pass. In a 64-frame line the last character also sets the first frame of the
        // next block to 16 ms; the line of that block, applied later, puts its own time there.
        if (frame < r.MoveCounts.size())
          r.MoveCounts[frame] = kPlainFrameMs + (longer ? 1 : 0);
        else if (longer)
          throw ERecordingError(name_ + ": 最後のフレームより後のフレーム時間があります");
      }
    }
  }

  void ReadTimes(TRecording& r, int32_t first, const std::string& digits) {
    size_t frame = static_cast<size_t>(first) - 1;
    for (size_t i = 0; i < digits.size(); ++i, ++frame) {
      if (frame >= r.MoveCounts.size())
        throw ERecordingError(name_ + ": 最後のフレームより後のフレーム時間があります");
      char c = digits[i];
      int32_t ms = 0;
      if (c == '(') {
        size_t close = digits.find(')', i);
        if (close == std::string::npos) throw ERecordingError(name_ + ": フレーム時間の括弧が閉じていません");
        auto [p, ec] = std::from_chars(digits.data() + i + 1, digits.data() + close, ms);
        if (ec != std::errc() || p != digits.data() + close || ms < 0 || ms > 3'600'000)
          throw ERecordingError(name_ + ": フレーム時間が読めません");
        // The loop's ++i then steps over the bracket, and the whole "(ms)" has used up one frame:
        // "1(60)0" gives 17, 60 and 16 ms.
        i = close;
      } else if (c >= '0' && c <= '9') {
        ms = kPlainFrameMs + (c - '0');
      } else if (c >= 'a' && c <= 'z') {
        ms = kPlainFrameMs + 10 + (c - 'a');
      } else {
        throw ERecordingError(name_ + ": フレーム時間の文字が読めません");
      }
      r.MoveCounts[frame] = ms;
    }
  }

  std::istringstream in_;
  std::vector<TRecordedInput> repeats_;  // of a repeat run, still to come
  std::string name_;
  std::string line_;
  int32_t number_ = 0;
};

}  // namespace

// Frame 1 is element 0. A frame outside the recorded ones gets 16 ms, so a playback may ask beyond
// the end.
int32_t TRecording::MoveCountOf(int32_t frame) const {
  return frame >= 1 && static_cast<size_t>(frame) <= MoveCounts.size() ? MoveCounts[frame - 1] : kPlainFrameMs;
}

uint64_t StateBits(const TDXInputStates& states) { return states.to_ullong(); }
TDXInputStates StatesOfBits(uint64_t bits) { return TDXInputStates(bits); }

// Inputs and Checksums must each be in ascending frame order, since the merge below looks only at
// the front of both. The text fields are written unchecked, and Value refuses one that is empty or
// holds control characters.
std::string WriteRecording(const TRecording& r) {
  std::string out;
  out.reserve(4096 + r.Inputs.size() * 12 + r.MoveCounts.size() + r.Checksums.size() * 24);
  out += std::string(kMagic) + " " + std::to_string(r.Format) + "\n";
  out += "game " + r.Game + "\n";
  out += "mission " + r.Mission + "\n";
  out += "mission-sha256 " + r.MissionSha256 + "\n";
  out += "list " + ListName(r.List) + "\n";
  out += "difficulty " + std::to_string(r.Difficulty) + "\n";
  out += "aircraft " + r.AircraftName + "\n";
  out += "seed " + std::to_string(r.Seed) + "\n";
  out += "start-seed " + std::to_string(r.StartSeed) + "\n";
  out += "desktop " + std::to_string(r.DesktopWidth) + " " + std::to_string(r.DesktopHeight) + "\n";
  out += std::string("time ") + (r.FixedStep ? "fixed" : "real") + "\n";
  out += "paused " + std::to_string(r.Paused ? 1 : 0) + " " + std::to_string(r.PauseFrames) + "\n";
  out += "states " + Hex(r.StartStates) + "\n";
  // One line a frame on which something came in, in arrival order, then the
  // world's hash; the time lines before the first frame they cover.
  std::vector<std::pair<int32_t, std::string>> times = TimeLines(r.MoveCounts);
  std::vector<std::string> items = InputItems(r.Inputs);
  size_t t = 0, i = 0, c = 0;
  for (;;) {
    // INT32_MAX means that inputs and hashes are both used up. The time lines still left are then
    // written before the loop ends, as each of them starts at a lower frame.
    int32_t frame = INT32_MAX;
    if (i < r.Inputs.size()) frame = r.Inputs[i].Frame;
    if (c < r.Checksums.size()) frame = std::min(frame, r.Checksums[c].first);
    for (; t < times.size() && times[t].first <= frame; ++t)
      out += std::to_string(times[t].first) + " " + times[t].second + "\n";
    if (frame == INT32_MAX) break;
    std::string line;
    for (; i < r.Inputs.size() && r.Inputs[i].Frame == frame; ++i)
      if (!items[i].empty()) line += " " + items[i];
    for (; c < r.Checksums.size() && r.Checksums[c].first == frame; ++c) line += " c" + Hex(r.Checksums[c].second);
    // A frame whose inputs were all folded into an earlier "r" item has nothing to say and gets no
    // line.
    if (!line.empty()) out += std::to_string(frame) + line + "\n";
  }
  out += "end " + r.End.Outcome + " " + std::to_string(r.End.Frame) + " " + std::to_string(r.End.Score) + " " +
         Hex(r.End.Hash) + " " + PlayerText(r.End.Player) + "\n";
  return out;
}

TRecording ParseRecording(const std::string& text, const std::string& name) {
  if (text.find('\0') != std::string::npos) throw ERecordingError(name + ": フライトレコーディングではありません");
  // Every line ends, the last too: a file without its last line end was cut in it.
  if (text.compare(0, std::strlen(kMagic), kMagic) == 0 && text.back() != '\n')
    throw ERecordingError(name + ": 途中で切れています（最後の行が終わっていません）");
  return TReader(text, name).Read();
}

TRecording ReadRecordingFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ERecordingError(path + ": ファイルを開けません");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ERecordingError(path + ": ファイルを読めません");
  return ParseRecording(text, path);
}

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // An empty result means that the digest failed; a real one has 64 characters, even for empty
  // input.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return "";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits36[digest[i] >> 4];
    hex += kDigits36[digest[i] & 15];
  }
  return hex;
}

std::string FileSha256(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return "";
  return Sha256Hex(bytes);
}

// Returns an empty string when the two ends agree. The values are compared as text; frames 100 and
// 98 give "最後のフレーム 記録 100 / 再生 98".
std::string DescribeEndDifference(const TRecordingEnd& recorded, const TRecordingEnd& played) {
  std::string out;
  auto differ = [&](const std::string& what, const std::string& was, const std::string& now) {
    if (was != now) out += (out.empty() ? "" : "、") + what + " 記録 " + was + " / 再生 " + now;
  };
  differ("終わり方", recorded.Outcome, played.Outcome);
  differ("最後のフレーム", std::to_string(recorded.Frame), std::to_string(played.Frame));
  differ("スコア", std::to_string(recorded.Score), std::to_string(played.Score));
  differ("自機", PlayerText(recorded.Player), PlayerText(played.Player));
  differ("世界のハッシュ", Hex(recorded.Hash), Hex(played.Hash));
  return out;
}

}  // namespace sc
