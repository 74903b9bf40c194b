#pragma once
// Kavelin's icon in the notification area. One NOTIFYICONDATA is shared by
// every call, so a balloon carries the icon and tip of the last add or
// modify, and the delete names whatever the structure holds.
#include <windows.h>
#include <shellapi.h>
#include <commctrl.h>

#include <string>

namespace kavelin::app::win32 {

// The message the icon's mouse events arrive with at the main window.
inline constexpr UINT kTrayCallbackMessage = 0x500;
inline constexpr UINT kTrayIconId = 1;

class TrayIcon {
 public:
  void Add(HWND window, HICON icon, const std::string& tip) noexcept;
  void Modify(HWND window, HICON icon, const std::string& tip) noexcept;
  // An information balloon without sound.
  void ShowBalloon(HWND window, const std::string& text, const std::string& title) noexcept;
  void Delete() noexcept;

 private:
  void Fill(HWND window, HICON icon, const std::string& tip) noexcept;
  NOTIFYICONDATAW data_{};
};

// Puts procedure in front of the window's own procedure, or takes it out again.
bool HookMainWindow(HWND window, SUBCLASSPROC procedure, DWORD_PTR data) noexcept;
bool UnhookMainWindow(HWND window, SUBCLASSPROC procedure) noexcept;

}  // namespace kavelin::app::win32
