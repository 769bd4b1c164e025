/*
 * Turns a remark about a script into one line of text, and script text into a quotation.
 */
#include "mission/ScriptDiagnostics.h"

#include "platform/TextCodec.h"

namespace sc {

std::string QuoteScriptText(std::string_view cp932) { return "「" + Cp932ToUtf8(cp932) + "」"; }

std::string FormatScriptDiagnostic(const std::string& script, const TScriptDiagnostic& d) {
  std::string place = script;
  if (d.Line > 0) place += ":" + std::to_string(d.Line);
  place += ":";
  if (!d.Section.empty()) place += " [" + d.Section + "]";
  if (!d.Key.empty()) place += " " + d.Key;
  if (!d.Section.empty() || !d.Key.empty()) place += ":";
  return place + " " + d.Message;
}

}  // namespace sc
