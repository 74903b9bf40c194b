#pragma once
// Where the decision prompt opens: by the MonLocate setting, unless it was
// moved and closed earlier in this run.

#include <cstdint>

namespace kavelin {

// Left and top in twips.
struct PromptPos {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  friend bool operator==(const PromptPos&, const PromptPos&) = default;
};

// In twips; the halves of a centred place are kept.
struct PromptPlace {
  double Left = 0;
  double Top = 0;
  friend bool operator==(const PromptPlace&, const PromptPlace&) = default;
};

// MonLocate 0: bottom right; 1: middle of the right edge; any other value: the
// centre of the screen. Each coordinate of promptPos that is not 0 takes the
// place of the computed one, left and top judged separately.
[[nodiscard]] PromptPlace PromptPlacement(std::int32_t monLocate, PromptPos promptPos, std::int32_t screenWidth,
                                          std::int32_t screenHeight, std::int32_t windowWidth,
                                          std::int32_t windowHeight) noexcept;

}  // namespace kavelin
