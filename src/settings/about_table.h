#pragma once
// The about box, and the invisible window behind the tray menu.

#include "ui/form_table.h"

namespace kavelin::settings {

// The about box's controls, in the order of its table.
enum class AboutControl : std::uint8_t {
  BannerFrame,
  Shield,  // slides across the banner when the box opens
  Title,
  DetailsFrame,
  Version,
  LegalNotice,
  Contact,
  Ok,
  Count
};

inline constexpr const char* kAboutContactLine = "联系我们: kavelin@example.org";
inline constexpr int kAboutOkTop = 2460;

[[nodiscard]] const ui::FormSpec& AboutWindowForm() noexcept;

// The invisible window that is made the foreground window before the tray
// menu opens. Set-up moves it to the screen's corner and makes it 0 x 0.
[[nodiscard]] const ui::FormSpec& MessageWindowForm() noexcept;

}  // namespace kavelin::settings
