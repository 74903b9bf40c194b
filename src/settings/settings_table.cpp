#include "settings/settings_table.h"

#include <array>

namespace kavelin::settings {
namespace {
// The tables keep a control to a line or two, as laid out by hand.
// clang-format off

using ui::ControlKind;
using ui::ControlSpec;

// Every control of the dialog shows in Tahoma 8.
constexpr ui::FontSpec kTahoma8{"Tahoma", 8};
constexpr int kCheckWidth = 3600;
constexpr int kChoiceHeight = 255;
constexpr int kOptionWidth = 1800;
constexpr int kButtonWidth = 975;
constexpr int kButtonHeight = 345;

constexpr ControlSpec Check(const char* name, int top, const char* caption) {
  return {.Kind = ControlKind::Check, .Name = name, .Container = "Frame1", .Left = 480, .Top = top,
          .Width = kCheckWidth, .Height = kChoiceHeight, .Caption = caption, .Font = kTahoma8, .HandCursor = true};
}

constexpr ControlSpec Option(const char* name, int index, const char* container, int left, int top, int width,
                             const char* caption) {
  return {.Kind = ControlKind::Option, .Name = name, .Index = index, .Container = container, .Left = left,
          .Top = top, .Width = width, .Height = kChoiceHeight, .Caption = caption, .Font = kTahoma8,
          .HandCursor = true};
}

constexpr ControlSpec Box(const char* name, int top) {
  return {.Kind = ControlKind::Panel, .Name = name, .Container = "Frame1", .Left = 600, .Top = top,
          .Width = 2175, .Height = 795};
}

constexpr std::array kControls = {
    ControlSpec{.Kind = ControlKind::Frame, .Name = "Frame1", .Left = 60, .Top = 60, .Width = 4275, .Height = 3495,
                .Caption = "选项", .Font = kTahoma8},
    Check("chkRecord", 300, "记录操作日志(&L)"),
    Box("picLog", 540),
    Option("optLogType", 0, "picLog", 60, 60, kOptionWidth, "所有操作"),
    Option("optLogType", 1, "picLog", 60, 300, kOptionWidth, "手动操作"),
    Option("optLogType", 2, "picLog", 60, 540, kOptionWidth, "自动操作"),
    Check("chkShowMsg", 1380, "显示信息窗口(&M)"),
    Box("picMsg", 1620),
    Option("optMsgType", 0, "picMsg", 60, 60, kOptionWidth, "所有操作"),
    Option("optMsgType", 1, "picMsg", 60, 300, kOptionWidth, "手动操作"),
    Option("optMsgType", 2, "picMsg", 60, 540, kOptionWidth, "自动操作"),
    Check("chkSound", 2460, "开启声音提示(&S)"),
    Check("chkMinRun", 2760, "启动后不显示主界面(&H)"),
    Check("chkAutoStartup", 3060, "开机自动启动Kavelin(&A)"),
    ControlSpec{.Kind = ControlKind::Frame, .Name = "Frame2", .Left = 60, .Top = 3600, .Width = 4275, .Height = 1215,
                .Caption = "监控窗口位置", .Font = kTahoma8},
    Option("optPos", 0, "Frame2", 480, 360, 2400, "屏幕右下(&X)"),
    Option("optPos", 1, "Frame2", 480, 600, 2400, "屏幕右中(&Y)"),
    Option("optPos", 2, "Frame2", 480, 840, 2400, "屏幕正中(&Z)"),
    ControlSpec{.Kind = ControlKind::Button, .Name = "cmdOk", .Left = 2220, .Top = 4860, .Width = kButtonWidth,
                .Height = kButtonHeight, .Caption = "确定(&A)", .Font = kTahoma8, .Default = true, .HandCursor = true},
    ControlSpec{.Kind = ControlKind::Button, .Name = "cmdCancel", .Left = 3300, .Top = 4860, .Width = kButtonWidth,
                .Height = kButtonHeight, .Caption = "取消(&C)", .Font = kTahoma8, .HandCursor = true},
};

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
