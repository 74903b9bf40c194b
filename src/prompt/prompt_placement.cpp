#include "prompt/prompt_placement.h"

namespace kavelin {

PromptPlace PromptPlacement(std::int32_t monLocate, PromptPos promptPos, std::int32_t screenWidth,
                            std::int32_t screenHeight, std::int32_t windowWidth, std::int32_t windowHeight) noexcept {
  const double freeWidth = static_cast<double>(screenWidth) - windowWidth;
  const double freeHeight = static_cast<double>(screenHeight) - windowHeight;
  PromptPlace place;
  switch (monLocate) {
    case 0: place = {freeWidth - 600, freeHeight - 550}; break;
    case 1: place = {freeWidth - 600, freeHeight / 2}; break;
    default: place = {freeWidth / 2, freeHeight / 2}; break;
  }
  if (promptPos.Left != 0) place.Left = promptPos.Left;
  if (promptPos.Top != 0) place.Top = promptPos.Top;
  return place;
}

}  // namespace kavelin
