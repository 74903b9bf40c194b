#pragma once
// Steps the settings and log viewer cases share beside the prompt's rig: a
// control's click reported to its window, and the pop-up's message read.
#include <windows.h>

#include <string>

#include "kavelin_driver.h"

namespace kavelin::e2e {

// Reports a control's click (or a change of its item) to its window, as the
// control does itself when the user clicks it: a click made from outside
// reaches a button only while its window has the focus. Waits for the window
// to handle it unless the handler may itself wait (a message box).
inline void ReportToWindow(HWND control, WORD code = BN_CLICKED, bool wait = true) {
  const HWND window = ::GetParent(control);
  const WPARAM command = MAKEWPARAM(::GetDlgCtrlID(control), code);
  if (wait) {
    ::SendMessageW(window, WM_COMMAND, command, reinterpret_cast<LPARAM>(control));
  } else {
    ::PostMessageW(window, WM_COMMAND, command, reinterpret_cast<LPARAM>(control));
  }
}

// The message of the pop-up on screen; empty when none shows.
inline std::wstring ShownPopUpText(const KavelinProcess& kavelin) {
  const HWND popup = kavelin.FindWindowOf(L"frm_Inf");
  if (popup == nullptr || !::IsWindowVisible(popup)) return {};
  const HWND text = FindChild(popup, L"Edit");
  return text != nullptr ? WindowText(text) : std::wstring();
}

}  // namespace kavelin::e2e
