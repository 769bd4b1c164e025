#pragma once
// Shift-JIS (CP932) bytes of the mission files and scripts <-> the UTF-8 the
// game shows, and the checks that tell whether bytes are text at all.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sc {

// Decodes CP932 bytes. A character cut at the end is dropped; a byte that is
// not CP932 becomes '?'.
std::string Cp932ToUtf8(std::string_view bytes);

// Encodes UTF-8 to CP932. Characters CP932 lacks become '?'.
std::string Utf8ToCp932(std::string_view text);

// The same in one pass over a whole text, saying what became '?': each
// character CP932 lacks, and each run of bytes that is no UTF-8 (a lead byte
// with the continuation bytes that follow it), as a place in the input. A
// character cut at the very end is dropped without a word. Line breaks are
// never lost, so the output has the input's lines.
struct TCp932Conversion {
  struct TLoss {
    size_t At, Length;  // the bytes of the input
    bool Invalid;       // no UTF-8; else a character CP932 lacks
  };
  std::string Text;
  std::vector<TLoss> Losses;  // in input order
};
TCp932Conversion Utf8ToCp932Reporting(std::string_view text);

// ---- text validation ----

inline constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Length of the well-formed UTF-8 character at s[i], 0 when the bytes there are not one.
size_t Utf8CharLength(std::string_view s, size_t i);
// Well-formed UTF-8 with at least one character beyond ASCII.
bool IsUtf8WithNonAscii(std::string_view s);
// Where the bytes stop being Shift-JIS (CP932), or npos when they all are.
size_t FirstNonShiftJis(std::string_view s);

// How a file's bytes stand as text of ours: UTF-8 (a byte-order mark, or
// well-formed UTF-8 with non-ASCII characters) or else Shift-JIS, or the
// first reason they are neither.
enum class TTextFault { None, Utf16, Utf32, NulByte, NeitherUtf8NorShiftJis };
struct TTextCheck {
  TTextFault Fault = TTextFault::None;
  size_t At = 0;        // the offending byte (0 for a byte-order mark of UTF-16 or UTF-32)
  bool Utf8 = false;    // without a fault: UTF-8, else Shift-JIS
  bool ByteOrderMark = false;  // UTF-8 that begins with its mark
};
TTextCheck CheckText(std::string_view bytes);

}  // namespace sc
