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
  template <typename SkipLength>
  std::string Convert(std::string_view input, SkipLength skipLength) {
    std::string out;
    out.reserve(input.size() * 2);
    char buffer[256];
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      char* outPtr = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t rc = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
      if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
      // EILSEQ or EINVAL: replace the offending character and go on.
      Skip skip = skipLength(static_cast<unsigned char>(*in), inLeft);
      skip.Bytes = std::min(inLeft, skip.Bytes);
      in += skip.Bytes;
      inLeft -= skip.Bytes;
      out.append(skip.Marks, '?');
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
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

Skip AnsiSequence(unsigned char lead, std::size_t left) {
  return {(IsAnsiLeadByte(lead) && left >= 2) ? 2u : 1u, 1};
}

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
