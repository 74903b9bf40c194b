#include "common/text.h"

namespace kavelin {

std::string CutAtNul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

std::string ReadFixedText(std::string_view text) {
  std::string_view cut = text.substr(0, text.find('\0'));
  const auto first = cut.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = cut.find_last_not_of(' ');
  return std::string(cut.substr(first, last - first + 1));
}

}  // namespace kavelin
