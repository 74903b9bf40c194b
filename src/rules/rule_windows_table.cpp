/*
 * Lays out the rule manager window and the picker of recent programs as compile-time tables. Each
 * control is a ControlSpec row, and each form or menu is a span over its rows. The four accessors
 * hand out references to these static tables, which live as long as the program. Static asserts
 * tie the control rows to their id enums and each menu to its item enum, so an addition to one
 * needs the other in step. LayOutPicker repeats the picker's table geometry for any inner size.
 */
#include "rules/rule_windows_table.h"

#include <array>

#include "rules/rule_manager.h"

namespace kavelin {

namespace {
// The tables keep a control to a line or two, as laid out by hand.
// clang-format off

using ui::ColumnSpec;
using ui::ControlKind;
using ui::ControlSpec;

constexpr ui::FontSpec kTahoma8{"Tahoma", 8};
constexpr ui::FontSpec kTahoma825{"Tahoma", 8.25};
constexpr ui::FontSpec kSimSun9{"宋体", 9};
// Rows select whole, and the selection shows while a button has the focus.
constexpr std::uint32_t kRuleListOptions = ui::kListVirtual | ui::kListFullRowSelect | ui::kListKeepSelection;

constexpr std::array kProgramColumns = {ColumnSpec{"程序", 6000}, ColumnSpec{"md5散列", 1000},
                                        ColumnSpec{"签名者", 1500}};
constexpr std::array kBanColumns = {ColumnSpec{"程序", 6000}};
constexpr std::array<const char* const, 3> kRuleTabs = {"程序白名单", "父程序白名单", "封禁的程序"};

// All three rule lists take the same rectangle, 60 in from the left and level with the button
// panel's top, and differ only in id and columns. Left 60 plus width 8700 ends at 8760, short of
// the panel's left edge at 9000.
constexpr ControlSpec RuleList(RuleManagerControl id, std::span<const ColumnSpec> columns) {
  return {.Kind = ControlKind::ListView, .Id = id, .Left = 60, .Top = kRulePanelTop, .Width = 8700,
          .Height = 4400, .Font = kTahoma8, .Columns = columns, .ListOptions = kRuleListOptions};
}

// A button of the panel at the window's right edge; the panel moves with the edge.
constexpr ControlSpec PanelButton(ui::ControlId id, ui::ControlId panel, int top, int width, const char* caption) {
  // Each button is 315 high at left 60 of its panel. The callers step Top by 420 in the rule
  // manager and by 360 in the picker.
  return {.Kind = ControlKind::Button, .Id = id, .Container = panel, .Left = 60, .Top = top,
          .Width = width, .Height = 315, .Caption = caption, .Font = kTahoma825, .HandCursor = true};
}

// The rows stay in the order of RuleManagerControl, as checked below. The panel's left, 10275 -
// 1215 - 60 = 9000, puts its right edge 60 in from the form's width, and the tab strip spans that
// whole width.
constexpr std::array kRuleControls = {
    ControlSpec{.Kind = ControlKind::TabStrip, .Id = RuleManagerControl::Tabs, .Left = 0, .Top = 60, .Width = 10275,
                .Height = 5000, .Tabs = kRuleTabs},
    RuleList(RuleManagerControl::ProgramList, kProgramColumns),
    RuleList(RuleManagerControl::ParentList, kProgramColumns),
    RuleList(RuleManagerControl::BanList, kBanColumns),
    ControlSpec{.Kind = ControlKind::Panel, .Id = RuleManagerControl::ButtonPanel, .Left = 10275 - kRulePanelWidth - 60,
                .Top = kRulePanelTop, .Width = kRulePanelWidth, .Height = 1755},
    PanelButton(RuleManagerControl::AddButton, RuleManagerControl::ButtonPanel, 60, 1095, "   添加(&A)↓"),
    PanelButton(RuleManagerControl::DeleteButton, RuleManagerControl::ButtonPanel, 480, 1095, "删除(&D)"),
    PanelButton(RuleManagerControl::SelectAllButton, RuleManagerControl::ButtonPanel, 900, 1095, "全选(&L)"),
    PanelButton(RuleManagerControl::SelectNoneButton, RuleManagerControl::ButtonPanel, 1320, 1095, "全否(&N)"),
    ControlSpec{.Kind = ControlKind::StatusBar, .Id = RuleManagerControl::StatusBar, .Font = kSimSun9},
};
// The build fails when a row's id is out of step with its place in the table.
static_assert(ui::IdsFollowRows<RuleManagerControl>(kRuleControls));

constexpr ui::FormSpec kRuleManager{.ClassName = "frm_Trust", .Caption = "规则", .Width = 10275, .Height = 5670,
                                    .Border = ui::FormBorder::Sizable, .ProgramIcon = true,
                                    .Controls = kRuleControls};

// Separator rows have a value-initialized id and the caption "-".
constexpr std::array kContextMenu = {
    ui::MenuItemSpec{RuleListMenuItem::Add, "添加程序..."}, ui::MenuItemSpec{RuleListMenuItem::Delete, "删除程序"},
    ui::MenuItemSpec{{}, "-"}, ui::MenuItemSpec{RuleListMenuItem::Copy, "复制"},
    ui::MenuItemSpec{{}, "-"}, ui::MenuItemSpec{RuleListMenuItem::ExportPolicy, kExportPolicyItem}};
static_assert(ui::MenuHasEachItemOnce<RuleListMenuItem>(kContextMenu));
constexpr std::array kAddMenu = {ui::MenuItemSpec{RuleAddMenuItem::RecentPrograms, "最近使用的程序"},
                                 ui::MenuItemSpec{RuleAddMenuItem::ChooseFile, "自定义..."}};
static_assert(ui::MenuHasEachItemOnce<RuleAddMenuItem>(kAddMenu));

constexpr std::array kPickerColumns = {ColumnSpec{"程序", 6000}};
// The list ends at 6795 and the panel starts at 8130 - 1275 = 6855, a gap of 60 that LayOutPicker
// keeps on resizing. The check boxes let programs be ticked.
constexpr std::array kPickerControls = {
    ControlSpec{.Kind = ControlKind::ListView, .Id = ProgramPickerControl::List, .Left = 0, .Top = 0, .Width = 6795, .Height = 2400,
                .Font = kTahoma8, .Columns = kPickerColumns,
                .ListOptions = ui::kListCheckBoxes | ui::kListFullRowSelect},
    ControlSpec{.Kind = ControlKind::Panel, .Id = ProgramPickerControl::ButtonPanel, .Left = 8130 - kPickerPanelWidth, .Top = 0,
                .Width = kPickerPanelWidth, .Height = 1515},
    PanelButton(ProgramPickerControl::AddButton, ProgramPickerControl::ButtonPanel, 60, 1155, "添加(&A)"),
    PanelButton(ProgramPickerControl::AddAllButton, ProgramPickerControl::ButtonPanel, 420, 1155, "全部添加(&F)"),
    PanelButton(ProgramPickerControl::SelectAllButton, ProgramPickerControl::ButtonPanel, 780, 1155, "全选(&L)"),
    PanelButton(ProgramPickerControl::InvertButton, ProgramPickerControl::ButtonPanel, 1140, 1155, "反选(&D)"),
    ControlSpec{.Kind = ControlKind::StatusBar, .Id = ProgramPickerControl::StatusBar, .Font = kSimSun9},
};
static_assert(ui::IdsFollowRows<ProgramPickerControl>(kPickerControls));

constexpr ui::FormSpec kPicker{.ClassName = "frm_App", .Caption = "最近的程序", .Width = 8130, .Height = 2790,
                               .Border = ui::FormBorder::SizableNoMinimize, .ProgramIcon = true,
                               .Controls = kPickerControls};

// clang-format on
}  // namespace

const ui::FormSpec& RuleManagerForm() noexcept { return kRuleManager; }
std::span<const ui::MenuItemSpec> RuleManagerContextMenu() noexcept { return kContextMenu; }
std::span<const ui::MenuItemSpec> RuleManagerAddMenu() noexcept { return kAddMenu; }
const ui::FormSpec& ProgramPickerForm() noexcept { return kPicker; }

// With the table's own sizes, an inner area of 8130 by 2790 and a status bar 300 high give a list
// 8130 - 1275 - 60 = 6795 wide and 2490 high, with the panel at 6855.
PickerLayout LayOutPicker(int width, int height, int statusHeight) noexcept {
  PickerLayout layout;
  // When the status bar is at least as high as the area, the list keeps the whole height rather
  // than none or less.
  layout.List = {0, 0, width - kPickerPanelWidth - 60, height > statusHeight ? height - statusHeight : height};
  // A form narrower than the panel puts the panel's left at the form's right edge.
  layout.PanelLeft = width > kPickerPanelWidth ? width - kPickerPanelWidth : width;
  return layout;
}

}  // namespace kavelin
