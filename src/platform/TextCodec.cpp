#include "platform/TextCodec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace sc {
namespace {

// Converts with iconv; an incomplete sequence at the end is dropped, an
// invalid byte is replaced by '?' and skipped.
std::string Convert(const char* to, const char* from, std::string_view in, size_t invalidSkip) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv: no conversion ") + from + " -> " + to);
  std::string out;
  out.resize(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  while (srcLeft > 0) {
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == EINVAL) break;  // cut in the middle of a character
    if (errno == EILSEQ) {
      if (dstLeft == 0) break;
      *dst++ = '?';
      --dstLeft;
      size_t skip = invalidSkip;
      if (from[0] == 'U') {
        // skip one whole UTF-8 character
        unsigned char c = static_cast<unsigned char>(*src);
        skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      }
      if (skip > srcLeft) skip = srcLeft;
      src += skip;
      srcLeft -= skip;
      continue;
    }
    if (errno == E2BIG) {
      size_t used = dst - out.data();
      out.resize(out.size() * 2);
      dst = out.data() + used;
      dstLeft = out.size() - used;
      continue;
    }
    break;
  }
  out.resize(dst - out.data());
  iconv_close(cd);
  return out;
}

// The length a UTF-8 lead byte announces, 0 for a byte that leads nothing.
size_t Utf8LeadLength(unsigned char c) {
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// One descriptor for a whole text: opening one costs more than converting a line.
class TUtf8ToCp932 {
 public:
  TUtf8ToCp932() : cd_(iconv_open("CP932", "UTF-8")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv: no conversion UTF-8 -> CP932");
  }
  ~TUtf8ToCp932() { iconv_close(cd_); }
  TUtf8ToCp932(const TUtf8ToCp932&) = delete;
  TUtf8ToCp932& operator=(const TUtf8ToCp932&) = delete;

  // Appends well-formed UTF-8 (text[from, to)) to out; a character CP932 lacks becomes '?'.
  void Append(std::string_view text, size_t from, size_t to, TCp932Conversion& out) {
    std::string& dst = out.Text;
    size_t used = dst.size();
    dst.resize(used + (to - from) + 16);
    char* src = const_cast<char*>(text.data()) + from;
    size_t srcLeft = to - from;
    while (srcLeft > 0) {
      char* d = dst.data() + used;
      size_t dstLeft = dst.size() - used;
      size_t r = iconv(cd_, &src, &srcLeft, &d, &dstLeft);
      used = static_cast<size_t>(d - dst.data());
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) {
        dst.resize(dst.size() * 2 + 16);
        continue;
      }
      // EILSEQ (or anything else) on well-formed input: a character CP932 lacks.
      size_t at = static_cast<size_t>(src - text.data());
      size_t len = Utf8CharLength(text, at);
      if (len == 0 || len > srcLeft) len = srcLeft;
      out.Losses.push_back({at, len, false});
      if (used == dst.size()) dst.resize(dst.size() * 2 + 16);
      dst[used++] = '?';
      src += len;
      srcLeft -= len;
    }
    dst.resize(used);
  }

 private:
  iconv_t cd_;
};

}  // namespace

size_t Utf8CharLength(std::string_view s, size_t i) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = at(i);
  size_t len = Utf8LeadLength(c);
  if (len <= 1) return len;
  if (i + len > s.size()) return 0;
  uint32_t cp = c & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    if (!IsContinuation(at(i + k))) return 0;
    cp = (cp << 6) | (at(i + k) & 0x3F);
  }
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

bool IsUtf8WithNonAscii(std::string_view s) {
  bool nonAscii = false;
  for (size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t len = Utf8CharLength(s, i);
    if (len == 0) return false;
    nonAscii = nonAscii || len > 1;
    i += len;
  }
  return nonAscii;
}

size_t FirstNonShiftJis(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80 || (c >= 0xA1 && c <= 0xDF)) continue;
    bool lead = (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    if (!lead || i + 1 == s.size()) return i;
    unsigned char t = static_cast<unsigned char>(s[i + 1]);
    if (t < 0x40 || t == 0x7F || t > 0xFC) return i;
    ++i;
  }
  return std::string_view::npos;
}

TTextCheck CheckText(std::string_view bytes) {
  TTextCheck check;
  // UTF-32's marks first: little-endian UTF-32 begins with UTF-16's mark.
  if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) {
    check.Fault = TTextFault::Utf32;
    return check;
  }
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    check.Fault = TTextFault::Utf16;
    return check;
  }
  // No text of either encoding holds a NUL: a reader would stop there.
  if (size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
    check.Fault = TTextFault::NulByte;
    check.At = nul;
    return check;
  }
  check.ByteOrderMark = bytes.starts_with(Utf8ByteOrderMark);
  check.Utf8 = check.ByteOrderMark || IsUtf8WithNonAscii(bytes);
  if (check.Utf8) return check;
  if (size_t bad = FirstNonShiftJis(bytes); bad != std::string_view::npos) {
    check.Fault = TTextFault::NeitherUtf8NorShiftJis;
    check.At = bad;
  }
  return check;
}

TCp932Conversion Utf8ToCp932Reporting(std::string_view text) {
  TCp932Conversion out;
  out.Text.reserve(text.size());
  TUtf8ToCp932 converter;
  size_t i = 0;
  while (i < text.size()) {
    size_t run = i;
    while (run < text.size()) {
      size_t len = Utf8CharLength(text, run);
      if (len == 0) break;
      run += len;
    }
    // iconv redoes the part of its input it has buffered at every character
    // it cannot convert: short pieces keep that cost small.
    constexpr size_t Piece = 32;
    for (size_t from = i; from < run;) {
      size_t to = std::min(run, from + Piece);
      while (to < run && IsContinuation(static_cast<unsigned char>(text[to]))) ++to;
      converter.Append(text, from, to, out);
      from = to;
    }
    i = run;
    if (i == text.size()) break;
    // Bytes that are no UTF-8: the lead and its continuation bytes become one '?'.
    size_t announced = Utf8LeadLength(static_cast<unsigned char>(text[i]));
    size_t end = i + 1;
    while (end < text.size() && end < i + announced && IsContinuation(static_cast<unsigned char>(text[end]))) ++end;
    if (end == text.size() && i + announced > end) break;  // a character cut at the end
    out.Losses.push_back({i, end - i, true});
    out.Text += '?';
    i = end;
  }
  return out;
}

std::string Cp932ToUtf8(std::string_view bytes) { return Convert("UTF-8", "CP932", bytes, 1); }
std::string Utf8ToCp932(std::string_view text) { return Convert("CP932", "UTF-8", text, 1); }

}  // namespace sc
