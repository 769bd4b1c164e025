#pragma once
// A mission script edited in place: the file's own lines, kept as they are
// (comments, blank lines, order, keys the editor does not know, line breaks),
// with edits that rewrite only the lines they concern, and undo and redo.
// Lines are held as UTF-8; a Shift-JIS script is read as its UTF-8 text and
// saved as UTF-8, which is the only encoding the editor writes.
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sc::edit {

// A file the editor cannot open as a script. what() says why (UTF-8).
class EScriptOpenError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TScriptDocument {
 public:
  TScriptDocument() = default;
  // UTF-8 text as it would be saved.
  static TScriptDocument FromText(const std::string& utf8);
  // UTF-8 (with or without a byte-order mark) or Shift-JIS; anything the
  // compiler would refuse as no text is refused with the compiler's message.
  static TScriptDocument Open(const std::string& path);

  // The bytes Save writes: for a UTF-8 script opened and left alone, the
  // file's own bytes; for a Shift-JIS one, the same text in UTF-8.
  std::string Text() const;
  // Writes safely (beside the file, then renamed over it). Throws
  // EScriptOpenError naming the file when it cannot be written.
  void Save(const std::string& path);
  bool Modified() const { return modified_; }
  bool WasShiftJis() const { return shiftJis_; }

  size_t LineCount() const { return lines_.size(); }
  const std::string& Line(size_t i) const { return lines_[i].Text; }

  // Found as the settings helpers find them: names without regard to case,
  // the first section and the first key of a name.
  bool HasSection(const std::string& section) const { return SectionLine(section) >= 0; }
  std::vector<std::string> SectionNames() const;
  // The key's value as written (trimmed), or nothing.
  std::optional<std::string> Value(const std::string& section, const std::string& key) const;
  // Keys of a section in file order, as written (comment lines left out).
  std::vector<std::string> Keys(const std::string& section) const;
  // 0-based line of a section header, -1 when absent.
  int SectionLine(const std::string& section) const;
  // 0-based line of a key, -1 when absent.
  int KeyLine(const std::string& section, const std::string& key) const;
  // The section a line belongs to ("" before the first header).
  std::string SectionAt(size_t line) const;

  // Edits. Each is one step of undo unless made inside a group.
  // Replaces the value in its line (keeping what is around it), or adds the
  // key after the section's last key, or after the line of `after` when given.
  void SetValue(const std::string& section, const std::string& key, const std::string& value,
                const std::string& after = "");
  void RemoveKey(const std::string& section, const std::string& key);
  void RenameKey(const std::string& section, const std::string& from, const std::string& to);
  void RenameSection(const std::string& from, const std::string& to);
  // A new section with its keys, after the end of section `after` (or at the
  // end of the file when that is empty or absent), set off by a blank line.
  void InsertSection(const std::string& name, const std::vector<std::pair<std::string, std::string>>& keys,
                     const std::string& after = "");
  // The header and its lines up to the comments and blank lines before the
  // next section (and one blank line); the author's comments stay.
  void RemoveSection(const std::string& section);

  // Edits made between BeginGroup and EndGroup are undone together.
  void BeginGroup();
  void EndGroup();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  bool Undo();
  bool Redo();

 private:
  struct TLine {
    std::string Text;  // without its line break
    std::string Break;  // "\n", "\r\n" or "" (the last line without one)
    bool operator==(const TLine&) const = default;
  };
  struct TState {
    std::vector<TLine> Lines;
    bool operator==(const TState&) const = default;
  };
  void Split(const std::string& utf8);
  // Before every edit: the state to go back to.
  void Remember();
  // The line after a section's last line that is not a comment or blank.
  size_t SectionEnd(int header) const;
  size_t NextHeader(int header) const;
  std::string DefaultBreak() const;
  void InsertLine(size_t at, const std::string& text);
  void EraseLines(size_t begin, size_t end);

  std::vector<TLine> lines_;
  bool bom_ = false;
  bool shiftJis_ = false;
  bool modified_ = false;
  int groupDepth_ = 0;
  bool groupRemembered_ = false;
  std::vector<TState> undo_, redo_;
  // Modified is measured against this state: undoing back to it is unmodified.
  TState saved_;
};

}  // namespace sc::edit
