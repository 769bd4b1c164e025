/*
 * Turns a script file's raw bytes into Shift-JIS text, or refuses them with an error that names
 * the file. ScriptTextOf has CheckText classify the bytes first, and Refuse throws for any fault.
 * Bytes that are not UTF-8 are then passed through unchanged, while UTF-8 is converted.
 * ReportLosses walks the input and the converted text side by side to tell the author which lines
 * lost characters.
 */
#include "mission/ScriptText.h"

#include <algorithm>
#include <set>

#include "platform/IniUnit.h"
#include "platform/TextCodec.h"

namespace sc {

namespace {

// A file that is no script text would compile, silently, into a mission of
// defaults or of garbled names; the author is told instead.
[[noreturn]] void Refuse(const std::string& path, std::string_view bytes, const TTextCheck& check) {
  const std::string resave = "UTF-8 か Shift-JIS のテキストとして保存し直してください。";
  std::string line = std::to_string(std::count(bytes.begin(), bytes.begin() + check.At, '\n') + 1);
  switch (check.Fault) {
    case TTextFault::Utf16:
      throw EMissionScriptError(path + " は UTF-16 で保存されているので読みこめません。" + resave);
    case TTextFault::Utf32:
      throw EMissionScriptError(path + " は UTF-32 で保存されているので読みこめません。" + resave);
    case TTextFault::NulByte:
      throw EMissionScriptError(path + " の " + line +
                                " 行目に文字でないバイト（0）があります。テキストのミッションスクリプトではないので読みこめません。" +
                                resave);
    default:
      throw EMissionScriptError(path + " の " + line + " 行目は UTF-8 でも Shift-JIS でもないので読みこめません。" +
                                resave);
  }
}

// One diagnostic for each line that lost characters, naming them, under the
// section and key the line belongs to. Section lines are left out.
void ReportLosses(std::string_view utf8, const TCp932Conversion& converted, TScriptDiagnostics& diagnostics) {
  if (converted.Losses.empty()) return;
  // One iterator is carried across all the lines, which relies on the losses coming in ascending
  // order of At.
  auto loss = converted.Losses.begin();
  size_t inputLineStart = 0;  // of the UTF-8 text
  std::string section;
  int32_t lineNumber = 0;
  for (size_t pos = 0; pos <= converted.Text.size() && loss != converted.Losses.end();) {
    ++lineNumber;
    size_t nl = converted.Text.find('\n', pos);
    size_t end = nl == std::string::npos ? converted.Text.size() : nl;
    std::string_view line(converted.Text.data() + pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Losses are offsets into the UTF-8 input, while sections and keys are looked up in the
    // converted text. The line's end is therefore found in each text separately, since byte
    // lengths differ: a kana takes three bytes in UTF-8 and two in Shift-JIS.
    size_t inputNl = utf8.find('\n', inputLineStart);
    size_t inputLineEnd = inputNl == std::string_view::npos ? utf8.size() : inputNl;

    std::string chars;
    std::set<std::string_view> seen;
    bool invalidBytes = false;
    bool lost = false;
    // This runs for section lines as well, so that their losses are used up here and not charged
    // to the next line.
    for (; loss != converted.Losses.end() && loss->At < inputLineEnd; ++loss) {
      lost = true;
      std::string_view ch = utf8.substr(loss->At, loss->Length);
      if (loss->Invalid)
        invalidBytes = true;
      else if (seen.insert(ch).second)
        chars += "「" + std::string(ch) + "」";
    }
    std::string_view name, key, value;
    if (IniSectionLine(line, name)) {
      section = std::string(name);
    } else if (lost) {
      std::string message;
      if (!chars.empty()) message += chars + "はShift-JISにない文字なので「?」になります。";
      if (invalidBytes) message += "UTF-8として正しくないバイトがあり、「?」になります。";
      // A line that is not a key line is still reported, with an empty key.
      if (!IniKeyLine(line, key, value)) key = {};
      diagnostics.push_back({section, std::string(key), lineNumber, message});
    }
    if (nl == std::string::npos) break;
    pos = nl + 1;
    inputLineStart = inputLineEnd + 1;
  }
}

}  // namespace

TScriptText ScriptTextOf(const std::string& path, std::string_view bytes, TScriptDiagnostics* diagnostics) {
  TTextCheck check = CheckText(bytes);
  if (check.Fault != TTextFault::None) Refuse(path, bytes, check);
  TScriptText script;
  script.Utf8 = check.Utf8;
  if (!check.Utf8) {
    script.Text = std::string(bytes);
    return script;
  }
  // The mark goes before the conversion, so that the loss offsets and the text given to
  // ReportLosses count from the same byte.
  if (check.ByteOrderMark) bytes.remove_prefix(Utf8ByteOrderMark.size());
  TCp932Conversion converted = Utf8ToCp932Reporting(bytes);
  if (diagnostics) ReportLosses(bytes, converted, *diagnostics);
  script.Text = std::move(converted.Text);
  return script;
}

}  // namespace sc
