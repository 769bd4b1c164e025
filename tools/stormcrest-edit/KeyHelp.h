#pragma once
// What the property panels show: the keys of each kind of section, in the
// help's order, with the help's explanation as each key's tooltip, and the
// kinds' Japanese names for the palette.
#include <cstdint>
#include <string>
#include <vector>

namespace sc::edit {

struct TKeyHelp {
  const char* Key;
  const char* Help;  // UTF-8
};

// The keys of GENERAL, UNITn, TRIGGERn or SPAWNERn (by the section's prefix; "" for GENERAL).
const std::vector<TKeyHelp>& KeysOf(const std::string& prefix);
// The tooltip of any key of such a section (route keys included), or nullptr.
const char* HelpOf(const std::string& prefix, const std::string& key);
// The help's name of a kind keyword ("C47" → "輸送機 Ｃ－４７"), or the keyword itself.
std::string KindName(const std::string& keyword);

}  // namespace sc::edit
