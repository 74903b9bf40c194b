#pragma once
// frm_Mon and frm_Tip as designed: the details panel "描述" over the four
// actions "操作", and the borderless tip that shows a shortened text in full.

#include <cstdint>

#include "ui/form_table.h"

namespace kavelin {

inline constexpr const char* kPromptCaption = "Kavelin提示";
// The separator under the program's facts, from left to right at its top, in twips on the form.
inline constexpr int kSeparatorLeft = 840;
inline constexpr int kSeparatorRight = 4600;
inline constexpr int kSeparatorTop = 60 + 2700;

[[nodiscard]] const ui::FormSpec& PromptForm() noexcept;
[[nodiscard]] const ui::FormSpec& PromptTipForm() noexcept;

}  // namespace kavelin
