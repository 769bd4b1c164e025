/*
 * Turns a text file of timed key presses and joystick readings into the event list the simulation
 * plays back. Each line has its frame number checked first, then takes the joystick or the key
 * path. The first bad line ends the read with an exception, so a caller gets the whole list or
 * none.
 */
#include "InputScript.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "platform/Keys.h"

namespace sc::sim {

namespace {

struct TKeyName {
  const char* Name;
  int32_t Key;
};

// The keys a player uses in flight.
const TKeyName KeyNames[] = {
    {"space", vk::Space},         {"left", vk::Left},           {"right", vk::Right},
    {"up", vk::Up},               {"down", vk::Down},           {"z", vk::Letter('Z')},
    {"x", vk::Letter('X')},       {"h", vk::Letter('H')},       {"j", vk::Letter('J')},
    {"k", vk::Letter('K')},       {"l", vk::Letter('L')},       {"enter", vk::Return},
    {"b", vk::Letter('B')},       {"v", vk::Letter('V')},       {"c", vk::Letter('C')},
    {"f", vk::Letter('F')},       {"m", vk::Letter('M')},       {"p", vk::Letter('P')},
    {"escape", vk::Escape},       {"f1", vk::F(1)},
};

std::string KeyList() {
  std::string list;
  for (const TKeyName& k : KeyNames) list += std::string(list.empty() ? "" : " ") + k.Name;
  return list;
}

}  // namespace

// The match is exact, so "Space" is unknown. The reader below takes 0 as "no such key", so no
// table entry may have the code 0.
int32_t KeyOfName(const std::string& name) {
  for (const TKeyName& k : KeyNames)
    if (name == k.Name) return k.Key;
  return 0;
}

std::vector<TKeyEvent> ReadInputScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EInputScriptError(path + ": 入力ファイルを開けません");
  std::vector<TKeyEvent> events;
  std::string line;
  for (int32_t number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream fields(line);
    std::string frame, key, action, extra;
    fields >> frame >> key >> action >> extra;
    if (frame.empty() || frame[0] == '#') continue;
    auto fail = [&](const std::string& why) {
      return EInputScriptError(path + ":" + std::to_string(number) + ": " + why + ": " + line);
    };
    TKeyEvent e;
    const char* end = frame.data() + frame.size();
    // The number must fill the whole field: "12a" stops the conversion before the end and is
    // refused.
    auto [p, ec] = std::from_chars(frame.data(), end, e.Frame);
    if (ec != std::errc() || p != end || e.Frame < 1) throw fail("フレームは 1 以上の整数です");
    if (key == "joystick") {
      std::string buttons;
      std::istringstream rest(line);
      rest >> frame >> key >> e.Reading.X >> e.Reading.Y >> buttons;
      bool read = !rest.fail();
      // The first pass left the text of Y here, and a read at the end of the line leaves the
      // string untouched. Without the clear, a correct line would seem to have a field too many.
      extra.clear();
      rest >> extra;
      if (!read || buttons.empty() || !extra.empty() || e.Reading.X < -1000 || e.Reading.X > 1000 ||
          e.Reading.Y < -1000 || e.Reading.Y > 1000)
        throw fail("「フレーム joystick X Y ボタン」の形ではありません（X, Y は -1000..1000）");
      if (buttons != "-") {
        std::istringstream list(buttons);
        for (std::string b; std::getline(list, b, ',');) {
          int32_t n = 0;
          auto [q, ecb] = std::from_chars(b.data(), b.data() + b.size(), n);
          if (ecb != std::errc() || q != b.data() + b.size() || n < 1 || n > 32)
            throw fail("ボタンは 1 から 32 までの番号をコンマで区切るか、- です");
          // Button 1 is bit 0 and button 32 is bit 31, so "1,3" sets bits 0 and 2.
          e.Reading.Buttons.set(static_cast<size_t>(n - 1));
        }
      }
      e.Joystick = true;
      events.push_back(e);
      continue;
    }
    if (action.empty() || !extra.empty()) throw fail("「フレーム キー down|up」の形ではありません");
    e.Key = KeyOfName(key);
    if (e.Key == 0) throw fail("知らないキー「" + key + "」です（使えるキー: " + KeyList() + "）");
    if (action != "down" && action != "up") throw fail("down か up を書いてください");
    e.Down = action == "down";
    events.push_back(e);
  }
  // The flight loop walks the list once with a single index, so it needs rising frames. Stability
  // keeps a press before its release when both fall in one frame.
  std::stable_sort(events.begin(), events.end(),
                   [](const TKeyEvent& a, const TKeyEvent& b) { return a.Frame < b.Frame; });
  return events;
}

}  // namespace sc::sim
