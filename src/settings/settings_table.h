#pragma once
// The settings dialog "设置": the options in their frame, with the log and
// pop-up filters in two borderless boxes of option buttons, the place of the
// prompt in a second frame, and OK and Cancel.

#include "ui/form_table.h"

namespace kavelin::settings {

// The dialog's controls, in the order of its table. The options of a group
// carry their value in it as their Index.
enum class SettingsControl : std::uint8_t {
  OptionsFrame,
  RecordLog,
  LogFilter,  // which decisions the log records
  LogAll,
  LogManual,
  LogAutomatic,
  ShowPopups,
  PopupFilter,  // which decisions the pop-up reports
  PopupAll,
  PopupManual,
  PopupAutomatic,
  Sound,
  StartHidden,
  AutoStart,
  PromptPlaceFrame,  // where on the screen the prompt opens
  PromptBottomRight,
  PromptRightMiddle,
  PromptCentre,
  Ok,
  Cancel,
  Count
};

inline constexpr const char* kSettingsCaption = "设置";

[[nodiscard]] const ui::FormSpec& SettingsForm() noexcept;

}  // namespace kavelin::settings
