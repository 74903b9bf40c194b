/*
 * Sets the system timer to a 1 ms period and sets it back, through timeBeginPeriod and
 * timeEndPeriod from the system folder's winmm.dll, each looked up once on first use.
 */
#include "platform/win32/win32_timer_resolution.h"

#include <windows.h>
#include <mmsystem.h>

#include "platform/win32/system_dll_loading.h"

namespace kavelin::platform::win32 {
namespace {

using TimerPeriodFunction = MMRESULT(WINAPI*)(UINT);

constexpr UINT kFinePeriodMs = 1;

// The system timer's period, through WINMM from the system folder.
bool SetFinePeriod(bool fine) noexcept {
  static const auto begin = SystemFunction<TimerPeriodFunction>(L"winmm.dll", "timeBeginPeriod");
  static const auto end = SystemFunction<TimerPeriodFunction>(L"winmm.dll", "timeEndPeriod");
  const TimerPeriodFunction call = fine ? begin : end;
  // A missing function or any code other than TIMERR_NOERROR gives false, and each successful
  // BeginFine is to be matched by one EndFine with the same period.
  return call != nullptr && call(kFinePeriodMs) == TIMERR_NOERROR;
}

}  // namespace

bool Win32TimerResolution::BeginFine() noexcept { return SetFinePeriod(true); }

// The result is dropped because there is nothing to do when ending fails.
void Win32TimerResolution::EndFine() noexcept { (void)SetFinePeriod(false); }

}  // namespace kavelin::platform::win32
