/*
 * Keeps a script as a list of lines, each with its own line break, so that joining them again
 * gives back the text that was read. Lookups scan those lines afresh on each call and hand out
 * line numbers, which an insertion or removal makes stale. An edit finds its line, calls Remember
 * to copy the whole list onto the undo stack, and only then changes anything. Undo and Redo swap
 * whole lists between the two stacks and compare the result with the last saved state to tell
 * whether the script is modified.
 */
#include "ScriptDocument.h"

#include <algorithm>
#include <filesystem>

#include "mission/MissionCompiler.h"
#include "platform/IniUnit.h"
#include "platform/OS.h"
#include "platform/TextCodec.h"

namespace sc::edit {

namespace {

constexpr char Bom[] = "\xEF\xBB\xBF";

// Blank lines count as comments here; SectionEnd relies on that to step back over both.
bool IsComment(std::string_view line) {
  std::string_view t = IniTrim(line);
  return t.empty() || t.front() == ';' || t.front() == '#';
}

// A key line that the helpers read (comments holding '=' are not keys).
bool KeyOf(std::string_view line, std::string_view& key, std::string_view& value) {
  return !IsComment(line) && IniKeyLine(line, key, value) && !key.empty();
}

bool SameName(std::string_view a, std::string_view b) { return IniFoldName(IniTrim(a)) == IniFoldName(IniTrim(b)); }

}  // namespace

TScriptDocument TScriptDocument::FromText(const std::string& utf8) {
  TScriptDocument doc;
  bool bom = utf8.starts_with(Bom);
  doc.bom_ = bom;
  doc.Split(bom ? utf8.substr(3) : utf8);
  // Taken after Split, so a fresh document is unmodified and undoing every edit makes it so again.
  doc.saved_ = {doc.lines_};
  return doc;
}

TScriptDocument TScriptDocument::Open(const std::string& path) {
  std::string bytes;
  if (!ReadRegularFile(path, bytes)) throw EScriptOpenError(path + " を読めません。");
  bool utf8;
  try {
    // The compiler decides what is script text, and in which encoding. A
    // full path, since it takes a bare name for a file of the program folder.
    std::error_code ec;
    TMissionScript probe(std::filesystem::absolute(path, ec).string(), nullptr);
    if (!probe.Found()) throw EScriptOpenError(path + " を読めません。");
    utf8 = probe.IsUtf8();
  } catch (const EMissionScriptError& e) {
    throw EScriptOpenError(e.what());
  }
  if (utf8) return FromText(bytes);
  // Shift-JIS, or plain ASCII (the same bytes in either).
  TScriptDocument doc = FromText(Cp932ToUtf8(bytes));
  // Encoding the text back changes it only when it holds something besides ASCII, so a plain ASCII
  // script is not reported as Shift-JIS.
  doc.shiftJis_ = Utf8ToCp932(doc.Text()) != doc.Text();
  return doc;
}

// A final line break does not start another line: "a\n" gives one line, and "a\nb" gives two, the
// second with an empty Break.
void TScriptDocument::Split(const std::string& utf8) {
  lines_.clear();
  size_t pos = 0;
  while (pos < utf8.size()) {
    size_t nl = utf8.find('\n', pos);
    TLine line;
    if (nl == std::string::npos) {
      line.Text = utf8.substr(pos);
      pos = utf8.size();
    } else {
      // For "a\r\n" nl is 2 and end is 1, so Text is "a" and Break is "\r\n". The test nl > pos
      // keeps an empty line from looking at the byte before its own start. A '\r' elsewhere stays
      // in Text.
      size_t end = nl > pos && utf8[nl - 1] == '\r' ? nl - 1 : nl;
      line.Text = utf8.substr(pos, end - pos);
      line.Break = utf8.substr(end, nl + 1 - end);
      pos = nl + 1;
    }
    lines_.push_back(std::move(line));
  }
}

std::string TScriptDocument::Text() const {
  std::string text = bom_ ? Bom : "";
  for (const TLine& l : lines_) text += l.Text + l.Break;
  return text;
}

void TScriptDocument::Save(const std::string& path) {
  std::string text = Text();
  if (!ReplaceFileContents(path, text.data(), text.size())) throw EScriptOpenError(path + " に書き込めません。");
  // Reached only when the write succeeded; after a throw the document still counts as modified.
  // The undo stack is kept, so undoing past a save makes it modified again.
  saved_ = {lines_};
  modified_ = false;
  shiftJis_ = false;
}

std::vector<std::string> TScriptDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const TLine& l : lines_) {
    std::string_view name;
    if (IniSectionLine(l.Text, name)) names.emplace_back(name);
  }
  return names;
}

