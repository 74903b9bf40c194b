#include "rules/rule_windows_table.h"

#include <array>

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

constexpr ControlSpec RuleList(const char* name, std::span<const ColumnSpec> columns) {
  return {.Kind = ControlKind::ListView, .Name = name, .Left = 60, .Top = kRulePanelTop, .Width = 8700,
          .Height = 4400, .Font = kTahoma8, .Columns = columns, .ListOptions = kRuleListOptions};
}

constexpr ControlSpec PanelButton(const char* name, int index, int top, int width, const char* caption) {
  return {.Kind = ControlKind::Button, .Name = name, .Index = index, .Container = "picMain", .Left = 60, .Top = top,
          .Width = width, .Height = 315, .Caption = caption, .Font = kTahoma825, .HandCursor = true};
}

constexpr std::array kRuleControls = {
    ControlSpec{.Kind = ControlKind::TabStrip, .Name = "tsMain", .Left = 0, .Top = 60, .Width = 10275,
                .Height = 5000, .Tabs = kRuleTabs},
    RuleList("lvFile", kProgramColumns),
    RuleList("lvFileP", kProgramColumns),
    RuleList("lvFileB", kBanColumns),
    ControlSpec{.Kind = ControlKind::Panel, .Name = "picMain", .Left = 10275 - kRulePanelWidth - 60,
                .Top = kRulePanelTop, .Width = kRulePanelWidth, .Height = 1755},
    PanelButton("cmdProg", 0, 60, 1095, "   添加(&A)↓"),
    PanelButton("cmdProg", 1, 480, 1095, "删除(&D)"),
    PanelButton("cmdProg", 2, 900, 1095, "全选(&L)"),
    PanelButton("cmdProg", 3, 1320, 1095, "全否(&N)"),
    ControlSpec{.Kind = ControlKind::StatusBar, .Name = "sbMain", .Font = kSimSun9},
};

constexpr ui::FormSpec kRuleManager{.ClassName = "frm_Trust", .Caption = "规则", .Width = 10275, .Height = 5670,
                                    .Border = ui::FormBorder::Sizable, .ProgramIcon = true,
                                    .Controls = kRuleControls};

constexpr std::array kContextMenu = {
    ui::MenuItemSpec{"mnuAdd", "添加程序..."}, ui::MenuItemSpec{"mnuDel", "删除程序"},
    ui::MenuItemSpec{"mnuSpt1", "-"}, ui::MenuItemSpec{"mnuCopy", "复制"}};
constexpr std::array kAddMenu = {ui::MenuItemSpec{"mnuUseApp", "最近使用的程序"},
                                 ui::MenuItemSpec{"mnuSelect", "自定义..."}};

constexpr std::array kPickerColumns = {ColumnSpec{"程序", 6000}};
constexpr std::array kPickerControls = {
    ControlSpec{.Kind = ControlKind::ListView, .Name = "lvMain", .Left = 0, .Top = 0, .Width = 6795, .Height = 2400,
                .Font = kTahoma8, .Columns = kPickerColumns,
                .ListOptions = ui::kListCheckBoxes | ui::kListFullRowSelect},
    ControlSpec{.Kind = ControlKind::Panel, .Name = "picMain", .Left = 8130 - kPickerPanelWidth, .Top = 0,
                .Width = kPickerPanelWidth, .Height = 1515},
    PanelButton("cmdAdd", 0, 60, 1155, "添加(&A)"),
    PanelButton("cmdAdd", 1, 420, 1155, "全部添加(&F)"),
    PanelButton("cmdSelect", 0, 780, 1155, "全选(&L)"),
    PanelButton("cmdSelect", 1, 1140, 1155, "反选(&D)"),
    ControlSpec{.Kind = ControlKind::StatusBar, .Name = "sbMain", .Font = kSimSun9},
};

constexpr ui::FormSpec kPicker{.ClassName = "frm_App", .Caption = "最近的程序", .Width = 8130, .Height = 2790,
                               .Border = ui::FormBorder::SizableNoMinimize, .ProgramIcon = true,
                               .Controls = kPickerControls};

// clang-format on
}  // namespace

const ui::FormSpec& RuleManagerForm() noexcept { return kRuleManager; }
std::span<const ui::MenuItemSpec> RuleManagerContextMenu() noexcept { return kContextMenu; }
std::span<const ui::MenuItemSpec> RuleManagerAddMenu() noexcept { return kAddMenu; }
const ui::FormSpec& ProgramPickerForm() noexcept { return kPicker; }

PickerLayout LayOutPicker(int width, int height, int statusHeight) noexcept {
  PickerLayout layout;
  layout.List = {0, 0, width - kPickerPanelWidth - 60, height > statusHeight ? height - statusHeight : height};
  layout.PanelLeft = width > kPickerPanelWidth ? width - kPickerPanelWidth : width;
  return layout;
}

}  // namespace kavelin
