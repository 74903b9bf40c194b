#pragma once
// The main window: a header with the shield and the title, and under it the
// status panel with the protection switch and the links that open the rule
// manager, the log, the settings and the about box.

#include <string>

#include "ui/form_table.h"

namespace kavelin::app {

// The main window's controls, in the order of its table. The four links carry
// the numbers the window model gives them (Index): rules 0, log 1, settings 2,
// about 3.
enum class MainControl : std::uint8_t {
  HeaderFrame,
  Shield,  // the program's shield, with the line that sweeps across it
  Title,
  StatusFrame,
  StopIcon,
  StartIcon,
  ProtectionCaption,
  ProtectionSwitch,  // a link: a click turns protection on or off
  SettingsLink,
  RulesCaption,
  RulesLink,
  LogCaption,
  LogLink,
  AboutLink,
  ElevationNotice,  // shown when the program runs without administrator rights
  Count
};

inline constexpr std::uint32_t kTitleColour = 0x0000C0;  // dark red
inline constexpr std::uint32_t kLinkColour = 0xCC9900;   // blue
inline constexpr int kMainWindowHeight = 4500;           // set-up shortens the table's 4515 to this
inline constexpr const char* kStatusLinkToolTip = "单击此处开启或关闭Kavelin保护";

[[nodiscard]] const ui::FormSpec& MainWindowForm() noexcept;

// "Kavelin " followed by major.minor.
[[nodiscard]] std::string MainWindowCaption(int major, int minor);

}  // namespace kavelin::app
