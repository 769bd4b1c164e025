#pragma once
// The keyword a misspelt word most likely meant, for the compiler's remarks.
#include <string>

namespace sc {

// The kind keyword (or "NONE") that a KIND value not among them most likely
// meant: the same word in another case, one or two letters off, or a word
// that holds it or is held by it. Empty when none is close.
std::string NearestKindKeyword(const std::string& kind);

}  // namespace sc
