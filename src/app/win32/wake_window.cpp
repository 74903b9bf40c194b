#include "app/win32/wake_window.h"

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
  if (window_.Get() != nullptr) ::PostMessageW(window_.Get(), kWake, 0, 0);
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
      }
    }
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace kavelin::app::win32
