#include "settings/win32/settings_window.h"

#include <array>
#include <string_view>

#include "settings/settings_table.h"
#include "ui/win32/form.h"

namespace kavelin::settings::win32 {
namespace {

struct CheckControl {
  const char* Name;
  CheckBox Box;
  bool SettingsChoices::*Ticked;
};
constexpr std::array<CheckControl, 5> kChecks = {{
    {"chkRecord", CheckBox::Record, &SettingsChoices::Record},
    {"chkShowMsg", CheckBox::ShowMsg, &SettingsChoices::ShowMsg},
    {"chkSound", CheckBox::Sound, &SettingsChoices::Sound},
    {"chkMinRun", CheckBox::MinRun, &SettingsChoices::MinRun},
    {"chkAutoStartup", CheckBox::AutoStartup, &SettingsChoices::AutoStartup},
}};

struct OptionControls {
  const char* Name;
  OptionGroup Group;
  std::int32_t SettingsChoices::*Selected;
};
constexpr std::array<OptionControls, 3> kOptions = {{
    {"optLogType", OptionGroup::LogType, &SettingsChoices::LogType},
    {"optMsgType", OptionGroup::MsgType, &SettingsChoices::MsgType},
    {"optPos", OptionGroup::Pos, &SettingsChoices::Pos},
}};
constexpr int kOptionsPerGroup = 3;

class SettingsWindow final : public ui::win32::Form {
 public:
  SettingsWindow(const SettingsDialogServices& services, Settings& settings, const std::string& programDirectory)
      : dialog_(services, settings, programDirectory) {}

  bool Open(HWND owner) {
    if (!Create(SettingsForm(), owner)) return false;
    DeleteWhenDestroyed();
    // Each step of the opening runs even when one before it failed.
    ::SendMessageW(Handle(), WM_SETICON, ICON_BIG, 0);
    ::SendMessageW(Handle(), WM_SETICON, ICON_SMALL, 0);
    CentreOnScreen();
    Apply();  // the settings in the controls before the dialog shows
    ::ShowWindow(Handle(), SW_SHOW);
    ::SetForegroundWindow(Handle());
    return true;
  }

 private:
  void Apply() {
    const SettingsChoices& choices = dialog_.Choices();
    for (const auto& check : kChecks) {
      ::SendMessageW(Control(check.Name), BM_SETCHECK, choices.*check.Ticked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    for (const auto& group : kOptions) {
      const bool enabled = group.Group == OptionGroup::LogType   ? choices.LogTypeEnabled()
                           : group.Group == OptionGroup::MsgType ? choices.MsgTypeEnabled()
                                                                 : true;
      for (int i = 0; i < kOptionsPerGroup; ++i) {
        const HWND button = Control(group.Name, i);
        ::SendMessageW(button, BM_SETCHECK, choices.*group.Selected == i ? BST_CHECKED : BST_UNCHECKED, 0);
        ::EnableWindow(button, enabled ? TRUE : FALSE);
      }
    }
  }

  void OnClick(const ui::ControlSpec& control) override {
    const std::string_view name = control.Name;
    if (name == "cmdOk") {
      dialog_.Ok(Handle());
      ::DestroyWindow(Handle());  // deletes this object
      return;
    }
    if (name == "cmdCancel") {
      ::DestroyWindow(Handle());
      return;
    }
    for (const auto& check : kChecks) {
      if (name == check.Name) dialog_.ClickCheck(check.Box);
    }
    for (const auto& group : kOptions) {
      if (name == group.Name) dialog_.SelectOption(group.Group, control.Index);
    }
    Apply();
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Esc, through the dialog keys of the message loop.
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
      ::DestroyWindow(Handle());
      return 0;
    }
    return DefaultHandling(message, wParam, lParam);
  }

  SettingsDialog dialog_;
};

}  // namespace

void OpenSettingsWindow(HWND owner, const SettingsDialogServices& services, Settings& settings,
                        const std::string& programDirectory) {
  for (ui::win32::Form* form : ui::win32::Form::OpenForms()) {
    if (dynamic_cast<SettingsWindow*>(form) != nullptr) {
      ::SetForegroundWindow(form->Handle());
      return;
    }
  }
  auto* window = new SettingsWindow(services, settings, programDirectory);
  if (!window->Open(owner)) delete window;
}

}  // namespace kavelin::settings::win32
