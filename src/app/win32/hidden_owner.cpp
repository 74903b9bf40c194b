/*
 * Registers a class that runs only the default window procedure and makes an unowned, zero-sized
 * popup of it, never shown.
 */
#include "app/win32/hidden_owner.h"

namespace kavelin::app::win32 {

HWND CreateHiddenOwner() noexcept {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = ::DefWindowProcW;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"KavelinOwner";
  ::RegisterClassExW(&windowClass);
  // A failed registration is not checked: the window's creation alone decides whether null is
  // returned.
  return ::CreateWindowExW(0, L"KavelinOwner", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
}

}  // namespace kavelin::app::win32
