/*
 * Small text routines over string_view: cutting at the first NUL, trimming spaces, splitting CR LF
 * lines, and comparing ASCII letters without case.
 */
#include "common/text.h"

#include <algorithm>

namespace kavelin {

// find gives npos when there is no NUL, and substr(0, npos) keeps all of the text.
std::string CutAtNul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

std::string ReadFixedText(std::string_view text) {
  std::string_view cut = text.substr(0, text.find('\0'));
  const auto first = cut.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = cut.find_last_not_of(' ');
  // Example: "  ab \0x" is cut to "  ab " and trimmed to "ab".
  return std::string(cut.substr(first, last - first + 1));
}

std::vector<std::string_view> CompleteCrLfLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Each line is a view into the caller's buffer, which must outlive the result; a bare LF does
  // not end a line.
  for (std::size_t end = text.find("\r\n"); end != std::string_view::npos; end = text.find("\r\n")) {
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  return lines;
}

bool SameAsciiNoCase(std::string_view a, std::string_view b) noexcept {
  // Only A to Z are folded; every other byte is compared as it is.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace kavelin
