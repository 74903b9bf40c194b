/*
 * Fills the TrayIcon's one NOTIFYICONDATAW and hands it to Shell_NotifyIconW to add, change,
 * balloon or remove the icon, and puts a procedure in front of the main window's own under one
 * fixed subclass id.
 */
#include "app/win32/tray_icon.h"

#include <commctrl.h>

#include <cstddef>

#include "common/diagnostics.h"
#include "platform/win32/wide_text.h"

namespace kavelin::app::win32 {

namespace {

// Install and removal both pass this id, so RemoveWindowSubclass finds the pair SetWindowSubclass
// made.
constexpr UINT_PTR kTrayHookId = 1;

// Copies text into a fixed field, cut to leave room for the closing NUL and
// never in the middle of a surrogate pair.
template <std::size_t N>
void CopyField(wchar_t (&field)[N], const std::string& utf8) noexcept {
  std::wstring wide;
  try {
    wide = platform::win32::Widen(utf8);
  } catch (...) {
    // The icon is still shown, without this text.
    diagnostics::Note({.Source = "tray", .What = "no memory to set a text of the tray icon"});
    wide.clear();
  }
  // For szTip's 128 wide characters and a 200-unit text, length is 127; if unit 126 is a high
  // surrogate it drops to 126.
  std::size_t length = wide.size() < N - 1 ? wide.size() : N - 1;
  // Only a text that was cut can end in half a pair, hence the length < wide.size() test.
  if (length > 0 && length < wide.size() && wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF) --length;
  wide.copy(field, length);
  field[length] = L'\0';
}

}  // namespace

void TrayIcon::Fill(HWND window, HICON icon, const std::string& tip) noexcept {
  data_.cbSize = sizeof(data_);
  data_.hWnd = window;
  data_.uID = kTrayIconId;
  data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data_.uCallbackMessage = kTrayCallbackMessage;
  data_.hIcon = icon;
  CopyField(data_.szTip, tip);
}

void TrayIcon::Add(HWND window, HICON icon, const std::string& tip) noexcept {
  Fill(window, icon, tip);
  ::Shell_NotifyIconW(NIM_ADD, &data_);
}

void TrayIcon::Modify(HWND window, HICON icon, const std::string& tip) noexcept {
  Fill(window, icon, tip);
  ::Shell_NotifyIconW(NIM_MODIFY, &data_);
}

void TrayIcon::ShowBalloon(HWND window, const std::string& text, const std::string& title) noexcept {
  data_.cbSize = sizeof(data_);
  data_.hWnd = window;
  data_.uID = kTrayIconId;
  // NIF_INFO alone: the shell reads only the balloon fields, leaving the icon and tip as they are.
  data_.uFlags = NIF_INFO;
  data_.dwInfoFlags = NIIF_INFO | NIIF_NOSOUND;
  CopyField(data_.szInfoTitle, title);
  CopyField(data_.szInfo, text);
  ::Shell_NotifyIconW(NIM_MODIFY, &data_);
}

void TrayIcon::Delete() noexcept { ::Shell_NotifyIconW(NIM_DELETE, &data_); }

bool HookMainWindow(HWND window, SUBCLASSPROC procedure, DWORD_PTR data) noexcept {
  return ::SetWindowSubclass(window, procedure, kTrayHookId, data) != FALSE;
}

bool UnhookMainWindow(HWND window, SUBCLASSPROC procedure) noexcept {
  return ::RemoveWindowSubclass(window, procedure, kTrayHookId) != FALSE;
}

}  // namespace kavelin::app::win32
