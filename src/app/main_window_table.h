#pragma once
// frm_Main as designed: the header with the shield and the title, and the
// status panel with the protection switch and the four links.

#include <string>

#include "ui/form_table.h"

namespace kavelin::app {

inline constexpr std::uint32_t kTitleColour = 0x0000C0;  // dark red
inline constexpr std::uint32_t kLinkColour = 0xCC9900;   // blue
inline constexpr int kMainWindowHeight = 4500;           // set-up shortens the designed 4515
inline constexpr const char* kStatusLinkToolTip = "单击此处开启或关闭Kavelin保护";

[[nodiscard]] const ui::FormSpec& MainWindowForm() noexcept;

// "Kavelin " followed by major.minor.
[[nodiscard]] std::string MainWindowCaption(int major, int minor);

}  // namespace kavelin::app
