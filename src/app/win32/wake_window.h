#pragma once
// A message-only window that another thread posts to, to have the window
// thread run onWake: the other thread never waits for the window thread,
// however busy or stuck it is. Wakes that arrive while onWake runs are not
// lost: each posts its own message.
#include <windows.h>

#include <functional>

#include "app/watch_relay.h"
#include "ui/win32/window_handles.h"

namespace kavelin::app::win32 {

class WakeWindow final : public WindowThreadWake {
 public:
  // Window thread: creates the window; onWake runs on it.
  explicit WakeWindow(std::function<void()> onWake);
  // Any thread: posts, never waits.
  void Wake() noexcept override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

  std::function<void()> onWake_;
  ui::win32::UniqueWindow window_;
};

}  // namespace kavelin::app::win32
