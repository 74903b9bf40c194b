#include "ui/ansi_text.h"

#include <algorithm>
#include <vector>

#include "common/text.h"
#include "platform/ansi_codec.h"

namespace kavelin {
namespace {

// The ANSI form of a text with, for each byte, whether a character starts there.
class AnsiBytes {
 public:
  explicit AnsiBytes(std::string_view utf8) : bytes_(platform::Utf8ToAnsi(utf8)), starts_(bytes_.size() + 1, true) {
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
      if (platform::IsAnsiLeadByte(static_cast<unsigned char>(bytes_[i])) && i + 1 < bytes_.size()) {
        starts_[++i] = false;
      }
    }
  }

  [[nodiscard]] std::int32_t Size() const { return static_cast<std::int32_t>(bytes_.size()); }
  [[nodiscard]] bool StartsCharacter(std::int32_t index) const { return starts_[static_cast<std::size_t>(index)]; }

  // Bytes [from, to) (0-based, clamped), narrowed to whole characters, as UTF-8.
  [[nodiscard]] std::string Slice(std::int32_t from, std::int32_t to) const {
    from = std::clamp(from, 0, Size());
    to = std::clamp(to, from, Size());
    if (!StartsCharacter(from)) ++from;      // drop the second half of a split character
    if (to > from && !StartsCharacter(to)) --to;  // drop the first half of a split character
    if (to <= from) return {};
    return CutAtNul(platform::AnsiToUtf8(std::string_view(bytes_).substr(static_cast<std::size_t>(from),
                                                                         static_cast<std::size_t>(to - from))));
  }

  [[nodiscard]] const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::vector<bool> starts_;
};

}  // namespace

std::int32_t AnsiLen(std::string_view s) { return static_cast<std::int32_t>(platform::Utf8ToAnsi(s).size()); }

std::string AnsiLeft(std::string_view s, std::int32_t n) {
  const AnsiBytes a(s);
  return a.Slice(0, n);
}

std::string AnsiRight(std::string_view s, std::int32_t n) {
  const AnsiBytes a(s);
  return a.Slice(a.Size() - std::max(n, 0), a.Size());
}

std::string AnsiMid(std::string_view s, std::int32_t p) {
  const AnsiBytes a(s);
  return a.Slice(std::max(p, 1) - 1, a.Size());
}

std::string AnsiMid(std::string_view s, std::int32_t p, std::int32_t k) {
  const AnsiBytes a(s);
  const std::int32_t from = std::max(p, 1) - 1;
  return a.Slice(from, from + std::max(k, 0));
}

std::int32_t AnsiInStr(std::string_view s, std::string_view t, std::int32_t p) {
  const AnsiBytes a(s);
  const std::string needle = platform::Utf8ToAnsi(t);
  const std::string& hay = a.Bytes();
  for (std::int32_t i = std::max(p, 1) - 1; i + static_cast<std::int32_t>(needle.size()) <= a.Size(); ++i) {
    if (a.StartsCharacter(i) && hay.compare(static_cast<std::size_t>(i), needle.size(), needle) == 0) return i + 1;
  }
  return 0;
}

std::int32_t AnsiInStrRev(std::string_view s, std::string_view t) {
  std::int32_t last = 0;
  for (std::int32_t hit = AnsiInStr(s, t, 1); hit != 0; hit = AnsiInStr(s, t, hit + 1)) last = hit;
  return last;
}

}  // namespace kavelin
