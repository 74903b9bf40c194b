#pragma once
// Where the decision prompt opens: by the MonLocate setting, unless the user
// dragged it earlier in this run and the setting has not changed since.

#include <cstdint>
#include <optional>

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
// centre of the screen. A place the user dragged the window to takes the place
// of the computed one.
[[nodiscard]] PromptPlace PromptPlacement(std::int32_t monLocate, std::optional<PromptPos> draggedTo,
                                          std::int32_t screenWidth, std::int32_t screenHeight, std::int32_t windowWidth,
                                          std::int32_t windowHeight) noexcept;

// Where the user left the prompt after dragging it, and the MonLocate setting
// of that moment: the place stands while the setting does.
struct DraggedPlace {
  PromptPos Pos;
  std::int32_t MonLocate = 0;
};

}  // namespace kavelin
