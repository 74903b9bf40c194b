#pragma once
// The decision prompt of a running Kavelin, driven from outside.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "kavelin_driver.h"

namespace kavelin::e2e {

// The decision prompt on screen: its labels are read by the fixed text before them.
class PromptWindow {
 public:
  explicit PromptWindow(HWND window) : window_(window) {}
  [[nodiscard]] HWND Handle() const noexcept { return window_; }
  // The text of the label that follows the one reading caption (the occurrence given).
  [[nodiscard]] std::wstring After(const wchar_t* caption, int occurrence = 0) const {
    const std::vector<HWND> labels = Children(window_, L"Static");
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
      if (std::wcscmp(WindowText(labels[i]).c_str(), caption) == 0 && occurrence-- == 0) {
        return WindowText(labels[i + 1]);
      }
    }
    return {};
  }
  [[nodiscard]] HWND Label(const wchar_t* caption) const {
    const std::vector<HWND> labels = Children(window_, L"Static");
    for (std::size_t i = 0; i + 1 < labels.size(); ++i) {
      if (std::wcscmp(WindowText(labels[i]).c_str(), caption) == 0) return labels[i + 1];
    }
    return nullptr;
  }
  [[nodiscard]] std::wstring FileName() const { return After(L"程序>"); }
  [[nodiscard]] std::wstring Parent() const { return After(L"父程序>"); }
  [[nodiscard]] DWORD Pid() const { return static_cast<DWORD>(std::wcstoul(After(L"PID>").c_str(), nullptr, 10)); }

  // Chooses the option, the trust item (when not negative) and the parent's
  // tick, and confirms. Each control reports to the window as its click does;
  // a click made from outside reaches a button only while its window has the
  // focus, which a prompt of another program need not have.
  void Decide(const wchar_t* option, int trustItem = -1, bool killParent = false) const {
    Report(FindChild(window_, L"Button", option), BN_CLICKED, true);
    if (trustItem >= 0) {
      const HWND combo = FindChild(window_, L"ComboBox");
      ::SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(trustItem), 0);
      Report(combo, CBN_SELCHANGE, true);
    }
    const HWND check = FindChild(window_, L"Button", L"终止父程序进程");
    if ((::SendMessageW(check, BM_GETCHECK, 0, 0) == BST_CHECKED) != killParent) Report(check, BN_CLICKED, true);
    // Posted: the commit waits and may show a message box before it returns.
    Report(FindChild(window_, L"Button", L"确    定"), BN_CLICKED, false);
  }

 private:
  void Report(HWND control, WORD code, bool wait) const {
    const WPARAM command = MAKEWPARAM(::GetDlgCtrlID(control), code);
    if (wait) {
      // Never hangs the test when Kavelin's window thread does not answer.
      DWORD_PTR result = 0;
      ::SendMessageTimeoutW(window_, WM_COMMAND, command, reinterpret_cast<LPARAM>(control), SMTO_ABORTIFHUNG, 5000,
                            &result);
    } else {
      ::PostMessageW(window_, WM_COMMAND, command, reinterpret_cast<LPARAM>(control));
    }
  }

  HWND window_;
};

[[nodiscard]] inline HWND VisiblePrompt(const KavelinProcess& kavelin) {
  const HWND window = kavelin.FindWindowOf(L"frm_Mon", L"Kavelin提示");
  return window != nullptr && ::IsWindowVisible(window) ? window : nullptr;
}

}  // namespace kavelin::e2e
