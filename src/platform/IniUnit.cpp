#include "platform/IniUnit.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/GameFolders.h"
#include "platform/OS.h"

namespace sc {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Case-blind for ASCII letters; a Shift-JIS character's trail byte may look
// like a letter, so both bytes of a character must match exactly.
bool SameName(std::string_view a, std::string_view b) { return IniFoldName(a) == IniFoldName(b); }

// One line of the file: its text is [Begin, End), its line break runs to Next.
struct TLine {
  size_t Begin, End, Next;
};

// A line ends at LF, CR LF or a CR alone, as editors on any system write them.
TLine LineAt(const std::string& text, size_t pos) {
  size_t end = text.find_first_of("\r\n", pos);
  if (end == std::string::npos) return {pos, text.size(), text.size()};
  size_t next = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
  return {pos, end, next};
}

// The UTF-8 byte-order mark some editors put first is not part of the first line.
size_t FirstLine(const std::string& text) { return text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0; }

// The line break the file already uses, LF for a file without one.
std::string LineBreakOf(const std::string& text) {
  TLine first = LineAt(text, FirstLine(text));
  if (first.Next == first.End) return "\n";
  return text.substr(first.End, first.Next - first.End);
}

// Where a section and a key were found in a file's text.
struct TPlace {
  bool SectionFound = false;
  TLine LastSectionLine{};  // the section's header or its last line that is not blank
  bool KeyFound = false;
  TLine KeyLine{};
  std::string_view Key, Value;  // both within the file's text
};

// Walks the lines only as far as needed: a script with thousands of sections
// is read value by value, so each read stops where its key is.
TPlace Locate(const std::string& text, std::string_view section, std::string_view key) {
  TPlace place;
  for (size_t pos = FirstLine(text); pos < text.size();) {
    TLine l = LineAt(text, pos);
    pos = l.Next;
    std::string_view line(text.data() + l.Begin, l.End - l.Begin);
    std::string_view name;
    if (IniSectionLine(line, name)) {
      if (place.SectionFound) break;  // only the first section of that name counts
      if (SameName(name, section)) {
        place.SectionFound = true;
        place.LastSectionLine = l;
      }
      continue;
    }
    if (!place.SectionFound) continue;
    if (!IniTrim(line).empty()) place.LastSectionLine = l;
    std::string_view k, v;
    if (IniKeyLine(line, k, v) && SameName(k, IniTrim(key))) {
      place.KeyFound = true;
      place.KeyLine = l;
      place.Key = k;
      place.Value = v;
      break;
    }
  }
  return place;
}

std::string ReadIniFile(const std::string& path) {
  std::string text;
  if (!ReadRegularFile(path, text)) text.clear();
  return text;
}

[[noreturn]] void RaiseWriteError(const std::string& path) { throw EIniWriteError(path + " に書き込めません"); }

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

bool IniParseInteger(std::string_view view, int32_t& out) {
  std::string text(view);
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text = "$" + text.substr(2);
  if (text.empty()) return false;
  if (text[0] == '$') {
    if (text.size() == 1) return false;
    uint64_t v = 0;
    for (size_t i = 1; i < text.size(); ++i) {
      char c = text[i];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return false;
      v = v * 16 + static_cast<uint64_t>(digit);
      if (v > UINT32_MAX) return false;
    }
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
  }
  size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return false;
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
    if (v > static_cast<int64_t>(INT32_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

std::string_view IniTrim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string IniFoldName(std::string_view name) {
  std::string out(name);
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsLeadByte(static_cast<unsigned char>(out[i])) && i + 1 < out.size())
      ++i;
    else if (out[i] >= 'a' && out[i] <= 'z')
      out[i] = static_cast<char>(out[i] - 'a' + 'A');
  }
  return out;
}

bool IniSectionLine(std::string_view line, std::string_view& name) {
  std::string_view s = line;
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  if (s.empty() || s.front() != '[') return false;
  size_t close = s.find(']');
  if (close == std::string_view::npos) return false;
  name = s.substr(1, close - 1);
  return true;
}

bool IniKeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = IniTrim(line.substr(0, eq));
  value = IniTrim(line.substr(eq + 1));
  return true;
}

std::string_view IniValueText(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return value.substr(0, IniMaxValueBytes);
}

std::string ResolveIniPath(const std::string& fileName) {
  if (fileName.find('/') != std::string::npos) return fileName;
  std::string folder = PlayerFolder(TPlayerFolder::Settings);
  return folder.empty() ? std::string() : folder + fileName;
}

std::string IniReadString(const std::string& fileName, const std::string& section, const std::string& key,
                          const std::string& def) {
  std::string text = ReadIniFile(ResolveIniPath(fileName));
  TPlace place = Locate(text, section, key);
  return std::string(place.KeyFound ? IniValueText(place.Value) : std::string_view(def).substr(0, IniMaxValueBytes));
}

int32_t IniReadInteger(const std::string& fileName, const std::string& section, const std::string& key,
                       int32_t def) {
  int32_t value;
  return IniParseInteger(IniReadString(fileName, section, key, ""), value) ? value : def;
}

bool IniReadBool(const std::string& fileName, const std::string& section, const std::string& key, bool def) {
  return IniReadInteger(fileName, section, key, def ? 1 : 0) != 0;
}

void IniWriteString(const std::string& fileName, const std::string& section, const std::string& key,
                    const std::string& value) {
  std::string path = ResolveIniPath(fileName);
  if (path.empty()) throw EIniWriteError(fileName + " に書き込めません（" + NoPlayerFolderReason + "）");
  // The reader finds a key without its blanks: a key of blanks, or one that
  // would read as a section header, could never be read back.
  std::string_view name = IniTrim(key);
  if (section.empty() || name.empty() || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
      section.find(']') != std::string::npos || key.find('=') != std::string::npos || name.front() == '[')
    RaiseWriteError(path);

  struct stat st {};
  bool exists = ::stat(path.c_str(), &st) == 0;
  // A file the player made read-only stays as it is, even for root, whom the
  // system would let replace it.
  if (exists && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0)) RaiseWriteError(path);
  std::string text;
  // A file that is there but cannot be read would be lost by rewriting it.
  if (exists && !ReadRegularFile(path, text)) RaiseWriteError(path);

  std::string eol = LineBreakOf(text);
  TPlace place = Locate(text, section, key);
  if (place.KeyFound) {
    // The key keeps its spelling and indentation; the rest of the line is the new value.
    size_t from = static_cast<size_t>(place.Key.data() - text.data());
    std::string entry = std::string(place.Key) + "=" + value;
    text.replace(from, place.KeyLine.End - from, entry);
  } else if (place.SectionFound) {
    const TLine& line = place.LastSectionLine;
    std::string entry = key + "=" + value + eol;
    if (line.Next == line.End) entry = eol + entry;  // the last line of the file had no line break
    text.insert(line.Next, entry);
  } else {
    if (text.size() > FirstLine(text) && text.back() != '\n' && text.back() != '\r') text += eol;
    text += "[" + section + "]" + eol + key + "=" + value + eol;
  }
  if (!ReplaceFileContents(path, text.data(), text.size())) RaiseWriteError(path);
}

void IniWriteInteger(const std::string& fileName, const std::string& section, const std::string& key,
                     int32_t value) {
  IniWriteString(fileName, section, key, std::to_string(value));
}

void IniWriteBool(const std::string& fileName, const std::string& section, const std::string& key, bool value) {
  IniWriteString(fileName, section, key, value ? "1" : "0");
}

}  // namespace sc
