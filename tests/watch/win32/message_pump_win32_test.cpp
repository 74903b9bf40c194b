// The wait of the user-interface thread against real window messages and timers.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>

#include "platform/win32/win32_message_pump.h"

namespace kavelin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr UINT kServed = WM_APP + 1;
constexpr UINT kNestedWait = WM_APP + 2;
constexpr UINT kAfterNested = WM_APP + 3;

// A hidden window that records the messages a wait serves to it.
struct Recorder {
  platform::win32::Win32MessagePump* Pump = nullptr;
  int Served = 0;
  int AfterNested = 0;
  Clock::time_point NestedStart, NestedEnd;
  HWND Window = nullptr;

  Recorder() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Recorder::Proc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KavelinPumpTestRecorder";
    RegisterClassExW(&windowClass);
    Window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             windowClass.hInstance, this);
  }
  ~Recorder() {
    DestroyWindow(Window);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }

  static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    }
    auto* self = reinterpret_cast<Recorder*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case kServed: ++self->Served; return 0;
      case kAfterNested: ++self->AfterNested; return 0;
      case kNestedWait:
        self->NestedStart = Clock::now();
        self->Pump->PumpWait(200);
        self->NestedEnd = Clock::now();
        // Posted after the inner wait: the outer one must not serve it, as it
        // ends at the same tick.
        PostMessageW(window, kAfterNested, 0, 0);
        return 0;
      default: return DefWindowProcW(window, message, wParam, lParam);
    }
  }
};

// Timers may fire up to one scheduler step late, never early; a little slack
// covers the clock's rounding.
constexpr auto kSlack = std::chrono::milliseconds(5);

TEST(MessagePumpWin32Test, AWaitServesPostedMessagesAndEndsAtTheTimersTick) {
  platform::win32::Win32MessagePump pump;
  ASSERT_TRUE(pump.Valid());
  Recorder recorder;
  recorder.Pump = &pump;

  PostMessageW(recorder.Window, kServed, 0, 0);
  const auto start = Clock::now();
  pump.PumpWait(100);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(100) - kSlack);
  EXPECT_EQ(recorder.Served, 1);
}

TEST(MessagePumpWin32Test, AWaitInsideAWaitRestartsTheTimerAndBothEndTogether) {
  platform::win32::Win32MessagePump pump;
  Recorder recorder;
  recorder.Pump = &pump;

  PostMessageW(recorder.Window, kNestedWait, 0, 0);
  pump.PumpWait(100);
  const auto outerEnd = Clock::now();

  EXPECT_GE(recorder.NestedEnd - recorder.NestedStart, std::chrono::milliseconds(200) - kSlack);
  EXPECT_GE(outerEnd, recorder.NestedEnd);
  EXPECT_EQ(recorder.AfterNested, 0);  // nothing more was served between the two returns
}

}  // namespace
}  // namespace kavelin
