#include "platform/win32/win32_message_pump.h"

namespace kavelin::platform::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"KavelinWaitTimer";
constexpr UINT_PTR kWaitTimer = 2;

}  // namespace

Win32MessagePump::Win32MessagePump() noexcept {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &Win32MessagePump::WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
  window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
}

Win32MessagePump::~Win32MessagePump() {
  if (window_ != nullptr) {
    StopTimer();
    DestroyWindow(window_);
  }
}

void Win32MessagePump::StopTimer() noexcept {
  KillTimer(window_, kWaitTimer);
  timerRunning_ = false;
}

void Win32MessagePump::PumpWait(std::uint32_t milliseconds) noexcept {
  if (window_ == nullptr) return;
  // Arming the timer again restarts it: an outer wait now ends at this tick too.
  SetTimer(window_, kWaitTimer, milliseconds < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : milliseconds, nullptr);
  timerRunning_ = true;
  MSG message;
  while (timerRunning_) {
    while (timerRunning_ && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        // Leave the quit request for the thread's own message loop, and end
        // this wait and every wait around it.
        StopTimer();
        PostQuitMessage(static_cast<int>(message.wParam));
        return;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    // Sleep until the next message of any kind; the timer's tick is one.
    if (timerRunning_) MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

LRESULT CALLBACK Win32MessagePump::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == WM_TIMER && wParam == kWaitTimer) {
    if (auto* pump = reinterpret_cast<Win32MessagePump*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
      pump->StopTimer();
    }
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kavelin::platform::win32
