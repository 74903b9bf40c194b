/*
 * Describes the decision prompt window and its tool tip window as constant tables of control
 * specs, and PromptForm and PromptTipForm hand them out. Each control is placed in twips, relative
 * to its Container frame or, when it has none, to the form itself. Fonts and colours are shared
 * constants, so every label and every link of the prompt looks the same. Each table is checked at
 * build time by ui::IdsFollowRows against its control-id enum, so a row that does not pass stops
 * the build.
 */
#include "prompt/prompt_table.h"

#include <array>

#include "prompt/waiting_texts.h"
#include "ui/picture_ids.h"

namespace kavelin {
namespace {
// The tables keep a control to a line or two, as laid out by hand.
// clang-format off

using ui::ControlKind;
using ui::ControlSpec;
using C = PromptControl;

// Every label of the prompt shows in Tahoma 8, the two paths in blue and underlined; the
// frames and choices keep the window's own font.
constexpr ui::FontSpec kTahoma8{"Tahoma", 8};
// The third field is false and the fourth true. Every Link control in the prompt table uses this
// font: the two paths, "全部阻止" and "复制详细信息".
constexpr ui::FontSpec kTahoma8Underlined{"Tahoma", 8, false, true};
// This font is used only by the tip's label and by the commit button.
constexpr ui::FontSpec kTahoma825{"Tahoma", 8.25};
constexpr std::uint32_t kPathColour = 0xFF0000;  // blue
// Only the UpdateNote label is drawn in this colour.
constexpr std::uint32_t kNoteColour = 0x0000C0;  // dark red: the file of a trusted program was replaced

// Puts a label in the details frame in Tahoma 8. It sets no width or height, only the corner
// position and the caption.
constexpr ControlSpec Label(C id, int left, int top, const char* caption) {
  return {.Kind = ControlKind::Label, .Id = id, .Container = C::DetailsFrame, .Left = left, .Top = top,
          .Caption = caption, .Font = kTahoma8};
}

// Both frames span the form's full 5340 width. The details frame starts at 60 and ends at 4530,
// and the actions frame starts at 4560 and ends at 6750. Inside the details frame the program's
// rows step by 300 from 300 to 2400, and the parent's rows do the same from 2880 to 4080. The copy
// link and the commit button have no Container and sit on the form below the actions frame.
constexpr std::array kPromptControls = {
    ControlSpec{.Kind = ControlKind::Frame, .Id = C::DetailsFrame, .Left = 0, .Top = 60, .Width = 5340, .Height = 4470,
                .Caption = "描述"},
    ControlSpec{.Kind = ControlKind::Picture, .Id = C::ProgramIcon, .Container = C::DetailsFrame, .Left = 180, .Top = 300,
                .Width = 540, .Height = 540},
    Label(C::ProgramCaption, 840, 300, "程序>"),
    ControlSpec{.Kind = ControlKind::Link, .Id = C::ProgramPath, .Container = C::DetailsFrame, .Left = 1440, .Top = 300,
                .Caption = "FileName", .Font = kTahoma8Underlined, .Colour = kPathColour},
    Label(C::ParamsCaption, 840, 600, "参数>"),
    Label(C::Params, 1440, 600, "Parameters"),
    Label(C::PidCaption, 840, 900, "PID>"),
    Label(C::Pid, 1380, 900, "ProcessId"),
    Label(C::Size, 840, 1200, "大小>"),
    Label(C::Company, 840, 1500, "公司>"),
    Label(C::Description, 840, 1800, "描述>"),
    Label(C::Signer, 840, 2100, "签名>"),
    ControlSpec{.Kind = ControlKind::Label, .Id = C::UpdateNote, .Container = C::DetailsFrame, .Left = 840, .Top = 2400,
                .Caption = "", .Font = kTahoma8, .Colour = kNoteColour},
    ControlSpec{.Kind = ControlKind::Picture, .Id = C::ParentIcon, .Container = C::DetailsFrame, .Left = 180, .Top = 2880,
                .Width = 540, .Height = 540},
    Label(C::ParentCaption, 840, 2880, "父程序>"),
    ControlSpec{.Kind = ControlKind::Link, .Id = C::ParentPath, .Container = C::DetailsFrame, .Left = 1620, .Top = 2880,
                .Caption = "Creater", .Font = kTahoma8Underlined, .Colour = kPathColour},
    Label(C::ParentPidCaption, 840, 3180, "PID>"),
    Label(C::ParentPid, 1380, 3180, "ParentProcessId"),
    Label(C::ParentCompany, 840, 3480, "公司>"),
    Label(C::ParentDescription, 840, 3780, "描述>"),
    Label(C::ParentSigner, 840, 4080, "签名>"),

    ControlSpec{.Kind = ControlKind::Frame, .Id = C::ActionsFrame, .Left = 0, .Top = 4560, .Width = 5340, .Height = 2190,
                .Caption = "操作"},
    ControlSpec{.Kind = ControlKind::Option, .Id = C::AllowOption, .Container = C::ActionsFrame, .Left = 780, .Top = 300,
                .Width = 735, .Height = 255, .Caption = "允许", .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Option, .Id = C::BlockOption, .Container = C::ActionsFrame, .Left = 2940, .Top = 300,
                .Width = 735, .Height = 255, .Caption = "阻止", .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Option, .Id = C::TrustOption, .Container = C::ActionsFrame, .Left = 780, .Top = 660,
                .Width = 1665, .Height = 255, .Caption = "以后不再拦截", .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Option, .Id = C::BanOption, .Container = C::ActionsFrame, .Left = 2940, .Top = 660,
                .Width = 1665, .Height = 225, .Caption = "封禁该程序", .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Combo, .Id = C::TrustScope, .Container = C::ActionsFrame, .Left = 1020, .Top = 1020,
                .Width = 1635, .Height = 300, .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Check, .Id = C::KillParent, .Container = C::ActionsFrame, .Left = 3240, .Top = 1020,
                .Width = 1875, .Height = 255, .Caption = "终止父程序进程", .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Image, .Id = C::AllowIcon, .Container = C::ActionsFrame, .Left = 1500, .Top = 300,
                .Width = 240, .Height = 240, .Icon = KAVELIN_ICON_START},
    ControlSpec{.Kind = ControlKind::Image, .Id = C::BlockIcon, .Container = C::ActionsFrame, .Left = 3660, .Top = 300,
                .Width = 240, .Height = 240, .Icon = KAVELIN_ICON_STOP},
    ControlSpec{.Kind = ControlKind::Label, .Id = C::WaitingCount, .Container = C::ActionsFrame, .Left = 240, .Top = 1440,
                .Caption = "", .Font = kTahoma8},
    ControlSpec{.Kind = ControlKind::Link, .Id = C::BlockAll, .Container = C::ActionsFrame, .Left = 3960, .Top = 1440,
                .Caption = kBlockAllLinkText, .Font = kTahoma8Underlined, .Colour = kPathColour, .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Check, .Id = C::SameFile, .Container = C::ActionsFrame, .Left = 240, .Top = 1740,
                .Width = 4920, .Height = 255, .Caption = "", .HandCursor = true},

    ControlSpec{.Kind = ControlKind::Link, .Id = C::CopyDetails, .Left = 180, .Top = 6900, .Caption = "复制详细信息",
                .Font = kTahoma8Underlined, .Colour = kPathColour, .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Button, .Id = C::Commit, .Left = 3720, .Top = 6840, .Width = 1470,
                .Height = 325, .Caption = "确    定", .Font = kTahoma825, .HandCursor = true},
};

// The build stops here if ui::IdsFollowRows rejects the prompt table against PromptControl.
static_assert(ui::IdsFollowRows<PromptControl>(kPromptControls));

// The width equals the frames' width. The height of 7350 clears the commit button, which ends at
// 6840 + 325 = 7165.
constexpr ui::FormSpec kPromptForm{.ClassName = "frm_Mon",
                                   .Caption = kPromptCaption,
                                   .Width = 5340,
                                   .Height = 7350,
                                   .Border = ui::FormBorder::FixedTool,
                                   .Controls = kPromptControls};

// The tip's label sits at its top-left corner; the window takes the label's size.
constexpr std::array kTipControls = {
    ControlSpec{.Kind = ControlKind::Label, .Id = PromptTipControl::Text, .Left = 0, .Top = 0, .Caption = "", .Font = kTahoma825,
                .Colour = ui::kSystemWindowText, .Background = ui::kSystemWindow, .Border = true},
};

// The same build-time check, applied to the tip's single row.
static_assert(ui::IdsFollowRows<PromptTipControl>(kTipControls));

// The form itself has no border; the only border comes from the label's own Border flag.
constexpr ui::FormSpec kTipForm{.ClassName = "frm_Tip",
                                .Caption = "",
                                .Width = 1500,
                                .Height = 255,
                                .Border = ui::FormBorder::None,
                                .Controls = kTipControls,
                                .Background = ui::kSystemWindow};

// clang-format on
}  // namespace

// Both functions return references to namespace-scope constants, so the references stay valid for
// the whole run.
const ui::FormSpec& PromptForm() noexcept { return kPromptForm; }
const ui::FormSpec& PromptTipForm() noexcept { return kTipForm; }

}  // namespace kavelin
