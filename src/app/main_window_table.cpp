/*
 * Holds the main window's layout as a constant table of controls in MainControl order, checked at
 * compile time, inside one form spec. MainWindowForm hands that form out by reference for the view
 * to build the window from. MainWindowCaption makes the versioned title text.
 */
#include "app/main_window_table.h"

#include <array>

#include "app/main_window_model.h"
#include "ui/picture_ids.h"

namespace kavelin::app {

namespace {
// The tables keep a control to a line or two, as laid out by hand.
// clang-format off

using ui::ControlKind;
using ui::ControlSpec;
using C = MainControl;

// The underlined font differs only in its fourth field, which is set true. Only the protection
// switch link uses it.
constexpr ui::FontSpec kSong9{"宋体", 9};
constexpr ui::FontSpec kSong9Underlined{"宋体", 9, false, true};

// Rows must stay in MainControl order, because the assertion below checks it. StopIcon and
// StartIcon share one place and StartIcon starts hidden, so the view shows one of them according
// to the model's StartPictureInFront. The four links carry Index 0 to 3, which ClickLink casts to
// LinkTarget, while ProtectionSwitch has no Index and is handled by its id. ElevationNotice starts
// hidden with the not-elevated text.
constexpr std::array kControls = {
    ControlSpec{.Kind = ControlKind::Frame, .Id = C::HeaderFrame, .Left = 60, .Top = 0, .Width = 5655, .Height = 1095},
    ControlSpec{.Kind = ControlKind::Picture, .Id = C::Shield, .Container = C::HeaderFrame, .Left = 1260, .Top = 360,
                .Width = 480, .Height = 480, .Icon = KAVELIN_ICON_SHIELD},
    ControlSpec{.Kind = ControlKind::Label, .Id = C::Title, .Container = C::HeaderFrame, .Left = 1920, .Top = 360,
                .Caption = "Kavelin", .Font = {"黑体", 24}, .Colour = kTitleColour},
    ControlSpec{.Kind = ControlKind::Frame, .Id = C::StatusFrame, .Left = 60, .Top = 1020, .Width = 5640, .Height = 2685},
    ControlSpec{.Kind = ControlKind::Image, .Id = C::StopIcon, .Container = C::StatusFrame, .Left = 2100, .Top = 450,
                .Width = 240, .Height = 240, .Icon = KAVELIN_ICON_STOP},
    ControlSpec{.Kind = ControlKind::Image, .Id = C::StartIcon, .Container = C::StatusFrame, .Left = 2100, .Top = 450,
                .Width = 240, .Height = 240, .Icon = KAVELIN_ICON_START, .Hidden = true},
    ControlSpec{.Kind = ControlKind::Label, .Id = C::ProtectionCaption, .Container = C::StatusFrame, .Left = 720, .Top = 480,
                .Caption = "保护状态>", .Font = kSong9},
    ControlSpec{.Kind = ControlKind::Link, .Id = C::ProtectionSwitch, .Container = C::StatusFrame, .Left = 1680, .Top = 480,
                .Caption = "关闭", .Font = kSong9Underlined, .Colour = kTitleColour, .ToolTip = kStatusLinkToolTip},
    ControlSpec{.Kind = ControlKind::Link, .Id = C::SettingsLink, .Index = 2, .Container = C::StatusFrame, .Left = 4380,
                .Top = 480, .Caption = "设置", .Font = kSong9, .Colour = kLinkColour},
    ControlSpec{.Kind = ControlKind::Label, .Id = C::RulesCaption, .Container = C::StatusFrame, .Left = 720, .Top = 1320,
                .Caption = "程序规则>", .Font = kSong9},
    ControlSpec{.Kind = ControlKind::Link, .Id = C::RulesLink, .Index = 0, .Container = C::StatusFrame, .Left = 1680,
                .Top = 1320, .Caption = "查看", .Font = kSong9, .Colour = kLinkColour},
    ControlSpec{.Kind = ControlKind::Label, .Id = C::LogCaption, .Container = C::StatusFrame, .Left = 720, .Top = 2160,
                .Caption = "系统日志>", .Font = kSong9},
    ControlSpec{.Kind = ControlKind::Link, .Id = C::LogLink, .Index = 1, .Container = C::StatusFrame, .Left = 1680,
                .Top = 2160, .Caption = "查看", .Font = kSong9, .Colour = kLinkColour},
    ControlSpec{.Kind = ControlKind::Link, .Id = C::AboutLink, .Index = 3, .Container = C::StatusFrame, .Left = 4380,
                .Top = 2220, .Caption = "关于", .Font = kSong9, .Colour = kLinkColour},
    ControlSpec{.Kind = ControlKind::Label, .Id = C::ElevationNotice, .Container = C::StatusFrame, .Left = 720, .Top = 2430,
                .Caption = kNotElevatedNotice, .Font = kSong9, .Colour = kOffColour, .Hidden = true},
};

// Adding a control means adding its enumerator at the same position, or the build fails here.
static_assert(ui::IdsFollowRows<MainControl>(kControls));

// The frames span 60 to 5715 across, inside the form's 5775.
constexpr ui::FormSpec kForm{.ClassName = "frm_Main",
                             .Caption = "Kavelin",
                             .Width = 5775,
                             .Height = 4515,
                             .Border = ui::FormBorder::FixedSingle,
                             .ProgramIcon = true,
                             .Controls = kControls};

// clang-format on
}  // namespace

// Refers to a namespace-scope constant, so the reference stays valid for the whole run.
const ui::FormSpec& MainWindowForm() noexcept { return kForm; }

// For example, 1 and 2 give "Kavelin 1.2". The minor number is not padded, so 1 and 50 give
// "Kavelin 1.50".
std::string MainWindowCaption(int major, int minor) {
  return "Kavelin " + std::to_string(major) + "." + std::to_string(minor);
}

}  // namespace kavelin::app
