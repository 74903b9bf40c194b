#include "ui/text_fit.h"

#include <algorithm>
#include <optional>

#include "ui/ansi_text.h"

namespace kavelin {

std::string FitParams(std::string_view text, std::int32_t n) {
  if (AnsiLen(text) <= n) return std::string(text);
  // Any width below 3 leaves nothing of the text, and never overflows.
  return AnsiLeft(text, std::max(n, 3) - 3) + "...";
}

namespace {

// Where what a.Slice(from, to) keeps ends in a's bytes: the cut narrowed to
// whole characters and ended at its first NUL. Cutting again within the text
// a slice gives is cutting a within [from, KeptEnd(a, from, to)).
std::int64_t KeptEnd(const AnsiForm& a, std::int64_t from, std::int64_t to) {
  const std::int64_t size = a.Size();
  from = std::clamp<std::int64_t>(from, 0, size);
  to = std::clamp<std::int64_t>(to, from, size);
  if (!a.StartsCharacter(static_cast<std::int32_t>(from))) ++from;
  if (to > from && !a.StartsCharacter(static_cast<std::int32_t>(to))) --to;
  if (to <= from) return from;
  const std::size_t nul = a.Bytes().find('\0', static_cast<std::size_t>(from));
  return nul < static_cast<std::size_t>(to) ? static_cast<std::int64_t>(nul) : to;
}

}  // namespace

std::string FitFileName(std::string_view s, std::int32_t n) {
  if (n <= 14) return AnsiLeft(s, n);
  // One ANSI form serves every cut, so a name of any length is fitted in time
  // linear in its length; each cut of a cut stays within what the first kept.
  const AnsiForm a(s);
  const std::int64_t length = a.Size();
  if (length <= n) return std::string(s);

  const std::int64_t c = a.FindLast(".") + 1;
  if (c == 0) {
    // No extension to keep: the first bytes, "...", the last two bytes.
    return a.Slice(0, std::int64_t{n} - 5) + "..." + a.Slice(length - 2, length);
  }
  if (c < 9) {
    // The name before the dot is short, so the length lies after it: e is the
    // text after the dot.
    const std::int64_t eEnd = KeptEnd(a, c, length);
    return a.Slice(0, c) + a.Slice(c, std::min(c + n - c - 5, eEnd)) + "..." + a.Slice(std::max(eEnd - 2, c), eEnd);
  }

  const std::int64_t b = length - c;
  std::optional<AnsiForm> shortened;
  if (b + 8 > n) {
    // The extension alone is too long: shorten it in its middle first.
    const std::int64_t eEnd = KeptEnd(a, c, length);
    shortened.emplace(a.Slice(0, c) + a.Slice(c, std::min<std::int64_t>(c + n - 13, eEnd)) + "..." +
                      a.Slice(std::max(eEnd - 2, c), eEnd));
  }
  const AnsiForm& name = shortened ? *shortened : a;
  const std::int64_t baseEnd = KeptEnd(name, 0, c - 1);  // the name before the dot
  return name.Slice(0, std::min(n + c - name.Size() - 6, baseEnd)) + "..." +
         name.Slice(std::max<std::int64_t>(baseEnd - 2, 0), baseEnd) + name.Slice(c - 1, name.Size());
}

std::string FitPath(std::string_view s, std::int32_t n) {
  if (n <= 17) return AnsiLeft(s, n);
  const AnsiForm a(s);
  if (a.Size() <= n) return std::string(s);

  // The ANSI form is made once and the tail is a range of it, so a path of
  // any length is fitted in time linear in its length. Each cut of the tail
  // is also cut at a NUL, as converting the cut back would cut it there.
  const std::string& bytes = a.Bytes();
  const auto cutAtNul = [&](std::int64_t from) -> std::int64_t {
    const std::size_t nul = bytes.find('\0', static_cast<std::size_t>(from));
    return nul == std::string::npos ? a.Size() : static_cast<std::int64_t>(nul);
  };
  // Where a cut from byte index from of the range [from, end) begins: on the
  // next character when from splits one.
  const auto startOfCut = [&](std::int64_t from, std::int64_t end) {
    if (from < end && !a.StartsCharacter(static_cast<std::int32_t>(from))) ++from;
    return from;
  };
  constexpr std::string_view kBackslash = "\\";

  // Find the shortest tail of whole folders that fits in n - 6 bytes: the
  // tail is the range [begin, end) of the ANSI form.
  std::int64_t begin = startOfCut(std::min<std::int64_t>(2, a.Size()), a.Size());
  const std::int64_t end = cutAtNul(begin);
  bool tailFound = false;
  for (;;) {
    begin = startOfCut(std::min(begin + 1, end), end);  // past the tail's leading backslash
    const std::int32_t b = a.Find(kBackslash, begin, end);
    if (b < 0) break;  // the tail is the file name alone
    begin = b;
    if (end - begin <= std::int64_t{n} - 6) {
      tailFound = true;
      break;
    }
  }
  const std::string t = a.Slice(begin, end);

  const std::string drive = a.Slice(0, 3);
  const std::int64_t afterDrive = startOfCut(std::min<std::int64_t>(3, a.Size()), a.Size());
  if (a.Find(kBackslash, afterDrive, cutAtNul(afterDrive)) < 0)
    return drive + FitFileName(t, n - 3);  // a file in the root
  if (tailFound) return drive + "..." + t;
  return drive + "...\\" + FitFileName(t, n - 7);
}

}  // namespace kavelin
