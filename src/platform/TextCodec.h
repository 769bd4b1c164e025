#pragma once
// Shift-JIS (CP932) bytes of the mission files and scripts <-> the UTF-8 the game shows.
#include <string>
#include <string_view>

namespace sc {

// Decodes CP932 bytes. A character cut at the end is dropped; a byte that is
// not CP932 becomes '?'.
std::string Cp932ToUtf8(std::string_view bytes);

// Encodes UTF-8 to CP932. Characters CP932 lacks become '?'.
std::string Utf8ToCp932(std::string_view text);

}  // namespace sc
