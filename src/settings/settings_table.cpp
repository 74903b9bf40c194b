#include "settings/settings_table.h"

#include <array>

namespace kavelin::settings {
namespace {
// The tables keep a control to a line or two, as laid out by hand.
// clang-format off

using ui::ControlKind;
using ui::ControlSpec;
using C = SettingsControl;

// Every control of the dialog shows in Tahoma 8.
constexpr ui::FontSpec kTahoma8{"Tahoma", 8};
constexpr int kCheckWidth = 3600;
constexpr int kChoiceHeight = 255;
constexpr int kOptionWidth = 1800;
constexpr int kButtonWidth = 975;
constexpr int kButtonHeight = 345;

constexpr ControlSpec Check(C id, int top, const char* caption) {
  return {.Kind = ControlKind::Check, .Id = id, .Container = C::OptionsFrame, .Left = 480, .Top = top,
          .Width = kCheckWidth, .Height = kChoiceHeight, .Caption = caption, .Font = kTahoma8, .HandCursor = true};
}

// index: the option's place in its group, which is the value the group stands for.
constexpr ControlSpec Option(C id, int index, C container, int left, int top, int width, const char* caption) {
  return {.Kind = ControlKind::Option, .Id = id, .Index = index, .Container = container, .Left = left,
          .Top = top, .Width = width, .Height = kChoiceHeight, .Caption = caption, .Font = kTahoma8,
          .HandCursor = true};
}

// A borderless box holding one group of options under the check box that enables them.
constexpr ControlSpec Box(C id, int top) {
  return {.Kind = ControlKind::Panel, .Id = id, .Container = C::OptionsFrame, .Left = 600, .Top = top,
          .Width = 2175, .Height = 795};
}

constexpr std::array kControls = {
    ControlSpec{.Kind = ControlKind::Frame, .Id = C::OptionsFrame, .Left = 60, .Top = 60, .Width = 4275, .Height = 3495,
                .Caption = "选项", .Font = kTahoma8},
    Check(C::RecordLog, 300, "记录操作日志(&L)"),
    Box(C::LogFilter, 540),
    Option(C::LogAll, 0, C::LogFilter, 60, 60, kOptionWidth, "所有操作"),
    Option(C::LogManual, 1, C::LogFilter, 60, 300, kOptionWidth, "手动操作"),
    Option(C::LogAutomatic, 2, C::LogFilter, 60, 540, kOptionWidth, "自动操作"),
    Check(C::ShowPopups, 1380, "显示信息窗口(&M)"),
    Box(C::PopupFilter, 1620),
    Option(C::PopupAll, 0, C::PopupFilter, 60, 60, kOptionWidth, "所有操作"),
    Option(C::PopupManual, 1, C::PopupFilter, 60, 300, kOptionWidth, "手动操作"),
    Option(C::PopupAutomatic, 2, C::PopupFilter, 60, 540, kOptionWidth, "自动操作"),
    Check(C::Sound, 2460, "开启声音提示(&S)"),
    Check(C::StartHidden, 2760, "启动后不显示主界面(&H)"),
    Check(C::AutoStart, 3060, "开机自动启动Kavelin(&A)"),
    ControlSpec{.Kind = ControlKind::Frame, .Id = C::PromptPlaceFrame, .Left = 60, .Top = 3600, .Width = 4275, .Height = 1215,
                .Caption = "监控窗口位置", .Font = kTahoma8},
    Option(C::PromptBottomRight, 0, C::PromptPlaceFrame, 480, 360, 2400, "屏幕右下(&X)"),
    Option(C::PromptRightMiddle, 1, C::PromptPlaceFrame, 480, 600, 2400, "屏幕右中(&Y)"),
    Option(C::PromptCentre, 2, C::PromptPlaceFrame, 480, 840, 2400, "屏幕正中(&Z)"),
    ControlSpec{.Kind = ControlKind::Button, .Id = C::Ok, .Left = 2220, .Top = 4860, .Width = kButtonWidth,
                .Height = kButtonHeight, .Caption = "确定(&A)", .Font = kTahoma8, .Default = true, .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Button, .Id = C::Cancel, .Left = 3300, .Top = 4860, .Width = kButtonWidth,
                .Height = kButtonHeight, .Caption = "取消(&C)", .Font = kTahoma8, .HandCursor = true},
};

static_assert(ui::IdsFollowRows<SettingsControl>(kControls));

// A fixed tool window: no minimise or maximise box, no icon, off the taskbar.
constexpr ui::FormSpec kForm{.ClassName = "frm_Set",
                             .Caption = kSettingsCaption,
                             .Width = 4395,
                             .Height = 5280,
                             .Border = ui::FormBorder::FixedTool,
                             .Controls = kControls};

// clang-format on
}  // namespace

const ui::FormSpec& SettingsForm() noexcept { return kForm; }

}  // namespace kavelin::settings
