#pragma once
#include <windows.h>

#include <cstdint>

#include "platform/message_pump.h"

namespace kavelin::platform::win32 {

// The wait of the user-interface thread. It owns a hidden message-only window
// that carries the shared wait timer (timer id 2); every wait of the thread arms
// that one timer, and its tick ends them all. Create and use it on that thread.
class Win32MessagePump final : public MessagePump {
 public:
  Win32MessagePump() noexcept;
  ~Win32MessagePump() override;
  Win32MessagePump(const Win32MessagePump&) = delete;
  Win32MessagePump& operator=(const Win32MessagePump&) = delete;

  // False when the timer window could not be created; waits then return at once.
  [[nodiscard]] bool Valid() const noexcept { return window_ != nullptr; }

  void PumpWait(std::uint32_t milliseconds) noexcept override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
  void StopTimer() noexcept;

  HWND window_ = nullptr;
  bool timerRunning_ = false;
};

}  // namespace kavelin::platform::win32
