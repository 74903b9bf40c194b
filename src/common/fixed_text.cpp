#include "common/fixed_text.h"

#include <algorithm>

namespace kavelin {

void AssignAnsiField(std::span<char> field, std::string_view ansi) noexcept {
  const std::size_t width = field.size();
  std::size_t kept = 0;
  // Walk whole characters so a cut never splits a double-byte one.
  while (kept < ansi.size()) {
    const std::size_t charLength =
        (platform::IsAnsiLeadByte(static_cast<unsigned char>(ansi[kept])) && kept + 1 < ansi.size()) ? 2 : 1;
    if (kept + charLength > width) break;
    kept += charLength;
  }
  std::copy_n(ansi.data(), kept, field.data());
  std::fill(field.begin() + static_cast<std::ptrdiff_t>(kept), field.end(), ' ');
}

}  // namespace kavelin
