/*
 * Computes the prompt's top-left corner, in twips.
 */
#include "prompt/prompt_placement.h"

namespace kavelin {

PromptPlace PromptPlacement(std::int32_t monLocate, std::optional<PromptPos> draggedTo, std::int32_t screenWidth,
                            std::int32_t screenHeight, std::int32_t windowWidth, std::int32_t windowHeight) noexcept {
  // A dragged place is used whatever monLocate says; deciding whether that place still stands is
  // left to the caller.
  if (draggedTo) return {static_cast<double>(draggedTo->Left), static_cast<double>(draggedTo->Top)};
  const double freeWidth = static_cast<double>(screenWidth) - windowWidth;
  const double freeHeight = static_cast<double>(screenHeight) - windowHeight;
  switch (monLocate) {
    // Example: on a 15360 by 11520 screen, a 5340 by 7350 window leaves 10020 by 4170 free.
    // Setting 0 then gives 9420, 3620, and setting 1 gives 9420, 2085.
    case 0: return {freeWidth - 600, freeHeight - 550};
    case 1: return {freeWidth - 600, freeHeight / 2};
    default: return {freeWidth / 2, freeHeight / 2};
  }
}

}  // namespace kavelin
