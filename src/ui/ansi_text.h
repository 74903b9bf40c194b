#pragma once
// Byte-wise text routines: lengths, cuts and searches counted in bytes of the
// system ANSI code page, where a Chinese character counts 2. They take and
// give UTF-8 text; positions count from 1. A cut never leaves half a
// double-byte character: the half is dropped, so a result may be one byte
// shorter than asked for, never longer. Every count and position may be any
// 32-bit value: one outside the text is clamped to it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavelin {

[[nodiscard]] std::int32_t AnsiLen(std::string_view s);
[[nodiscard]] std::string AnsiLeft(std::string_view s, std::int32_t n);
[[nodiscard]] std::string AnsiRight(std::string_view s, std::int32_t n);
[[nodiscard]] std::string AnsiMid(std::string_view s, std::int32_t p);
[[nodiscard]] std::string AnsiMid(std::string_view s, std::int32_t p, std::int32_t k);
// Position of the first t in s at or after p; 0 when there is none. Matches
// start on character boundaries only, so a double-byte character whose second
// byte equals the searched byte (0x5C, the backslash, is one) is never split.
[[nodiscard]] std::int32_t AnsiInStr(std::string_view s, std::string_view t, std::int32_t p);
// Position of the last t in s; 0 when there is none. An empty t is found just
// past the end.
[[nodiscard]] std::int32_t AnsiInStrRev(std::string_view s, std::string_view t);

// The ANSI form of a text, converted once, with for each byte whether a
// character starts there: for routines that cut or search one text many times
// and must stay linear in its length. Indexes count from 0.
class AnsiForm {
 public:
  explicit AnsiForm(std::string_view utf8);

  [[nodiscard]] std::int32_t Size() const noexcept { return static_cast<std::int32_t>(bytes_.size()); }
  [[nodiscard]] const std::string& Bytes() const noexcept { return bytes_; }
  // True for index Size(): the end is a boundary.
  [[nodiscard]] bool StartsCharacter(std::int32_t index) const noexcept {
    return starts_[static_cast<std::size_t>(index)] != 0;
  }
  // Bytes [from, to), clamped to the text and narrowed to whole characters,
  // as UTF-8 cut at its first NUL.
  [[nodiscard]] std::string Slice(std::int64_t from, std::int64_t to) const;
  // Index of the first ANSI needle in [from, to) that starts on a character; -1 when there is none.
  [[nodiscard]] std::int32_t Find(std::string_view ansiNeedle, std::int64_t from, std::int64_t to) const noexcept;
  // Index of the last such needle in the whole text; -1 when there is none.
  [[nodiscard]] std::int32_t FindLast(std::string_view ansiNeedle) const noexcept;

 private:
  std::string bytes_;
  std::vector<unsigned char> starts_;  // 1 where a character starts
};

}  // namespace kavelin
