#pragma once
// frm_Set "设置" as designed: the options in Frame1, with the log and pop-up
// filters in two borderless boxes of option buttons, the prompt's position in
// Frame2, and OK and Cancel.

#include "ui/form_table.h"

namespace kavelin::settings {

inline constexpr const char* kSettingsCaption = "设置";

[[nodiscard]] const ui::FormSpec& SettingsForm() noexcept;

}  // namespace kavelin::settings
