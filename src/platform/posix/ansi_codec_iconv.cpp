// The ANSI code page on the host: code page 936 (GBK) through iconv, chosen once.
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "platform/ansi_codec.h"

namespace kavelin::platform {
namespace {

// How much of the input an unconvertible character takes, and how many '?' replace it.
struct Skip {
  std::size_t Bytes;
  std::size_t Marks;
};

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts input; an unconvertible sequence of skipLength(...) bytes becomes '?'.
  // The output goes straight into the result, grown as needed: iconv costs
  // much per call, so a path of tens of thousands of characters must not be
  // handed to it a few hundred bytes at a time.
  template <typename SkipLength>
  std::string Convert(std::string_view input, SkipLength skipLength) {
    std::string out(input.size() + input.size() / 2 + 16, '\0');
    std::size_t used = 0;
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      char* outPtr = out.data() + used;
      std::size_t outLeft = out.size() - used;
      const std::size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
      used = static_cast<std::size_t>(outPtr - out.data());
      if (rc != static_cast<std::size_t>(-1)) continue;
      if (errno == E2BIG) {
        out.resize(out.size() * 2);
        continue;
      }
      // EILSEQ or EINVAL: replace the offending character and go on.
      Skip skip = skipLength(static_cast<unsigned char>(*in), inLeft);
      skip.Bytes = std::min(inLeft, skip.Bytes);
      in += skip.Bytes;
      inLeft -= skip.Bytes;
      if (out.size() - used < skip.Marks) out.resize(out.size() * 2 + skip.Marks);
      std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(used), skip.Marks, '?');
      used += skip.Marks;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
  }

 private:
  iconv_t cd_;
};

// Windows gives one '?' per UTF-16 unit: two for a character beyond the BMP.
Skip Utf8Sequence(unsigned char lead, std::size_t) {
  if (lead >= 0xF0) return {4, 2};
  if (lead >= 0xE0) return {3, 1};
  if (lead >= 0xC0) return {2, 1};
  return {1, 1};
}

Skip AnsiSequence(unsigned char lead, std::size_t left) { return {(IsAnsiLeadByte(lead) && left >= 2) ? 2u : 1u, 1}; }

}  // namespace

std::string Utf8ToAnsi(std::string_view utf8) {
  thread_local Converter toAnsi("CP936", "UTF-8");
  return toAnsi.Convert(utf8, Utf8Sequence);
}

std::string AnsiToUtf8(std::string_view ansi) {
  thread_local Converter fromAnsi("UTF-8", "CP936");
  return fromAnsi.Convert(ansi, AnsiSequence);
}

bool IsAnsiLeadByte(unsigned char b) noexcept { return b >= 0x81 && b <= 0xFE; }

}  // namespace kavelin::platform