int TScriptDocument::SectionLine(const std::string& section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    std::string_view name;
    if (IniSectionLine(lines_[i].Text, name) && SameName(name, section)) return static_cast<int>(i);
  }
  return -1;
}

// Gives the line count when no header follows, so the result is a valid end bound for the last
// section too.
size_t TScriptDocument::NextHeader(int header) const {
  size_t i = static_cast<size_t>(header) + 1;
  std::string_view name;
  while (i < lines_.size() && !IniSectionLine(lines_[i].Text, name)) ++i;
  return i;
}

size_t TScriptDocument::SectionEnd(int header) const {
  size_t end = NextHeader(header);
  while (end > static_cast<size_t>(header) + 1 && IsComment(lines_[end - 1].Text)) --end;
  return end;
}

int TScriptDocument::KeyLine(const std::string& section, const std::string& key) const {
  int header = SectionLine(section);
  if (header < 0) return -1;
  size_t end = NextHeader(header);
  for (size_t i = header + 1; i < end; ++i) {
    std::string_view k, v;
    if (KeyOf(lines_[i].Text, k, v) && SameName(k, key)) return static_cast<int>(i);
  }
  return -1;
}

std::optional<std::string> TScriptDocument::Value(const std::string& section, const std::string& key) const {
  int line = KeyLine(section, key);
  if (line < 0) return std::nullopt;
  std::string_view k, v;
  KeyOf(lines_[line].Text, k, v);
  return std::string(v);
}

std::vector<std::string> TScriptDocument::Keys(const std::string& section) const {
  std::vector<std::string> keys;
  int header = SectionLine(section);
  if (header < 0) return keys;
  size_t end = NextHeader(header);
  for (size_t i = header + 1; i < end; ++i) {
    std::string_view k, v;
    if (KeyOf(lines_[i].Text, k, v)) keys.emplace_back(k);
  }
  return keys;
}

std::string TScriptDocument::SectionAt(size_t line) const {
  // The decrement in the test makes the given line the first one looked at, so a header belongs to
  // its own section. A line past the end is treated as the last one.
  for (size_t i = std::min(line + 1, lines_.size()); i-- > 0;) {
    std::string_view name;
    if (IniSectionLine(lines_[i].Text, name)) return std::string(name);
  }
  return {};
}

// Takes the first break in the file, so lines added to a "\r\n" script end in "\r\n" too.
std::string TScriptDocument::DefaultBreak() const {
  for (const TLine& l : lines_)
    if (!l.Break.empty()) return l.Break;
  return "\n";
}

void TScriptDocument::InsertLine(size_t at, const std::string& text) {
  if (at < lines_.size()) {
    lines_.insert(lines_.begin() + at, TLine{text, DefaultBreak()});
    return;
  }
  // A new last line ends the file as the old last line did.
  std::string end;
  if (!lines_.empty()) {
    end = lines_.back().Break;
    if (end.empty()) lines_.back().Break = DefaultBreak();
  }
  lines_.push_back(TLine{text, end});
}

void TScriptDocument::EraseLines(size_t begin, size_t end) {
  // The line that becomes last takes over the break of the removed last line, so a file without a
  // final line break still has none.
  std::string fileEnd = end == lines_.size() && end > begin ? lines_[end - 1].Break : "";
  bool last = end == lines_.size();
  lines_.erase(lines_.begin() + begin, lines_.begin() + end);
  if (last && !lines_.empty()) lines_.back().Break = fileEnd;
}

// Must run before lines_ changes, since it copies the state to return to. Inside a group only the
// first edit stores one, which makes the group a single step.
void TScriptDocument::Remember() {
  if (groupDepth_ > 0) {
    if (groupRemembered_) return;
    groupRemembered_ = true;
  }
  undo_.push_back({lines_});
  redo_.clear();
  modified_ = true;
}

void TScriptDocument::BeginGroup() {
  // Only the outermost group starts anew; nested ones join its step.
  if (groupDepth_++ == 0) groupRemembered_ = false;
}

void TScriptDocument::EndGroup() {
  if (groupDepth_ > 0 && --groupDepth_ == 0 && groupRemembered_ && !undo_.empty() && undo_.back().Lines == lines_)
    undo_.pop_back();  // a group that changed nothing leaves no step
  if (groupDepth_ == 0) modified_ = !(TState{lines_} == saved_);
}

bool TScriptDocument::Undo() {
  if (undo_.empty()) return false;
  redo_.push_back({lines_});
  lines_ = std::move(undo_.back().Lines);
  undo_.pop_back();
  modified_ = !(TState{lines_} == saved_);
  return true;
}

