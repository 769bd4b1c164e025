#pragma once
// A script file's bytes as the Shift-JIS text the reader indexes. Scripts are
// Shift-JIS, or UTF-8 (recognised by a byte-order mark, or by being valid
// UTF-8 with non-ASCII bytes), which is turned into Shift-JIS here.
#include <stdexcept>
#include <string>
#include <string_view>

#include "mission/ScriptDiagnostics.h"

namespace sc {

// A script that is not text in either of its encodings (UTF-16, UTF-32, NUL
// bytes, bytes that are neither UTF-8 nor Shift-JIS). what() names the file
// and the line and says what to do (UTF-8). Nothing is compiled from it.
class EMissionScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TScriptText {
  std::string Text;  // Shift-JIS, without a byte-order mark, with the file's lines
  bool Utf8 = false;
};

// Raises EMissionScriptError naming path for bytes that are no script text.
// Each line of a UTF-8 script with characters Shift-JIS lacks (or bytes that
// are no UTF-8) gets a diagnostic, when there is a sink.
TScriptText ScriptTextOf(const std::string& path, std::string_view bytes, TScriptDiagnostics* diagnostics);

}  // namespace sc
