#include "prompt/prompt_table.h"

#include <array>

#include "ui/picture_ids.h"

namespace kavelin {
namespace {
// The tables keep a control to a line or two, as laid out by hand.
// clang-format off

using ui::ControlKind;
using ui::ControlSpec;

// Every label of the prompt shows in Tahoma 8, the two paths in blue and underlined; the
// frames and choices keep the window's own font.
constexpr ui::FontSpec kTahoma8{"Tahoma", 8};
constexpr ui::FontSpec kTahoma8Underlined{"Tahoma", 8, false, true};
constexpr ui::FontSpec kTahoma825{"Tahoma", 8.25};
constexpr std::uint32_t kPathColour = 0xFF0000;  // blue
constexpr std::uint32_t kNoteColour = 0x0000C0;  // dark red: the file of a trusted program was replaced

constexpr ControlSpec Label(const char* name, int left, int top, const char* caption) {
  return {.Kind = ControlKind::Label, .Name = name, .Container = "Frame1", .Left = left, .Top = top,
          .Caption = caption, .Font = kTahoma8};
}

constexpr std::array kPromptControls = {
    ControlSpec{.Kind = ControlKind::Frame, .Name = "Frame1", .Left = 0, .Top = 60, .Width = 5340, .Height = 4470,
                .Caption = "描述"},
    ControlSpec{.Kind = ControlKind::Picture, .Name = "pic_Proc", .Container = "Frame1", .Left = 180, .Top = 300,
                .Width = 540, .Height = 540},
    Label("Label3", 840, 300, "程序>"),
    ControlSpec{.Kind = ControlKind::Link, .Name = "txtFileName", .Container = "Frame1", .Left = 1440, .Top = 300,
                .Caption = "FileName", .Font = kTahoma8Underlined, .Colour = kPathColour},
    Label("Label5", 840, 600, "参数>"),
    Label("txtParam", 1440, 600, "Parameters"),
    Label("Label1", 840, 900, "PID>"),
    Label("lblPId", 1380, 900, "ProcessId"),
    Label("lblSize", 840, 1200, "大小>"),
    Label("lblComp", 840, 1500, "公司>"),
    Label("lblDesc", 840, 1800, "描述>"),
    Label("lblSign", 840, 2100, "签名>"),
    ControlSpec{.Kind = ControlKind::Label, .Name = "lblUpdate", .Container = "Frame1", .Left = 840, .Top = 2400,
                .Caption = "", .Font = kTahoma8, .Colour = kNoteColour},
    ControlSpec{.Kind = ControlKind::Picture, .Name = "pic_Creater", .Container = "Frame1", .Left = 180, .Top = 2880,
                .Width = 540, .Height = 540},
    Label("Label4", 840, 2880, "父程序>"),
    ControlSpec{.Kind = ControlKind::Link, .Name = "txtParent", .Container = "Frame1", .Left = 1620, .Top = 2880,
                .Caption = "Creater", .Font = kTahoma8Underlined, .Colour = kPathColour},
    Label("Label2", 840, 3180, "PID>"),
    Label("lblParentPId", 1380, 3180, "ParentProcessId"),
    Label("lblCompParent", 840, 3480, "公司>"),
    Label("lblDescParent", 840, 3780, "描述>"),
    Label("lblSignParent", 840, 4080, "签名>"),

    ControlSpec{.Kind = ControlKind::Frame, .Name = "Frame3", .Left = 0, .Top = 4560, .Width = 5340, .Height = 1590,
                .Caption = "操作"},
    ControlSpec{.Kind = ControlKind::Option, .Name = "Option1", .Container = "Frame3", .Left = 780, .Top = 300,
                .Width = 735, .Height = 255, .Caption = "允许", .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Option, .Name = "Option2", .Container = "Frame3", .Left = 2940, .Top = 300,
                .Width = 735, .Height = 255, .Caption = "阻止", .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Option, .Name = "Option3", .Container = "Frame3", .Left = 780, .Top = 660,
                .Width = 1665, .Height = 255, .Caption = "以后不再拦截", .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Option, .Name = "Option4", .Container = "Frame3", .Left = 2940, .Top = 660,
                .Width = 1665, .Height = 225, .Caption = "封禁该程序", .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Combo, .Name = "Combo1", .Container = "Frame3", .Left = 1020, .Top = 1020,
                .Width = 1635, .Height = 300, .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Check, .Name = "Check1", .Container = "Frame3", .Left = 3240, .Top = 1020,
                .Width = 1875, .Height = 255, .Caption = "终止父程序进程", .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Image, .Name = "Image2", .Container = "Frame3", .Left = 1500, .Top = 300,
                .Width = 240, .Height = 240, .Icon = KAVELIN_ICON_START},
    ControlSpec{.Kind = ControlKind::Image, .Name = "Image3", .Container = "Frame3", .Left = 3660, .Top = 300,
                .Width = 240, .Height = 240, .Icon = KAVELIN_ICON_STOP},

    ControlSpec{.Kind = ControlKind::Link, .Name = "lblCopy", .Left = 180, .Top = 6300, .Caption = "复制详细信息",
                .Font = kTahoma8Underlined, .Colour = kPathColour, .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Button, .Name = "Command1", .Left = 3720, .Top = 6240, .Width = 1470,
                .Height = 325, .Caption = "确    定", .Font = kTahoma825, .HandCursor = true},
};

constexpr ui::FormSpec kPromptForm{.ClassName = "frm_Mon",
                                   .Caption = kPromptCaption,
                                   .Width = 5340,
                                   .Height = 6750,
                                   .Border = ui::FormBorder::FixedTool,
                                   .Controls = kPromptControls};

// The tip's label sits at its top-left corner; the window takes the label's size.
constexpr std::array kTipControls = {
    ControlSpec{.Kind = ControlKind::Label, .Name = "lblTip", .Left = 0, .Top = 0, .Caption = "", .Font = kTahoma825,
                .Colour = ui::kSystemWindowText, .Background = ui::kSystemWindow, .Border = true},
};

constexpr ui::FormSpec kTipForm{.ClassName = "frm_Tip",
                                .Caption = "",
                                .Width = 1500,
                                .Height = 255,
                                .Border = ui::FormBorder::None,
                                .Controls = kTipControls,
                                .Background = ui::kSystemWindow};

// clang-format on
}  // namespace

const ui::FormSpec& PromptForm() noexcept { return kPromptForm; }
const ui::FormSpec& PromptTipForm() noexcept { return kTipForm; }

}  // namespace kavelin
