#pragma once
// The rule manager, with a list of rules under each of its three tabs, and
// the picker of recently used programs: their controls, captions, sizes and
// fonts, and their pop-up menus.

#include <span>

#include "ui/form_table.h"

namespace kavelin {

// The rule manager's controls, in the order of its table.
enum class RuleManagerControl : std::uint8_t {
  Tabs,
  ProgramList,  // trusted programs
  ParentList,   // trusted parent programs
  BanList,      // banned programs
  ButtonPanel,
  AddButton,  // opens the menu of ways to add a program
  DeleteButton,
  SelectAllButton,
  SelectNoneButton,
  StatusBar,
  Count
};
// The list under each tab, in the order of the tabs.
inline constexpr RuleManagerControl kRuleLists[3] = {RuleManagerControl::ProgramList, RuleManagerControl::ParentList,
                                                     RuleManagerControl::BanList};

// The picker's controls, in the order of its table.
enum class ProgramPickerControl : std::uint8_t {
  List,
  ButtonPanel,
  AddButton,  // adds the ticked programs
  AddAllButton,
  SelectAllButton,
  InvertButton,  // ticks the unticked programs and unticks the others
  StatusBar,
  Count
};

// The button panel of the rule manager, twips.
inline constexpr int kRulePanelWidth = 1215;
inline constexpr int kRulePanelTop = 420;
// The button panel of the picker, twips.
inline constexpr int kPickerPanelWidth = 1275;

[[nodiscard]] const ui::FormSpec& RuleManagerForm() noexcept;
// The items of the lists' context menu.
enum class RuleListMenuItem : std::uint8_t { Add, Delete, Copy, ExportPolicy, Count };
// The items of the add button's menu.
enum class RuleAddMenuItem : std::uint8_t {
  RecentPrograms,  // opens the picker of recently used programs
  ChooseFile,
  Count
};

// The lists' context menu, and the menu of the add button.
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
