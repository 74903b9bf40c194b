#include "ui/text_fit.h"

#include "ui/ansi_text.h"

namespace kavelin {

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

}  // namespace kavelin
