/*
 * Wraps SettingsDialog in a Win32 form: OnClick turns each click into ClickCheck or SelectOption,
 * then Apply copies the dialog's Choices and policy state back into every control, so the dialog
 * alone decides what is ticked and enabled. kChecks and kOptions give both methods one mapping
 * from control ids to dialog enums and SettingsChoices members. OK stores through the dialog
 * before the window is destroyed; Cancel and Esc only destroy it. Only one settings window is open
 * at a time.
 */
#include "settings/win32/settings_window.h"

#include <array>

#include "settings/settings_table.h"
#include "ui/win32/form.h"

namespace kavelin::settings::win32 {
namespace {

using C = SettingsControl;

struct CheckControl {
  C Id;
  CheckBox Box;
  bool SettingsChoices::*Ticked;
};
constexpr std::array<CheckControl, 5> kChecks = {{
    {C::RecordLog, CheckBox::Record, &SettingsChoices::Record},
    {C::ShowPopups, CheckBox::ShowMsg, &SettingsChoices::ShowMsg},
    {C::Sound, CheckBox::Sound, &SettingsChoices::Sound},
    {C::StartHidden, CheckBox::MinRun, &SettingsChoices::MinRun},
    {C::AutoStart, CheckBox::AutoStartup, &SettingsChoices::AutoStartup},
}};

constexpr int kOptionsPerGroup = 3;

// A group of options; the place of a button in Buttons is the value it stands for.
struct OptionControls {
  std::array<C, kOptionsPerGroup> Buttons;
  OptionGroup Group;
  std::int32_t SettingsChoices::*Selected;
};
// A button's place in Buttons is the index given to SelectOption and compared with the member:
// clicking PopupManual gives i = 1, SelectOption(MsgType, 1), and Apply then ticks PopupManual
// alone.
constexpr std::array<OptionControls, 3> kOptions = {{
    {{C::LogAll, C::LogManual, C::LogAutomatic}, OptionGroup::LogType, &SettingsChoices::LogType},
    {{C::PopupAll, C::PopupManual, C::PopupAutomatic}, OptionGroup::MsgType, &SettingsChoices::MsgType},
    {{C::PromptBottomRight, C::PromptRightMiddle, C::PromptCentre}, OptionGroup::Pos, &SettingsChoices::Pos},
}};

class SettingsWindow final : public ui::win32::FormOf<SettingsControl> {
 public:
  // The dialog keeps settings by reference, so the Settings object must outlive this window.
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
      ::SendMessageW(Control(check.Id), BM_SETCHECK, choices.*check.Ticked ? BST_CHECKED : BST_UNCHECKED, 0);
      ::EnableWindow(Control(check.Id), dialog_.SetByPolicy(check.Box) ? FALSE : TRUE);
    }
    for (const auto& group : kOptions) {
      // The log and pop-up groups follow their check boxes; the prompt's place is always enabled
      // unless policy sets it.
      const bool enabled = group.Group == OptionGroup::LogType   ? choices.LogTypeEnabled()
                           : group.Group == OptionGroup::MsgType ? choices.MsgTypeEnabled()
                                                                 : true;
      const bool open = enabled && !dialog_.SetByPolicy(group.Group);
      for (int i = 0; i < kOptionsPerGroup; ++i) {
        // Every button of a group is set on each Apply, so exactly one shows ticked while the
        // value stays 0 to 2, as InitConfig and SelectOption keep it.
        const HWND button = Control(group.Buttons[static_cast<std::size_t>(i)]);
        ::SendMessageW(button, BM_SETCHECK, choices.*group.Selected == i ? BST_CHECKED : BST_UNCHECKED, 0);
        ::EnableWindow(button, open ? TRUE : FALSE);
      }
    }
  }

  void OnClick(const ui::ControlSpec& control) override {
    const C id = IdOf(control);
    if (id == C::Ok) {
      // Ok runs before DestroyWindow, which deletes this object and its dialog; no member may be
      // touched afterwards.
      dialog_.Ok(Handle());
      ::DestroyWindow(Handle());  // deletes this object
      return;
    }
    if (id == C::Cancel) {
      ::DestroyWindow(Handle());
      return;
    }
    for (const auto& check : kChecks) {
      if (id == check.Id) dialog_.ClickCheck(check.Box);
    }
    for (const auto& group : kOptions) {
      for (int i = 0; i < kOptionsPerGroup; ++i) {
        if (id == group.Buttons[static_cast<std::size_t>(i)]) dialog_.SelectOption(group.Group, i);
      }
    }
    // Runs after every other click, so the controls show the dialog's choices even after a click
    // that policy refused, and a group follows its check box at once.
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
  // An open settings window is only brought forward; its dialog keeps the choices read when it was
  // made.
  for (ui::win32::Form* form : ui::win32::Form::OpenForms()) {
    if (dynamic_cast<SettingsWindow*>(form) != nullptr) {
      ::SetForegroundWindow(form->Handle());
      return;
    }
  }
  auto* window = new SettingsWindow(services, settings, programDirectory);
  // Open fails only when Create fails, before DeleteWhenDestroyed, so the window is deleted here;
  // once open it deletes itself when destroyed.
  if (!window->Open(owner)) delete window;
}

}  // namespace kavelin::settings::win32
