#pragma once
// frm_Tip: the full text of a shortened path or command line, laid exactly
// over its label and grown to the text's width.

#include <cstdint>

namespace kavelin {

// The tip's left edge in twips, given the label's left edge on the screen:
// the label's own, unless the tip would then run past the screen's right edge,
// in which case it ends there (a tip wider than the screen keeps the label's).
[[nodiscard]] constexpr std::int32_t TipLeft(std::int32_t labelLeft, std::int32_t tipWidth,
                                             std::int32_t screenWidth) noexcept {
  if (screenWidth >= tipWidth && labelLeft + tipWidth > screenWidth) return screenWidth - tipWidth;
  return labelLeft;
}

}  // namespace kavelin
