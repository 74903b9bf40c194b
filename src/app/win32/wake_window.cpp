#include "app/win32/wake_window.h"

#include "common/diagnostics.h"

namespace kavelin::app::win32 {

namespace {
constexpr UINT kWake = WM_APP + 40;
constexpr const wchar_t* kClassName = L"KavelinWatchWake";
}  // namespace

WakeWindow::WakeWindow(std::function<void()> onWake) : onWake_(std::move(onWake)) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.lpfnWndProc = &WakeWindow::WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kClassName;
  ::RegisterClassExW(&windowClass);  // fails harmlessly for the second wake window: the class is there
  window_.Reset(::CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this));
}

void WakeWindow::Wake() noexcept {
  if (window_.Get() == nullptr || ::PostMessageW(window_.Get(), kWake, 0, 0)) return;
  // The decisions wait in the mailbox until the next wake-up gets through.
  const DWORD error = ::GetLastError();
  diagnostics::Note({.Source = "watch", .What = "waking the window thread failed", .SystemError = error});
}

LRESULT CALLBACK WakeWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  } else if (message == kWake) {
    if (auto* self = reinterpret_cast<WakeWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA))) {
      try {
        self->onWake_();
      } catch (...) {
        // Nothing may unwind into user32: what was not taken is taken at the next wake-up.
        diagnostics::Note({.Source = "watch", .What = "taking the watch's decisions failed"});
      }
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kavelin::app::win32
