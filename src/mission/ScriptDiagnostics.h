#pragma once
// What the compiler tells a script's author, and the one way every front end
// (stormcrest-msr, mkdata, the launcher) writes it out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// Something in a script that the author should know about: a section and key
// (either may be empty), the line they are on (0 when none) and the message
// (UTF-8). Nothing here stops a mission from being compiled.
struct TScriptDiagnostic {
  std::string Section;
  std::string Key;
  int32_t Line = 0;
  std::string Message;
};
using TScriptDiagnostics = std::vector<TScriptDiagnostic>;

// A text of the script (Shift-JIS) as a message quotes it: 「text」 in UTF-8.
std::string QuoteScriptText(std::string_view cp932);

// "SCRIPT:LINE: [SECTION] KEY: MESSAGE", leaving out what the diagnostic does not have.
std::string FormatScriptDiagnostic(const std::string& script, const TScriptDiagnostic& diagnostic);

}  // namespace sc
