// Path fitting as it was before it was made linear: every step converted the
// whole remaining text again. Kept only for the fuzz harness that checks the
// linear routines give exactly its results.
#include "reference/former_text_fit.h"

#include <algorithm>
#include <vector>

#include "common/text.h"
#include "platform/ansi_codec.h"

namespace kavelin::former {

namespace {

// The ANSI form of a text with, for each byte, whether a character starts there.
class FormerAnsiBytes {
 public:
  explicit FormerAnsiBytes(std::string_view utf8)
      : bytes_(platform::Utf8ToAnsi(utf8)), starts_(bytes_.size() + 1, true) {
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
    if (!StartsCharacter(from)) ++from;           // drop the second half of a split character
    if (to > from && !StartsCharacter(to)) --to;  // drop the first half of a split character
    if (to <= from) return {};
    return CutAtNul(platform::AnsiToUtf8(
        std::string_view(bytes_).substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from))));
  }

  [[nodiscard]] const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
  std::vector<bool> starts_;
};

}  // namespace

std::int32_t AnsiLen(std::string_view s) { return static_cast<std::int32_t>(platform::Utf8ToAnsi(s).size()); }

std::string AnsiLeft(std::string_view s, std::int32_t n) {
  const FormerAnsiBytes a(s);
  return a.Slice(0, n);
}

std::string AnsiRight(std::string_view s, std::int32_t n) {
  const FormerAnsiBytes a(s);
  return a.Slice(a.Size() - std::max(n, 0), a.Size());
}

std::string AnsiMid(std::string_view s, std::int32_t p) {
  const FormerAnsiBytes a(s);
  return a.Slice(std::max(p, 1) - 1, a.Size());
}

std::string AnsiMid(std::string_view s, std::int32_t p, std::int32_t k) {
  const FormerAnsiBytes a(s);
  const std::int32_t from = std::max(p, 1) - 1;
  return a.Slice(from, from + std::max(k, 0));
}

std::int32_t AnsiInStr(std::string_view s, std::string_view t, std::int32_t p) {
  const FormerAnsiBytes a(s);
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

std::string FitParams(std::string_view text, std::int32_t n) {
  if (AnsiLen(text) <= n) return std::string(text);
  return AnsiLeft(text, n - 3) + "...";
}

std::string FitFileName(std::string_view s, std::int32_t n) {
  if (n <= 14) return AnsiLeft(s, n);
  const std::int32_t length = AnsiLen(s);
  if (length <= n) return std::string(s);

  const std::int32_t c = AnsiInStrRev(s, ".");
  if (c == 0) {
    // No extension to keep: the first bytes, "...", the last two bytes.
    return AnsiLeft(s, n - 5) + "..." + AnsiRight(s, 2);
  }
  if (c < 9) {
    // The name before the dot is short, so the length lies after it.
    const std::string e = AnsiMid(s, c + 1);
    return AnsiLeft(s, c) + AnsiLeft(e, n - c - 5) + "..." + AnsiRight(e, 2);
  }

  std::string name(s);
  const std::int32_t b = length - c;
  if (b + 8 > n) {
    // The extension alone is too long: shorten it in its middle first.
    std::string e = AnsiRight(name, b);
    e = AnsiLeft(e, n - 13) + "..." + AnsiRight(e, 2);
    name = AnsiLeft(name, c) + e;
  }
  const std::string base = AnsiLeft(name, c - 1);
  return AnsiLeft(base, n + c - AnsiLen(name) - 6) + "..." + AnsiRight(base, 2) + AnsiMid(name, c);
}

std::string FitPath(std::string_view s, std::int32_t n) {
  if (n <= 17) return AnsiLeft(s, n);
  if (AnsiLen(s) <= n) return std::string(s);

  // Find the shortest tail of whole folders that fits in n - 6 bytes.
  std::string t = AnsiMid(s, 3);
  bool tailFound = false;
  for (;;) {
    t = AnsiMid(t, 2);
    const std::int32_t b = AnsiInStr(t, "\\", 1);
    if (b == 0) break;  // t is the file name alone
    t = AnsiMid(t, b);
    if (AnsiLen(t) <= n - 6) {
      tailFound = true;
      break;
    }
  }

  const std::string drive = AnsiLeft(s, 3);
  if (AnsiInStr(AnsiMid(s, 4), "\\", 1) == 0) return drive + FitFileName(t, n - 3);  // a file in the root
  if (tailFound) return drive + "..." + t;
  return drive + "...\\" + FitFileName(t, n - 7);
}

}  // namespace kavelin::former
