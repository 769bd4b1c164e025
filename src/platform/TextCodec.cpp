#include "platform/TextCodec.h"

#include <iconv.h>

#include <cerrno>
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

}  // namespace

std::string Cp932ToUtf8(std::string_view bytes) { return Convert("UTF-8", "CP932", bytes, 1); }
std::string Utf8ToCp932(std::string_view text) { return Convert("CP932", "UTF-8", text, 1); }

}  // namespace sc
