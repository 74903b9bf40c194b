#pragma once
// The information pop-up that reports a decision taken: a white, borderless
// window with a grey frame, the title, the decision's icon, the message, "x"
// and two scroll arrows.

#include <cstdint>

#include "ui/form_table.h"

namespace kavelin {

// The pop-up's controls, in the order of its table.
enum class InfoPopupControl : std::uint8_t {
  Title,
  DecisionIcon,  // allowed or blocked
  Close,         // "x"
  Message,
  Outcome,  // the decision, under the message
  Count
};

// Light grey of the frame, the arrows and their boxes (0x00BBGGRR).
inline constexpr std::uint32_t kInfoLineColour = 0xC0C0C0;

// The scroll arrows are drawn on the window: a symbol (up "5", down "6" in
// the Marlett font) and the square box around it; the whole of both takes the
// clicks. Twips on the window.
struct InfoScrollArrow {
  int TextLeft, TextTop;
  int BoxLeft, BoxTop, BoxSize;
  const char* Symbol;
};
inline constexpr InfoScrollArrow kInfoScrollUp{4575, 375, 4560, 420, 195, "5"};
inline constexpr InfoScrollArrow kInfoScrollDown{4575, 1155, 4560, 1200, 195, "6"};
inline constexpr const char* kInfoArrowFace = "Marlett";
inline constexpr double kInfoArrowPoints = 9;

[[nodiscard]] const ui::FormSpec& InfoPopupForm() noexcept;

}  // namespace kavelin
