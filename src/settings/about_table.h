#pragma once
// frm_About and frm_Msg as designed.

#include "ui/form_table.h"

namespace kavelin::settings {

inline constexpr const char* kAboutContactLine = "联系我们: kavelin@example.org";
inline constexpr int kAboutOkTop = 2460;

[[nodiscard]] const ui::FormSpec& AboutWindowForm() noexcept;

// The invisible window that is made the foreground window before the tray
// menu opens. Set-up moves it to the screen's corner and makes it 0 x 0.
[[nodiscard]] const ui::FormSpec& MessageWindowForm() noexcept;

}  // namespace kavelin::settings
