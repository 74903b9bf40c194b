#include "ui/ansi_text.h"

#include <algorithm>

#include "common/text.h"
#include "platform/ansi_codec.h"

namespace kavelin {
namespace {

// A 1-based position as a 0-based index, positions below 1 counting as 1.
constexpr std::int64_t IndexOf(std::int32_t position) noexcept { return std::max<std::int64_t>(position, 1) - 1; }

}  // namespace

AnsiForm::AnsiForm(std::string_view utf8) : bytes_(platform::Utf8ToAnsi(utf8)), starts_(bytes_.size() + 1, 1) {
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes_[i]);
    // No double-byte code page of Windows leads with an ASCII byte: only the
    // others need asking.
    if (byte >= 0x80 && platform::IsAnsiLeadByte(byte) && i + 1 < bytes_.size()) starts_[++i] = 0;
  }
}

std::string AnsiForm::Slice(std::int64_t from, std::int64_t to) const {
  const std::int64_t size = Size();
  from = std::clamp<std::int64_t>(from, 0, size);
  to = std::clamp<std::int64_t>(to, from, size);
  if (!StartsCharacter(static_cast<std::int32_t>(from))) ++from;           // drop the second half of a split character
  if (to > from && !StartsCharacter(static_cast<std::int32_t>(to))) --to;  // drop the first half of a split character
  if (to <= from) return {};
  return CutAtNul(platform::AnsiToUtf8(
      std::string_view(bytes_).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from))));
}

std::int32_t AnsiForm::Find(std::string_view ansiNeedle, std::int64_t from, std::int64_t to) const noexcept {
  to = std::min<std::int64_t>(to, Size());
  const auto needle = static_cast<std::int64_t>(ansiNeedle.size());
  for (std::int64_t i = std::max<std::int64_t>(from, 0); i + needle <= to; ++i) {
    if (starts_[static_cast<std::size_t>(i)] &&
        std::string_view(bytes_).substr(static_cast<std::size_t>(i), ansiNeedle.size()) == ansiNeedle) {
      return static_cast<std::int32_t>(i);
    }
  }
  return -1;
}

std::int32_t AnsiForm::FindLast(std::string_view ansiNeedle) const noexcept {
  const auto needle = static_cast<std::int64_t>(ansiNeedle.size());
  for (std::int64_t i = std::int64_t{Size()} - needle; i >= 0; --i) {
    if (starts_[static_cast<std::size_t>(i)] &&
        std::string_view(bytes_).substr(static_cast<std::size_t>(i), ansiNeedle.size()) == ansiNeedle) {
      return static_cast<std::int32_t>(i);
    }
  }
  return -1;
}

std::int32_t AnsiLen(std::string_view s) { return static_cast<std::int32_t>(platform::Utf8ToAnsi(s).size()); }

std::string AnsiLeft(std::string_view s, std::int32_t n) {
  const AnsiForm a(s);
  return a.Slice(0, n);
}

std::string AnsiRight(std::string_view s, std::int32_t n) {
  const AnsiForm a(s);
  return a.Slice(std::int64_t{a.Size()} - std::max(n, 0), a.Size());
}

std::string AnsiMid(std::string_view s, std::int32_t p) {
  const AnsiForm a(s);
  return a.Slice(IndexOf(p), a.Size());
}

std::string AnsiMid(std::string_view s, std::int32_t p, std::int32_t k) {
  const AnsiForm a(s);
  const std::int64_t from = IndexOf(p);
  return a.Slice(from, from + std::max(k, 0));
}

std::int32_t AnsiInStr(std::string_view s, std::string_view t, std::int32_t p) {
  const AnsiForm a(s);
  return a.Find(platform::Utf8ToAnsi(t), IndexOf(p), a.Size()) + 1;
}

std::int32_t AnsiInStrRev(std::string_view s, std::string_view t) {
  // The last of the hits that searching on from one past each hit finds: the
  // last place where t starts on a character.
  const AnsiForm a(s);
  return a.FindLast(platform::Utf8ToAnsi(t)) + 1;
}

}  // namespace kavelin