bool TScriptDocument::Redo() {
  if (redo_.empty()) return false;
  undo_.push_back({lines_});
  lines_ = std::move(redo_.back().Lines);
  redo_.pop_back();
  modified_ = !(TState{lines_} == saved_);
  return true;
}

void TScriptDocument::SetValue(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& after) {
  int line = KeyLine(section, key);
  if (line >= 0) {
    std::string& text = lines_[line].Text;
    std::string_view k, v;
    KeyOf(text, k, v);
    // Leaves before Remember, so setting the same value adds no undo step and keeps the redo
    // stack.
    if (v == value) return;
    Remember();
    // Only the value is replaced: the key's spelling and the blanks stay.
    if (v.empty()) {
      // An empty value gives no position to rely on, so the new one goes right behind the first
      // '=': "KEY= " set to 5 becomes "KEY=5".
      text = text.substr(0, text.find('=') + 1) + value;
    } else {
      // v points into this line's text, so the pointer difference is its offset: in "SPEED = 30"
      // the value starts at 8. k and v are no longer valid once text is assigned.
      size_t start = static_cast<size_t>(v.data() - text.data());
      text = text.substr(0, start) + value + text.substr(start + v.size());
    }
    return;
  }
  int header = SectionLine(section);
  // InsertSection calls Remember itself; calling it here as well would make two undo steps of one
  // edit.
  if (header < 0) {
    InsertSection(section, {{key, value}});
    return;
  }
  Remember();
  // When `after` is not found, the key goes to the section's end, as if none had been given.
  int anchor = after.empty() ? -1 : KeyLine(section, after);
  size_t at = anchor >= 0 ? static_cast<size_t>(anchor) + 1 : SectionEnd(header);
  InsertLine(at, key + "=" + value);
}

void TScriptDocument::RemoveKey(const std::string& section, const std::string& key) {
  int line = KeyLine(section, key);
  if (line < 0) return;
  Remember();
  EraseLines(line, line + 1);
}

// The names are compared exactly, so a change of case alone is written. Nothing checks that `to`
// is free, and lookups find only the first of two equal keys, so a caller that renumbers must free
// each number before reusing it.
void TScriptDocument::RenameKey(const std::string& section, const std::string& from, const std::string& to) {
  int line = KeyLine(section, from);
  if (line < 0 || from == to) return;
  Remember();
  std::string& text = lines_[line].Text;
  std::string_view k, v;
  KeyOf(text, k, v);
  size_t start = static_cast<size_t>(k.data() - text.data());
  text = text.substr(0, start) + to + text.substr(start + k.size());
}

void TScriptDocument::RenameSection(const std::string& from, const std::string& to) {
  int line = SectionLine(from);
  if (line < 0 || from == to) return;
  Remember();
  std::string& text = lines_[line].Text;
  // Only the text between the brackets is replaced; whatever stands before or after them on the
  // line stays.
  size_t open = text.find('[');
  size_t close = text.find(']', open);
  text = text.substr(0, open + 1) + to + text.substr(close);
}

void TScriptDocument::InsertSection(const std::string& name,
                                    const std::vector<std::pair<std::string, std::string>>& keys,
                                    const std::string& after) {
  Remember();
  int header = after.empty() ? -1 : SectionLine(after);
  size_t at = header >= 0 ? SectionEnd(header) : lines_.size();
  std::vector<std::string> block;
  // A blank line is added only where none exists. Between a key and the blank line before the next
  // header, one goes above the new header, and the old one then separates the new section from the
  // next.
  bool blankBefore = at > 0 && !IniTrim(lines_[at - 1].Text).empty();
  if (blankBefore) block.emplace_back();
  block.push_back("[" + name + "]");
  for (const auto& [k, v] : keys) block.push_back(k + "=" + v);
  // Before another section: the blank line that separated it stays between them.
  if (at < lines_.size() && !IniTrim(lines_[at].Text).empty()) block.emplace_back();
  // Advancing `at` keeps the block in order; at the end of the file each line in turn becomes the
  // last and takes over the file's ending.
  for (const std::string& text : block) InsertLine(at++, text);
}

void TScriptDocument::RemoveSection(const std::string& section) {
  int header = SectionLine(section);
  if (header < 0) return;
  Remember();
  // The comments above it stay: they may speak of the sections after it too.
  size_t begin = static_cast<size_t>(header);
  size_t end = SectionEnd(header);
  // And one blank line that set it off.
  if (end < lines_.size() && IniTrim(lines_[end].Text).empty()) ++end;
  else if (begin > 0 && IniTrim(lines_[begin - 1].Text).empty()) --begin;
  EraseLines(begin, end);
}

}  // namespace sc::edit
