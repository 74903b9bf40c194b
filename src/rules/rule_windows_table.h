#pragma once
// frm_Trust, the rule manager, and frm_App, the recent-programs picker, as
// designed: their controls, captions, sizes and fonts, and their pop-up menus.

#include <span>

#include "ui/form_table.h"

namespace kavelin {

inline constexpr const char* kRuleListNames[3] = {"lvFile", "lvFileP", "lvFileB"};
// The button panel of the rule manager, twips.
inline constexpr int kRulePanelWidth = 1215;
inline constexpr int kRulePanelTop = 420;
// The button panel of the picker, twips.
inline constexpr int kPickerPanelWidth = 1275;

[[nodiscard]] const ui::FormSpec& RuleManagerForm() noexcept;
// mnuMain: the lists' context menu; mnuPopAdd: the add button's menu.
[[nodiscard]] std::span<const ui::MenuItemSpec> RuleManagerContextMenu() noexcept;
[[nodiscard]] std::span<const ui::MenuItemSpec> RuleManagerAddMenu() noexcept;

[[nodiscard]] const ui::FormSpec& ProgramPickerForm() noexcept;

// The picker's list and button panel for an inner area of width x height twips.
struct PickerLayout {
  ui::TwipsRect List;
  int PanelLeft = 0;
};
[[nodiscard]] PickerLayout LayOutPicker(int width, int height, int statusHeight) noexcept;

}  // namespace kavelin
