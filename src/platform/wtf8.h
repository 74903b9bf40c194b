#pragma once
// Windows names are sequences of 16-bit units that need not be valid UTF-16:
// a file may be named with a lone surrogate. Inside, text is 8-bit; to name
// exactly the file the system named, the conversion must lose nothing. So
// every unit sequence has one 8-bit form (WTF-8): UTF-8, where a surrogate
// that is not half of a pair is written as its own three bytes (ED A0..BF xx),
// and reading that form back gives the same units. A lone surrogate and
// U+FFFD therefore stay two different texts.
//
// Portable, so that the host tests can check it; the Windows seam converts
// every name and text through it.

#include <cstdint>
#include <string>
#include <string_view>

namespace kavelin::platform {

// What to do with bytes that are no WTF-8 form of any units.
enum class Wtf8Errors : std::uint8_t {
  Fail,        // the whole conversion fails: a path must never name another file
  Substitute,  // each maximal invalid part becomes U+FFFD, as Windows does for text
};

namespace wtf8_detail {

inline bool IsHigh(std::uint32_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLow(std::uint32_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

inline void Append(std::string& text, std::uint32_t point) {
  if (point < 0x80) {
    text += static_cast<char>(point);
  } else if (point < 0x800) {
    text += static_cast<char>(0xC0 | (point >> 6));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    text += static_cast<char>(0xE0 | (point >> 12));
    text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (point >> 18));
    text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (point & 0x3F));
  }
}

// One sequence from text[at]: its code point (a surrogate stands for itself)
// and its length. length is the maximal invalid part, at least 1, when the
// bytes form no sequence; then the result is false.
inline bool Decode(std::string_view text, std::size_t at, std::uint32_t& point, std::size_t& length) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  length = 1;
  if (lead < 0x80) {
    point = lead;
    return true;
  }
  std::size_t needed = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    point = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;  // shorter forms are overlong
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    point = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return false;
  }
  for (std::size_t i = 1; i <= needed; ++i) {
    if (at + i >= text.size()) return false;
    const unsigned char next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return false;
    point = (point << 6) | (next & 0x3Fu);
    length = i + 1;
  }
  return true;
}

}  // namespace wtf8_detail

// The 8-bit form of 16-bit units (wchar_t on Windows, char16_t on the host).
template <typename Unit>
[[nodiscard]] std::string Wtf8FromUnits(std::basic_string_view<Unit> units) {
  using namespace wtf8_detail;
  std::string text;
  text.reserve(units.size() * 3 / 2);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto unit = static_cast<std::uint32_t>(static_cast<std::uint16_t>(units[i]));
    if (IsHigh(unit) && i + 1 < units.size()) {
      const auto next = static_cast<std::uint32_t>(static_cast<std::uint16_t>(units[i + 1]));
      if (IsLow(next)) {
        Append(text, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
        ++i;
        continue;
      }
    }
    Append(text, unit);  // a lone surrogate as its own three bytes
  }
  return text;
}

// The units of an 8-bit text. With Wtf8Errors::Fail, false (units untouched)
// when the text is not exactly what Wtf8FromUnits writes for some units: an
// invalid or overlong byte sequence, or a pair written as two 3-byte halves.
template <typename Unit>
[[nodiscard]] bool UnitsFromWtf8(std::string_view text, std::basic_string<Unit>& units, Wtf8Errors errors) {
  using namespace wtf8_detail;
  std::basic_string<Unit> out;
  out.reserve(text.size());
  bool afterHigh = false;  // the last sequence was a lone high surrogate
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t point = 0;
    std::size_t length = 0;
    if (!Decode(text, at, point, length)) {
      if (errors == Wtf8Errors::Fail) return false;
      out.push_back(static_cast<Unit>(0xFFFD));
      afterHigh = false;
      at += length;
      continue;
    }
    if (afterHigh && IsLow(point) && errors == Wtf8Errors::Fail) return false;
    afterHigh = IsHigh(point);
    if (point >= 0x10000) {
      out.push_back(static_cast<Unit>(0xD800 + ((point - 0x10000) >> 10)));
      out.push_back(static_cast<Unit>(0xDC00 + ((point - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<Unit>(point));
    }
    at += length;
  }
  units = std::move(out);
  return true;
}

}  // namespace kavelin::platform
